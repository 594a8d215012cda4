/*
 * Builds scratch copies of the content folder, boots one shared game and reports broken
 * properties. An overlay mirrors its base folder mostly as links, then holds real files for the
 * paths it was given, so inputs can be written over and over without reaching the shipped files.
 * The booted game is one instance per process: its constructor installs the engine's global
 * services, runs frames up to the menu, and later messages go through the Java bridge it kept.
 * Failures in either part end in fail, which aborts.
 */
#include "FuzzSupport.h"

#include "ads/VoEvents.h"
#include "app/Game.h"
#include "app/PlatformHooks.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/java/RecordingJavaBridge.h"
#include "platform/log/Log.h"
#include "platform/prefs/Preferences.h"
#include "platform/resources/Resources.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace fuzz {

fs::path shippedContent() { return GAME_CONTENT_DIR; }

void quietLog() {
    // The static's initializer runs on the first call only, so the thread making that call is the
    // one marked as main.
    static const bool once = [] {
        engine::log::setMainThread();
        // Only the variable's presence counts: even an empty FUZZ_LOG keeps the terminal log on.
        engine::log::setTerminal(std::getenv("FUZZ_LOG") != nullptr);
        return true;
    }();
    (void)once;
}

namespace {

struct ScratchFolder {
    fs::path path;
    ScratchFolder() {
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec) base = "/tmp";
        // The process id keeps fuzzers running side by side out of each other's folders.
        path = base / ("game-fuzz-" + std::to_string(::getpid()));
        // Ids get reused, so a folder left by an earlier process is cleared first.
        fs::remove_all(path, ec);
        fs::create_directories(path);
    }
    // Runs at normal exit only; std::abort skips static destructors, so after fail the folder
    // stays on disk.
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Mirrors `from` into `to`: links for every entry, except along the paths of the own files, whose
// folders become real folders (so the own file can be written without touching the shipped one).
void mirror(const fs::path& from, const fs::path& to, const std::vector<fs::path>& own) {
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        const fs::path name = entry.path().filename();
        std::vector<fs::path> below;
        bool isOwnFile = false;
        for (const fs::path& o : own) {
            auto it = o.begin();
            // Own paths are relative to this level. For "StreamingAssets/vo_builds.txt" the entry
            // StreamingAssets matches and leaves "vo_builds.txt" for the recursive call, where the
            // file matches with nothing left and is skipped.
            if (it == o.end() || *it != name) continue;
            fs::path rest;
            for (++it; it != o.end(); ++it) rest /= *it;
            if (rest.empty())
                isOwnFile = true;
            else
                below.push_back(rest);
        }
        if (isOwnFile) continue;  // written by the target
        if (!below.empty() && entry.is_directory())
            mirror(entry.path(), to / name, below);
        else
            fs::create_symlink(entry.path(), to / name);
    }
    // Checking the first component is enough, since a folder that exists was already handled by
    // the recursion with the rest of the path.
    for (const fs::path& o : own) {  // own files whose folder the shipped content lacks
        if (std::distance(o.begin(), o.end()) > 1 && !fs::exists(to / *o.begin())) fs::create_directories((to / o).parent_path());
    }
}

}  // namespace

const fs::path& scratch() {
    static ScratchFolder folder;
    return folder.path;
}

void writeFile(const fs::path& path, std::string_view bytes) {
    std::error_code ec;
    // Opening a link for writing would truncate the shipped file it points to, so the link goes
    // first.
    if (fs::is_symlink(path, ec)) fs::remove(path, ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) fail("cannot write the scratch file " + path.string());
}

ContentOverlay::ContentOverlay(std::vector<std::string> ownFiles, fs::path base)
    : base_(std::move(base)), own_(std::move(ownFiles)) {
    static int made = 0;
    root_ = scratch() / ("content-" + std::to_string(made++));
    std::vector<fs::path> own(own_.begin(), own_.end());
    mirror(base_, root_, own);
    // The mirror left the own files out; each now starts as a copy of the shipped one, or stays
    // absent if none is shipped.
    for (std::size_t i = 0; i < own_.size(); ++i) restore(i);
}

void ContentOverlay::write(std::string_view bytes, std::size_t which) const { writeFile(path(own_.at(which)), bytes); }

void ContentOverlay::restore(std::size_t which) const {
    const fs::path shipped = base_ / own_.at(which);
    // With no shipped counterpart, restoring means deleting whatever was written.
    if (!fs::exists(shipped)) {
        std::error_code ec;
        fs::remove(path(own_[which]), ec);
        return;
    }
    std::ifstream in(shipped, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    writeFile(path(own_[which]), bytes);
}

// --- BootedGame ---

BootedGame& BootedGame::instance() {
    static BootedGame* game = new BootedGame();  // lives to the end of the process
    return *game;
}

BootedGame::BootedGame() {
    quietLog();
    engine::setDevice(std::make_shared<engine::Device>());
    // A fixed clock keeps an input's result from depending on when it is run.
    engine::device().setFixedTime(*engine::DateTime::parse("2026-03-01T10:00:00"));
    engine::setResources(std::make_shared<engine::Resources>(shippedContent().string()));
    engine::setPrefs(std::make_shared<engine::MemoryPreferences>());
    engine::setInput(std::make_shared<engine::Input>());
    java_ = std::make_shared<engine::RecordingJavaBridge>();
    engine::setJava(java_);
    game::registerAllComponents(game::linkedGame());
    engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{.contentDir = shippedContent().string()});
    game::addPlatformHooks(*engine_, nullptr);
    engine_->loadBuildList();
    engine_->loadFirstScene();
    // The frame limit turns a boot that never reaches the menu into a failure instead of an
    // endless loop.
    for (int frame = 0; frame < 600 && engine_->activeSceneName() != "menu"; ++frame) engine_->runFrame();
    if (engine_->activeSceneName() != "menu") fail("the game did not reach the menu scene");
    forgetRecords();
}

void BootedGame::runFrames(int frames) {
    for (int i = 0; i < frames; ++i) engine_->runFrame();
}

void BootedGame::deliver(const engine::JavaMessage& message, int frames) {
    // The message only waits in the queue here; with zero frames it would stay there until a later
    // run.
    java_->postMessage(message);
    runFrames(frames);
}

void BootedGame::forgetRecords() {
    java_->clearRecord();
    VoEvents::VoEvents::DebugConsole = "Console\n";
}

std::vector<std::string> lines(std::string_view input, std::size_t count) {
    std::vector<std::string> pieces;
    // Adding to the size, not subtracting from count, avoids unsigned wrap at zero. With count 3,
    // "a\nb\nc\nd" gives "a", "b" and "c\nd".
    while (pieces.size() + 1 < count) {
        const std::size_t end = input.find('\n');
        if (end == std::string_view::npos) break;
        pieces.emplace_back(input.substr(0, end));
        input.remove_prefix(end + 1);
    }
    pieces.emplace_back(input);
    // Pads short input with empty strings: "a" with count 3 gives "a" and two empty pieces.
    pieces.resize(count);
    return pieces;
}

void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz target: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace fuzz
