#pragma once
// What the fuzz targets share.
//
// A target feeds its bytes to the game the way the game meets them: as a file in a content folder
// that the engine then reads, or as a message from Java delivered on the main thread by the game's
// own frame hook. The helpers here make those folders and that running game once per process;
// each target then changes only what its input is.
//
//   static fuzz::ContentOverlay content("StreamingAssets/vo_builds.txt");   // the shipped content,
//   content.write(data, size);                                               // one file replaced
//
//   static fuzz::BootedGame& game = fuzz::BootedGame::instance();            // booted to the menu
//   game.deliver({"VoEvents", "onAdEvent", text});                           // one frame later

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/java/JavaBridge.h"

namespace engine {
class Engine;
class RecordingJavaBridge;
}  // namespace engine

namespace fuzz {

// The repository's shipped content folder.
std::filesystem::path shippedContent();

// Turns the terminal log off (a fuzzer runs millions of inputs; with FUZZ_LOG set in the environment
// it stays on, for looking into a target) and marks the main thread.
void quietLog();

// A folder of this process under the temporary folder, removed when the process ends normally.
const std::filesystem::path& scratch();

// Writes bytes to a file, replacing it (also a link in its place).
void writeFile(const std::filesystem::path& path, std::string_view bytes);

// A content folder that shows the shipped content, with the files named here as its own, real
// files: every other entry is a link to the shipped one. Relative paths, e.g. "scenes.json",
// "StreamingAssets/vo_builds.txt", "Resources/loc.xml".
class ContentOverlay {
public:
    explicit ContentOverlay(std::vector<std::string> ownFiles, std::filesystem::path base = shippedContent());

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path path(std::string_view relative) const { return root_ / relative; }
    // Writes one of the own files (the first one by default).
    void write(std::string_view bytes, std::size_t which = 0) const;
    // Puts the shipped file back in place of an own file (as a copy).
    void restore(std::size_t which) const;

private:
    std::filesystem::path base_;
    std::filesystem::path root_;
    std::vector<std::string> own_;
};

// The game, booted once per process from the shipped content the way the executable boots it
// (every component registered, the same frame hook), with a recording Java bridge in place of the
// JVM and preferences in memory. It runs frames until the menu scene is active.
class BootedGame {
public:
    static BootedGame& instance();

    engine::Engine& engine() { return *engine_; }
    engine::RecordingJavaBridge& java() { return *java_; }

    // Queues the message as Java would and runs `frames` frames (the first one delivers it).
    void deliver(const engine::JavaMessage& message, int frames = 2);
    void runFrames(int frames);
    // Forgets what the fake Java bridge recorded and what the ad bridge's debug text collected, so
    // that a long run does not grow without bound.
    void forgetRecords();

private:
    BootedGame();
    std::shared_ptr<engine::RecordingJavaBridge> java_;
    std::unique_ptr<engine::Engine> engine_;
};

// The input as text (bytes unchanged).
inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Splits the input at the first `count - 1` newlines into `count` pieces (missing ones empty).
std::vector<std::string> lines(std::string_view input, std::size_t count);

// Ends the process as a fuzzer counts a crash, with a message: a property of the reader broke.
[[noreturn]] void fail(const std::string& what);

}  // namespace fuzz
