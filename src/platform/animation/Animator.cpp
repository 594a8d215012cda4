/*
 * Turns the shared, read-only controller data into motion on one object. Binding resolves track
 * paths to child objects, records each child's rest pose and enters the start state; it is done
 * lazily, so the parameter setters and update() bind first when a new controller has come in. An
 * update then moves the clock, calls events, takes at most one transition and writes the pose, in
 * that order. State, clip and parameter numbers are indices into the controller's lists, so they
 * mean nothing once another controller is set.
 */
#include "platform/animation/Animator.h"

#include "platform/core/Engine.h"
#include "platform/core/Object.h"

#include <cmath>

namespace engine::animation {

namespace {
std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }
}  // namespace

// Only marks the animator unbound. The next update, start or parameter setter does the binding,
// which resets the parameters and starts the clock again.
void Animator::setController(std::shared_ptr<const AnimatorController> c) {
    controller.controller = std::move(c);
    controller.path = controller.controller ? controller.controller->file() : std::string();
    bound_ = false;
}

// Gives one message per track, not per child: a child missing for both a position and a rotation
// track is listed twice. Message form: clip "Walk": "Body/Arm".
std::vector<std::string> Animator::missingParts(const AnimatorController& c, const engine::Object& root) {
    std::vector<std::string> missing;
    for (const Clip& clip : c.clips())
        for (const Track& t : clip.tracks)
            if (!root.findChild(t.path)) missing.push_back("clip " + quoted(clip.name) + ": " + quoted(t.path));
    return missing;
}

void Animator::onStart() {
    if (!bound_) bind();
}

// Set before the work, so that an animator without a controller does not try again each frame.
// State -1 then makes update() and pose() return early.
void Animator::bind() {
    bound_ = true;
    parts_.clear();
    trackPoses_.clear();
    for (NameHit& h : nameHits_) h = {};
    state_ = -1;
    const AnimatorController* c = currentController();
    if (!c) return;
    // Every parameter starts as false or not set; values given before a controller change are
    // lost.
    values_.assign(c->parameters().size(), 0);
    for (const Clip& clip : c->clips()) {
        std::vector<int> indices;
        for (const Track& t : clip.tracks) {
            engine::Object* part = object().findChild(t.path);
            if (!part) {
                engine::log::error("Animator on \"" + object().name() + "\": " + c->file() + ": clip " + quoted(clip.name) +
                                   ": no child " + quoted(t.path));
                // The -1 keeps the list as long as clip.tracks, because pose() pairs the two by
                // position. The other tracks of the clip still play.
                indices.push_back(-1);
                continue;
            }
            int index = -1;
            // Several tracks and clips may move the same child. It gets one entry in parts_, so
            // its rest pose is recorded once, as it stands at binding.
            for (std::size_t i = 0; i < parts_.size(); ++i)
                if (parts_[i].object == part) index = static_cast<int>(i);
            if (index < 0) {
                index = static_cast<int>(parts_.size());
                const engine::Transform& tr = part->transform();
                parts_.push_back({part, tr.localPosition, tr.localScale, tr.localRotation});
            }
            indices.push_back(index);
        }
        std::vector<TrackPose> poses(indices.size());
        for (std::size_t i = 0; i < indices.size(); ++i) poses[i].part = indices[i];
        trackPoses_.push_back(std::move(poses));
    }
    enter(c->startState());
    pose();
}

void Animator::onFrame() { update(engine::time().deltaTime); }

void Animator::update(float dt) {
    if (!bound_) bind();
    const AnimatorController* c = currentController();
    if (!c || state_ < 0) return;
    const State& s = c->states()[state_];
    const float from = time_;
    // The time is not wrapped or clamped here; pose() does that on a copy. So atEnd on a looping
    // clip holds from the end of the first pass onwards.
    time_ += dt * speed * s.speed;
    fireEvents(from, time_);
    if (isDestroyed() || currentController() != c) return;  // an event removed it or swapped it out

    const float length = c->clips()[s.clip].length;
    for (const Transition& t : c->transitions()) {
        // A negative from matches every state except the transition's own target; otherwise its
        // condition, while it held, would restart the target on each frame. A transition that
        // names its from state may lead back to it.
        if (t.from != state_ && !(t.from < 0 && t.to != state_)) continue;
        if (t.atEnd && time_ < length) continue;
        bool holds = true;
        for (const Condition& cond : t.conditions) holds = holds && (values_[cond.parameter] != 0) == cond.value;
        if (!holds) continue;
        // Triggers are cleared only for the transition taken. One that fails on another condition
        // leaves its triggers set for a later frame.
        for (const Condition& cond : t.conditions)
            if (c->parameters()[cond.parameter].kind == ParameterKind::Trigger) values_[cond.parameter] = 0;
        enter(t.to);
        break;
    }
    pose();
}

// Puts every animated child back to its rest pose before the new clip is applied, since the new
// clip may have no track for what the old one moved.
void Animator::enter(int state) {
    state_ = state;
    time_ = 0;
    for (const Part& p : parts_) {
        engine::Transform& tr = p.object->transform();
        tr.localPosition = p.position;
        tr.localRotation = p.rotation;
        tr.localScale = p.scale;
    }
}

// Calls the events whose time lies in [from, to) of the clip's timeline; a looping clip's
// timeline repeats, so a long frame may pass an event more than once.
void Animator::fireEvents(float from, float to) {
    const AnimatorController* c = currentController();
    const Clip& clip = c->clips()[c->states()[state_].clip];
    if (clip.events.empty() || !(to > from)) return;
    const int state = state_;
    // The time runs on past the length here, so an event placed exactly at the end is called by
    // the first update that goes beyond it, and only once.
    if (!clip.loop) {
        for (const ClipEvent& e : clip.events)
            if (e.time >= from && e.time < to) {
                callEvent(e);
                if (state_ != state || isDestroyed()) return;
            }
        return;
    }
    int guard = 0;
    // Splits the span at the loop points. Length 2, event at 0.5, span 1.5 to 4.5: the passes are
    // [1.5, 2), [2, 4) and [4, 4.5), and the event is called once, at 2.5; the one at 4.5 falls to
    // the next update. After 64 passes the rest of the span is dropped.
    while (from < to && guard++ < 64) {
        const float cycleStart = std::floor(from / clip.length) * clip.length;
        const float end = std::min(to, cycleStart + clip.length);
        for (const ClipEvent& e : clip.events) {
            const float at = cycleStart + e.time;
            if (at >= from && at < end) {
                callEvent(e);
                // The operation called may have led to another state or destroyed this component;
                // the remaining events belong to the old state and are skipped.
                if (state_ != state || isDestroyed()) return;
            }
        }
        from = end;
    }
}

void Animator::callEvent(const ClipEvent& e) {
    engine::Object& target = eventTarget ? *eventTarget : object();
    engine().callOperation(target, e.operation, e.argument);
}

void Animator::pose() {
    const AnimatorController* c = currentController();
    if (!c || state_ < 0) return;
    const int clipIndex = c->states()[state_].clip;
    const Clip& clip = c->clips()[clipIndex];
    float t = time_;
    // A looping clip wraps: time 4.5 with length 2 samples at 0.5. Any other clip holds its last
    // pose.
    if (clip.loop) t = std::fmod(t, clip.length);
    else t = std::min(t, clip.length);
    std::vector<TrackPose>& poses = trackPoses_[clipIndex];
    for (std::size_t i = 0; i < clip.tracks.size(); ++i) {
        TrackPose& l = poses[i];
        if (l.part < 0) continue;
        const Track& track = clip.tracks[i];
        engine::Transform& tr = parts_[l.part].object->transform();
        const engine::Vec3 v = track.sample(t);
        switch (track.property) {
        case TrackProperty::Position: tr.localPosition = v; break;
        case TrackProperty::Rotation: {
            // Angles are blended per axis by sample() and turned into a quaternion only when they
            // differ from the last ones.
            if (!l.valid || !(l.angles == v)) {
                l.rotation = engine::Quat::euler(v);
                l.angles = v;
                l.valid = true;
            }
            tr.localRotation = l.rotation;
            break;
        }
        case TrackProperty::Scale: tr.localScale = v; break;
        }
    }
}

int Animator::parameter(std::string_view name, ParameterKind kind) const {
    const AnimatorController* c = currentController();
    int index = -1;
    // The address and size are only a quick filter. The name is compared as well, because a
    // caller's buffer may hold other text by now, and the index is checked against the current
    // controller's list.
    for (const NameHit& h : nameHits_)
        if (c && h.index >= 0 && h.text == name.data() && h.size == name.size() && h.index < static_cast<int>(c->parameters().size()) &&
            c->parameters()[h.index].name == name) {
            index = h.index;
            break;
        }
    if (index < 0 && c) {
        index = c->parameterIndex(name);
        // The four entries are replaced in turn; names that were not found are not kept.
        if (index >= 0) nameHits_[nextHit_++ % 4] = {name.data(), name.size(), index};
    }
    if (index < 0 || c->parameters()[index].kind != kind) {
        engine::log::warning("Animator on \"" + object().name() + "\": no " + (kind == ParameterKind::Bool ? "bool" : "trigger") +
                             " parameter " + quoted(name));
        return -1;
    }
    return index;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (!bound_) bind();
    if (int i = parameter(name, ParameterKind::Bool); i >= 0) values_[i] = value ? 1 : 0;
}

bool Animator::GetBool(std::string_view name) const {
    const int i = parameter(name, ParameterKind::Bool);
    // A const query cannot bind, so values_ may still be empty or sized for the previous
    // controller; the size check then gives false.
    return i >= 0 && i < static_cast<int>(values_.size()) && values_[i] != 0;
}

void Animator::SetTrigger(std::string_view name) {
    if (!bound_) bind();
    if (int i = parameter(name, ParameterKind::Trigger); i >= 0) values_[i] = 1;
}

void Animator::ResetTrigger(std::string_view name) {
    if (!bound_) bind();
    if (int i = parameter(name, ParameterKind::Trigger); i >= 0) values_[i] = 0;
}

bool Animator::GetTrigger(std::string_view name) const {
    const int i = parameter(name, ParameterKind::Trigger);
    return i >= 0 && i < static_cast<int>(values_.size()) && values_[i] != 0;
}

std::string_view Animator::stateName() const {
    const AnimatorController* c = currentController();
    if (!c || state_ < 0) return {};
    return c->states()[state_].name;
}

void registerAnimationComponents(engine::Registry& r) {
    r.add<Animator>("Animator", "Plays an animator controller on its object")
        .field("controller", &Animator::controller, "Animator controller resource path (\"Animators/Guard\"), read when the scene loads")
        .field("eventTarget", &Animator::eventTarget, "Object whose operations the clips' events call; empty: this object")
        .field("speed", &Animator::speed, "Playback speed factor of every clip")
        .check([](const Animator& a) {
            // An animator without a controller passes. Otherwise the first missing child fails the
            // check, while bind() only logs each one and plays on.
            if (!a.controller.controller) return;
            const auto missing = Animator::missingParts(*a.controller.controller, a.object());
            if (!missing.empty())
                throw engine::CheckError("controller", a.controller.controller->file() + ": " + missing.front() +
                                                           " is not a child of \"" + a.object().name() + "\"");
        });
}

}  // namespace engine::animation

void engine::FieldTraits<engine::animation::ControllerAsset>::read(const json::Value& v, engine::animation::ControllerAsset& out,
                                                                   ReferenceResolver&) {
    // The controller is loaded before either member is assigned, so a failed load leaves out as it
    // was.
    if (!v.isString() || v.asString().empty()) detail::wrongKind(kind, v);
    try {
        out.controller = engine::animation::AnimatorController::load(v.asString());
        out.path = v.asString();
    } catch (const engine::animation::AnimationError& e) {
        throw FieldError(e.what());
    }
}
