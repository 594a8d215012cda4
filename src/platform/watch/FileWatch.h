#pragma once
// Tells which files under some folders changed, from the system's own change notices (inotify on
// Linux; elsewhere a null watcher that never reports anything). Nothing is polled: a thread of the
// watcher waits on the notices, and the frame asks only whether any arrived.
//
//   auto watcher = engine::makeFileWatcher();
//   watcher->watchTree("content");          // the folder and every folder below it, also new ones
//   ... each frame:
//   for (const std::string& path : watcher->takeChanges()) reload(path);
//
// A file counts as changed once it has been quiet for `settle` seconds after its last notice, so
// that an editor's save in several writes (or a write then a rename) is one change. Each path is
// reported once per change, as a full path under the watched folder. Main thread, but for the
// watcher's own thread.

#include <memory>
#include <string>
#include <vector>

namespace engine {

class FileWatcher {
public:
    virtual ~FileWatcher() = default;
    // False when the folder cannot be watched (missing, no notices on this system).
    virtual bool watchTree(const std::string& folder) = 0;
    // Files whose change has settled since the last call, in the order they first changed.
    virtual std::vector<std::string> takeChanges() = 0;
    // What this watcher is, for the log ("inotify", "none").
    virtual const char* backendName() const = 0;
};

class NullFileWatcher : public FileWatcher {
public:
    bool watchTree(const std::string&) override { return false; }
    std::vector<std::string> takeChanges() override { return {}; }
    const char* backendName() const override { return "none"; }
};

// The system's watcher, or the null one where there is none. `settle` in seconds.
std::unique_ptr<FileWatcher> makeFileWatcher(double settle = 0.1);

}  // namespace engine
