/*
 * Collects inotify notices on a background thread and hands them out as settled file paths when
 * the caller asks. The thread sleeps in poll, turns each notice's watch number back into a folder
 * path through folders_, and stamps the file in changes_. takeChanges, on the caller's thread,
 * removes the entries that have been quiet long enough. Both sides meet under mutex_, with
 * pending_ as a lock-free hint that there is something to look at.
 */
#include "platform/watch/FileWatch.h"

#include "platform/log/Log.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace engine {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A deletion counts as a change too, so a reported path may no longer exist when the caller opens
// it.
constexpr std::uint32_t kFileEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MODIFY | IN_CREATE | IN_DELETE;

class InotifyWatcher : public FileWatcher {
public:
    explicit InotifyWatcher(double settle)
        : settle_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(settle))) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (fd_ < 0 || wake_ < 0) {
            log::warning(std::string("watch: no inotify (") + std::strerror(errno) + "): changes are not seen");
            if (fd_ >= 0) close(fd_);
            if (wake_ >= 0) close(wake_);
            fd_ = wake_ = -1;
            return;
        }
        // Started last, in the body rather than the initializer list, because run() uses both
        // descriptors and members declared after thread_.
        thread_ = std::thread([this] { run(); });
    }

    ~InotifyWatcher() override {
        if (thread_.joinable()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto n = write(wake_, &one, sizeof one);
            // The join comes before the closes, since the thread polls and reads these descriptors
            // until it sees the wake-up.
            thread_.join();
        }
        if (fd_ >= 0) close(fd_);
        if (wake_ >= 0) close(wake_);
    }

    bool watchTree(const std::string& folder) override {
        if (fd_ < 0) return false;
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) return false;
        std::lock_guard lock(mutex_);
        // The iterator below yields what is inside the folder but not the folder itself.
        addFolder(folder);
        for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
             it.increment(ec))
            if (it->is_directory(ec)) addFolder(it->path().string());
        return true;
    }

    std::vector<std::string> takeChanges() override {
        if (!pending_.load(std::memory_order_acquire)) return {};  // the common frame: no notice came
        std::vector<std::string> out;
        std::lock_guard lock(mutex_);
        const Clock::time_point now = Clock::now();
        std::vector<std::pair<std::uint64_t, std::string>> settled;
        for (auto it = changes_.begin(); it != changes_.end();) {
            // With a settle of 0.1, notices at 0 s and 0.06 s keep the file back at 0.12 s (0.06 s
            // quiet); a call from 0.16 s on reports it.
            if (now - it->second.last >= settle_) {
                settled.emplace_back(it->second.order, it->first);
                it = changes_.erase(it);
            } else {
                ++it;
            }
        }
        // changes_ is sorted by path, so the order of first notice is restored here.
        std::sort(settled.begin(), settled.end());
        for (auto& [order, path] : settled) out.push_back(std::move(path));
        // Stays true while a file is still settling, so later calls look again even if no further
        // notice comes.
        pending_.store(!changes_.empty(), std::memory_order_release);
        return out;
    }

    const char* backendName() const override { return "inotify"; }

private:
    struct Change {
        Clock::time_point last;
        std::uint64_t order;
    };

    // Holding mutex_.
    void addFolder(const std::string& folder) {
        const int wd = inotify_add_watch(fd_, folder.c_str(), kFileEvents | IN_ONLYDIR);
        if (wd < 0) {
            log::warning("watch: cannot watch " + folder + ": " + std::strerror(errno));
            return;
        }
        // inotify returns the same number for a folder already watched, so adding it again
        // replaces its path, as when it was moved within the tree.
        folders_[wd] = folder;
    }

    // Holding mutex_.
    void noteChange(const std::string& path) {
        // An existing entry keeps its order and gets a new time: notices for a, b, a leave a at 0
        // and b at 1.
        auto [it, inserted] = changes_.try_emplace(path, Change{Clock::now(), nextOrder_});
        if (inserted) ++nextOrder_;
        it->second.last = Clock::now();
    }

    // A folder made (or moved in) after the start: what was put in it before its watch was added
    // sent no notice, so its folders are watched and its files count as changed now. Holding mutex_.
    void addNewTree(const std::string& folder) {
        // Watched before it is listed, so a file created meanwhile is caught by the listing, a
        // notice or both; both still make one entry.
        addFolder(folder);
        std::error_code ec;
        for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (it->is_directory(ec)) addFolder(it->path().string());
            else if (it->is_regular_file(ec)) noteChange(it->path().string());
        }
    }

    void run() {
        alignas(inotify_event) char buffer[16 * 1024];
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
        for (;;) {
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[1].revents) return;
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) continue;
            std::lock_guard lock(mutex_);
            for (char* p = buffer; p < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                // Records vary in length with the name, and stepping first lets the continues
                // below move on.
                p += sizeof(inotify_event) + e->len;
                auto folder = folders_.find(e->wd);
                if (folder == folders_.end() || e->len == 0) continue;
                const std::string path = (fs::path(folder->second) / e->name).string();
                if (e->mask & IN_ISDIR) {
                    if (e->mask & (IN_CREATE | IN_MOVED_TO)) addNewTree(path);
                    continue;
                }
                noteChange(path);
            }
            pending_.store(!changes_.empty(), std::memory_order_release);
        }
    }

    const Clock::duration settle_;
    int fd_ = -1;
    int wake_ = -1;
    std::thread thread_;
    // Guards folders_, changes_ and nextOrder_.
    std::mutex mutex_;
    std::map<int, std::string> folders_;
    std::map<std::string, Change> changes_;
    std::uint64_t nextOrder_ = 0;
    std::atomic<bool> pending_{false};
};

}  // namespace

std::unique_ptr<FileWatcher> makeFileWatcher(double settle) { return std::make_unique<InotifyWatcher>(settle); }

}  // namespace engine
