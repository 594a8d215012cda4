#pragma once
// The engine's scenes: the build list, the active scene and the one that survives loads, and the
// switches requested during a frame, made at its end (THE FRAME in Engine.h). The engine owns one
// and forwards its scene functions to it; the set makes and removes objects through the engine.
//
//   scenes.setBuildList({{0, "menu", "content/scenes/menu.json"}, {1, "arena", ...}});
//   scenes.loadScene("arena");                // at the end of this frame
//   if (scenes.switchRequested()) scenes.performSwitch();
//
// A scene is read whole (staged) before anything of the old one goes, so one that fails to load
// leaves the old scene as it was.

#include "platform/core/AsyncOperation.h"
#include "platform/core/Object.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

class Scene {
public:
    int buildIndex() const { return buildIndex_; }
    const std::string& name() const { return name_; }
    std::vector<Object*> rootObjects() const;

private:
    friend class SceneSet;
    int buildIndex_ = -1;
    std::string name_;
    Engine* engine_ = nullptr;
};

struct SceneInfo {
    int index = 0;
    std::string name;
    std::string file;  // empty for scenes built by code
};

// The build list's level data: one level, in play order, and the scene a win of it leads to
// (empty: none).
struct LevelInfo {
    std::string scene;
    std::string next;
};

// How the build list's levels are unlocked: they start locked until unlocked, and winning one
// unlocks its next scene.
struct LevelRules {
    bool lockedLevels = false;
    bool autoUnlock = false;
};

// A build list as read from content/scenes.json (SceneFile.h).
struct BuildList {
    std::vector<SceneInfo> scenes;
    std::vector<LevelInfo> levels;
    LevelRules rules;
};

// A scene loading in the background; done once the switch has happened.
class SceneLoad : public AsyncOperation {
public:
    bool isDone() const override { return done_; }
    float progress() const override { return done_ ? 1.0f : staged_ ? 0.9f : 0.0f; }
    int sceneIndex() const { return index_; }
    bool failed() const { return failed_; }

private:
    friend class SceneSet;
    int index_ = -1;
    bool staged_ = false;
    bool done_ = false;
    bool failed_ = false;
};

class SceneSet {
public:
    // A scene read but not yet live: its objects, in creation order (parents before children).
    struct Staged {
        SceneInfo info;
        std::vector<std::unique_ptr<Object>> objects;
    };

    explicit SceneSet(Engine& engine);
    SceneSet(const SceneSet&) = delete;
    SceneSet& operator=(const SceneSet&) = delete;

    void setBuildList(std::vector<SceneInfo> scenes, std::vector<LevelInfo> levels, LevelRules rules);
    const std::vector<SceneInfo>& buildList() const { return buildList_; }
    int sceneCount() const { return static_cast<int>(buildList_.size()); }
    const LevelRules& levelRules() const { return levelRules_; }
    const std::vector<LevelInfo>& levels() const { return levels_; }
    int levelCount() const;
    int levelNumber(int index) const;
    const SceneInfo* firstLevel() const;
    const SceneInfo* nextOf(int index) const;
    bool isLastLevel(int index) const;
    void setSceneBuilder(std::string sceneName, std::function<void(Engine&)> builder);
    bool canLoadScene(int index) const { return index >= 0 && index < sceneCount(); }
    bool canLoadScene(std::string_view name) const { return sceneInfo(name) != nullptr; }
    void loadScene(int index);
    void loadScene(std::string_view name);
    std::shared_ptr<SceneLoad> loadSceneAsync(int index);
    std::shared_ptr<SceneLoad> loadSceneAsync(std::string_view name);
    void loadFirstScene();
    void readScene(int index);

    Scene& active() { return active_; }
    const Scene& active() const { return active_; }
    Scene& persistent() { return persistent_; }
    // Game time at which the active scene was loaded.
    double loadTime() const { return loadTime_; }
    // At the start of a frame (now: its game time): the first frame of a scene switched in at the
    // end of the last one starts that scene's time, so that it reads 0 all frame.
    void beginFrame(double now) {
        if (clockStarts_) {
            loadTime_ = now;
            clockStarts_ = false;
        }
    }
    // A switch (or an asynchronous load's next step) waits for the end of the frame.
    bool switchRequested() const { return requested_ || asyncLoad_; }
    // Reads the requested scene, removes the old one's objects (except those kept across loads)
    // and makes the new one's live; an asynchronous load reads in one frame and switches in the next.
    void performSwitch();

private:
    const SceneInfo* sceneInfo(std::string_view name) const;
    std::unique_ptr<Staged> stage(int index);
    void commit(std::unique_ptr<Staged> staged);

    Engine& engine_;
    std::vector<SceneInfo> buildList_;
    std::vector<LevelInfo> levels_;
    LevelRules levelRules_;
    std::map<std::string, std::function<void(Engine&)>, std::less<>> builders_;
    Scene active_;
    Scene persistent_;
    double loadTime_ = 0;
    bool clockStarts_ = false;  // the next frame is the new scene's first: its start is the load time
    std::optional<int> requested_;
    std::shared_ptr<SceneLoad> asyncLoad_;
    std::unique_ptr<Staged> asyncStaged_;
};

}  // namespace engine
