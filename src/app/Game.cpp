#include "app/Game.h"
#include "app/CountReport.h"
#include "app/PlatformHooks.h"

#include "app/Autoplay.h"
#include "app/ContentCheck.h"
#include "app/DesignerTools.h"
#include "app/GameAudio.h"
#include "app/Inspector.h"
#include "app/LiveReload.h"
#include "app/Presentation.h"

#include "app/Overlay.h"

#include "localization/LocalizationCheck.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/http/Http.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/java/EmbeddedJvm.h"
#include "platform/java/JniJavaBridge.h"
#include "platform/java/StandInPlugin.h"
#include "native/NativePlugin.h"
#include "platform/log/Log.h"
#include "platform/physics/Physics.h"
#include "platform/prefs/FallbackPreferences.h"
#include "platform/prefs/SqlitePreferences.h"
#include "platform/random/Random.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Widgets.h"

#ifdef __EMSCRIPTEN__
#include "platform/java/WebPluginBridge.h"
#include "platform/prefs/BrowserPreferences.h"
#include "platform/window/BrowserFrame.h"
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace game {
namespace fs = std::filesystem;

namespace {

// The handler does nothing but set this flag. The frame loop reads it, so the actual shutdown
// happens in normal code and not inside a signal handler.
std::atomic<bool> interrupted{false};

extern "C" void onInterrupt(int) { interrupted = true; }

// A failure that stops the start-up; its text is the one line the user sees.
struct StartupError {
    std::string message;
};

// A folder that is full (no room, or the files may grow no further) still starts the game: the
// preferences then stay in memory and the log on the terminal. One that may not be written does not.
bool isFull(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

void prepareDataDir(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw StartupError{"cannot create the data folder " + dir + ": " + ec.message()};
    const std::string probe = (fs::path(dir) / ".write-test").string();
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (isFull(errno)) return;
        throw StartupError{"cannot write in the data folder " + dir + ": " + std::strerror(errno)};
    }
    const bool written = ::write(fd, "ok", 2) == 2;
    const int writeError = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    if (!written && !isFull(writeError))
        throw StartupError{"cannot write in the data folder " + dir + ": " + std::strerror(writeError)};
}

void checkContentDir(const std::string& dir) {
    if (!fs::is_directory(dir)) throw StartupError{"content folder not found: " + dir};
    if (!fs::is_regular_file(fs::path(dir) / "scenes.json"))
        throw StartupError{"content folder " + dir + " has no scenes.json (the build list)"};
}

// The device as the command line describes it (parseCommandLine has read every name into its value).
std::shared_ptr<engine::Device> makeDevice(const GameOptions& o) {
    auto device = std::make_shared<engine::Device>();
    if (o.language)
        device->setLanguage(*o.language);
    else
        device->useSystemLocale();
    if (o.screenWidth) device->setScreenSize(*o.screenWidth, *o.screenHeight);
    if (o.platform) device->setPlatform(*o.platform);
    if (o.orientation) device->setOrientation(*o.orientation);
    if (o.date) device->setFixedTime(*o.date);
    if (o.offline) device->setInternetReachability(engine::NetworkReachability::NotReachable);
    return device;
}

// The JNI bridge on an embedded VM with the stand-in plug-in, or no Java environment when that
// was asked for or the VM cannot start (the game then runs without its plug-in).
std::shared_ptr<engine::JavaBridge> makeJava(const GameOptions& o) {
    if (o.noJava) return std::make_shared<engine::NoJavaBridge>();
    engine::StandInPluginSettings plugin;
    plugin.dataFolder = o.dataDir;
    plugin.interstitialDelaySeconds = o.interstitialDelay;
    if (o.interstitialFails) plugin.interstitial = engine::StandInPluginSettings::Interstitial::Fails;
    plugin.refuseListenerArgument = o.refuseListenerArgument;
    plugin.scriptFile = o.pluginScript;
#ifdef __EMSCRIPTEN__
    // The browser has no JVM: the page's JavaScript plug-in answers the same calls.
    try {
        return engine::makeWebPluginBridge(plugin);
    } catch (const engine::Exception& e) {
        engine::log::warning(std::string("the page's plug-in is not available, running without it: ") + e.what());
        return std::make_shared<engine::NoJavaBridge>();
    }
#else
    engine::JvmSettings settings;
    settings.properties = engine::standInPluginProperties(plugin);
    // Looked up here, on the main thread: the kit calls them from worker threads too.
    settings.pluginClasses = {engine::javaPlayer::kClassName, NativePlugin::AD_CLASS, NativePlugin::ANALYTICS_CLASS,
                              NativePlugin::LIFECYCLE_CLASS};
    try {
        return engine::startEmbeddedJvm(settings);
    } catch (const engine::Exception& e) {
        engine::log::warning(std::string("Java is not available, running without the plug-in: ") + e.what());
        return std::make_shared<engine::NoJavaBridge>();
    }
#endif
}

void installBackends(const GameOptions& o, const GameDefinition& game) {
    engine::setDevice(makeDevice(o));
    auto resources = std::make_shared<engine::Resources>(o.contentDir);
    if (o.streamingAssets) resources->setStreamingAssetsPath(*o.streamingAssets);
    engine::setResources(resources);
    // The menu's effects and music, opened on a loader thread while the rest of the boot runs.
    engine::preloadClips(game.preloadedClipFolders);
    // Storage that fails (a full disk) leaves the settings in memory for the run; the settings say
    // so where the player sees it (PrefsHelper). A path that cannot be a database stops the start.
    std::shared_ptr<engine::Preferences> storage;
    std::string storageFailure;
    try {
#ifdef __EMSCRIPTEN__
        storage = std::make_shared<engine::BrowserPreferences>(fs::path(o.dataDir) / "prefs.sqlite");
#else
        storage = std::make_shared<engine::SqlitePreferences>(fs::path(o.dataDir) / "prefs.sqlite");
#endif
    } catch (const engine::PreferencesStorageError& e) {
        storageFailure = e.what();
    } catch (const engine::Exception& e) {
        throw StartupError{std::string("cannot open the preferences: ") + e.what()};
    }
    engine::setPrefs(std::make_shared<engine::FallbackPreferences>(std::move(storage), std::move(storageFailure)));
    engine::setInput(std::make_shared<engine::Input>());
#ifdef __EMSCRIPTEN__
    engine::setHttp(engine::makeFetchHttpClient());
#else
    engine::setHttp(engine::makeCurlHttpClient());
#endif
    engine::setJava(makeJava(o));
    if (o.seed) engine::random().seed(*o.seed);
    engine::log::info("game: random seed " + std::to_string(engine::random().currentSeed()));
}

// The translators' check: prints the string table as JSON and what went wrong, no game run.
int checkLocalization(const GameOptions& o) {
    engine::log::setTerminal(false);  // the check prints every error and warning itself
    std::string language;
    if (o.language) {
        language = *o.language;
    } else {
        // No global device is installed yet when this check runs, so a temporary one is asked for
        // the system language.
        engine::Device device;
        device.useSystemLocale();
        language = device.language();
    }
    return Localization::runLocalizationCheck(o.contentDir, language, std::cout, std::cerr);
}

}  // namespace

int runGame(const GameOptions& o, const GameDefinition& game) {
    engine::log::setMainThread();
    if (o.checkLocalization) return checkLocalization(o);
    if (o.checkContent) {
        registerAllComponents(game);
        return runContentCheck(o.contentDir, std::cout, std::cerr, game.checkScene);
    }
    if (o.listComponents || o.sceneSchema) {
        registerAllComponents(game);
        if (o.listComponents) listComponents(std::cout);
        else std::cout << engine::json::write(sceneSchema(), 1) << "\n";
        return 0;
    }
    engine::log::setTerminal(!o.quiet);
    // A file that may grow no further (a size limit) fails its write instead of ending the game.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        checkContentDir(o.contentDir);
        prepareDataDir(o.dataDir);
        engine::log::openFile((fs::path(o.dataDir) / "game.log").string());
        engine::log::info("game: content " + o.contentDir + ", data " + o.dataDir + (o.headless ? ", headless" : ""));
        installBackends(o, game);
    } catch (const StartupError& e) {
        std::cerr << "game: " << e.message << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "game: cannot start: " << e.what() << "\n";
        return 1;
    }

    std::optional<engine::InputScript> script;
    if (o.script) {
        try {
            script = engine::InputScript::load(*o.script);
        } catch (const engine::Exception& e) {
            engine::log::error(e.what());
            return 1;
        }
    }

    registerAllComponents(game);
    // Declared before the engine, so it runs after the engine is gone: cancels and joins the HTTP
    // work still running (configuration fetches, posts) before the process tears down.
    const struct HttpShutdown {
        ~HttpShutdown() { engine::shutdownHttp(); }
    } httpShutdown;
    const std::unique_ptr<Presentation> presentation = Presentation::open(o, game.windowTitle);
    engine::Engine engine({.contentDir = o.contentDir, .realClock = !o.headless && !o.fixedStep});
    if (script) script->setWidgetLocator(withOverlayButtons(engine::locateWidget));
    engine.setPhysics(engine::physics::makeCollisionWorld());
    addPlatformHooks(engine, script ? &*script : nullptr, [&presentation] { presentation->pumpEvents(); });
    if (o.autoplay)
        installAutoplay(engine, o.autoplay->mode, o.autoplay->again,
                        game.makeBotStrategy ? game.makeBotStrategy() : nullptr);
    installOverlay(engine, o, *presentation);
    try {
        engine.loadBuildList();
        if (o.scene && !engine.canLoadScene(*o.scene)) {
            std::cerr << "--scene: no scene \"" << *o.scene << "\" in the build list\n";
            return 2;
        }
        // The scene asked for is read before the boot, as its load would read it: a broken one
        // ends the run with status 1, so that the script that asked can tell.
        if (o.scene) {
            const auto& scenes = engine.buildList();
            const auto asked = std::find_if(scenes.begin(), scenes.end(), [&](const auto& s) { return s.name == *o.scene; });
            try {
                engine.readScene(asked->index);
            } catch (const std::exception& e) {
                engine::log::error("Scene '" + *o.scene + "' failed to load: " + e.what());
                return 1;
            }
        }
        engine.loadFirstScene();
        if (o.scene) startAfterBoot(engine, *o.scene);
        if (o.watch)
            installLiveReload(engine, o.contentDir, 0.1, [&presentation](const std::string& image) { presentation->forgetImage(image); });
        installInspector(engine, o.inspector);
    } catch (const std::exception& e) {
        engine::log::error(e.what());
        return 1;
    }

    std::optional<GameAudio> audio;
    try {
        audio.emplace(o);
    } catch (const std::exception& e) {
        engine::log::error(e.what());
        return 1;
    }
    // A run that wanted a window and has none says what it has in one line; otherwise the sound
    // device has a line of its own.
    if (const std::string line = presentation->noWindowLine(audio->sound()); !line.empty())
        engine::log::warning(line);
    else
        audio->logDevice();

    engine::Device& device = engine::device();
    // The run's last frame: the one after which the loop below stops. Ctrl+C is read once a frame,
    // here: one that comes after this frame's answer ends the next frame, so the last frame
    // presented is always the one --screenshot writes.
    bool interruptedAtPresent = false;
    const auto lastFrame = [&] {
        interruptedAtPresent = interrupted;
        return interruptedAtPresent || device.quitRequested() || (o.frames && engine.time().frameCount >= *o.frames) ||
               (o.seconds && engine.time().realtimeSinceStartup + 1e-9 >= *o.seconds);
    };
    // The app's half of every frame after the engine's (Engine.h, THE FRAME).
    engine.addFrameHook(engine::FramePhase::Sound, [&] { audio->afterFrame(engine.time().unscaledDeltaTime); });
    engine.addFrameHook(engine::FramePhase::Present, [&] { presentation->present(engine, lastFrame()); });
    if (o.countEvery)
        engine.addFrameHook(engine::FramePhase::Report, [&] {
            if (engine.time().frameCount % *o.countEvery == 0) engine::log::info(countReport(engine));
        });

    presentation->present(engine, false);  // the first scene as loaded, before its first frame
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    const auto frameBudget = std::chrono::microseconds(16667);
    while (!device.quitRequested()) {
        const auto frameStart = std::chrono::steady_clock::now();
        engine.runFrame();
        if (interruptedAtPresent) {
            engine::log::info("game: interrupted");
            break;
        }
        if (o.frames && engine.time().frameCount >= *o.frames) break;
        if (o.seconds && engine.time().realtimeSinceStartup + 1e-9 >= *o.seconds) break;
#ifdef __EMSCRIPTEN__
        // The browser draws, plays and delivers input only while the game waits: each frame gives
        // it the rest of the frame's budget (at least a turn), and the loop goes on after it.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(frameStart + frameBudget - std::chrono::steady_clock::now());
        engine_browser_yield(!o.headless && !o.fixedStep && left.count() > 0 ? static_cast<unsigned>(left.count()) : 0);
#else
        if (!o.headless && !o.fixedStep) std::this_thread::sleep_until(frameStart + frameBudget);
#endif
    }
    const int status = device.quitRequested() ? device.exitStatus() : 0;
    presentation->report();
    finishOverlay(o);
    engine.shutdown();
    engine::log::info("game: exit status " + std::to_string(status));
    engine::log::deliverPending();
    return status;
}

int runGameMain(int argc, char** argv, const GameDefinition& game) {
    // Static, so that this entry has nothing to clean up and calls runGame directly: the browser
    // build's loop suspends the stack from main down to it, which a clean-up here would hide.
    static GameOptions options;
    if (auto status = parseCommandLine(argc, argv, options, game)) return *status;
    return runGame(options, game);
}

}  // namespace game
