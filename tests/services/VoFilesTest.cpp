/*
 * Checks VoFiles::Create and VoFiles::Delete against real files in the fixture's folder, then the
 * rule that a single component stays the live instance. The tests read the result back from disk
 * and compare it with the log lines captured meanwhile. The sink gathers entries for the whole
 * test, so an exact check of a later operation needs sink->clear() first. Failed creations must
 * surface as filesystem_error with no log line, while deleting something that is not a file only
 * warns.
 */
#include "services/VoFiles.h"

#include "platform/core/Engine.h"
#include "ServicesFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using VoUtils::VoFiles;
namespace fs = std::filesystem;

class VoFilesTest : public ServicesFixture {
protected:
    // The one line the last operation logged, with its level.
    void expectOnlyLine(engine::LogType type, const std::string& message) const {
        // A wrong count ends this helper before entries[0] is touched, but the calling test
        // carries on.
        const auto entries = sink->entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].type, type);
        EXPECT_EQ(entries[0].message, message);
    }
};

TEST_F(VoFilesTest, CreateMakesTheMissingFoldersAndLogsTheFullPath) {
    const std::string folder2 = path("saves/slot1");  // two levels below the test's folder
    VoFiles::Create(folder2, "progress.json", "{\"level\": 3}");

    EXPECT_TRUE(fs::is_directory(path("saves")));
    EXPECT_TRUE(fs::is_directory(folder2));
    EXPECT_EQ(readFile(folder2 + "/progress.json"), "{\"level\": 3}");
    expectOnlyLine(engine::LogType::Log, "VoFiles: Created file: " + folder2 + "/progress.json");
}

TEST_F(VoFilesTest, TheFullPathIsFolderSlashNameWithoutTidying) {
    // A folder given with its own trailing slash still gets one more; the log shows what was used.
    VoFiles::Create(path("notes") + "/", "a.txt", "x");
    // The file system treats the doubled slash as one, so the plain path finds the file.
    EXPECT_EQ(readFile(path("notes/a.txt")), "x");
    expectOnlyLine(engine::LogType::Log, "VoFiles: Created file: " + path("notes") + "//a.txt");
}

TEST_F(VoFilesTest, CreatingAgainLeavesOnlyTheNewContent) {
    VoFiles::Create(folder.string(), "same.txt", "a much longer first content that must not survive");
    VoFiles::Create(folder.string(), "same.txt", "short");
    EXPECT_EQ(readFile(path("same.txt")), "short");
    // Replacing a file is logged just as making it is, hence two entries.
    EXPECT_EQ(sink->entries().size(), 2u);
}

TEST_F(VoFilesTest, ContentIsStoredAsUtf8WithoutAByteOrderMark) {
    struct Case {
        const char* name;
        std::string content;
    };
    // The long case ends 19 bytes past three full buffers: 17 of 'q' and the two bytes of "ß".
    const Case cases[] = {
        {"cyrillic", "Привет, мир"},
        {"accents", "été à Zürich"},
        {"korean and an emoji", "안녕 \xF0\x9F\x98\x80"},
        {"empty", ""},
        // Larger than the write buffer, so the buffer is flushed several times along the way.
        {"longer than the buffer", std::string(3 * VoFiles::WRITE_BUFFER_SIZE + 17, 'q') + "ß"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case writes the same file, so the empty case also shows that the text before it is
        // gone.
        VoFiles::Create(folder.string(), "text.txt", c.content);
        const std::string stored = readFile(path("text.txt"));
        // Comparing inside EXPECT_TRUE makes a mismatch print two sizes and not the whole long
        // text.
        EXPECT_TRUE(stored == c.content) << "stored " << stored.size() << " bytes of " << c.content.size();
        EXPECT_FALSE(stored.starts_with("\xEF\xBB\xBF"));
    }
    // The file begins directly with the bytes of "П".
    VoFiles::Create(folder.string(), "first.txt", "Пример");
    const std::string stored = readFile(path("first.txt"));
    ASSERT_GE(stored.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(stored[0]), 0xD0);
    EXPECT_EQ(static_cast<unsigned char>(stored[1]), 0x9F);
}

TEST_F(VoFilesTest, FailuresToCreateGoToTheCallerAndLogNothing) {
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the cases run.
        std::ofstream(path("plain-file")) << "in the way";
    }
    fs::create_directories(path("taken/name"));
    struct Case {
        const char* name;
        std::string filePath;
        std::string fileName;
    };
    const Case cases[] = {
        {"the folder is a file", path("plain-file"), "x.txt"},
        {"a folder below a file", path("plain-file/below"), "x.txt"},
        {"the name is a folder", path("taken"), "name"},
        {"no folder at all", "", "x.txt"},  // would otherwise write at the root of the file system
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(VoFiles::Create(c.filePath, c.fileName, "content"), fs::filesystem_error);
    }
    // The file that stood in the way of the folder must keep its text.
    EXPECT_EQ(readFile(path("plain-file")), "in the way");
    EXPECT_TRUE(sink->entries().empty());
}

TEST_F(VoFilesTest, AFailedWriteGoesToTheCallerAndLogsNothing) {
    // Opening the full device works; every write to it fails for lack of space.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    // The folder exists and the file opens, so the exception has to come from writing or flushing
    // the text.
    EXPECT_THROW(VoFiles::Create("/dev", "full", "nowhere to put this"), fs::filesystem_error);
    EXPECT_TRUE(sink->entries().empty());
}

TEST_F(VoFilesTest, DeleteRemovesTheFileThenWarnsThatItIsGone) {
    VoFiles::Create(folder.string(), "old.txt", "bye");
    // Drops the creation line, so that expectOnlyLine sees the deletion's line alone.
    sink->clear();
    const std::string file = path("old.txt");

    VoFiles::Delete(file);
    EXPECT_FALSE(fs::exists(file));
    expectOnlyLine(engine::LogType::Log, "VoFiles: " + file + " deleted successfully!");

    sink->clear();
    VoFiles::Delete(file);
    expectOnlyLine(engine::LogType::Warning, "VoFiles: " + file + " not found!");
}

TEST_F(VoFilesTest, DeleteLeavesFoldersAlone) {
    fs::create_directories(path("keep/inner"));
    VoFiles::Delete(path("keep"));
    // A recursive removal would have taken the inner folder too; a folder gets the same warning as
    // a missing file.
    EXPECT_TRUE(fs::is_directory(path("keep/inner")));
    expectOnlyLine(engine::LogType::Warning, "VoFiles: " + path("keep") + " not found!");
}

TEST_F(VoFilesTest, TheFirstComponentIsTheLiveInstanceAndSurvivesLoads) {
    engine::Engine engine;
    engine::Object& first = engine.createObject("VoFiles");
    auto* instance = first.addComponent<VoFiles>();
    EXPECT_EQ(VoFiles::Instance, instance);
    // Membership of the persistent scene is what lets the object outlast scene loads.
    EXPECT_EQ(first.scene(), &engine.persistentScene());

    engine.createObject("Second").addComponent<VoFiles>();
    // The duplicate is looked up only after a frame has run, by which time its whole object must
    // be gone.
    engine.runFrame();
    EXPECT_EQ(engine.find("Second"), nullptr);
    EXPECT_EQ(VoFiles::Instance, instance);
    EXPECT_NE(engine.find("VoFiles"), nullptr);
}

}  // namespace
