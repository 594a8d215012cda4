#pragma once
// The engine: owns the objects and scenes, the clock, and the main loop that calls components.
//
//   engine::Engine engine({.contentDir = "content"});
//   engine.loadBuildList();            // content/scenes.json
//   engine.loadFirstScene();           // scene 0, at once
//   while (running) engine.runFrame();  // the app stops when the device asks to quit
//   engine.shutdown();
//
// One engine is current at a time (the last one constructed that still exists); components
// reach it through Component::engine() or Engine::current(), and the clock through engine::time().
// The engine keeps the objects and runs the frame; its routines and delayed calls are kept by a
// Scheduler (Scheduler.h) and its scenes by a SceneSet (SceneSet.h), which it owns and forwards to.
//
// THE FRAME, in order (runFrame). The engine's own steps are numbered; the application's work (the
// platform's input, the demo player, the debug overlay, sound, drawing) joins at the named phases
// of FramePhase (in brackets), which run in this order whatever order their hooks were added in:
//   1. Clock: the frame's duration is added to real time; game time advances by it times the time
//      scale (a frame counts at most 1/3 s of game time). The first frame of a scene switched in at
//      the end of the previous frame starts that scene's time since load: it reads 0 all frame.
//   2. [Input] the platform's input arrives: Input::beginFrame, the window's events, input scripts.
//      [Players] what plays through that input as a person would (the demo player), after it.
//      [Notices] pause and resume notices (onApplicationPause), messages from Java, log lines from
//      other threads, the run's own requests (a scene to start at, a file reloaded); then the
//      work other threads posted with runOnMainThread.
//   3. Start steps: onStart of every component waiting for its first frame; repeated until none
//      waits, so components created by a start step start in the same phase.
//   4. Physics steps: as many fixed intervals (0.02 s of game time) as have accumulated; each runs
//      onPhysicsStep, then the physics world, then onTriggerEntered / onContactStarted.
//   5. Frame steps: onFrame of every started, active and enabled component.
//   6. Routines and delayed calls whose wait is over, then delayed removals that are due.
//   7. Overlay drawing: [OverlayBegin] (the GUI begins its frame), onOverlay, [OverlayEnd].
//   8. End of frame: removals (onDisabled, onDestroyed, then gone); then, when a scene switch was
//      requested, the start steps of components created since phase 3, and the switch itself:
//      the new scene is read first, the old one's objects (except those kept across loads) are
//      removed, and the new scene's objects are created and enabled. A scene that fails to load
//      is reported and the old scene stays.
//   9. After the frame: [Sound] the mix of the frame's sound, [Present] the scene drawn and shown
//      (the window's after-draw hooks, where the GUI draws, and screenshots are part of it),
//      [Report] what the run reports every so many frames.
// Within a phase, hooks run in the order they were added. A hook that throws is logged and the
// frame goes on.
//
// A component's start step runs before its first frame step; one added after phase 3 starts in
// the next frame, or before a scene switch requested in the same frame, whichever comes first.

#include "platform/core/AsyncOperation.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneSet.h"
#include "platform/core/Scheduler.h"
#include "platform/log/Log.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

struct Time {
    float timeScale = 1.0f;
    float deltaTime = 0;           // game time of this frame (the fixed interval inside physics steps)
    float unscaledDeltaTime = 0;   // real time of this frame
    float fixedDeltaTime = 0.02f;  // the physics interval, in game time
    double time = 0;               // game time since start-up
    double unscaledTime = 0;       // unscaled time since start-up
    double realtimeSinceStartup = 0;
    std::int64_t frameCount = 0;
};

// The current engine's clock.
inline Time& time();  // defined below the engine

// Reports triggers and contacts; provided by the physics kind.
class PhysicsWorld {
public:
    struct Event {
        enum class Kind { TriggerEntered, ContactStarted };
        Kind kind;
        Object* a;
        Object* b;
    };
    virtual ~PhysicsWorld() = default;
    virtual void step(float dt, std::vector<Event>& events) = 0;
    virtual void forget(Object& object) = 0;  // the object is about to be removed
};

// The world of an engine that was given none: nothing touches, nothing is reported.
class NullPhysicsWorld final : public PhysicsWorld {
public:
    void step(float, std::vector<Event>&) override {}
    void forget(Object&) override {}
};

// The application's moments in a frame (THE FRAME, above), in the order they run.
enum class FramePhase { Input, Players, Notices, OverlayBegin, OverlayEnd, Sound, Present, Report };
inline constexpr int kFramePhaseCount = 8;

struct EngineOptions {
    std::string contentDir;          // holds scenes.json, scenes/, templates/
    double frameStep = 1.0 / 60.0;   // real seconds per frame when the clock is fixed (headless)
    bool realClock = false;          // measure frames with the system clock instead
    // When set, gives each frame's real duration in seconds (a clock that varies the way a real one
    // does, but the same in every run); takes precedence over frameStep and realClock.
    std::function<double()> frameDuration = {};
};

// Work that another thread hands to the main thread, where components live: a worker that has
// finished calls back through this rather than into a component that the main thread may be
// removing at that moment. The work runs early in the next frame (after the [Notices] phase, see
// THE FRAME), in the order posted; posted from the main thread (the one that made the engine) it
// runs at once. A callback list raised in the work skips subscribers removed in the meantime.
//   engine::runOnMainThread([] { Network::Failed.raise(); });
void runOnMainThread(std::function<void()> work);

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current() {
        if (!current_) throwNoEngine();
        return *current_;
    }
    static Engine* currentOrNull() { return current_; }

    const EngineOptions& options() const { return options_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }

    // --- Objects ---
    Object& createObject(std::string name = "Object");
    // Copies an object (a template or a live object) with its children and components; fields are
    // copied and references inside the copied hierarchy point at the copies.
    Object& instantiate(const Object& original, std::optional<Vec3> position = {}, std::optional<Quat> rotation = {},
                        Object* parent = nullptr);
    // Removal takes effect at the end of the frame (or of the frame in which the delay runs out),
    // for the object and everything under it then, also what a removal hook puts under it.
    void destroy(Object& object, float delay = 0);
    void destroy(Component& component, float delay = 0);
    // Moves the object's hierarchy into the scene that survives loads.
    void keepAcrossLoads(Object& object);

    // Active objects of every loaded scene, in creation order.
    Object* find(std::string_view name) const;
    Object* findWithTag(std::string_view tag) const;
    std::vector<Object*> findAllWithTag(std::string_view tag) const;
    std::vector<Object*> allObjects() const;  // also inactive ones, not templates
    template <class T>
    T* findComponent() const;  // an active and enabled component of type T
    template <class T>
    std::vector<T*> findComponents() const;

    // --- Scenes ---
    // Without levels the list keeps the plain order: each scene leads to the scene after it, the
    // last one is the last level, and scenes from index 2 on (after the boot scene and the menu)
    // count as levels; the main menu's Play then keeps its own offset (NMenu::NextLevel).
    void setBuildList(std::vector<SceneInfo> scenes, std::vector<LevelInfo> levels = {}, LevelRules rules = {}) {
        scenes_.setBuildList(std::move(scenes), std::move(levels), rules);
    }
    // Reads the build list from <contentDir>/scenes.json; throws engine::Exception naming the file.
    void loadBuildList();
    const std::vector<SceneInfo>& buildList() const { return scenes_.buildList(); }
    int sceneCount() const { return scenes_.sceneCount(); }
    // --- The levels of the build list ---
    const LevelRules& levelRules() const { return scenes_.levelRules(); }
    const std::vector<LevelInfo>& levels() const { return scenes_.levels(); }  // empty: the plain order
    int levelCount() const { return scenes_.levelCount(); }
    // Scene <index>'s place in the level order (1 for the first level), 0 when it is not a level.
    int levelNumber(int index) const { return scenes_.levelNumber(index); }
    // The first level (what the main menu's Play starts), or none in the plain order.
    const SceneInfo* firstLevel() const { return scenes_.firstLevel(); }
    // The scene that a win of scene <index> leads to, or none (the last level, or not a level).
    const SceneInfo* nextOf(int index) const { return scenes_.nextOf(index); }
    // Scene <index> is the last level of the order: winning it ends the game.
    bool isLastLevel(int index) const { return scenes_.isLastLevel(index); }
    // Scenes built by code instead of a file (tests, generated levels): builder makes the objects.
    void setSceneBuilder(std::string sceneName, std::function<void(Engine&)> builder) {
        scenes_.setSceneBuilder(std::move(sceneName), std::move(builder));
    }
    bool canLoadScene(int index) const { return scenes_.canLoadScene(index); }
    bool canLoadScene(std::string_view name) const { return scenes_.canLoadScene(name); }
    // Requests a switch at the end of this frame; a later request in the same frame wins.
    void loadScene(int index) { scenes_.loadScene(index); }
    void loadScene(std::string_view name) { scenes_.loadScene(name); }
    std::shared_ptr<SceneLoad> loadSceneAsync(int index) { return scenes_.loadSceneAsync(index); }
    std::shared_ptr<SceneLoad> loadSceneAsync(std::string_view name) { return scenes_.loadSceneAsync(name); }
    // Loads scene 0 now (start-up), without waiting for a frame. Throws when it cannot be loaded.
    void loadFirstScene() { scenes_.loadFirstScene(); }
    // Reads a scene of the build list as loading it would, with the templates it refers to, but
    // switches to nothing and runs no component; throws what the load would (a SceneError naming
    // the file, the line and the field). For checks of content.
    void readScene(int index) { scenes_.readScene(index); }
    Scene& activeScene() { return scenes_.active(); }
    int activeSceneIndex() const { return scenes_.active().buildIndex(); }
    const std::string& activeSceneName() const { return scenes_.active().name(); }
    // Game time since the active scene was loaded: 0 while the scene is being created and through
    // its whole first frame, then the game time of the frames since.
    float timeSinceSceneLoad() const { return static_cast<float>(time_.time - scenes_.loadTime()); }
    Scene& persistentScene() { return scenes_.persistent(); }
    // Changes whenever the shape of the live hierarchy may have changed: an object made, removed,
    // re-parented, activated or deactivated, a component added, removed, enabled or disabled, a
    // scene committed. Walks over the hierarchy that cache what they found compare it (the UI
    // layout does).
    std::uint64_t hierarchyVersion() const { return hierarchyVersion_; }
    // How many scenes have been switched in so far (a requested load that failed counts nothing).
    std::uint64_t scenesCommitted() const { return scenesCommitted_; }
    // The prototype of a template from <contentDir>/templates/<name>.json, read once.
    Object& templateObject(std::string_view name);
    // After a template's file changed (TemplateReload.cpp): reads it again and copies what the new
    // file changes (field values, the parts' transforms, tags and active flags) into the prototype
    // and into every live copy of it, whose other values stay as play left them. When the new file
    // adds, removes or reorders parts or components, the new prototype takes the old one's place
    // for later copies and `restructured` is set: the caller restarts the scene to see it (the
    // old prototype stays valid for whoever still points at it). Throws what reading the file
    // would, keeping the old template. `used` is false for a template never read (nothing uses it).
    struct TemplateReload {
        bool used = false;
        bool restructured = false;
        int copiesUpdated = 0;
    };
    TemplateReload reloadTemplate(std::string_view name);
    // Every object of every template prototype read so far (roots and their parts).
    std::vector<Object*> templateParts() const;

    // --- Frames ---
    void runFrame();
    // Adds work at one of the application's moments of the frame (FramePhase, THE FRAME above).
    void addFrameHook(FramePhase phase, std::function<void()> hook);
    // The platform's input of a frame (tests feed theirs here): addFrameHook(FramePhase::Input, ...).
    void addFrameStartHook(std::function<void()> hook) { addFrameHook(FramePhase::Input, std::move(hook)); }
    // The physics world; a null world until one is set (none also puts the null world back).
    void setPhysics(std::shared_ptr<PhysicsWorld> physics);
    PhysicsWorld& physics() const { return *physics_; }

    // Application-wide notices, delivered to every component that listens.
    void notifyApplicationPause(bool paused);
    // Quits: onQuit for every component, then every object removed with its hooks.
    void shutdown();
    bool isShutDown() const { return shutDown_; }

    // Calls a named operation on every component of the first active object with that name that
    // has it; false (and a warning) when nothing received it. Messages from Java arrive this way.
    bool sendMessage(std::string_view objectName, std::string_view operation, const std::optional<std::string>& text = {});
    // Calls a named operation on the components of one object; false when none has it.
    bool callOperation(Object& target, std::string_view operation, const std::optional<std::string>& text = {});
    void invoke(const OperationBinding& binding);

    // --- Used by components (see Component.h); the scheduler (Scheduler.h) keeps them ---
    RoutineId startRoutine(Component& owner, Routine routine) { return scheduler_.startRoutine(owner, std::move(routine)); }
    void stopRoutine(RoutineId id) { scheduler_.stopRoutine(id); }
    void stopRoutines(const Component& owner) { scheduler_.stopRoutines(owner); }
    TimerId addTimer(Component& owner, float delay, float interval, std::function<void()> fn) {
        return scheduler_.addTimer(owner, delay, interval, std::move(fn));
    }
    void cancelTimer(TimerId id) { scheduler_.cancelTimer(id); }
    void cancelTimers(const Component& owner) { scheduler_.cancelTimers(owner); }
    bool hasTimers(const Component& owner) const { return scheduler_.hasTimers(owner); }
    // Called by routines awaiting another routine.
    bool startChildRoutine(Routine::Handle child, Routine::Handle waiting) {
        return scheduler_.startChildRoutine(child, waiting);
    }
    // Routines and delayed calls held now (diagnostics: a long run watches them for growth).
    std::size_t routineCount() const { return scheduler_.routineCount(); }
    std::size_t timerCount() const { return scheduler_.timerCount(); }

private:
    // The last engine made that is still alive: every component reads the clock through it.
    static inline Engine* current_ = nullptr;
    [[noreturn]] static void throwNoEngine();

    friend class Object;
    friend class Component;
    // The engine's lists of components, each in creation order (Component::slots_ follows it).
    enum ComponentList { AllComponents, FrameSteps, PhysicsSteps, OverlaySteps, kComponentLists };
    friend class SceneFileLoader;
    friend class Scene;
    friend class SceneSet;

    void advanceClock();
    void runStartSteps();
    void runPhysicsSteps();
    void runDelayedRemovals();
    void runOverlay();
    void runFrameHooks(FramePhase phase);
    void endFrame();
    void sweepRemovals();
    void addLive(std::unique_ptr<Object> object);
    void unlist(Component& c);
    void closeGaps();
    template <void (Component::*Hook)()>
    void runSteps(ComponentList list);
    // Recomputes Component::steps_ for a component, or for every component of a hierarchy.
    static void refreshSteps(Component& c);
    static void refreshSteps(Object& o);

    Object& newObject(std::string name);
    void registerComponent(Component& c);
    void createComponent(Component& c);   // onCreated (if active), onEnabled, queue start
    void enableComponent(Component& c);
    void disableComponent(Component& c);
    void activateHierarchy(Object& o);
    void deactivateHierarchy(Object& o);
    void callHook(Component& c, void (Component::*hook)());
    template <class F>
    void guarded(Component& c, F&& f);
    void markForRemoval(Object& o);
    // Removed copies of templates, kept for the next copy of the same template (see instantiate).
    bool fitsPrototype(const Object& copy, const Object& prototype) const;
    static std::size_t partCount(const Object& o);
    void keepSpareCopy(Object& root);
    Object& reviveObject(std::unique_ptr<Object> part, const Object& src, Object* parent);
    void deliverPhysicsEvent(Object& self, Object& other, bool trigger);
    void hierarchyChanged() { ++hierarchyVersion_; }

    EngineOptions options_;
    Time time_;
    double physicsAccumulator_ = 0;
    std::int64_t clockStart_ = 0;
    std::uint64_t nextId_ = 1;
    std::uint64_t hierarchyVersion_ = 0;
    std::uint64_t scenesCommitted_ = 0;
    static constexpr std::uint64_t kNoScan = ~std::uint64_t{0};
    std::uint64_t startScanVersion_ = kNoScan;  // hierarchyVersion_ when the start pass last found nothing to start

    // Live objects and components in creation order. A removal leaves an empty entry behind
    // (skipped by every loop) instead of closing the gap, so that it costs only what it removes;
    // a list is closed up once half of it is gaps.
    std::vector<std::unique_ptr<Object>> objects_;
    std::size_t objectGaps_ = 0;
    std::vector<std::unique_ptr<Object>> templates_;     // prototypes, never live
    std::map<std::string, Object*, std::less<>> templateByName_;
    std::vector<Component*> componentLists_[kComponentLists];
    std::size_t componentGaps_[kComponentLists] = {};
    bool steppingList_[kComponentLists] = {};  // a pass over the list is under way
    std::vector<Component*>& components_ = componentLists_[AllComponents];
    std::vector<Component*>& frameList_ = componentLists_[FrameSteps];
    std::vector<Component*>& physicsList_ = componentLists_[PhysicsSteps];
    std::vector<Component*>& overlayList_ = componentLists_[OverlaySteps];
    std::vector<Component*> pendingStart_;
    std::vector<Component*> startBatch_;  // runStartSteps' working list, kept for its capacity
    std::vector<Object*> pendingRemovals_;
    std::vector<Component*> pendingComponentRemovals_;
    struct DelayedRemoval {
        Object* object;
        Component* component;
        double due;
    };
    std::vector<DelayedRemoval> delayedRemovals_;
    // Working lists of the removal pass and of markForRemoval, kept for their capacity.
    std::vector<Object*> sweepObjects_, sweepGone_, sweepStack_, markStack_;
    std::vector<Component*> sweepComponents_;
    std::uint64_t sweepRound_ = 0;
    bool sweeping_ = false;
    // A removed copy of a template whose parts still have the template's shape (the same objects
    // and component types, nothing added or removed) keeps its storage for the next copy of that
    // template: its objects, parents first as instantiate makes them, with their components
    // constructed afresh; the template's copies follow one another in its list. A copy made from
    // them is set up exactly as a new one (names, tags, transforms, field values, a new id, the
    // same hooks), so only the heap traffic differs.
    struct SpareCopies {
        std::size_t parts = 0;  // objects in each copy
        std::vector<std::unique_ptr<Object>> objects;
    };
    std::unordered_map<const Object*, SpareCopies> spareCopies_;
    // What instantiate works with, one set for each copy under way (a hook may copy too).
    struct CopyWork {
        CopyMap map;
        std::vector<std::pair<Component*, Component*>> copies;
        std::vector<std::pair<const Object*, Object*>> made;  // original and copy, parents first
    };
    std::vector<std::unique_ptr<CopyWork>> copyWork_;
    std::size_t copyDepth_ = 0;

    Scheduler scheduler_{time_, nextId_};
    SceneSet scenes_{*this};
    // Where newly made objects go: live into the active scene, into a scene being read, or into
    // the template store.
    SceneSet::Staged* staging_ = nullptr;
    bool makingTemplate_ = false;
    bool readingOnly_ = false;  // readScene: faults are thrown, warnings are left to the load

    std::vector<std::function<void()>> frameHooks_[kFramePhaseCount];
    std::shared_ptr<PhysicsWorld> physics_ = std::make_shared<NullPhysicsWorld>();
    std::vector<PhysicsWorld::Event> physicsEvents_;  // a step's events, kept for the capacity
    Collision collision_;  // what deliverPhysicsEvent hands to the hooks
    bool shutDown_ = false;
};

inline Time& time() { return Engine::current().time(); }

template <class T>
T* Engine::findComponent() const {
    for (Component* c : components_)
        if (auto* t = dynamic_cast<T*>(c); t && !c->isDestroyed() && c->isActiveAndEnabled()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Engine::findComponents() const {
    std::vector<T*> out;
    for (Component* c : components_)
        if (auto* t = dynamic_cast<T*>(c); t && !c->isDestroyed() && c->isActiveAndEnabled()) out.push_back(t);
    return out;
}

}  // namespace engine
