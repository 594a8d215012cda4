/*
 * Reads animator controllers from JSON, checks them completely and keeps them for sharing by path.
 * Parsing goes through parameters, clips, states, start and transitions in that order, because
 * each later section names entries of earlier ones and those names are turned into list indices on
 * the spot. The first mistake throws an AnimationError, so a controller that is returned has only
 * valid indices, clip lengths above zero, and events and keys in time order; the player relies on
 * this without checking again. Loading goes through a cache that belongs to the current content
 * folder.
 */
#include "platform/animation/AnimatorController.h"

#include "platform/core/Spelling.h"
#include "platform/json/Json.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"

#include <algorithm>
#include <map>

namespace engine::animation {

namespace {

using engine::json::Value;

// Limits on what one controller may hold.
constexpr std::size_t kMaxParameters = 1000, kMaxClips = 1000, kMaxStates = 1000, kMaxTransitions = 10000;
constexpr std::size_t kMaxEventsPerClip = 10000, kMaxTracksPerClip = 1000, kMaxKeysPerTrack = 10000;
// Past these totals a controller still loads, but reading and playing it takes a while: the log says why.
constexpr std::size_t kManyEvents = 1000, kManyKeys = 20000;

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Holds the file name for messages and the checks that parse() repeats. Each check either returns
// or throws through fail(), so the code after a check can use the value without testing it again.
class Reader {
public:
    explicit Reader(std::string file) : file_(std::move(file)) {}
    // `at` is the value at fault, whose line the message gives.
    [[noreturn]] void fail(const std::string& where, const std::string& what, const Value* at = nullptr) const {
        const std::string line = at && at->line() ? "line " + std::to_string(at->line()) + ": " : "";
        throw AnimationError(file_ + ": " + line + where + (where.empty() ? "" : ": ") + what);
    }
    float number(const Value& v, const std::string& where) const {
        if (!v.isNumber()) fail(where, "expected a number", &v);
        // JSON numbers are narrowed to float here, so range checks by the callers see the value
        // that will be used in play.
        return static_cast<float>(v.asNumber());
    }
    // Gives a reference to the text inside v, not a copy; parse() may keep it because the whole
    // JSON tree lives until it returns. Empty text is refused like a wrong kind.
    const std::string& text(const Value& v, const std::string& where) const {
        if (!v.isString() || v.asString().empty()) fail(where, "expected a name", &v);
        return v.asString();
    }
    // Lists and tables of a controller hold at most `max` entries, far more than any clip needs.
    void atMost(const Value& list, std::size_t max, const std::string& where) const {
        if (list.size() <= max) return;
        fail(where, std::to_string(list.size()) + " entries: more than the limit of " + std::to_string(max), &list);
    }
    // Also proves that v is an object, so it has to come before the find() calls on the same
    // value. A misspelt optional key would otherwise go unnoticed and leave the default in force.
    void onlyKeys(const Value& v, std::initializer_list<const char*> known, const std::string& where) const {
        if (!v.isObject()) fail(where, "expected an object", &v);
        const std::vector<std::string> names(known.begin(), known.end());
        for (const auto& [key, value] : v.members())
            if (std::find(names.begin(), names.end(), key) == names.end())
                fail(where, "unknown key " + quoted(key) + engine::didYouMean(key, names), &value);
    }

private:
    std::string file_;
};

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Collects the names in the map's alphabetical order, for the suggestion in an error message.
std::vector<std::string> namesOf(const std::map<std::string, int, std::less<>>& index) {
    std::vector<std::string> out;
    for (const auto& [name, i] : index) out.push_back(name);
    return out;
}

}  // namespace

// Blends linearly between the two keys around the time and holds the first or last value outside
// them. Keys at 1 (x = 0) and 3 (x = 10) give f = 0.25 and x = 2.5 at time 1.5. A track without
// keys gives a default Vec3.
engine::Vec3 Track::sample(float time) const {
    if (keys.empty()) return {};
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the first key later than the time. The returns above guarantee that it exists and has
    // a key before it. Where two inner keys share a time, the later one counts from that time on,
    // which makes a jump.
    auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    const Key& b = *next;
    const Key& a = *(next - 1);
    const float span = b.time - a.time;
    const float f = span > 0 ? (time - a.time) / span : 1.0f;
    return {lerp(a.value.x, b.value.x, f), lerp(a.value.y, b.value.y, f), lerp(a.value.z, b.value.z, f)};
}

// This and parameterNames() build their lists only when a lookup has failed, to suggest a similar
// name.
std::vector<std::string> AnimatorController::stateNames(const AnimatorController& c) {
    std::vector<std::string> out;
    for (const State& s : c.states_) out.push_back(s.name);
    return out;
}

std::vector<std::string> AnimatorController::parameterNames(const AnimatorController& c) {
    std::vector<std::string> out;
    for (const Parameter& p : c.parameters_) out.push_back(p.name);
    return out;
}

// The index is the parameter's place in the file's table, and the player keeps its values in the
// same order. The search is linear; -1 means no such name.
int AnimatorController::parameterIndex(std::string_view name) const {
    for (std::size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name) return static_cast<int>(i);
    return -1;
}

// During parsing states_ holds only the states read so far, so the same search also finds a name
// used twice.
int AnimatorController::stateIndex(std::string_view name) const {
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<const AnimatorController> AnimatorController::parse(std::string_view text, const std::string& file) {
    Reader in(file);
    Value root;
    try {
        root = engine::json::parse(text);
    } catch (const engine::json::ParseError& e) {
        // The position comes from the parser's error, so no value is passed and the line is not
        // given twice.
        in.fail("line " + std::to_string(e.line) + ", column " + std::to_string(e.column), std::string("not valid JSON: ") + e.what());
    }
    in.onlyKeys(root, {"parameters", "start", "clips", "states", "transitions"}, "");
    // Filled in through this pointer and handed out as const. When a check throws, the half-built
    // controller is released with it.
    auto c = std::make_shared<AnimatorController>();
    c->file_ = file;

    // The section is optional. Without it the list stays empty, and any "when" entry then fails as
    // an unknown parameter.
    if (const Value* params = root.find("parameters")) {
        if (!params->isObject()) in.fail("\"parameters\"", "expected {name: \"bool\" or \"trigger\"}", params);
        in.atMost(*params, kMaxParameters, "\"parameters\"");
        for (const auto& [name, kind] : params->members()) {
            const std::string where = "parameter " + quoted(name);
            if (!kind.isString() || (kind.asString() != "bool" && kind.asString() != "trigger"))
                in.fail(where, "expected \"bool\" or \"trigger\"", &kind);
            c->parameters_.push_back({name, kind.asString() == "bool" ? ParameterKind::Bool : ParameterKind::Trigger});
        }
    }

    std::map<std::string, int, std::less<>> clipIndex;
    const Value* clips = root.find("clips");
    // When the section is absent the root value stands in for it, so that the message can still
    // give a line.
    if (!clips || !clips->isObject() || clips->size() == 0) in.fail("\"clips\"", "expected at least one clip", clips ? clips : &root);
    in.atMost(*clips, kMaxClips, "\"clips\"");
    // Totals over all clips, used only for the warning at the end; the limits above apply to each
    // list by itself.
    std::size_t eventCount = 0, keyCount = 0;
    for (const auto& [name, def] : clips->members()) {
        const std::string where = "clip " + quoted(name);
        in.onlyKeys(def, {"length", "loop", "events", "tracks"}, where);
        Clip clip;
        clip.name = name;
        const Value* length = def.find("length");
        if (!length) in.fail(where, "missing \"length\"", &def);
        clip.length = in.number(*length, where + ": \"length\"");
        // The player divides by the length and takes remainders of it, so zero must not pass. The
        // check comes after narrowing to float and so also catches a number too small for one.
        if (!(clip.length > 0)) in.fail(where + ": \"length\"", "must be more than 0", length);
        if (const Value* loop = def.find("loop")) {
            if (!loop->isBool()) in.fail(where + ": \"loop\"", "expected true or false", loop);
            clip.loop = loop->asBool();
        }
        if (const Value* events = def.find("events")) {
            if (!events->isArray()) in.fail(where + ": \"events\"", "expected a list", events);
            in.atMost(*events, kMaxEventsPerClip, where + ": \"events\"");
            eventCount += events->size();
            for (std::size_t i = 0; i < events->size(); ++i) {
                const Value& e = events->items()[i];
                const std::string ewhere = where + ": event " + std::to_string(i);
                in.onlyKeys(e, {"time", "operation", "argument"}, ewhere);
                ClipEvent ev;
                const Value* t = e.find("time");
                const Value* op = e.find("operation");
                if (!t || !op) in.fail(ewhere, "needs \"time\" and \"operation\"", &e);
                ev.time = in.number(*t, ewhere + ": \"time\"");
                // Both ends are accepted: with length 2, events at 0 and at 2 pass and one at 2.1
                // is refused.
                if (ev.time < 0 || ev.time > clip.length) in.fail(ewhere + ": \"time\"", "outside the clip (0 to its length)", t);
                ev.operation = in.text(*op, ewhere + ": \"operation\"");
                if (const Value* arg = e.find("argument")) {
                    if (!arg->isString()) in.fail(ewhere + ": \"argument\"", "expected text", arg);
                    ev.argument = arg->asString();
                }
                clip.events.push_back(std::move(ev));
            }
            // Events may be listed in any order in the file, and the player calls them in the
            // sorted one. The stable sort keeps the file's order for events at the same time.
            std::stable_sort(clip.events.begin(), clip.events.end(), [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
        }
        if (const Value* tracks = def.find("tracks")) {
            if (!tracks->isArray()) in.fail(where + ": \"tracks\"", "expected a list", tracks);
            in.atMost(*tracks, kMaxTracksPerClip, where + ": \"tracks\"");
            for (std::size_t i = 0; i < tracks->size(); ++i) {
                const Value& t = tracks->items()[i];
                const std::string twhere = where + ": track " + std::to_string(i);
                in.onlyKeys(t, {"path", "property", "keys"}, twhere);
                Track track;
                const Value* path = t.find("path");
                if (!path) in.fail(twhere, "missing \"path\"", &t);
                track.path = in.text(*path, twhere + ": \"path\"");
                // Without "property" the track keeps the default set in its type.
                if (const Value* prop = t.find("property")) {
                    const std::string& p = in.text(*prop, twhere + ": \"property\"");
                    if (p == "position") track.property = TrackProperty::Position;
                    else if (p == "rotation") track.property = TrackProperty::Rotation;
                    else if (p == "scale") track.property = TrackProperty::Scale;
                    else in.fail(twhere + ": \"property\"", "expected \"position\", \"rotation\" or \"scale\"", prop);
                }
                const Value* keys = t.find("keys");
                // At least one key is required. A single key is enough for a constant pose, since
                // sample() holds it before and after its time.
                if (!keys || !keys->isArray() || keys->size() == 0) in.fail(twhere + ": \"keys\"", "expected a list of [time, x, y, z]", keys ? keys : &t);
                in.atMost(*keys, kMaxKeysPerTrack, twhere + ": \"keys\"");
                keyCount += keys->size();
                for (std::size_t k = 0; k < keys->size(); ++k) {
                    const Value& key = keys->items()[k];
                    const std::string kwhere = twhere + ": key " + std::to_string(k);
                    if (!key.isArray() || key.size() != 4) in.fail(kwhere, "expected [time, x, y, z]", &key);
                    Key out{in.number(key.items()[0], kwhere),
                            {in.number(key.items()[1], kwhere), in.number(key.items()[2], kwhere), in.number(key.items()[3], kwhere)}};
                    // Keys are refused rather than sorted, because sample() does a binary search
                    // over them. Equal times pass and make a jump: keys at 0, 1, 1, 2 are valid,
                    // while 0, 2, 1 fails at key 2.
                    if (!track.keys.empty() && out.time < track.keys.back().time) in.fail(kwhere, "keys must be in time order", &key);
                    track.keys.push_back(out);
                }
                clip.tracks.push_back(std::move(track));
            }
        }
        // Must come before the push: the current size is the index the clip is about to get, 0 for
        // the first.
        clipIndex[name] = static_cast<int>(c->clips_.size());
        c->clips_.push_back(std::move(clip));
    }

    const Value* states = root.find("states");
    if (!states || !states->isArray() || states->size() == 0) in.fail("\"states\"", "expected at least one state", states ? states : &root);
    in.atMost(*states, kMaxStates, "\"states\"");
    for (std::size_t i = 0; i < states->size(); ++i) {
        const Value& s = states->items()[i];
        const std::string where = "state " + std::to_string(i);
        in.onlyKeys(s, {"name", "clip", "speed"}, where);
        State state;
        const Value* name = s.find("name");
        if (!name) in.fail(where, "missing \"name\"", &s);
        state.name = in.text(*name, where + ": \"name\"");
        // Transitions use this word in "from", so a state with that name could not be told apart
        // from it.
        if (state.name == "Any") in.fail(where + ": \"name\"", "\"Any\" is reserved for transitions from every state", name);
        if (c->stateIndex(state.name) >= 0) in.fail(where + ": \"name\"", quoted(state.name) + " is used twice", name);
        const Value* clip = s.find("clip");
        if (!clip) in.fail("state " + quoted(state.name), "missing \"clip\"", &s);
        const std::string& clipName = in.text(*clip, "state " + quoted(state.name) + ": \"clip\"");
        auto it = clipIndex.find(clipName);
        // Clips are already complete at this point, so a state may name any clip of the file, and
        // several states may share one.
        if (it == clipIndex.end())
            in.fail("state " + quoted(state.name) + ": \"clip\"", "no clip named " + quoted(clipName) + engine::didYouMean(clipName, namesOf(clipIndex)), clip);
        state.clip = it->second;
        // The range is not limited. The player multiplies it with the animator's own speed, so 0
        // keeps the state at its first moment.
        if (const Value* speed = s.find("speed")) state.speed = in.number(*speed, "state " + quoted(state.name) + ": \"speed\"");
        c->states_.push_back(std::move(state));
    }

    // Optional; without it start_ keeps its default. It is read after the states because it is
    // stored as an index into them.
    if (const Value* start = root.find("start")) {
        const std::string& name = in.text(*start, "\"start\"");
        c->start_ = c->stateIndex(name);
        if (c->start_ < 0) in.fail("\"start\"", "no state named " + quoted(name) + engine::didYouMean(name, stateNames(*c)), start);
    }

    if (const Value* transitions = root.find("transitions")) {
        if (!transitions->isArray()) in.fail("\"transitions\"", "expected a list", transitions);
        in.atMost(*transitions, kMaxTransitions, "\"transitions\"");
        for (std::size_t i = 0; i < transitions->size(); ++i) {
            const Value& t = transitions->items()[i];
            const std::string where = "transition " + std::to_string(i);
            in.onlyKeys(t, {"from", "to", "when", "atEnd"}, where);
            Transition tr;
            const Value* from = t.find("from");
            const Value* to = t.find("to");
            if (!from || !to) in.fail(where, "needs \"from\" and \"to\"", &t);
            const std::string& fromName = in.text(*from, where + ": \"from\"");
            // For "Any" the from index is left at its initial value instead of being looked up.
            if (fromName != "Any") {
                tr.from = c->stateIndex(fromName);
                if (tr.from < 0)
                    in.fail(where + ": \"from\"", "no state named " + quoted(fromName) + engine::didYouMean(fromName, stateNames(*c)), from);
            }
            // "Any" has no meaning here and fails as an unknown state, since no state can bear
            // that name.
            const std::string& toName = in.text(*to, where + ": \"to\"");
            tr.to = c->stateIndex(toName);
            if (tr.to < 0) in.fail(where + ": \"to\"", "no state named " + quoted(toName) + engine::didYouMean(toName, stateNames(*c)), to);
            if (const Value* atEnd = t.find("atEnd")) {
                if (!atEnd->isBool()) in.fail(where + ": \"atEnd\"", "expected true or false", atEnd);
                tr.atEnd = atEnd->asBool();
            }
            if (const Value* when = t.find("when")) {
                if (!when->isObject()) in.fail(where + ": \"when\"", "expected {parameter: value}", when);
                in.atMost(*when, kMaxParameters, where + ": \"when\"");
                // The entries become a list that must hold as a whole, each with the parameter's
                // index and the value it waits for.
                for (const auto& [param, value] : when->members()) {
                    const std::string cwhere = where + ": \"when\": " + quoted(param);
                    const int index = c->parameterIndex(param);
                    if (index < 0) in.fail(cwhere, "no parameter named " + quoted(param) + engine::didYouMean(param, parameterNames(*c)), &value);
                    if (!value.isBool()) in.fail(cwhere, "expected true or false", &value);
                    // A trigger is cleared when a transition uses it, so waiting for an unset one
                    // is refused, unlike "false" for a bool.
                    if (c->parameters_[index].kind == ParameterKind::Trigger && !value.asBool())
                        in.fail(cwhere, "a trigger can only be waited for (true)", &value);
                    tr.conditions.push_back({index, value.asBool()});
                }
            }
            // With neither, the transition would be taken at the first update in its state. An
            // empty "when" counts as none, so it needs "atEnd": true.
            if (!tr.atEnd && tr.conditions.empty()) in.fail(where, "needs \"when\" or \"atEnd\"", &t);
            c->transitions_.push_back(std::move(tr));
        }
    }
    // Only a warning: the controller is still returned. Either total is enough to cause it.
    if (eventCount > kManyEvents || keyCount > kManyKeys)
        engine::log::warning(file + ": " + std::to_string(eventCount) + " events and " + std::to_string(keyCount) +
                             " keys: a large controller, slow to read and to play");
    return c;
}

namespace {
// One controller per resource path, shared by everything that loads it. The root is the content
// folder the entries were read from; follow() has to run before each lookup, as the same path may
// mean another file in another folder.
struct ControllerCache {
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> byPath;
    std::string root;
    // Another content folder: nothing read before applies.
    void follow(const engine::Resources& res) {
        if (root == res.root()) return;
        byPath.clear();
        root = res.root();
    }
};
ControllerCache& controllerCache() {
    static ControllerCache cache;
    return cache;
}
// Reads and parses without touching the cache. Messages and file() use the path that the resource
// system reports, which need not be the text asked for.
std::shared_ptr<const AnimatorController> readController(const std::string& path) {
    engine::Resources& res = engine::resources();
    auto text = res.loadText(path);
    if (!text) throw AnimationError("animator controller " + quoted(path) + " not found under " + res.root());
    return AnimatorController::parse(text->text, text->path);
}
}  // namespace

// Asking twice for a path gives the same object. A failed read throws before anything is stored,
// so the next call tries again.
std::shared_ptr<const AnimatorController> AnimatorController::load(const std::string& path) {
    ControllerCache& cache = controllerCache();
    cache.follow(engine::resources());
    if (auto it = cache.byPath.find(path); it != cache.byPath.end()) return it->second;
    auto controller = readController(path);
    cache.byPath[path] = controller;
    return controller;
}

// Reads again even when the path is cached, and later load() calls get the new controller. Whoever
// still holds the old pointer keeps the old one; an Animator changes over only through
// setController() or by having its field read again.
std::shared_ptr<const AnimatorController> AnimatorController::reload(const std::string& path) {
    ControllerCache& cache = controllerCache();
    cache.follow(engine::resources());
    auto controller = readController(path);  // throws, leaving the one read before in place
    cache.byPath[path] = controller;
    return controller;
}

}  // namespace engine::animation
