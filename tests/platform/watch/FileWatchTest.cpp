// The file watcher on the system's notices (inotify here): real files in a temporary folder.

#include "platform/watch/FileWatch.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using engine::test::TempFolder;
using namespace std::chrono_literals;

// Exercises the inotify watcher with real writes, renames and new folders on disk, then checks
// what it refuses to watch. The fixture creates one file, starts watching, and leaves it to the
// test to change the disk and read paths back with takeChanges. Tests that expect silence or an
// exact list sleep a fixed time first, while the others poll for up to two seconds, so a slow
// machine delays them rather than failing them at once.
void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::trunc) << text; }

// Asks for changes as a frame would, until some come or two seconds pass.
std::vector<std::string> waitForChanges(engine::FileWatcher& w) {
    const auto until = std::chrono::steady_clock::now() + 2s;
    for (;;) {
        auto changes = w.takeChanges();
        // Past the deadline the empty list is returned, so the caller's matcher fails instead of
        // the test hanging.
        if (!changes.empty() || std::chrono::steady_clock::now() > until) return changes;
        std::this_thread::sleep_for(10ms);
    }
}

class FileWatch : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder / "scenes");
        // Written before watchTree starts, so creating it is not a change; the test of silence
        // relies on that.
        write(folder / "scenes" / "level.json", "{}");
        watcher = engine::makeFileWatcher(0.05);
        ASSERT_STREQ(watcher->backendName(), "inotify");
        ASSERT_TRUE(watcher->watchTree(folder.path().string()));
    }
    // Declared before the watcher and so destroyed after it: the watcher is gone before the folder
    // it watches.
    TempFolder folder{"watch"};
    std::unique_ptr<engine::FileWatcher> watcher;
};

TEST_F(FileWatch, NothingIsReportedWhileNothingChanges) {
    std::this_thread::sleep_for(150ms);
    EXPECT_THAT(watcher->takeChanges(), ::testing::IsEmpty());
}

TEST_F(FileWatch, ASaveInSeveralWritesIsOneChangeOnceItSettles) {
    const fs::path file = folder / "scenes" / "level.json";
    {
        // The stream stays open across both flushes, so the two writes reach the disk 10 ms apart
        // and the close comes last.
        std::ofstream out(file, std::ios::trunc);
        out << "{\"objects\": " << std::flush;
        std::this_thread::sleep_for(10ms);
        out << "[]}" << std::flush;
    }
    EXPECT_THAT(waitForChanges(*watcher), ::testing::ElementsAre(file.string()));
    std::this_thread::sleep_for(150ms);
    EXPECT_THAT(watcher->takeChanges(), ::testing::IsEmpty()) << "reported once";
}

// Editors save to a scratch file and rename it over the old one.
TEST_F(FileWatch, AFileRenamedOverTheOldOneIsAChangeOfTheOldName) {
    const fs::path file = folder / "scenes" / "level.json";
    write(folder / "level.json.tmp", "{\"objects\": []}");
    std::this_thread::sleep_for(100ms);
    watcher->takeChanges();  // the scratch file itself
    fs::rename(folder / "level.json.tmp", file);
    // Contains, not ElementsAre, because other paths may come in the same batch as the new
    // content.
    EXPECT_THAT(waitForChanges(*watcher), ::testing::Contains(file.string()));
}

TEST_F(FileWatch, FilesOfAFolderMadeAfterTheStartAreSeen) {
    fs::create_directories(folder / "Resources" / "Animators");
    std::this_thread::sleep_for(50ms);  // the watcher adds the new folder when told of it
    const fs::path file = folder / "Resources" / "Animators" / "Soldier.json";
    write(file, "{}");
    const auto until = std::chrono::steady_clock::now() + 2s;
    bool seen = false;
    while (!seen && std::chrono::steady_clock::now() < until) {
        // Earlier batches may hold other paths, so the result is gathered over many calls;
        // waitForChanges would stop at the first batch that is not empty.
        for (const std::string& p : watcher->takeChanges()) seen = seen || p == file.string();
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(seen);
}

TEST_F(FileWatch, ChangesComeInTheOrderTheyFirstHappened) {
    // The file written first sorts last by name, so a list in alphabetical order would fail.
    const fs::path a = folder / "scenes" / "a.json", b = folder / "scenes" / "b.json";
    write(b, "1");
    std::this_thread::sleep_for(5ms);
    write(a, "1");
    std::this_thread::sleep_for(150ms);
    EXPECT_THAT(watcher->takeChanges(), ::testing::ElementsAre(b.string(), a.string()));
}

TEST(FileWatchNull, AFolderThatIsNotThereCannotBeWatched) {
    auto watcher = engine::makeFileWatcher();
    EXPECT_FALSE(watcher->watchTree("/nonexistent/folder/of/content"));
    engine::NullFileWatcher none;
    EXPECT_FALSE(none.watchTree("."));
    EXPECT_THAT(none.takeChanges(), ::testing::IsEmpty());
}

}  // namespace
