/*
 * Turns argv into a filled GameOptions record in two passes. First CLI11 sorts the arguments and
 * stores flags and plain texts straight into the record. Then the values held back as local texts
 * (numbers, the screen size, device names, the date) are converted and range-checked one by one.
 * The folder defaults come from the game's record and are set before the options are declared, so
 * an option given on the command line overwrites them. The first mistake ends the reading with
 * status 2, which can leave the record partly filled, so a caller must not run with it.
 */
#include "app/GameOptions.h"

#include "platform/device/Device.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace game {
namespace {

// Numbers on the command line: the whole text is the number, in decimal, in range of the option.
// Whole numbers do not wrap ("-1" is no seed) and do not saturate (a number too long for its type
// is refused, not taken as the type's largest).
template <class T>
std::optional<T> wholeNumber(std::string_view text, T least, T most) {
    // from_chars ignores the locale, skips no leading space and takes no plus sign; for an
    // unsigned type it takes no minus sign either. "12x" stops at the x, so end is not the end of
    // the text and the number is refused. "99999999999" read as a 32-bit int comes back with an
    // out-of-range error.
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // Both bounds are inclusive: with a range from 1, the text "0" parses well and is turned away
    // here.
    if (value < least || value > most) return std::nullopt;
    return value;
}

// A finite decimal number ("2", "0.5", "1e3"); never inf or nan.
std::optional<double> finiteNumber(std::string_view text) {
    // from_chars reads "inf" and "nan" as numbers, so isfinite is what refuses them. "1e999" is
    // already refused by the range error, and "0x10" because reading stops after the 0.
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Cuts the text at the first x of either case, so "1280x720" gives 1280 and 720, while
// "1280x720x2" leaves "720x2" as the height and is refused. "1280x" leaves an empty height, which
// wholeNumber refuses too. width and height are written only when both halves are good.
bool parseScreen(const std::string& text, int& width, int& height) {
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    const auto w = wholeNumber<int>(std::string_view(text).substr(0, x), 1, std::numeric_limits<int>::max());
    const auto h = wholeNumber<int>(std::string_view(text).substr(x + 1), 1, std::numeric_limits<int>::max());
    if (!w || !h) return false;
    width = *w;
    height = *h;
    return true;
}

// The text of the range of a whole-number option: "from 1 to 9223372036854775807".
template <class T>
std::string wholeRange(T least, T most) {
    return "from " + std::to_string(least) + " to " + std::to_string(most);
}

}  // namespace

// An empty or relative XDG_DATA_HOME counts as unset, as does an empty HOME. With neither usable,
// the folder is "data" under the current directory, without the folderId.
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

    // These must be set before add_option: capture_default_str takes the value of that moment as
    // the default the help prints.
    o.contentDir = game.contentDir;
    o.dataDir = defaultDataDir(game.dataFolderId);
    // Empty text stands for no --screen; the record's sizes then stay unset.
    std::string screen;

    app.add_option("--content", o.contentDir, "Content folder (scene list, scenes, resources)")->capture_default_str();
    app.add_option("--data", o.dataDir, "Folder for preferences, the log and the plug-in's call log")->capture_default_str();
    app.add_flag("--headless", o.headless, "No window: a fixed step of 1/60 s per frame, deterministic");
    // Numbers are read as texts and checked below, so that each mistake names its option's range.
    std::optional<std::string> frames, seconds, interstitialDelay, seed, countEvery;
    // type_name changes only what the help prints, so CLI11 accepts whatever text is given and the
    // checks after the parse do the refusing. An option that was not given leaves its optional
    // empty, which is how those checks know to skip it.
    app.add_option("--frames", frames, "Run this many frames, then quit")->type_name("N");
    app.add_option("--seconds", seconds, "Run this many seconds (real time), then quit")->type_name("S");
    // ExistingFile makes a missing script a parse error, so it ends in the catch below like a
    // misspelled option.
    app.add_option("--script", o.script, "JSON script of timed input and device events")->check(CLI::ExistingFile);
    app.add_option("--screen", screen, "Screen size in pixels, WxH (default 1280x720)");
    std::optional<std::string> platform, orientation, date;
    app.add_option("--platform", platform, "Platform identity: android, iphone, desktop or editor");
    app.add_option("--language", o.language, "Device language, e.g. English, Russian, German (default: the locale's)");
    app.add_option("--orientation", orientation, "Screen orientation: LandscapeLeft, LandscapeRight, Portrait, ...");
    app.add_option("--date", date, "The device's local clock stands at this moment: 2026-03-01 or 2026-03-01T10:00:00");
    app.add_flag("--offline", o.offline, "No internet reachability");
    app.add_option("--streaming-assets", o.streamingAssets, "Streaming assets folder, or a URL to fetch them from");
    app.add_flag("--no-java", o.noJava, "Run without a Java environment (every plug-in call fails)");
    app.add_option("--plugin-script", o.pluginScript, "JSON script of timed messages the stand-in plug-in sends")
        ->check(CLI::ExistingFile);
    app.add_option("--interstitial-delay", interstitialDelay,
                   "Seconds until the stand-in plug-in's interstitial loads (default 2)")
        ->type_name("S");
    app.add_flag("--interstitial-fails", o.interstitialFails, "The stand-in plug-in reports a failed interstitial load");
    app.add_flag("--refuse-listener-argument", o.refuseListenerArgument,
                 "The stand-in plug-in refuses setInterstitialListener with an argument");
    app.add_flag("--check-localization", o.checkLocalization,
                 "Check the localization files for --language, print the string table as JSON, and exit");
    app.add_flag("--check-content", o.checkContent,
                 "Read every scene, template and resource the build list reaches; exit 1 at the first fault");
    app.add_flag("--quiet", o.quiet, "Write the log to the log file only");
    app.add_option("--audio-out", o.audioOut, "Write what the mixer produced to this WAV file (48 kHz stereo float)");
    app.add_flag("--log-sounds", o.logSounds,
                 "Log a line for every sound effect started: its name, volume, pan and time in the mix (--audio-out)");
    app.add_option("--seed", seed, "Seed of the random numbers, to repeat a run (the log names each run's seed)")
        ->type_name("N");
    app.add_option("--count-every", countEvery, "Log objects, routines, timers, subscribers and memory every N frames")
        ->type_name("N");
    // With expected(2) CLI11 refuses a lone value, so a vector that is not empty has both the
    // entries read after the parse.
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
    std::vector<std::string> autoplay;
    // The option itself is kept because the vector cannot tell a bare --autoplay from none at all:
    // both can leave it empty.
    CLI::Option* autoplayOption =
        app.add_option("--autoplay", autoplay,
                       "The game plays itself through its input: --autoplay wins every level, --autoplay=lose loses the "
                       "first one, --autoplay=again plays on and on")
            ->expected(0, 1)
            ->option_text("[=lose|=again]");

    try {
        // CLI11 leaves parse by an exception for --help as well as for mistakes; exit prints the
        // help or the message and returns its own code, which is folded into 0 or 2.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;  // --help is 0; every mistake on the command line is 2
    }
    // Gives the same status 2 as a parse error, so a script need not tell the two kinds of bad
    // input apart.
    const auto refuse = [](const std::string& message) {
        std::cerr << message << "\n";
        return 2;
    };
    const auto got = [](const std::string& text) { return ", got \"" + text + "\""; };
    constexpr long long kMostFrames = std::numeric_limits<long long>::max();
    constexpr int kMostInt = std::numeric_limits<int>::max();
    if (!screen.empty()) {
        int w = 0, h = 0;
        if (!parseScreen(screen, w, h))
            return refuse("--screen: expected WIDTHxHEIGHT in whole pixels " + wholeRange(1, kMostInt) + ", e.g. 1280x720" +
                          got(screen));
        o.screenWidth = w;
        o.screenHeight = h;
    }
    if (frames) {
        // The result goes into the record first and is then tested: an empty optional here means
        // the text was bad, since the option was given.
        o.frames = wholeNumber<long long>(*frames, 1, kMostFrames);
        if (!o.frames) return refuse("--frames: expected a whole number of frames " + wholeRange(1LL, kMostFrames) + got(*frames));
    }
    if (seconds) {
        o.seconds = finiteNumber(*seconds);
        // Zero is refused along with negative numbers: "0.5" passes, "0" and "-1" do not.
        if (!o.seconds || *o.seconds <= 0)
            return refuse("--seconds: expected a number of seconds above 0 (a finite decimal number)" + got(*seconds));
    }
    if (interstitialDelay) {
        const auto delay = finiteNumber(*interstitialDelay);
        // Unlike --seconds, 0 is allowed. Without the option the record keeps its own default of 2
        // seconds.
        if (!delay || *delay < 0)
            return refuse("--interstitial-delay: expected a number of seconds, 0 or more (a finite decimal number)" +
                          got(*interstitialDelay));
        o.interstitialDelay = *delay;
    }
    if (seed) {
        // The range is the whole type, so only the form of the text and overflow can fail:
        // 18446744073709551615 is the largest seed with 64 bits, and one more is refused rather
        // than wrapped to 0.
        constexpr unsigned long long kMostSeed = std::numeric_limits<unsigned long long>::max();
        o.seed = wholeNumber<unsigned long long>(*seed, 0, kMostSeed);
        if (!o.seed) return refuse("--seed: expected a whole number " + wholeRange(0ULL, kMostSeed) + got(*seed));
    }
    if (countEvery) {
        o.countEvery = wholeNumber<long long>(*countEvery, 1, kMostFrames);
        if (!o.countEvery)
            return refuse("--count-every: expected a whole number of frames " + wholeRange(1LL, kMostFrames) + got(*countEvery));
    }
    if (!every.empty()) {
        // Only the count is checked; the folder name is taken as it stands.
        o.screenshotEvery = wholeNumber<int>(every[0], 1, kMostInt);
        if (!o.screenshotEvery)
            return refuse("--screenshot-every: expected a whole number of frames " + wholeRange(1, kMostInt) + got(every[0]));
        o.screenshotDir = every[1];
    }
    if (autoplayOption->count() > 0) {
        // A bare --autoplay may arrive as an empty vector or as one empty text; both mean "win".
        const std::string mode = autoplay.empty() || autoplay.front().empty() ? "win" : autoplay.front();
        if (mode != "win" && mode != "lose" && mode != "again")
            return refuse("--autoplay: expected no value, \"lose\" or \"again\", got \"" + mode + "\"");
        // "again" is winning play that repeats: it gives Win with again set, while "lose" gives
        // Lose with again unset.
        o.autoplay = GameOptions::Autoplay{mode == "lose" ? AutoplayMode::Lose : AutoplayMode::Win, mode == "again"};
    }
    // The language stays a text in the record; this only makes sure the device knows the name.
    if (o.language && !engine::isLanguageName(*o.language))
        return refuse("--language: unknown language \"" + *o.language + "\" (English, Russian, German, French, ...)");
    // Names become the device's own values once, here; the run uses them as they are.
    if (platform) {
        o.platform = engine::parsePlatform(*platform);
        if (!o.platform) return refuse("--platform: expected android, iphone, desktop or editor, got \"" + *platform + "\"");
    }
    if (orientation) {
        o.orientation = engine::parseOrientation(*orientation);
        if (!o.orientation)
            return refuse("--orientation: expected Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight or "
                          "AutoRotation, got \"" + *orientation + "\"");
    }
    if (date) {
        o.date = engine::DateTime::parse(*date);
        if (!o.date) return refuse("--date: expected 2026-03-01 or 2026-03-01T10:00:00, got \"" + *date + "\"");
    }
    // An empty status tells the caller to go on: each option given has been converted by now.
    return std::nullopt;
}

}  // namespace game
