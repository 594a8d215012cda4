#include "app/GameOptions.h"

#include "platform/device/Device.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace game {
namespace {

bool parseScreen(const std::string& text, int& width, int& height) {
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 == text.size()) return false;
    try {
        std::size_t used = 0;
        width = std::stoi(text.substr(0, x), &used);
        if (used != x) return false;
        height = std::stoi(text.substr(x + 1), &used);
        if (used != text.size() - x - 1) return false;
    } catch (const std::exception&) {
        return false;
    }
    return width > 0 && height > 0;
}

}  // namespace

std::string defaultDataDir(const std::string& folderId) {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return (std::filesystem::path(xdg) / folderId).string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (std::filesystem::path(home) / ".local" / "share" / folderId).string();
    return (std::filesystem::current_path() / "data").string();
}

std::optional<int> parseCommandLine(int argc, char** argv, GameOptions& o, const GameDefinition& game) {
    CLI::App app{"The " + game.name + " game and its template. Without --headless the game runs on the real clock."};
    app.get_formatter()->column_width(34);

    o.contentDir = game.contentDir;
    o.dataDir = defaultDataDir(game.dataFolderId);
    std::string screen;

    app.add_option("--content", o.contentDir, "Content folder (scene list, scenes, resources)")->capture_default_str();
    app.add_option("--data", o.dataDir, "Folder for preferences, the log and the plug-in's call log")->capture_default_str();
    app.add_flag("--headless", o.headless, "No window: a fixed step of 1/60 s per frame, deterministic");
    app.add_option("--frames", o.frames, "Run this many frames, then quit");
    app.add_option("--seconds", o.seconds, "Run this many seconds (real time), then quit");
    app.add_option("--script", o.script, "JSON script of timed input and device events")->check(CLI::ExistingFile);
    app.add_option("--screen", screen, "Screen size in pixels, WxH (default 1280x720)");
    app.add_option("--platform", o.platform, "Platform identity: android, iphone, desktop or editor");
    app.add_option("--language", o.language, "Device language, e.g. English, Russian, German (default: the locale's)");
    app.add_option("--orientation", o.orientation, "Screen orientation: LandscapeLeft, LandscapeRight, Portrait, ...");
    app.add_option("--date", o.date, "The device's local clock stands at this moment: 2026-03-01 or 2026-03-01T10:00:00");
    app.add_flag("--offline", o.offline, "No internet reachability");
    app.add_option("--streaming-assets", o.streamingAssets, "Streaming assets folder, or a URL to fetch them from");
    app.add_flag("--no-java", o.noJava, "Run without a Java environment (every plug-in call fails)");
    app.add_option("--plugin-script", o.pluginScript, "JSON script of timed messages the stand-in plug-in sends")
        ->check(CLI::ExistingFile);
    app.add_option("--interstitial-delay", o.interstitialDelay, "Seconds until the stand-in plug-in's interstitial loads")
        ->check(CLI::NonNegativeNumber)->capture_default_str();
    app.add_flag("--interstitial-fails", o.interstitialFails, "The stand-in plug-in reports a failed interstitial load");
    app.add_flag("--refuse-listener-argument", o.refuseListenerArgument,
                 "The stand-in plug-in refuses setInterstitialListener with an argument");
    app.add_flag("--check-localization", o.checkLocalization,
                 "Check the localization files for --language, print the string table as JSON, and exit");
    app.add_flag("--check-content", o.checkContent,
                 "Read every scene, template and resource the build list reaches; exit 1 at the first fault");
    app.add_flag("--quiet", o.quiet, "Write the log to the log file only");
    app.add_option("--audio-out", o.audioOut, "Write what the mixer produced to this WAV file (48 kHz stereo float)");
    app.add_option("--seed", o.seed, "Seed of the random numbers, to repeat a run (the log names each run's seed)");
    app.add_option("--count-every", o.countEvery, "Log objects, routines, timers, subscribers and memory every N frames")
        ->check(CLI::PositiveNumber);
    std::vector<std::string> every;
    app.add_option("--screenshot", o.screenshot, "Write the last frame as a PNG file when the run ends");
    app.add_option("--screenshot-every", every, "N DIR: write a PNG every N frames into the folder DIR")->expected(2);
    app.add_flag("--fixed-step", o.fixedStep, "Advance the clock 1/60 s a frame in a window too (repeatable pictures)");
    app.add_option("--scene", o.scene, "Play this scene of the build list once the boot scene has run");
    app.add_option("--gui-record", o.guiRecord,
                   "At the end of the run, write what the debug overlay drew in its last frame to this file (JSON lines)");

    app.add_flag("--list-components", o.listComponents,
                 "Print every component type a scene file may name, with its fields, defaults and operations");
    app.add_flag("--scene-schema", o.sceneSchema, "Print a JSON Schema of scene files, for editors that check JSON");
    app.add_flag("--watch", o.watch,
                 "Follow edits while playing: a changed scene, template, animator controller or localization file is read again and applied");
    app.add_option("--inspector", o.inspector,
                   "Open the inspector in the debug overlay (F2 opens and closes it), selecting the object of that name when one is given")
        ->expected(0, 1);
    std::string autoplay;
    app.add_flag("--autoplay{win}", autoplay,
                 "The game plays itself through its input: --autoplay wins every level, --autoplay=lose loses one");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;  // --help is 0; every mistake on the command line is 2
    }
    if (!screen.empty()) {
        int w = 0, h = 0;
        if (!parseScreen(screen, w, h)) {
            std::cerr << "--screen: expected WIDTHxHEIGHT with positive numbers, e.g. 1280x720, got \"" << screen << "\"\n";
            return 2;
        }
        o.screenWidth = w;
        o.screenHeight = h;
    }
    const auto refuse = [](const std::string& message) {
        std::cerr << message << "\n";
        return 2;
    };
    if (!every.empty()) {
        try {
            std::size_t used = 0;
            const int n = std::stoi(every[0], &used);
            if (used != every[0].size() || n <= 0) throw std::invalid_argument("not positive");
            o.screenshotEvery = n;
        } catch (const std::exception&) {
            return refuse("--screenshot-every: expected a positive number of frames, got \"" + every[0] + "\"");
        }
        o.screenshotDir = every[1];
    }
    if (!autoplay.empty()) {
        if (autoplay != "win" && autoplay != "lose" && autoplay != "again")
            return refuse("--autoplay: expected no value, \"lose\" or \"again\", got \"" + autoplay + "\"");
        o.autoplay = autoplay;
    }
    if (o.frames && *o.frames <= 0) return refuse("--frames: expected a positive number of frames");
    if (o.seconds && !(*o.seconds > 0)) return refuse("--seconds: expected a positive number of seconds");
    if (o.language && !engine::isLanguageName(*o.language))
        return refuse("--language: unknown language \"" + *o.language + "\" (English, Russian, German, French, ...)");
    if (o.platform && !engine::parsePlatform(*o.platform))
        return refuse("--platform: expected android, iphone, desktop or editor, got \"" + *o.platform + "\"");
    if (o.orientation && !engine::parseOrientation(*o.orientation))
        return refuse("--orientation: expected Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight or "
                      "AutoRotation, got \"" + *o.orientation + "\"");
    if (o.date && !engine::DateTime::parse(*o.date))
        return refuse("--date: expected 2026-03-01 or 2026-03-01T10:00:00, got \"" + *o.date + "\"");
    return std::nullopt;
}

}  // namespace game
