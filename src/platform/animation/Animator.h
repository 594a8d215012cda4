#pragma once
// Plays an animator controller (AnimatorController.h) on its object: parameters set by game code
// choose the state, the state's clip poses the object's children and calls operations by name.
//
//   {"type": "Animator", "fields": {"controller": "Animators/Door", "eventTarget": "Lock"}}
//
//   anim->SetBool("walk", true);
//   anim->SetTrigger("dead1");
//
// Each frame (game time, so it stands still at time scale 0): the state's time advances, the
// clip's events that the time passed are called, the first transition whose conditions hold is
// taken (its triggers are used up), then the children are posed. Parts that the state's clip does
// not animate return to the pose they had when the animator started. The controller is read and
// checked when the scene loads; a clip track naming a child that does not exist is reported then.

#include "platform/animation/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Object;
}

namespace animation {

// A controller named in a scene file: its resource path and the controller read from it.
struct ControllerAsset {
    std::string path;
    std::shared_ptr<const AnimatorController> controller;
};

class Animator : public engine::Component {
public:
    ControllerAsset controller;
    engine::Object* eventTarget = nullptr;  // receives the clip events; none: this object
    float speed = 1;

    void onStart() override;
    void onFrame() override;

    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetTrigger(std::string_view name) const;

    // Advances by `dt` seconds (what onFrame does with the frame's game time).
    void update(float dt);
    // Replaces the controller (tests, code-built objects); starts in its start state.
    void setController(std::shared_ptr<const AnimatorController> c);

    const AnimatorController* currentController() const { return controller.controller.get(); }
    std::string_view stateName() const;
    float stateTime() const { return time_; }
    // Child paths of the controller's tracks that do not exist under `root`: empty when all do.
    static std::vector<std::string> missingParts(const AnimatorController& c, const engine::Object& root);

private:
    struct Part {
        engine::Object* object;
        engine::Vec3 position, scale;
        engine::Quat rotation;
    };
    void bind();
    void enter(int state);
    void fireEvents(float from, float to);
    void callEvent(const ClipEvent& e);
    void pose();
    int parameter(std::string_view name, ParameterKind kind) const;

    std::vector<char> values_;       // one per parameter: bool value or trigger set
    std::vector<Part> parts_;        // every child a clip animates, with its rest pose
    // Per clip, per track: the part it poses (index into parts_, -1 for none) and, for rotation
    // tracks, the Euler angles last sampled with their rotation, so that a track that holds still
    // (one key, a held last pose, time standing still) costs no trigonometry.
    struct TrackPose {
        int part = -1;
        bool valid = false;
        engine::Vec3 angles;
        engine::Quat rotation;
    };
    std::vector<std::vector<TrackPose>> trackPoses_;
    // The last parameter names looked up (game code passes the same texts every frame), so that
    // a lookup compares one name instead of searching the controller's list.
    struct NameHit {
        const char* text = nullptr;
        std::size_t size = 0;
        int index = -1;
    };
    mutable NameHit nameHits_[4];
    mutable unsigned nextHit_ = 0;
    int state_ = -1;
    float time_ = 0;
    bool bound_ = false;
};

void registerAnimationComponents(engine::Registry& registry);

}  // namespace animation

// Read from a resource path ("Animators/Door"); the controller is loaded and checked at once.
template <>
struct engine::FieldTraits<animation::ControllerAsset> {
    static constexpr const char* kind = "animator controller path";
    static void read(const json::Value& v, animation::ControllerAsset& out, ReferenceResolver&);
    static json::Value write(const animation::ControllerAsset& a) { return a.path.empty() ? json::Value() : json::Value(a.path); }
};
