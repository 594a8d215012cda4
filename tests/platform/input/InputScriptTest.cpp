/*
 * Checks how a JSON script of timed events drives the input and device state of a headless run.
 * The fixture writes each script to a temporary file, loads it and steps through frames by hand,
 * so a test knows exactly which frame applies which event. Each frame starts a new input frame and
 * then applies the script with the frame number and the elapsed time. Tests then read the Input
 * and Device objects that the script changed. The last tests check that faulty scripts are refused
 * on loading, with a message that names the file, the event and the field.
 */
#include "platform/input/InputScript.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using engine::Device;
using engine::Input;
using engine::InputScript;
using engine::KeyCode;
using engine::PauseNotice;
using engine::TouchPhase;
using engine::Vec2;

namespace {

// Script files in a fresh temporary folder, and a headless frame loop that drives them: each frame
// begins the input frame, then applies the script with the frame number and the real time, which
// grows by a fixed step as an engine's headless clock does.
class ScriptRun : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable string. Only
        // afterwards does the string hold the real folder name.
        std::string pattern = (fs::temp_directory_path() / "input-script-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string writeScript(const std::string& text, const std::string& name = "script.json") {
        const fs::path path = folder_ / name;
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the path is returned. A second script with the same name overwrites the first.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // Loads the script and sets the length of a frame in seconds. It does not reset the frame
    // number or the clock, so it belongs before the first frame.
    void start(const std::string& text, double step = 1.0 / 60) {
        script_.emplace(InputScript::load(writeScript(text)));
        step_ = step;
    }

    // Runs one frame; returns its number.
    int frame() {
        // The input frame must begin before the script is applied. Presses and touch phases last
        // one frame, so the other way round the new ones would be aged before the test could see
        // them.
        input.beginFrame();
        script_->apply(frame_, realTime_, input, device);
        // The clock moves on after the script has been applied, so frame 0 sees time 0 and frame n
        // sees n added steps.
        realTime_ += step_;
        return frame_++;
    }
    // The last frame is included. If it has already run, nothing happens.
    void runUntil(int lastFrame) {
        while (frame_ <= lastFrame) frame();
    }

    // The script's error message for a script text.
    std::string errorOf(const std::string& text) {
        // Loads the text and expects that to fail. The marker text returned otherwise matches no
        // real message, so a script that is wrongly accepted fails the caller's comparison. Other
        // exception types pass through.
        try {
            InputScript::load(writeScript(text));
        } catch (const engine::InputScriptError& error) {
            return error.what();
        }
        return "no error";
    }

    // Valid only after start(), since the optional is empty until then.
    InputScript& script() { return *script_; }

    Input input;
    Device device;
    fs::path folder_;

private:
    std::optional<InputScript> script_;
    double step_ = 1.0 / 60;
    double realTime_ = 0;
    int frame_ = 0;
};

TEST_F(ScriptRun, EventsApplyOnceAtTheFirstFrameAtOrPastTheirMoment) {
    // Mixes both ways of giving a moment. At 1/60 s per frame, 0.5 s falls on frame 30 and 1.0 s
    // on frame 60. The added steps end slightly below 1, so the script has to allow for rounding
    // or the last event would slip to frame 61. It also shows that an event may carry a comment
    // field.
    start(R"([
        {"time": 0.5, "pause": true},
        {"frame": 40, "pause": false},
        {"time": 1.0, "pause": true, "comment": "60 steps of 1/60 s add up to a little under 1"}
    ])");
    std::vector<std::pair<int, PauseNotice>> seen;
    // Runs until the script is done. The limit of 10 notices ends the loop if an event keeps
    // repeating.
    while (!script().done() && seen.size() < 10) {
        const int number = frame();
        for (PauseNotice notice : device.takePauseNotices()) seen.emplace_back(number, notice);
    }
    // Runs on well past the last event to show that none of them fires again.
    runUntil(100);
    EXPECT_TRUE(device.takePauseNotices().empty());
    EXPECT_EQ(seen, (std::vector<std::pair<int, PauseNotice>>{
                        {30, PauseNotice::Paused}, {40, PauseNotice::Resumed}, {60, PauseNotice::Paused}}));
}

TEST_F(ScriptRun, EventsDueTogetherApplyInFileOrderAndTheFileNeedNotBeSorted) {
    // The event for frame 5 stands first in the file but must not hold back those for frame 2. Two
    // orientations share frame 2, and the later one in the file has to win.
    start(R"([
        {"frame": 5, "language": "German"},
        {"frame": 2, "language": "Russian"},
        {"frame": 2, "orientation": "Portrait"},
        {"frame": 2, "orientation": "LandscapeRight"}
    ])");
    runUntil(1);
    EXPECT_EQ(device.language(), "English");
    // This is frame 2, as runUntil(1) ran frames 0 and 1.
    frame();
    EXPECT_EQ(device.language(), "Russian");
    EXPECT_EQ(device.orientation(), engine::ScreenOrientation::LandscapeRight);
    runUntil(4);
    EXPECT_EQ(device.language(), "Russian");
    frame();
    EXPECT_EQ(device.language(), "German");
    EXPECT_TRUE(script().done());
}

TEST_F(ScriptRun, AScriptStartedLateCatchesUpInFileOrder) {
    const std::string path = writeScript(R"([
        {"frame": 1, "keyDown": "W"},
        {"time": 0.1, "keyUp": "W"},
        {"frame": 3, "keyDown": "A"}
    ])");
    InputScript late = InputScript::load(path);
    input.beginFrame();
    // The first call is already at frame 10 and about 0.167 s, so all three events are overdue,
    // whether they were given by frame or by time.
    late.apply(10, 10 / 60.0, input, device);
    // W went down and up within a single frame, so both edges are reported while the key itself is
    // no longer held. Applied in the other order, W would still be down.
    EXPECT_TRUE(input.keyDown(KeyCode::W));
    EXPECT_TRUE(input.keyUp(KeyCode::W));
    EXPECT_FALSE(input.key(KeyCode::W));
    EXPECT_TRUE(input.key(KeyCode::A));
    EXPECT_TRUE(late.done());
}

TEST_F(ScriptRun, AKeyGoesDownInItsFrameAndUpInTheNext) {
    // A key event is a whole press: down in its own frame and up in the next one. The events
    // keyDown and keyUp are the separate halves. Names ignore case, and a number such as 96 stands
    // for the key with that code.
    start(R"([{"frame": 3, "key": "escape"}, {"frame": 3, "keyDown": 96}, {"frame": 6, "keyUp": "BackQuote"}])");
    runUntil(2);
    EXPECT_FALSE(input.key(KeyCode::Escape));
    frame();
    EXPECT_TRUE(input.keyDown(KeyCode::Escape));
    EXPECT_TRUE(input.keyDown(KeyCode::BackQuote));
    EXPECT_FALSE(script().done());  // the release is still to come
    frame();
    EXPECT_FALSE(input.keyDown(KeyCode::Escape));
    EXPECT_TRUE(input.keyUp(KeyCode::Escape));
    EXPECT_FALSE(input.key(KeyCode::Escape));
    EXPECT_TRUE(input.key(KeyCode::BackQuote));  // held until its keyUp
    runUntil(5);
    EXPECT_TRUE(input.key(KeyCode::BackQuote));
    // This is frame 6. Its keyUp is the last event, so the script is done afterwards.
    frame();
    EXPECT_TRUE(input.keyUp(KeyCode::BackQuote));
    EXPECT_TRUE(script().done());
}

TEST_F(ScriptRun, KeysMayBeWrittenAsTheirCharacterOrACommonSpelling) {
    // Accepts a key's own character, a short form such as Esc, and the bare direction for an arrow
    // key.
    start(R"([{"frame": 0, "key": "`"}, {"frame": 0, "keyDown": "Esc"}, {"frame": 0, "keyDown": "up"}])");
    frame();
    EXPECT_TRUE(input.keyDown(KeyCode::BackQuote));
    EXPECT_TRUE(input.keyDown(KeyCode::Escape));
    EXPECT_TRUE(input.keyDown(KeyCode::UpArrow));
}

TEST_F(ScriptRun, TouchEventsFollowTheInputRules) {
    start(R"([
        {"frame": 1, "touch": {"id": 2, "phase": "began", "x": 100, "y": 200}},
        {"frame": 2, "touch": {"id": 2, "phase": "Moved", "x": 130, "y": 180}},
        {"frame": 4, "touch": {"id": 2, "phase": "ended", "x": 140, "y": 180}},
        {"frame": 4, "touch": {"phase": "began", "x": 5, "y": 5}},
        {"frame": 5, "touch": {"id": 0, "phase": "canceled"}}
    ])");
    runUntil(1);
    ASSERT_NE(input.findTouch(2), nullptr);
    EXPECT_EQ(input.findTouch(2)->phase, TouchPhase::Began);
    frame();
    EXPECT_EQ(input.findTouch(2)->phase, TouchPhase::Moved);
    // The delta is the new position minus the previous one: 130 - 100 = 30 and 180 - 200 = -20.
    EXPECT_EQ(input.findTouch(2)->deltaPosition, (Vec2{30, -20}));
    frame();
    // Frame 3 has no event for this touch, so the finger counts as resting.
    EXPECT_EQ(input.findTouch(2)->phase, TouchPhase::Stationary);
    frame();
    EXPECT_EQ(input.findTouch(2)->phase, TouchPhase::Ended);
    EXPECT_EQ(input.findTouch(2)->position, (Vec2{140, 180}));
    // An ending touch may still move. It goes from x 130 to 140, which gives a delta of 10.
    EXPECT_EQ(input.findTouch(2)->deltaPosition, (Vec2{10, 0}));
    ASSERT_NE(input.findTouch(0), nullptr);  // "id" defaults to 0
    EXPECT_EQ(input.findTouch(0)->phase, TouchPhase::Began);
    frame();
    // An ended touch can be seen for one frame and is gone in the next.
    EXPECT_EQ(input.findTouch(2), nullptr);
    // This event gives no x and y. They are needed for a touch to begin, but not to cancel it.
    EXPECT_EQ(input.findTouch(0)->phase, TouchPhase::Canceled);
}

TEST_F(ScriptRun, ASwipeExpandsIntoBeganMovesAndEnded) {
    // Frames are 0.25 s long and the swipe takes 1 s, so each move covers a quarter of the way:
    // 100 / 4 = 25 to the right and -40 / 4 = -10 in y. The step is exact in binary, so the
    // positions can be compared for equality.
    start(R"([{"frame": 1, "swipe": {"from": [0, 100], "to": [100, 60], "duration": 1, "id": 3}}])", 0.25);
    runUntil(0);
    EXPECT_EQ(input.touchCount(), 0);
    struct Expected {
        TouchPhase phase;
        Vec2 position;
        Vec2 delta;
    };
    // The swipe begins in frame 1 and reaches its end point in frame 5, still as a move. The touch
    // ends only in frame 6, at the same place and with no delta.
    const std::vector<Expected> expected{
        {TouchPhase::Began, {0, 100}, {0, 0}},   {TouchPhase::Moved, {25, 90}, {25, -10}},
        {TouchPhase::Moved, {50, 80}, {25, -10}}, {TouchPhase::Moved, {75, 70}, {25, -10}},
        {TouchPhase::Moved, {100, 60}, {25, -10}}, {TouchPhase::Ended, {100, 60}, {0, 0}},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const int number = frame();
        SCOPED_TRACE("frame " + std::to_string(number));
        ASSERT_NE(input.findTouch(3), nullptr);
        EXPECT_EQ(input.findTouch(3)->phase, expected[i].phase);
        EXPECT_EQ(input.findTouch(3)->position, expected[i].position);
        EXPECT_EQ(input.findTouch(3)->deltaPosition, expected[i].delta);
    }
    EXPECT_TRUE(script().done());
    // One frame after the end the touch must be gone.
    frame();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(ScriptRun, AnInstantSwipeStillBeginsMovesAndEndsInThreeFrames) {
    // With a duration of 0 the end point is due at once, yet the phases may not collapse into one
    // frame: the full 10 pixels are covered by a single move in the second frame.
    start(R"([{"time": 0, "swipe": {"from": [10, 10], "to": [20, 10], "duration": 0}}])");
    frame();
    EXPECT_EQ(input.findTouch(0)->phase, TouchPhase::Began);
    frame();
    EXPECT_EQ(input.findTouch(0)->phase, TouchPhase::Moved);
    EXPECT_EQ(input.findTouch(0)->deltaPosition, (Vec2{10, 0}));
    frame();
    EXPECT_EQ(input.findTouch(0)->phase, TouchPhase::Ended);
    EXPECT_TRUE(script().done());
}

TEST_F(ScriptRun, DeviceAndSensorEvents) {
    start(R"([
        {"frame": 0, "acceleration": [0.5, -1, 2.25]},
        {"frame": 0, "screen": [720, 1280]},
        {"frame": 0, "language": "chineseTRADITIONAL"},
        {"frame": 0, "internet": false},
        {"frame": 0, "date": "2024-12-31T23:59:59"},
        {"frame": 1, "internet": "ReachableViaCarrierDataNetwork"},
        {"frame": 1, "date": "2026-03-01"},
        {"frame": 2, "internet": true},
        {"frame": 2, "quit": 3}
    ])");
    frame();
    EXPECT_EQ(input.acceleration(), (engine::Vec3{0.5f, -1, 2.25f}));
    EXPECT_EQ(device.screenWidth(), 720);
    EXPECT_EQ(device.screenHeight(), 1280);
    // The script's spelling ignores case, but the device reports the proper name.
    EXPECT_EQ(device.language(), "ChineseTraditional");
    EXPECT_EQ(device.internetReachability(), engine::NetworkReachability::NotReachable);
    // 2024 is a leap year, so its last day is number 366.
    EXPECT_EQ(device.now().dayOfYear, 366);
    frame();
    EXPECT_EQ(device.internetReachability(), engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    // A date without a time means midnight. The day of the year is 31 + 28 + 1 = 60.
    EXPECT_EQ(device.now(), (engine::DateTime{2026, 3, 1, 0, 0, 0, 60}));
    EXPECT_FALSE(device.quitRequested());
    frame();
    // The value true stands for the local network, as false stood for no connection in frame 0.
    // The carrier network has to be named.
    EXPECT_EQ(device.internetReachability(), engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_TRUE(device.quitRequested());
    // The number given with quit becomes the exit status.
    EXPECT_EQ(device.exitStatus(), 3);
    // Counts the events of the script, including those already applied.
    EXPECT_EQ(script().eventCount(), 9u);
}

TEST_F(ScriptRun, LogLinesAreWrittenInTheirFrameOnTheMainThreadOrAnotherOne) {
    std::vector<std::pair<std::string, bool>> lines;  // text, written on this thread
    const std::thread::id here = std::this_thread::get_id();
    engine::log::setTerminal(false);
    // The callback runs on whichever thread writes the message, which is how the test tells the
    // two lines apart. The list needs no lock, because the script waits for its worker before the
    // frame goes on.
    engine::log::setAnyThreadCallback([&](const std::string& message, const std::string&, engine::LogType) {
        lines.emplace_back(message, std::this_thread::get_id() == here);
    });
    start(R"([{"frame": 1, "log": "from the script"}, {"frame": 1, "logFromThread": "from a worker"}])");
    frame();
    EXPECT_TRUE(lines.empty());
    frame();  // the worker has finished when the frame goes on
    // The callback refers to local variables, so it must be removed before they go out of scope.
    // Doing it ahead of the checks also keeps later messages out of the list.
    engine::log::setAnyThreadCallback({});
    engine::log::setTerminal(true);
    EXPECT_EQ(lines, (std::vector<std::pair<std::string, bool>>{{"from the script", true}, {"from a worker", false}}));
    EXPECT_NE(errorOf(R"([{"time": 0, "log": 5}])").find("\"log\" must be a text"), std::string::npos);
}

TEST_F(ScriptRun, AnEmptyScriptIsDoneAtOnce) {
    start("[]");
    // There is nothing to wait for, so the script is done even before its first frame.
    EXPECT_TRUE(script().done());
    frame();
    EXPECT_EQ(script().eventCount(), 0u);
}

TEST_F(ScriptRun, ErrorsNameTheFileTheEventAndTheField) {
    struct Case {
        const char* script;
        std::string error;  // after "<file>: "
    };
    // Taken from the engine and not written out, so a newly added key does not break the expected
    // messages.
    const std::string validNames = "; valid names: " + engine::keyNameList();
    // Event numbers start at 0, so the mistake in the fourth entry is reported as event 3. The key
    // number 4294967297 is 2^32 + 1. Cut to 32 bits it would turn into 1, so the message has to
    // show the number in full.
    const Case cases[] = {
        {R"([{"time": 0, "key": "A"}, {"time": 0, "key": "A"}, {"time": 0, "key": "A"}, {"time": 1, "key": "Escpe"}])",
         R"(event 3: "key": unknown key name "Escpe")" + validNames},
        {R"([{"key": "A"}])", R"(event 0: needs "time" (seconds) or "frame")"},
        {R"([{"time": 1, "frame": 2, "key": "A"}])", R"(event 0: has both "time" and "frame"; give one)"},
        {R"([{"time": 1}])",
         "event 0: needs an action: one of key, keyDown, keyUp, touch, swipe, acceleration, orientation, screen, "
         "language, internet, date, pause, quit, tap, drag, log, logFromThread"},
        {R"([{"time": 1, "key": "A", "pause": true}])", R"(event 0: has two actions, "key" and "pause")"},
        {R"([{"time": 1, "kye": "A"}])", R"(event 0: unknown field "kye")"},
        {R"([{"time": -1, "key": "A"}])", R"(event 0: "time" must be 0 or more seconds)"},
        {R"([{"time": "soon", "key": "A"}])", R"(event 0: "time" must be a number)"},
        {R"([{"frame": 1.5, "key": "A"}])", R"(event 0: "frame" must be a whole number)"},
        {R"([{"frame": -2, "key": "A"}])", R"(event 0: "frame" must be 0 or more)"},
        {R"([{"frame": 0, "keyDown": 999}])", R"(event 0: "keyDown": unknown key number 999)"},
        {R"([{"frame": 0, "keyUp": true}])", R"(event 0: "keyUp" must be a key name or number)"},
        {R"([{"frame": 0, "keyUp": "Shft"}])", R"(event 0: "keyUp": unknown key name "Shft")" + validNames},
        {R"([{"frame": 0, "keyUp": "``"}])", R"(event 0: "keyUp": unknown key name "``")" + validNames},
        {R"([{"frame": 0, "keyDown": 4294967297}])", R"(event 0: "keyDown": unknown key number 4294967297)"},
        {R"([{"frame": 0, "touch": {"phase": "begun", "x": 1, "y": 1}}])",
         R"(event 0: "touch.phase": unknown phase "begun" (began, moved, ended or canceled))"},
        {R"([{"frame": 0, "touch": {"phase": "began"}}])", R"(event 0: touch: needs "x" and "y" to begin)"},
        {R"([{"frame": 0, "touch": {"phase": "moved", "x": 3}}])", R"(event 0: touch: needs both "x" and "y")"},
        {R"([{"frame": 0, "touch": {"x": 1, "y": 1}}])",
         R"(event 0: touch: needs "phase" (began, moved, ended or canceled))"},
        {R"([{"frame": 0, "touch": {"phase": "ended", "z": 1}}])", R"(event 0: touch: unknown field "z")"},
        {R"([{"frame": 0, "touch": {"id": 1.5, "phase": "ended"}}])", R"(event 0: "touch.id" must be a whole number)"},
        {R"([{"frame": 0, "touch": {"phase": "moved", "x": "left", "y": 1}}])", R"(event 0: "touch.x" must be a number)"},
        {R"([{"frame": 0, "touch": [1, 2]}])",
         R"(event 0: "touch" must be an object with "id", "phase", "x" and "y")"},
        {R"([{"frame": 0, "swipe": {"from": [0, 0], "to": [1, 1]}}])", R"(event 0: swipe: needs "duration")"},
        {R"([{"frame": 0, "swipe": {"to": [1, 1], "duration": 1}}])", R"(event 0: swipe: needs "from")"},
        {R"([{"frame": 0, "swipe": {"from": [1], "to": [1, 1], "duration": 1}}])",
         R"(event 0: "swipe.from" must be [x, y])"},
        {R"([{"frame": 0, "swipe": {"from": [0, 0], "to": [1, 1], "duration": -1}}])",
         R"(event 0: "swipe.duration" must be 0 or more seconds)"},
        {R"([{"frame": 0, "swipe": {"from": [0, 0], "to": [1, 1], "duration": 1, "speed": 2}}])",
         R"(event 0: swipe: unknown field "speed")"},
        {R"([{"frame": 0, "acceleration": [1, 2]}])", R"(event 0: "acceleration" must be [x, y, z])"},
        {R"([{"frame": 0, "acceleration": [1, "a", 2]}])", R"(event 0: "acceleration" must be [x, y, z] of numbers)"},
        {R"([{"frame": 0, "orientation": "Sideways"}])",
         R"(event 0: "orientation": unknown orientation "Sideways" (Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation, Unknown))"},
        {R"([{"frame": 0, "orientation": 3}])", R"(event 0: "orientation" must be a text)"},
        {R"([{"frame": 0, "screen": [0, 720]}])", R"(event 0: "screen" must be [width, height] in whole pixels above 0)"},
        {R"([{"frame": 0, "screen": [1280.5, 720]}])",
         R"(event 0: "screen" must be [width, height] in whole pixels above 0)"},
        {R"([{"frame": 0, "language": "Rusian"}])", R"(event 0: "language": unknown language "Rusian")"},
        {R"([{"frame": 0, "internet": "wifi"}])",
         R"(event 0: "internet" must be true, false or NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork)"},
        {R"([{"frame": 0, "date": "2026-02-30T10:00:00"}])",
         R"(event 0: "date" "2026-02-30T10:00:00" is not a date and time such as "2026-03-01T10:00:00")"},
        {R"([{"frame": 0, "pause": 1}])", R"(event 0: "pause" must be true or false)"},
        {R"([{"frame": 0, "quit": "now"}])", R"(event 0: "quit" must be a whole number)"},
        {R"([{"frame": 0, "quit": 0}, 7])", R"(event 1: an event must be an object, not number)"},
        {R"({"time": 1, "key": "A"})", R"(a script is a JSON array of events, not object)"},
    };
    // Every case is written to the same file name, so the path at the start of the messages is
    // known in advance.
    const std::string path = (folder_ / "script.json").string();
    for (const Case& c : cases) {
        // Compares the whole message, not just a part. All of these mistakes are found on loading,
        // before any frame runs.
        EXPECT_EQ(errorOf(c.script), path + ": " + c.error) << c.script;
    }
}

TEST_F(ScriptRun, MalformedJsonAndMissingFilesAreReportedWithTheFile) {
    const std::string path = (folder_ / "script.json").string();
    // The comma after the 1 is column 13 of the second line, so the closing brace that the parser
    // trips over is column 14.
    const std::string malformed = errorOf("[\n  {\"time\": 1,}\n]");
    EXPECT_EQ(malformed.rfind(path + ": line 2, column 14: ", 0), 0u) << malformed;  // at the '}'
    // The JSON parser's internal exception name must not show up in a message meant for the
    // script's author.
    EXPECT_EQ(malformed.find("json.exception"), std::string::npos) << malformed;

    const std::string missing = (folder_ / "missing.json").string();
    try {
        // The file was never written, so loading must fail with the script error type and the full
        // path. FAIL below catches the case where it returns normally.
        InputScript::load(missing);
        FAIL() << "expected an error";
    } catch (const engine::InputScriptError& error) {
        EXPECT_EQ(std::string(error.what()), missing + ": cannot read the file");
    }
}

}  // namespace
