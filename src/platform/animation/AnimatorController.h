#pragma once
// Animator controllers as data: a JSON file under the resources folder ("Animators/Door" is
// content/Resources/Animators/Door.json) that an Animator component plays.
//
//   {
//     "parameters": {"walk": "bool", "dead1": "trigger"},
//     "start": "Walk",
//     "clips": {
//       "Walk": {"length": 1.0, "loop": true,
//                "events": [{"time": 0.5, "operation": "Step"}],
//                "tracks": [{"path": "LegL", "property": "rotation",
//                            "keys": [[0, 30, 0, 0], [0.5, -30, 0, 0], [1, 30, 0, 0]]}]},
//       "Fall": {"length": 0.8, "loop": false, "tracks": [...]}
//     },
//     "states": [{"name": "Walk", "clip": "Walk"}, {"name": "Dead", "clip": "Fall", "speed": 1}],
//     "transitions": [
//       {"from": "Walk", "to": "Dead", "when": {"dead1": true}},
//       {"from": "Any", "to": "Dead", "when": {"dead1": true}},
//       {"from": "Dead", "to": "Walk", "atEnd": true}
//     ]
//   }
//
// Parameters are bools or triggers. A transition leaves its state when all its conditions hold
// (a bool equal to the value given; a trigger that is set, written as true) and, with "atEnd",
// once the state has played its clip through. A trigger stays set until a transition uses it.
// "from": "Any" leaves every state but its own target. Transitions are tried in file order.
//
// A clip has a length in seconds, loops or holds its last pose, calls operations by name at
// times in the clip (on the animator's event target, its own object unless set), and poses
// children of the animator's object: each track names a child path ("Body/ArmR"), a property
// ("position", "rotation" in Euler degrees, "scale") and keys [time, x, y, z] in time order,
// interpolated linearly between keys.
//
// A mistake (a state or clip that does not exist, an unknown parameter, keys out of order) is an
// AnimationError naming the file, the line and the place in it, with the closest known name when
// a name is misspelt.

#include "platform/core/Math.h"
#include "platform/log/Log.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::animation {

struct AnimationError : engine::Exception {
    using engine::Exception::Exception;
};

enum class ParameterKind { Bool, Trigger };
enum class TrackProperty { Position, Rotation, Scale };

struct Parameter {
    std::string name;
    ParameterKind kind = ParameterKind::Bool;
};

struct ClipEvent {
    float time = 0;
    std::string operation;
    std::optional<std::string> argument;
};

struct Key {
    float time = 0;
    engine::Vec3 value;
};

struct Track {
    std::string path;
    TrackProperty property = TrackProperty::Rotation;
    std::vector<Key> keys;
    engine::Vec3 sample(float time) const;
};

struct Clip {
    std::string name;
    float length = 1;
    bool loop = false;
    std::vector<ClipEvent> events;  // in time order
    std::vector<Track> tracks;
};

struct State {
    std::string name;
    int clip = 0;
    float speed = 1;
};

struct Condition {
    int parameter = 0;
    bool value = true;  // bools: the value wanted; triggers: always true
};

struct Transition {
    int from = -1;  // -1: any state
    int to = 0;
    bool atEnd = false;
    std::vector<Condition> conditions;
};

class AnimatorController {
public:
    // Reads and checks a controller; `file` names it in errors. Throws AnimationError.
    static std::shared_ptr<const AnimatorController> parse(std::string_view text, const std::string& file);
    // Reads the text resource at `path` through the resources in use, once per path.
    static std::shared_ptr<const AnimatorController> load(const std::string& path);
    // Reads `path` again (the file changed) and keeps the new controller for later loads; throws
    // AnimationError and keeps the old one when the new text is faulty.
    static std::shared_ptr<const AnimatorController> reload(const std::string& path);
    static std::vector<std::string> stateNames(const AnimatorController& c);
    static std::vector<std::string> parameterNames(const AnimatorController& c);

    const std::string& file() const { return file_; }
    const std::vector<Parameter>& parameters() const { return parameters_; }
    const std::vector<Clip>& clips() const { return clips_; }
    const std::vector<State>& states() const { return states_; }
    const std::vector<Transition>& transitions() const { return transitions_; }
    int startState() const { return start_; }

    int parameterIndex(std::string_view name) const;
    int stateIndex(std::string_view name) const;

private:
    std::string file_;
    std::vector<Parameter> parameters_;
    std::vector<Clip> clips_;
    std::vector<State> states_;
    std::vector<Transition> transitions_;
    int start_ = 0;
};

}  // namespace engine::animation
