#pragma once
// The game's command line, read into one plain record of typed values: names and numbers are
// checked and converted once, by parseCommandLine, and the run uses them as they are. Every option
// a script or a test relies on lives here; `game --help` lists them.
//
//   GameOptions options;
//   if (auto status = parseCommandLine(argc, argv, options, game)) return *status;   // --help, bad input

#include "app/Autoplay.h"
#include "app/GameDefinition.h"
#include "platform/device/Device.h"

#include <optional>
#include <string>

namespace game {

struct GameOptions {
    std::string contentDir;                 // the shipped content unless --content
    std::string dataDir;                    // preferences, logs, the plug-in's call log
    bool headless = false;                  // fixed step per frame, no window, no audio device
    std::optional<long long> frames;        // run this many frames, then quit
    std::optional<double> seconds;          // run this long (real time), then quit
    std::optional<std::string> script;      // timed input and device events (JSON)
    std::optional<int> screenWidth, screenHeight;
    std::optional<engine::RuntimePlatform> platform;      // android, iphone, desktop, editor
    std::optional<std::string> language;    // the device language, e.g. "Russian"
    std::optional<engine::ScreenOrientation> orientation; // LandscapeLeft, Portrait, ...
    std::optional<engine::DateTime> date;   // the device's local clock stands at this moment
    bool offline = false;                   // no internet reachability
    std::optional<std::string> streamingAssets;  // a folder, or a URL with "://"
    bool noJava = false;                    // run without a Java environment
    std::optional<std::string> pluginScript;     // the stand-in plug-in's timed messages
    double interstitialDelay = 2.0;         // seconds until the stand-in's interstitial loads
    bool interstitialFails = false;         // the stand-in reports a failed load instead
    bool refuseListenerArgument = false;    // the stand-in refuses setInterstitialListener(name)
    bool checkLocalization = false;         // check the localization files and exit
    bool checkContent = false;              // read every scene, template and resource, and exit
    bool quiet = false;                     // no log lines on the terminal
    std::optional<unsigned long long> seed; // random numbers repeat a run's (the log names each run's seed)
    std::optional<std::string> audioOut;    // write what the mixer produced to this WAV file
    bool logSounds = false;                 // log each sound effect started, with its time in the mix
    std::optional<long long> countEvery;    // log a "counts: ..." line every N frames (soak runs)
    // The window (Presentation.h).
    std::optional<std::string> screenshot;  // the last frame as PNG, when the run ends
    std::optional<int> screenshotEvery;     // a PNG every this many frames ...
    std::string screenshotDir;              // ... into this folder
    bool fixedStep = false;                 // the headless clock (1/60 s a frame) in a window too
    std::optional<std::string> scene;       // start at this scene instead of scene 0
    bool listComponents = false;            // print the component types and exit
    bool sceneSchema = false;               // print a JSON Schema of scene files and exit
    // --autoplay, --autoplay=lose, --autoplay=again: the demo player plays (Autoplay.h).
    struct Autoplay {
        AutoplayMode mode = AutoplayMode::Win;
        bool again = false;  // back in the menu it plays again
    };
    std::optional<Autoplay> autoplay;
    std::optional<std::string> guiRecord;   // at the end, what the debug overlay drew in its last frame
    bool watch = false;                     // follow edits of the content (LiveReload.h)
    std::optional<std::string> inspector;   // open the inspector ("" or the name of the object to select)
};

// The default data folder: $XDG_DATA_HOME/<folderId>, else ~/.local/share/<folderId>.
std::string defaultDataDir(const std::string& folderId);

// Fills `options` from the command line, with the game's content and data folders as defaults.
// Returns an exit status when the program should stop at once (after --help, or with a message on
// standard error for bad input), none to go on.
std::optional<int> parseCommandLine(int argc, char** argv, GameOptions& options, const GameDefinition& game);

}  // namespace game
