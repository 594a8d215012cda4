// The game executable in a real window on a virtual display: every shipped scene is drawn, the
// screenshots show what its camera sees, and the windowed run logs what the headless run logs.
#include "app/GameProcess.h"
#include "platform/json/Json.h"
#include "platform/render/Images.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <fstream>
#include <sstream>

namespace {
namespace fs = std::filesystem;
using engine::ImagePixels;
using engine::json::Value;
using gametest::GameRun;
using gametest::runGame;

// common() passes this size as --screen, and the sample points and size checks are worked out from
// it, so a change here moves them together.
constexpr int kWidth = 800, kHeight = 450;

// Channels run from 0 to 1. The same struct also carries a direction, with x, y and z in r, g and
// b.
struct Rgb {
    float r, g, b;
};

Rgb pixel(const ImagePixels& img, int x, int y) {
    // Rows are stored from the top, four bytes to a pixel. In an 800 wide image, pixel (400, 2)
    // starts at byte (2 * 800 + 400) * 4 = 8000.
    const std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
}

::testing::AssertionResult near(Rgb got, Rgb want, float tolerance = 0.035f) {
    // Each channel is compared by itself. The default tolerance of 0.035 is just under 9 steps of
    // 255, so a channel that is 8 steps off passes and one that is 9 off fails.
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance && std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << got.r << ", " << got.g << ", " << got.b << ") is not near ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

// Reads the first three numbers and ignores a fourth, such as an alpha. The array must hold at
// least three.
Rgb rgb(const Value& v) {
    return {static_cast<float>(v.items()[0].asNumber()), static_cast<float>(v.items()[1].asNumber()),
            static_cast<float>(v.items()[2].asNumber())};
}

// Finds the first component of the type among the scene's top-level objects; children are not
// searched. The result points into `scene`, which must outlive it, and is null when there is no
// such component or it has no "fields".
const Value* componentOf(const Value& scene, const std::string& type, std::string* objectName = nullptr) {
    for (const Value& o : scene.find("objects")->items())
        if (const Value* comps = o.find("components"))
            for (const Value& c : comps->items())
                if (c.find("type")->asString() == type) {
                    if (objectName) *objectName = o.find("name")->asString();
                    return c.find("fields");
                }
    return nullptr;
}

// What the camera of a shipped scene file promises: the sky (its clear colour) at the top centre
// of the view and the floor, lit by the scene's light, in the lower quarter's centre, near enough
// to be clear of the fog.
struct Expected {
    Rgb sky;
    Rgb floor;
};

// Works out the two colours from the scene file alone, so the test does not depend on the
// renderer's own figures. A scene without a camera gives nullopt and no failure, since it promises
// no view; a camera without a light or a Floor object is a test failure as well as nullopt.
std::optional<Expected> expectedFrom(const std::string& sceneName) {
    const Value scene = engine::json::parse(gametest::readFile(fs::path(GAME_CONTENT_DIR) / "scenes" / (sceneName + ".json")));
    const Value* camera = componentOf(scene, "Camera");
    if (!camera) return std::nullopt;
    const Value* light = componentOf(scene, "DirectionalLight");
    const Value* floorMesh = nullptr;
    // The mesh has to be the first component of the Floor object, because its fields are taken
    // without looking at the type.
    for (const Value& o : scene.find("objects")->items())
        if (o.find("name")->asString() == "Floor") floorMesh = o.find("components")->items()[0].find("fields");
    EXPECT_NE(light, nullptr) << sceneName;
    EXPECT_NE(floorMesh, nullptr) << sceneName << " has a camera but no object named Floor";
    if (!light || !floorMesh) return std::nullopt;
    EXPECT_GE(camera->find("fogStart")->asNumber(), 5) << "the floor sample must lie before the fog";
    const Rgb base = rgb(*floorMesh->find("color"));
    const Rgb ambient = rgb(*light->find("ambient"));
    const Rgb colour = rgb(*light->find("color"));
    const double intensity = light->find("intensity")->asNumber();
    const Rgb d = rgb(*light->find("direction"));
    // The direction in the file need not have unit length, so it is divided out below.
    const float length = std::sqrt(d.r * d.r + d.g * d.g + d.b * d.b);
    // For a floor whose normal is (0, 1, 0), the cosine of the light's angle is -y / length. A
    // direction of (3, -4, 0) has length 5 and gives 0.8; light from below would be negative and
    // is held at 0, leaving only the ambient part.
    const float diffuse = std::max(0.0f, -d.g / length);  // the floor faces up
    // One channel of the lit floor, capped at 1 as the screen caps it. With base 0.5, ambient 0.2,
    // light colour 1, intensity 0.5 and diffuse 0.8 it is 0.5 * (0.2 + 0.4) = 0.3.
    const auto lit = [&](float b, float a, float c) {
        return std::min(1.0f, b * (a + c * static_cast<float>(intensity) * diffuse));
    };
    return Expected{rgb(*camera->find("clearColor")),
                    {lit(base.r, ambient.r, colour.r), lit(base.g, ambient.g, colour.g), lit(base.b, ambient.b, colour.b)}};
}

// The log as the terminal shows it, without what only one of the two runs can say (the window,
// the screenshot, the start-up line naming the mode) and without addresses of stack frames.
std::vector<std::string> comparableLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    // Matches a bracketed hexadecimal address, so "[0x7f3a]" becomes "[]". Addresses may differ
    // from process to process even when the runs do the same.
    const std::regex address(R"(\[0x[0-9a-f]+\])");
    for (std::string line; std::getline(in, line);) {
        // The first two texts drop a line wherever they occur in it, while rfind with position 0
        // matches "game: content " only at the start of the line.
        if (line.find("window: ") != std::string::npos || line.find("screenshot: ") != std::string::npos ||
            line.rfind("game: content ", 0) == 0)
            continue;
        lines.push_back(std::regex_replace(line, address, "[]"));
    }
    return lines;
}

class WindowedGame : public ::testing::Test {
protected:
    // The fixed step and the seed make two runs repeatable, which the comparison of a windowed log
    // with a headless one relies on. Runs within one test also share the data folder.
    std::string common() const {
        return "--no-java --fixed-step --seed 7 --screen " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
               " --data " + (folder / "data").string();
    }
    engine::test::TempFolder folder{"windowed-game"};
};

// Each scene is run twice with the same frame count: first in a window, where its picture is
// checked, then headless, where only the log is compared.
TEST_F(WindowedGame, EveryShippedSceneIsDrawnWithItsSkyAndFloorWhereItsCameraPutsThem) {
    struct Case {
        const char* scene;
        std::string arguments;  // which frame is kept
        std::string shot;
    };
    const std::string boot = (folder / "boot").string();
    const std::vector<Case> cases = {
        // The boot scene hands over to the menu within its first frame; it is drawn once, as loaded.
        {"SceneCustomCode", "--frames 1 --screenshot-every 1000 " + boot, boot + "/frame-000000.png"},
        {"menu", "--scene menu --frames 10 --screenshot " + (folder / "menu.png").string(), (folder / "menu.png").string()},
        {"level1", "--scene level1 --frames 10 --screenshot " + (folder / "l1.png").string(), (folder / "l1.png").string()},
        {"level2", "--scene level2 --frames 10 --screenshot " + (folder / "l2.png").string(), (folder / "l2.png").string()},
        {"credits", "--scene credits --frames 10 --screenshot " + (folder / "credits.png").string(), (folder / "credits.png").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        const GameRun windowed = runGame(common() + " " + c.arguments);
        ASSERT_EQ(windowed.status, 0) << windowed.output;
        EXPECT_THAT(windowed.output, ::testing::HasSubstr("window: " + std::to_string(kWidth) + "x" + std::to_string(kHeight)));
        const ImagePixels shot = engine::readImage(c.shot);
        ASSERT_EQ(shot.width, kWidth);
        ASSERT_EQ(shot.height, kHeight);
        std::set<std::uint32_t> colours;
        // Packs red, green and blue into one number so that the set counts distinct colours; alpha
        // is left out. A blank frame would count as one.
        for (std::size_t i = 0; i < shot.rgba.size(); i += 4)
            colours.insert(shot.rgba[i] | (shot.rgba[i + 1] << 8) | (shot.rgba[i + 2] << 16));
        EXPECT_GT(colours.size(), 20u) << "a lit scene, or the menu's UI, has many shades";
        // A scene without a camera has only its size and number of colours checked. Otherwise the
        // samples are at (400, 2) for the sky and (400, 337) for the floor, 450 * 3 / 4 being cut
        // to 337.
        if (const auto expected = expectedFrom(c.scene)) {
            EXPECT_TRUE(near(pixel(shot, kWidth / 2, 2), expected->sky)) << "sky at the top";
            // Above the banner strip that a level's in-game menu keeps at the bottom of the screen.
            EXPECT_TRUE(near(pixel(shot, kWidth / 2, kHeight * 3 / 4), expected->floor)) << "floor at the bottom";
        }
        // The same run without a window says the same.
        std::string headlessArguments = c.arguments;
        // Removes either screenshot option with its path and leaves the frame count: "--frames 1
        // --screenshot-every 1000 /x/boot" becomes "--frames 1 ". The path must hold no spaces, or
        // its tail would stay behind as an argument.
        headlessArguments = std::regex_replace(headlessArguments, std::regex(R"(--screenshot(-every \d+)? \S+)"), "");
        const GameRun headless = runGame(common() + " --headless " + headlessArguments);
        ASSERT_EQ(headless.status, 0) << headless.output;
        EXPECT_EQ(comparableLines(windowed.output), comparableLines(headless.output));
    }
}

// Seven frames are numbered 0 to 6, so every third one gives 0, 3 and 6. The exact list also shows
// that no other file was written to the folder.
TEST_F(WindowedGame, ScreenshotsEveryNFramesAreNumberedByFrame) {
    const std::string dir = (folder / "shots").string();
    const GameRun run = runGame(common() + " --scene level1 --frames 7 --screenshot-every 3 " + dir);
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    // A directory is listed in no set order. The zero-padded numbers make the order by name the
    // order by frame.
    std::sort(names.begin(), names.end());
    EXPECT_THAT(names, ::testing::ElementsAre("frame-000000.png", "frame-000003.png", "frame-000006.png"));
    EXPECT_EQ(engine::readImage(dir + "/frame-000006.png").width, kWidth);
}

TEST_F(WindowedGame, WithoutAWindowTheRunSaysWhyInOneLineAndGoesOnHeadless) {
    struct Case {
        const char* what;
        const char* environment;
        const char* line;  // a regular expression for the one line
    };
    // `environment` is handed to the `env` command: NAME=value sets a variable for the game alone,
    // and -u removes one.
    for (const Case& c : {
             // Mesa then offers at most 3.2, and a 3.3 core context cannot be made.
             // With --fixed-step no audio device is opened, and the line says so.
             Case{"no OpenGL 3.3", "MESA_GL_VERSION_OVERRIDE=3.2",
                  "window: no OpenGL 3.3 \\([^\n]*\\): running headless: no window, "
                  "no sound \\(--fixed-step opens no audio device\\)\n"},
             Case{"no display", "-u DISPLAY -u WAYLAND_DISPLAY",
                  "no display \\(DISPLAY and WAYLAND_DISPLAY are unset\\): running headless: no window, "
                  "no sound \\(--fixed-step opens no audio device\\); use xvfb-run for a window\n"},
         }) {
        SCOPED_TRACE(c.what);
        const fs::path shot = folder / "none.png";
        // Here the command line is given whole, from `env` to the executable, instead of only the
        // game's arguments as in the other tests.
        const GameRun run = runGame("env " + std::string(c.environment) + " " + std::string(GAME_EXECUTABLE) + " " + common() +
                                        " --scene level1 --frames 5 --screenshot " + shot.string(),
                                    /*direct*/ true);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_THAT(run.output, ::testing::ContainsRegex(c.line));
        // The width is part of the text because the line about OpenGL also starts with "window: ".
        EXPECT_THAT(run.output, ::testing::Not(::testing::HasSubstr("window: " + std::to_string(kWidth))));
        EXPECT_THAT(run.output, ::testing::HasSubstr("no screenshot is written"));
        EXPECT_THAT(run.output, ::testing::HasSubstr("game: exit status 0"));
        EXPECT_FALSE(fs::exists(shot));
    }
}

// Frames 0, 2 and 4 of the five are due for a screenshot, so a run that reported each failure
// would log three errors. Nothing can be created under /proc, not even by root, which makes the
// failure certain.
TEST_F(WindowedGame, AScreenshotThatCannotBeWrittenIsOneErrorAndTheRunGoesOn) {
    const GameRun run = runGame(common() + " --scene level1 --frames 5 --screenshot-every 2 /proc/no-such-place");
    EXPECT_EQ(run.status, 0) << run.output;
    std::size_t errors = 0;
    for (std::size_t at = run.output.find("screenshot: cannot"); at != std::string::npos;
         at = run.output.find("screenshot: cannot", at + 1))
        ++errors;
    EXPECT_EQ(errors, 1u) << run.output;
    EXPECT_THAT(run.output, ::testing::HasSubstr("/proc/no-such-place"));
}



TEST_F(WindowedGame, AWindowedRunEndsWithItsFrameTimesAndTheLastFramesDrawCallsByPass) {
    // The report leaves out the first 60 frames, so 90 frames leave 30 to measure.
    const GameRun run = runGame(common() + " --scene level1 --frames 90");
    ASSERT_EQ(run.status, 0) << run.output;
    // Groups 1 to 4 are the frame count, median, 95th percentile and worst time; group 5 is the
    // total of draw calls and 6 to 10 are its passes. The checks below go by these numbers, so a
    // group added in the middle shifts them.
    const std::regex line(R"(window: (\d+) frames after the first 60, frame time median ([0-9.]+) ms, 95th percentile ([0-9.]+) ms, )"
                          R"(worst ([0-9.]+) ms; draw calls of the last frame (\d+) \(shadow map (\d+), scene (\d+), sky (\d+), )"
                          R"(anti-aliasing (\d+), 2D (\d+)\))");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.output, m, line)) << run.output;
    const auto number = [&m](int i) { return std::stod(m[i].str()); };
    EXPECT_EQ(number(1), 30);
    // Equal values are allowed, as steady frame times may print the same for two of the figures.
    EXPECT_LE(number(2), number(3));
    EXPECT_LE(number(3), number(4));
    EXPECT_GT(number(2), 0);
    // The counts are parsed as doubles, which hold whole numbers of this size exactly, so an exact
    // comparison is sound.
    EXPECT_EQ(number(5), number(6) + number(7) + number(8) + number(9) + number(10)) << "the total is the passes' sum";
    EXPECT_GT(number(7), 0) << "the level's meshes";
    EXPECT_GT(number(10), 0) << "the in-game UI";
}

}  // namespace
