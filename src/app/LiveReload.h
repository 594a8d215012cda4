#pragma once
// `game --watch`: the running game follows the edits a level designer saves. A change to a file of
// the content folder that the game uses is read again within a second and applied in place:
//
//   the scene being played        the scene restarts from the new file
//   a template                    every object made from it takes the changed values (Engine::reloadTemplate)
//   an animator controller        every animator playing it switches to the new one
//   a localization file           the strings are read again and the scene restarts to show them
//   a sound or music file         sources playing it switch to the new clip; later plays use it
//   an image                      the window draws the new one
//
// A file that no longer reads (bad JSON, an unknown field, a missing state) changes nothing: the
// game keeps what it had, logs the error, and shows it at the top of the screen until the file
// reads again. Every reload logs one line: "live reload: reloaded <path> (...)".
//
// Changes come from the platform's file watcher (platform/watch), not from looking at the files
// each frame. A changed image is read again by the window's renderer when next drawn (headless
// runs draw nothing).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Engine;
class FileWatcher;
}  // namespace engine

namespace game {

class LiveReload {
public:
    LiveReload(engine::Engine& engine, std::string contentDir, std::unique_ptr<engine::FileWatcher> watcher);
    ~LiveReload();
    // Reads and applies one changed file (what a change notice leads to; tests call it directly).
    void fileChanged(const std::string& path);
    // The error of the last file that failed to read again, empty once it reads.
    const std::string& lastError() const { return lastError_; }
    // Told the resource path of an image whose file changed (the renderer reads it again).
    std::function<void(const std::string&)> imageChanged;
    // Logs the scene reload asked for in the frame before, once the switch has happened.
    void afterSwitch();
    // The watcher's settled changes since the last call.
    std::vector<std::string> watcherChanges();

private:
    void reloadScene(const std::string& path);
    void reloadTemplate(const std::string& path, const std::string& name);
    void reloadController(const std::string& path, const std::string& resourcePath);
    void reloadLocalization(const std::string& path);
    void reloadSound(const std::string& path, const std::string& resourcePath);
    void reloadImage(const std::string& path, const std::string& resourcePath);
    void failed(const std::string& path, const std::string& what);
    void reloaded(const std::string& path, const std::string& what);

    engine::Engine& engine_;
    std::string contentDir_;
    std::unique_ptr<engine::FileWatcher> watcher_;
    std::string lastError_;
    std::string failedFile_;
    std::string pendingScene_;  // a scene file whose reload waits for the end of the frame
    std::uint64_t committedBefore_ = 0;
};

// Watches the content folder for the rest of the run and installs the notice on screen; the
// returned reload lives as long as the engine's frame hooks.
// `imageChanged` is told the resource path of a changed image (the window redraws it), when given.
LiveReload& installLiveReload(engine::Engine& engine, const std::string& contentDir, double settleSeconds = 0.1,
                              std::function<void(const std::string&)> imageChanged = {});

}  // namespace game
