// Animator controllers read from JSON and played on objects: parameters, transitions, clip events
// by name, keyframed poses, and the errors a designer gets for a broken controller.
#include "platform/animation/Animator.h"

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/resources/Resources.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <fstream>

using namespace engine;
using engine::animation::AnimationError;
using engine::animation::Animator;
using engine::animation::AnimatorController;

namespace {

// Receives clip events.
struct Listener : Component {
    // Each call is logged in order, with its argument where it has one, so a test can check which
    // events ran, how often and in what sequence.
    std::vector<std::string> calls;
    void Fire() { calls.push_back("Fire"); }
    void Say(std::string text) { calls.push_back("Say " + text); }
    // The names given here are the ones a clip's "operation" entries use; the Animator reaches
    // these methods through them and needs no knowledge of Listener.
    static void Register(Registry& r) { r.add<Listener>("Listener").operation("Fire", &Listener::Fire).operation("Say", &Listener::Say); }
};

// The state "Fire" plays the clip "Recoil", while the "Fire" inside "events" is an operation of
// Listener. Leaving Idle depends on a parameter; Fire returns on its own because its transition
// has "atEnd" and no "when"; Aim returns only when the condition holds and the clip has ended.
// Track paths are relative to the object that carries the Animator, so "Barrel/Tip" is a
// grandchild of the gun. Many expected values below follow from these times and keys.
const char* kGun = R"({
  "parameters": {"shoot": "trigger", "aim": "bool"},
  "start": "Idle",
  "clips": {
    "Idle": {"length": 1, "loop": true},
    "Aim": {"length": 0.5, "loop": true, "events": [{"time": 0.25, "operation": "Fire"}]},
    "Recoil": {"length": 0.3, "loop": false,
               "events": [{"time": 0, "operation": "Say", "argument": "bang"}, {"time": 0.2, "operation": "Fire"}],
               "tracks": [{"path": "Barrel", "property": "position", "keys": [[0, 0, 0, 0], [0.1, 0, 0, -0.2], [0.3, 0, 0, 0]]},
                          {"path": "Barrel/Tip", "property": "rotation", "keys": [[0, 0, 0, 0], [0.3, 90, 0, 0]]}]}
  },
  "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Aim", "clip": "Aim"}, {"name": "Fire", "clip": "Recoil"}],
  "transitions": [
    {"from": "Idle", "to": "Fire", "when": {"shoot": true}},
    {"from": "Idle", "to": "Aim", "when": {"aim": true}},
    {"from": "Aim", "to": "Idle", "when": {"aim": false}, "atEnd": true},
    {"from": "Fire", "to": "Idle", "atEnd": true}
  ]
})";

// Builds the gun, barrel and tip hierarchy that the track paths of kGun name. The tests drive the
// Animator by calling update themselves instead of running engine frames, so the clip time is
// exactly the sum of the steps they pass.
class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        Listener::Register(registry());
        engine::animation::registerAnimationComponents(registry());
        gun = &engine.createObject("Gun");
        barrel = &engine.createObject("Barrel");
        barrel->setParent(gun, false);
        // The rest position must differ from the track's z keys, which lie between -0.2 and 0;
        // otherwise a test could not tell a restored rest pose from one left behind by the clip.
        barrel->transform().localPosition = {0, 0, 0.5f};
        tip = &engine.createObject("Tip");
        tip->setParent(barrel, false);
        listener = gun->addComponent<Listener>();
        anim = gun->addComponent<Animator>();
        // The controller is set once the parts its tracks refer to are in place and the barrel has
        // its rest position, because that position is what the barrel must return to after a shot.
        anim->setController(AnimatorController::parse(kGun, "gun.json"));
        // An update of zero length enters the start state without using any clip time, so each
        // test begins in Idle at time 0.
        anim->update(0);
    }
    // Frames of 0.05 s.
    void play(int frames) {
        for (int k = 0; k < frames; ++k) anim->update(0.05f);
    }

    // The objects are created through the engine and the pointers below only refer to them, so
    // they must not be used beyond its lifetime.
    Engine engine;
    Object *gun, *barrel, *tip;
    Listener* listener;
    Animator* anim;
};

// The frame that takes a transition enters the new state at time 0, and the clip advances from the
// next frame on. One frame therefore enters Fire, five more bring it to 0.25 s, and the two after
// that pass its end at 0.3 s.
TEST_F(AnimatorTest, TriggerStartsTheShotWhichEndsOnItsOwnAndIsUsedUp) {
    EXPECT_EQ(anim->stateName(), "Idle");
    anim->SetTrigger("shoot");
    play(1);
    EXPECT_EQ(anim->stateName(), "Fire");
    EXPECT_FALSE(anim->GetTrigger("shoot")) << "taking the transition uses the trigger up";
    play(5);  // 0.25 s of a 0.3 s clip
    EXPECT_EQ(anim->stateName(), "Fire");
    play(2);
    EXPECT_EQ(anim->stateName(), "Idle");
    // Half a second in Idle gives a trigger that had wrongly stayed set ample time to start
    // another shot.
    play(10);
    EXPECT_EQ(anim->stateName(), "Idle") << "no second shot without a second trigger";
}

// An event fires in the frame whose step moves the clip time past it, not in the one that lands on
// it. The event at 0.2 s is thus still silent after four steps (0.2 s) and fires in the fifth,
// which ends at 0.25 s.
TEST_F(AnimatorTest, ClipEventsCallOperationsByNameOnceAtTheirTime) {
    anim->SetTrigger("shoot");
    play(1);  // enters Fire
    EXPECT_TRUE(listener->calls.empty());
    play(1);  // 0 .. 0.05: the event at 0 with its argument
    EXPECT_EQ(listener->calls, std::vector<std::string>{"Say bang"});
    play(3);  // .. 0.2: not yet (an event fires once the time has passed it)
    EXPECT_EQ(listener->calls.size(), 1u);
    play(1);
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"Say bang", "Fire"}));
    // One more second runs through the end of Recoil and on into Idle, which has no events, so the
    // count must stay at two.
    play(20);
    EXPECT_EQ(listener->calls.size(), 2u);
}

TEST_F(AnimatorTest, LoopingClipCallsItsEventEveryCycleEvenWhenAFramePassesSeveral) {
    anim->SetBool("aim", true);
    play(1);
    ASSERT_EQ(anim->stateName(), "Aim");
    // The event sits at 0.25 s of each cycle, so one second of play passes it at 0.25 s and 0.75
    // s.
    play(20);  // 1 s: two cycles of 0.5 s
    EXPECT_EQ(listener->calls.size(), 2u);
    // This step goes from 1.0 s to 2.5 s and passes the event at 1.25, 1.75 and 2.25 s. Each pass
    // must count, which takes the total from two to five; firing at most once a frame would give
    // three.
    anim->update(1.5f);  // three cycles in one long frame
    EXPECT_EQ(listener->calls.size(), 5u);
}

TEST_F(AnimatorTest, TransitionAtTheEndWaitsForTheClipToPlayThrough) {
    anim->SetBool("aim", true);
    play(1);
    play(2);  // 0.1 s into Aim
    anim->SetBool("aim", false);
    // Aim is now at 0.3 s of its 0.5 s.
    play(4);
    EXPECT_EQ(anim->stateName(), "Aim") << "the condition holds but the clip has not ended";
    // These frames bring the clip to 0.5 s, its whole length, so the transition is due by the last
    // of them.
    play(4);
    EXPECT_EQ(anim->stateName(), "Idle");
}

// Position keys replace the local position and are not added to the rest pose: at 0.05 s the
// barrel is at -0.1, half way from 0 to -0.2, and not at 0.4.
TEST_F(AnimatorTest, KeysPoseChildrenAndPartsReturnToRestInOtherStates) {
    anim->SetTrigger("shoot");
    play(1);
    play(1);  // 0.05 s: half way to the first key
    EXPECT_NEAR(barrel->transform().localPosition.z, -0.1f, 1e-4f);
    play(1);  // 0.1 s: at the key
    EXPECT_NEAR(barrel->transform().localPosition.z, -0.2f, 1e-4f);
    // The rotation has keys at 0 s and 0.3 s, so 0.2 s is two thirds of the way: 90 * 0.2 / 0.3 =
    // 60.
    play(2);  // 0.2 s: Euler keys interpolate, 60 degrees of 90
    EXPECT_NEAR(tip->transform().localRotation.eulerAngles().x, 60, 0.05f);
    // The time reaches 0.35 s, beyond the clip's 0.3 s, so the state changes within these frames
    // and the parts must let go of the last pose.
    play(3);  // back in Idle, which poses nothing
    EXPECT_EQ(anim->stateName(), "Idle");
    EXPECT_NEAR(barrel->transform().localPosition.z, 0.5f, 1e-4f) << "the rest pose it had at the start";
    EXPECT_NEAR(tip->transform().localRotation.eulerAngles().x, 0, 1e-3f);
}

// Had either call set "shoot", the two frames would have been enough to leave Idle for Fire.
TEST_F(AnimatorTest, UnknownParametersAreWarnedAboutAndChangeNothing) {
    anim->SetBool("shoot", true);  // a trigger, not a bool
    anim->SetTrigger("nothing");
    play(2);
    EXPECT_EQ(anim->stateName(), "Idle");
}

// Lookups remember the texts they were given; a text changed in place (same buffer, same length)
// is a new name, and a controller swapped in is searched afresh.
TEST_F(AnimatorTest, ParameterNamesAreReadEveryTimeEvenFromTheSameBuffer) {
    // A writable array keeps the address and length the same while the text changes, which is the
    // case a lookup that remembers only the pointer would get wrong.
    char name[] = "aim";
    anim->SetBool(name, true);
    EXPECT_TRUE(anim->GetBool(name));
    // Three bytes are replaced and the terminator stays. "aim" is still true at this point, so an
    // answer taken from the earlier lookup would show up as true below.
    std::memcpy(name, "mia", 3);
    anim->SetBool(name, true);  // no such parameter: warned about, changes nothing
    // Reading a name the controller does not have gives false.
    EXPECT_FALSE(anim->GetBool(name));
    std::memcpy(name, "aim", 3);
    anim->SetBool(name, false);
    EXPECT_FALSE(anim->GetBool(name));

    // The buffer holds "aim" again, but here that name belongs to a trigger. A result remembered
    // from the first controller would still treat it as a bool.
    anim->setController(AnimatorController::parse(R"({"parameters": {"x": "bool", "aim": "trigger"}, "start": "S",
        "clips": {"C": {"length": 1}}, "states": [{"name": "S", "clip": "C"}]})", "other.json"));
    anim->SetBool(name, true);  // a trigger in this controller
    EXPECT_FALSE(anim->GetBool(name));
    anim->SetTrigger(name);
    // No update runs after SetTrigger, so no transition can use the trigger up before it is read.
    EXPECT_TRUE(anim->GetTrigger(name));
}

// The first frame enters Fire at time 0. Updates of zero length must neither advance the clip nor
// end it, however many there are.
TEST_F(AnimatorTest, StandsStillWithoutTime) {
    anim->SetTrigger("shoot");
    play(1);
    for (int k = 0; k < 100; ++k) anim->update(0);
    EXPECT_EQ(anim->stateName(), "Fire");
    EXPECT_EQ(anim->stateTime(), 0);
}

struct BadCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    const char* json;
    const char* message;  // expected in the error, after "bad.json: "
};

class BadControllers : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadControllers, NameTheFileAndThePlace) {
    try {
        AnimatorController::parse(GetParam().json, "bad.json");
        FAIL() << "accepted";
    } catch (const AnimationError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr(std::string("bad.json: ") + GetParam().message));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, BadControllers,
    ::testing::Values(
        BadCase{"StateWithMissingClip", R"({"clips": {"A": {"length": 1}}, "states": [{"name": "S", "clip": "B"}]})",
                "line 1: state \"S\": \"clip\": no clip named \"B\""},
        BadCase{"TransitionToMissingState",
                R"({"clips": {"A": {"length": 1}}, "states": [{"name": "S", "clip": "A"}], "transitions": [{"from": "S", "to": "Shot", "atEnd": true}]})",
                "line 1: transition 0: \"to\": no state named \"Shot\""},
        BadCase{"TransitionFromMissingState",
                R"({"clips": {"A": {"length": 1}}, "states": [{"name": "S", "clip": "A"}], "transitions": [{"from": "X", "to": "S", "atEnd": true}]})",
                "line 1: transition 0: \"from\": no state named \"X\""},
        BadCase{"MissingStartState", R"({"start": "Run", "clips": {"A": {"length": 1}}, "states": [{"name": "S", "clip": "A"}]})",
                "line 1: \"start\": no state named \"Run\""},
        BadCase{"UnknownParameter",
                R"({"clips": {"A": {"length": 1}}, "states": [{"name": "S", "clip": "A"}], "transitions": [{"from": "S", "to": "S", "when": {"run": true}}]})",
                "line 1: transition 0: \"when\": \"run\": no parameter named \"run\""},
        BadCase{"KeysOutOfOrder",
                R"({"clips": {"A": {"length": 1, "tracks": [{"path": "P", "keys": [[0.5, 0, 0, 0], [0.2, 0, 0, 0]]}]}}, "states": [{"name": "S", "clip": "A"}]})",
                "line 1: clip \"A\": track 0: key 1: keys must be in time order"},
        BadCase{"EventAfterTheEnd",
                R"({"clips": {"A": {"length": 1, "events": [{"time": 2, "operation": "Fire"}]}}, "states": [{"name": "S", "clip": "A"}]})",
                "line 1: clip \"A\": event 0: \"time\": outside the clip"},
        BadCase{"ZeroLength", R"({"clips": {"A": {"length": 0}}, "states": [{"name": "S", "clip": "A"}]})", "line 1: clip \"A\": \"length\": must be more than 0"},
        BadCase{"NotJson", R"({"clips": )", "line 1"},
        // A designer's controller spans lines: the error gives the line, and a near miss the right name.
        BadCase{"MisspeltStateNamesLineAndTheState",
                "{\"clips\": {\"A\": {\"length\": 1}},\n \"states\": [{\"name\": \"Shot\", \"clip\": \"A\"}],\n"
                " \"transitions\": [\n  {\"from\": \"Shot\",\n   \"to\": \"Shoot\", \"atEnd\": true}]}",
                "line 5: transition 0: \"to\": no state named \"Shoot\" (did you mean \"Shot\"?)"},
        BadCase{"MisspeltClipNamesLineAndTheClip",
                "{\"clips\": {\"Walk\": {\"length\": 1}},\n \"states\": [{\"name\": \"S\",\n \"clip\": \"Wakl\"}]}",
                "line 3: state \"S\": \"clip\": no clip named \"Wakl\" (did you mean \"Walk\"?)"},
        BadCase{"MisspeltParameterNamesTheParameter",
                "{\"parameters\": {\"walk\": \"bool\"}, \"clips\": {\"A\": {\"length\": 1}}, \"states\": [{\"name\": \"S\", \"clip\": \"A\"}],\n"
                " \"transitions\": [{\"from\": \"S\", \"to\": \"S\", \"when\": {\"wakl\": true}}]}",
                "line 2: transition 0: \"when\": \"wakl\": no parameter named \"wakl\" (did you mean \"walk\"?)"},
        BadCase{"MisspeltKeyNamesTheKey", "{\"clips\": {\"A\": {\"lenght\": 1}}}",
                "line 1: clip \"A\": unknown key \"lenght\" (did you mean \"length\"?)"}),
    [](const auto& test) { return std::string(test.param.name); });

// Controllers one entry past a limit; the key of each list is on line 2, which the error names.
std::string repeat(const std::string& item, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += (i ? ", " : "") + item;
    return out;
}
// Numbers the names S0, S1 and so on, so no two states share one and the length of the list is the
// only thing wrong. All of them play clip "A", which the caller has to define.
std::string states(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += (i ? ", " : "") + std::string(R"({"name": "S)") + std::to_string(i) + R"(", "clip": "A"})";
    return out;
}

struct OversizeCase {
    const char* name;
    // A function and not a string, so each large text is built only when its case runs.
    std::function<std::string()> json;
    const char* message;  // after "big.json: "
};

// Each list has exactly one entry too many: 10001 for events, keys and transitions, 1001 for
// tracks, states and clips. Apart from that the JSON is valid, so no other error can come first.
TEST(AnimatorLimits, AListPastItsLimitNamesTheFileTheLineAndTheList) {
    // Captured by reference in the table below, so it has to outlive the loop that calls those
    // functions.
    const std::string state = R"(, "states": [{"name": "S", "clip": "A"}])";
    const OversizeCase cases[] = {
        {"Events", [&] { return R"({"clips": {"A": {"length": 1,)" "\n" R"("events": [)" + repeat(R"({"time": 0.5, "operation": "Fire"})", 10001) + "]}}" + state + "}"; },
         "line 2: clip \"A\": \"events\": 10001 entries: more than the limit of 10000"},
        {"Keys", [&] { return R"({"clips": {"A": {"length": 1, "tracks": [{"path": "P",)" "\n" R"("keys": [)" + repeat("[0, 0, 0, 0]", 10001) + "]}]}}" + state + "}"; },
         "line 2: clip \"A\": track 0: \"keys\": 10001 entries: more than the limit of 10000"},
        {"Tracks", [&] { return R"({"clips": {"A": {"length": 1,)" "\n" R"("tracks": [)" + repeat(R"({"path": "P", "keys": [[0, 0, 0, 0]]})", 1001) + "]}}" + state + "}"; },
         "line 2: clip \"A\": \"tracks\": 1001 entries: more than the limit of 1000"},
        {"States", [] { return R"({"clips": {"A": {"length": 1}},)" "\n" R"("states": [)" + states(1001) + "]}"; },
         "line 2: \"states\": 1001 entries: more than the limit of 1000"},
        {"Transitions", [&] { return R"({"clips": {"A": {"length": 1}})" + state + R"(,)" "\n" R"("transitions": [)" + repeat(R"({"from": "S", "to": "S", "atEnd": true})", 10001) + "]}"; },
         "line 2: \"transitions\": 10001 entries: more than the limit of 10000"},
        {"Clips", [] {
             std::string clips;
             // Clips are members of an object and not items of an array, so each needs a key of
             // its own to be counted.
             for (int i = 0; i < 1001; ++i) clips += (i ? ", \"" : "\"") + std::to_string(i) + R"(": {"length": 1})";
             return R"({)" "\n" R"("clips": {)" + clips + "}" + R"(, "states": [{"name": "S", "clip": "0"}]})";
         },
         "line 2: \"clips\": 1001 entries: more than the limit of 1000"},
    };
    for (const OversizeCase& c : cases) {
        try {
            AnimatorController::parse(c.json(), "big.json");
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const AnimationError& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(std::string("big.json: ") + c.message)) << c.name;
        }
    }
}

// 5000 events are half of what a clip may hold: the controller must load in full, and a warning
// must give the file and the count.
TEST(AnimatorLimits, ALargeControllerWithinTheLimitsLoadsAndTheLogSaysWhyItIsSlow) {
    auto sink = std::make_shared<MemoryLogSink>();
    log::addSink(sink);
    const auto c = AnimatorController::parse(
        R"({"clips": {"A": {"length": 1, "events": [)" + repeat(R"({"time": 0.5, "operation": "Fire"})", 5000) +
            R"(]}}, "states": [{"name": "S", "clip": "A"}]})",
        "big.json");
    // The sink is attached only around the parse, so the entries searched below come from that
    // time; it keeps them after it is removed.
    log::removeSink(sink);
    EXPECT_EQ(c->clips().front().events.size(), 5000u);
    bool said = false;
    // The text must stand at the very start of the message, hence the comparison with 0.
    for (const auto& e : sink->entries()) said = said || (e.type == LogType::Warning && e.message.find("big.json: 5000 events") == 0);
    EXPECT_TRUE(said);
}

TEST(AnimatorScene, ControllerFileIsCheckedWhenTheSceneLoadsAndItsPartsMustExist) {
    engine::animation::registerAnimationComponents(registry());
    test::TempFolder content;
    std::filesystem::create_directories(content / "Resources/Animators");
    std::filesystem::create_directories(content / "scenes");
    // Each stream is a temporary that is destroyed at the end of its statement, so every file is
    // written and closed before the resources and engines below read it.
    std::ofstream(content / "Resources/Animators/Gun.json") << kGun;
    std::ofstream(content / "Resources/Animators/Broken.json")
        << R"({"clips": {"A": {"length": 1}}, "states": [{"name": "S", "clip": "Missing"}]})";
    std::ofstream(content / "scenes.json") << R"({"scenes": ["good", "broken", "noparts"]})";
    std::ofstream(content / "scenes/good.json")
        << R"({"objects": [{"name": "Gun", "children": [{"name": "Barrel", "children": [{"name": "Tip"}]}],
                            "components": [{"type": "Animator", "fields": {"controller": "Animators/Gun"}}]}]})";
    std::ofstream(content / "scenes/broken.json")
        << R"({"objects": [{"name": "Gun", "components": [{"type": "Animator", "fields": {"controller": "Animators/Broken"}}]}]})";
    // This scene uses the valid controller, but its gun has no children, so the error can only
    // come from matching the track paths with the object.
    std::ofstream(content / "scenes/noparts.json")
        << R"({"objects": [{"name": "Gun", "components": [{"type": "Animator", "fields": {"controller": "Animators/Gun"}}]}]})";
    setResources(std::make_shared<Resources>(content.path().string()));
    Engine engine({.contentDir = content.path().string()});
    engine.loadBuildList();
    engine.loadFirstScene();
    ASSERT_NE(engine.find("Gun"), nullptr);
    EXPECT_EQ(engine.find("Gun")->getComponent<Animator>()->stateName(), "");  // starts with its first frame
    engine.runFrame();
    EXPECT_EQ(engine.find("Gun")->getComponent<Animator>()->stateName(), "Idle");

    // Loads one scene of the list in an engine of its own and returns the text of the exception.
    // If the scene loads without an error the result is empty, and the substring checks below
    // fail.
    auto loadError = [&](int index) -> std::string {
        std::string logged;
        try {
            Engine other({.contentDir = content.path().string()});
            other.loadBuildList();
            // Cutting the list down to one entry makes the wanted scene the first one: index 1 is
            // "broken" and index 2 is "noparts", in the order of scenes.json.
            other.setBuildList({other.buildList()[index]});
            other.loadFirstScene();
        } catch (const std::exception& e) {
            logged = e.what();
        }
        return logged;
    };
    // The error must lead from the outside in: scene file, object, field, and then the parser's
    // own message about the controller.
    EXPECT_THAT(loadError(1), ::testing::AllOf(::testing::HasSubstr("broken.json"), ::testing::HasSubstr("object \"Gun\""),
                                               ::testing::HasSubstr("field \"controller\""),
                                               ::testing::HasSubstr("state \"S\": \"clip\": no clip named \"Missing\"")));
    EXPECT_THAT(loadError(2), ::testing::AllOf(::testing::HasSubstr("noparts.json"), ::testing::HasSubstr("field \"controller\""),
                                               ::testing::HasSubstr("\"Barrel\" is not a child of \"Gun\"")));
    // The resources are shared beyond this test and point at its temporary folder, so they are
    // cleared before that folder goes out of scope.
    setResources(nullptr);
}

}  // namespace
