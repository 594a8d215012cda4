/*
 * Checks how Resources finds, lists and reads files below a content folder, and where streaming
 * assets may live. The fixture makes a temporary folder for each test; the helpers write files
 * into it, and resources() opens it with a new object, so a test mostly writes first and then
 * compares names, paths, texts or errors. Look-ups in "Resources" go by a path without extension
 * plus a kind, while streaming assets go by full file name below a folder, a file address or a web
 * address. A missing resource gives an empty result, but a path that leaves its folder throws. The
 * log and the installed resources are shared by the whole process, so the tests that change them
 * put them back.
 */
#include "platform/resources/Resources.h"

#include "support/UnreadableFile.h"
#include "support/ZipWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using engine::ResourceFile;
using engine::ResourceKind;
using engine::Resources;
using engine::TextResource;

namespace {

// A content folder in a fresh temporary directory, removed afterwards.
class ContentFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "resources-test-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place and creates the folder, so it needs the
        // string's own writable buffer. The result is copied to content_ only afterwards, when
        // pattern holds the real name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        content_ = pattern;
    }
    void TearDown() override { fs::remove_all(content_); }

    // Writes content/Resources/<relative> (creating folders).
    fs::path write(const std::string& relative, const std::string& text = "x") {
        return writeFile(content_ / "Resources" / relative, text);
    }
    fs::path writeStreaming(const std::string& relative, const std::string& text) {
        return writeFile(content_ / "StreamingAssets" / relative, text);
    }
    static fs::path writeFile(const fs::path& path, const std::string& text) {
        // Does nothing when the folders already exist, so several files can go into one folder.
        fs::create_directories(path.parent_path());
        // Binary mode keeps "\r\n" and zero bytes as given. The temporary stream is closed at the
        // end of this statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Takes the content folder itself; the "Resources" and "StreamingAssets" parts below it are
    // added by the class under test. Each call returns a separate object, so a location set on one
    // does not reach another.
    Resources resources() const { return Resources(content_.string()); }

    fs::path content_;
};

// Keeps order and duplicates, so comparing the result with a Names list checks sorting and count
// as well as content.
std::vector<std::string> names(const std::vector<ResourceFile>& files) {
    std::vector<std::string> out;
    for (const auto& file : files) out.push_back(file.name);
    return out;
}

std::vector<std::string> names(const std::vector<TextResource>& files) {
    std::vector<std::string> out;
    for (const auto& file : files) out.push_back(file.name);
    return out;
}

using Names = std::vector<std::string>;

TEST_F(ContentFolder, LoadTextFindsAFileByPathWithoutExtension) {
    const fs::path file = write("CustomCode/VoEvents.txt", "plug-in");
    write("loc.xml", "<body/>");

    const auto events = resources().loadText("CustomCode/VoEvents");
    ASSERT_TRUE(events.has_value());
    EXPECT_EQ(events->name, "VoEvents");
    // The look-up is given no extension, but the result carries the full path of the file with its
    // extension, and a name without folders.
    EXPECT_EQ(events->path, file.string());
    EXPECT_EQ(events->text, "plug-in");

    const auto loc = resources().loadText("loc");
    ASSERT_TRUE(loc.has_value());
    EXPECT_EQ(loc->text, "<body/>");
}

TEST_F(ContentFolder, LoadTextKeepsTheBytesAsStored) {
    // The text combines a byte order mark, both kinds of line ending and a zero byte, which a
    // reader that strips, converts or stops at a terminator would change. The explicit lengths are
    // needed to get the zero byte into the string.
    const std::string bytes = std::string("\xEF\xBB\xBF", 3) + "line 1\r\nline 2\n" + std::string(1, '\0') + "end";
    write("data.bytes", bytes);
    EXPECT_EQ(resources().loadText("data")->text, bytes);
}

TEST_F(ContentFolder, LoadTextOfAMissingOrNonTextResourceIsNone) {
    write("Music/Menu/theme.ogg");
    write("Fonts/font.ttf");
    write("Folder/inner.txt");

    const Resources res = resources();
    EXPECT_FALSE(res.loadText("loc").has_value());             // no such file
    EXPECT_FALSE(res.loadText("Missing/loc").has_value());     // no such folder
    EXPECT_FALSE(res.loadText("Music/Menu/theme").has_value());  // an audio file
    EXPECT_FALSE(res.loadText("Fonts/font").has_value());      // a font
    EXPECT_FALSE(res.loadText("Folder").has_value());          // a folder
    EXPECT_FALSE(res.loadText("Folder/inner.txt").has_value());  // paths carry no extension
    // An empty path names no single resource, so it loads nothing; as a folder for a listing, the
    // same empty path means the root of the resources.
    EXPECT_FALSE(res.loadText("").has_value());
}

TEST_F(ContentFolder, ListsAFolderOfOneKindSortedByNameInByteOrder) {
    // Seven of the eleven files are texts; the .wav, .png and .doc files and the one without
    // extension must be left out.
    for (const char* file : {"b.txt", "B.xml", "a.json", "_c.csv", "d.bytes", "e.md", "zz.wav", "picture.png",
                             "notes.doc", "README", "Sub/inner.txt"}) {
        write(std::string("CustomCode/") + file);
    }
    // Byte order puts capitals before the underscore and the underscore before small letters: "B"
    // is 66, "_" is 95 and "a" is 97. An order that ignores case would put "a" ahead of "B".
    const auto texts = resources().listTexts("CustomCode");
    // "Sub/inner" sorts by its path, between "B" and "_c".
    EXPECT_EQ(names(texts), (Names{"B", "inner", "_c", "a", "b", "d", "e"}));
    EXPECT_EQ(texts.front().text, "x");
}

TEST_F(ContentFolder, AListingHoldsTheWholeSubtreeSortedByPath) {
    for (const char* file : {"Music/Menu/menu_b.ogg", "Music/Menu/menu_a.ogg", "Music/Game/pulse.ogg", "Music/intro.wav",
                             "Music/Game/Deep/siege.flac", "Music/Menu/cover.png", "Music/Game/pulse.wav"}) {
        write(file);
    }
    const Resources res = resources();
    const auto all = res.listAudio("Music");
    // Seven files give five names: the cover is an image, and the two pulse files count once.
    // Whole paths are compared, so "Game/Deep" comes before "Game/pulse" (D is 68, p is 112), and
    // "intro" comes last because its small i follows the capitals of "Game" and "Menu".
    EXPECT_EQ(names(all), (Names{"siege", "pulse", "menu_a", "menu_b", "intro"}));
    // One name per folder: the preferred extension of Game/pulse, as a look-up finds it.
    EXPECT_EQ(all[1].path, res.findFile("Music/Game/pulse", ResourceKind::Audio));
    EXPECT_EQ(names(res.listAudio("Music/Menu")), (Names{"menu_a", "menu_b"}));
    EXPECT_EQ(names(res.listImages("Music")), (Names{"cover"}));
    EXPECT_EQ(res.listTextNames("Music"), Names{});
}

TEST(ShippedResources, TheMusicFolderHoldsTheMenuAndGameMusic) {
    // Reads the content folder named at build time instead of a temporary one, so the result
    // depends on the files really there. That is why only presence is checked, not exact names.
    const Resources res(GAME_CONTENT_DIR);
    const auto all = names(res.listAudio("Music"));
    EXPECT_FALSE(all.empty());
    for (const char* folder : {"Music/Menu", "Music/Game"}) {
        const auto part = names(res.listAudio(folder));
        EXPECT_FALSE(part.empty()) << folder;
        // A listing covers subfolders, so each name found in a part must also turn up in the
        // listing of "Music".
        for (const std::string& name : part)
            EXPECT_NE(std::find(all.begin(), all.end(), name), all.end()) << folder << "/" << name;
    }
}

TEST_F(ContentFolder, ListsAudioImagesAndFontsByTheirExtensions) {
    const fs::path wav = write("Sounds/shot.wav");
    // The .mp3 and .gif files are there to be left out: neither extension belongs to its kind. The
    // icon among the sounds and the texts among the images and fonts check that a listing of one
    // kind skips the others.
    for (const char* file : {"Sounds/hit.ogg", "Sounds/boom.flac", "Sounds/voice.mp3", "Sounds/icon.png",
                             "Image/info.png", "Image/error.jpg", "Image/warning.gif", "Image/readme.txt",
                             "Fonts/font.ttf", "Fonts/other.otf", "Fonts/font.txt"}) {
        write(file);
    }
    const Resources res = resources();
    const auto audio = res.listAudio("Sounds");
    EXPECT_EQ(names(audio), (Names{"boom", "hit", "shot"}));
    // "shot" sorts after "boom" and "hit", so the last entry is the .wav file whose path was kept
    // above.
    EXPECT_EQ(audio.back().path, wav.string());
    EXPECT_EQ(names(res.listImages("Image")), (Names{"error", "info"}));
    EXPECT_EQ(names(res.list("Fonts", ResourceKind::Font)), (Names{"font", "other"}));
    // "Fonts/font" exists as .ttf and as .txt. The two do not hide each other, because a name is
    // looked up within one kind.
    EXPECT_EQ(names(res.listTexts("Fonts")), (Names{"font"}));
}

TEST_F(ContentFolder, ExtensionsMatchWithoutRegardToCase) {
    write("Music/Loud.WAV");
    write("Image/Photo.JPG");
    write("Text/Notes.Txt", "n");
    const Resources res = resources();
    EXPECT_EQ(names(res.listAudio("Music")), (Names{"Loud"}));
    // The extension is matched without case, but the path returned and the name listed keep the
    // spelling on disk, as "Loud" shows above.
    EXPECT_TRUE(res.findFile("Image/Photo", ResourceKind::Image).has_value());
    EXPECT_EQ(res.loadText("Text/Notes")->text, "n");
    EXPECT_FALSE(res.loadText("Text/notes").has_value());  // names keep their case
}

TEST_F(ContentFolder, OneNameWithSeveralExtensionsIsTheFirstExtensionOfTheKind) {
    write("loc.md", "md");
    write("loc.xml", "xml");
    write("loc.json", "json");
    write("Music/theme.flac");
    const fs::path ogg = write("Music/theme.ogg");

    const Resources res = resources();
    // The .xml file wins although the .md file was written earlier and .json comes first in the
    // alphabet, so the choice follows the kind's own order of extensions. In the same way .ogg
    // wins over .flac below.
    EXPECT_EQ(res.loadText("loc")->text, "xml");
    const auto texts = res.listTexts("");
    // Stops the test here on a wrong count, since the next line reads element 0.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "xml");
    // Comparing an optional with a string is false when the optional is empty, so this also checks
    // that a file was found.
    EXPECT_EQ(res.findFile("Music/theme", ResourceKind::Audio), ogg.string());
    EXPECT_EQ(res.listAudio("Music").size(), 1u);
}

TEST_F(ContentFolder, MissingFoldersAndFilesInPlaceOfFoldersListEmpty) {
    write("loc.txt");
    const Resources res = resources();
    EXPECT_TRUE(res.listTexts("Nothing").empty());
    EXPECT_TRUE(res.listAudio("Music/Menu").empty());
    // The path names an existing file, not a folder; that is an empty listing, not an error.
    EXPECT_TRUE(res.listTexts("loc.txt").empty());
    // A default-made Resources has no content folder. It answers like an empty one, so callers
    // need no special case for it.
    EXPECT_TRUE(Resources().listTexts("").empty());
    EXPECT_FALSE(Resources().loadText("loc").has_value());
}

TEST_F(ContentFolder, SlashesAndDotComponentsAddressTheSameResource) {
    write("Music/Menu/theme.ogg");
    const Resources res = resources();
    const auto expected = res.findFile("Music/Menu/theme", ResourceKind::Audio);
    // Needed before the comparison below: two empty optionals are equal, so without it the test
    // would pass if neither spelling found the file.
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(res.findFile("Music//Menu/./theme", ResourceKind::Audio), expected);
    EXPECT_EQ(names(res.listAudio("Music/Menu/")), (Names{"theme"}));
}

TEST_F(ContentFolder, PathsThatLeaveTheResourcesFolderAreRefused) {
    // A text file just outside the resources folder, which a ".." path would reach.
    writeFile(content_ / "secret.txt", "secret");
    // Creates the folder "Sub", so that "Sub/../../secret" really leads to the file outside when
    // the file system resolves it.
    write("Sub/ok.txt");
    const Resources res = resources();
    // "Sub/.." leads back to the resources folder and not out of it, yet it is refused too. The
    // refusal is an exception for loading, listing and finding alike, unlike the empty result for
    // a missing resource.
    for (const char* path : {"../secret", "Sub/../../secret", "..", "/etc/passwd", "/", "Sub/.."}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(res.loadText(path), engine::ResourcePathError);
        EXPECT_THROW(res.listTexts(path), engine::ResourcePathError);
        EXPECT_THROW(res.findFile(path, ResourceKind::Audio), engine::ResourcePathError);
    }
    // The length of 16 keeps the part after the zero byte; without it the string would end at "ok"
    // and test nothing. The path must be judged as a whole, not up to the zero byte.
    EXPECT_THROW(res.loadText(std::string("ok\0/../../secret", 16)), engine::ResourcePathError);
    // Names that merely contain dots stay inside.
    write("Sub/..hidden.txt", "dots");
    // Only a component that is exactly ".." is refused; "..hidden" is an ordinary name that begins
    // with two dots.
    EXPECT_EQ(res.loadText("Sub/..hidden")->text, "dots");
}

TEST_F(ContentFolder, TheRefusalNamesThePath) {
    try {
        resources().loadText("../secret");
        FAIL() << "expected a refusal";
    } catch (const engine::ResourcePathError& error) {
        EXPECT_NE(std::string(error.what()).find("\"../secret\""), std::string::npos) << error.what();
    }
}

TEST_F(ContentFolder, StreamingAssetsAreReadFromTheContentFolder) {
    const fs::path file = writeStreaming("vo_builds.txt", R"({"build_params": {}})");
    const Resources res = resources();
    EXPECT_EQ(res.streamingAssetsPath(), (content_ / "StreamingAssets").string());
    EXPECT_FALSE(res.streamingAssetsIsUrl());
    // Streaming assets are named with their extension, unlike the resources above.
    EXPECT_EQ(res.streamingAssetPath("vo_builds.txt"), file.string());
    EXPECT_EQ(res.readStreamingText("vo_builds.txt"), R"({"build_params": {}})");
}

TEST_F(ContentFolder, StreamingAssetsCanLiveInAnotherFolder) {
    const fs::path other = content_ / "elsewhere";
    writeFile(other / "vo_project.txt", "project");
    Resources res = resources();
    // A plain path replaces the default folder entirely; it need not be called "StreamingAssets".
    res.setStreamingAssetsPath(other.string());
    EXPECT_EQ(res.readStreamingText("vo_project.txt"), "project");
}

TEST_F(ContentFolder, AMissingStreamingAssetThrowsWithItsPath) {
    const Resources res = resources();
    // Nothing has been written, so even the "StreamingAssets" folder is absent. The error must
    // still give the full path that was tried.
    const std::string expected = (content_ / "StreamingAssets" / "vo_builds.txt").string();
    try {
        res.readStreamingText("vo_builds.txt");
        FAIL() << "expected an exception";
    } catch (const engine::Exception& error) {
        EXPECT_NE(std::string(error.what()).find(expected), std::string::npos) << error.what();
    }
    // A folder with the name of a text file can be found but not read as one, so it has to throw
    // instead of giving an empty text.
    fs::create_directories(content_ / "StreamingAssets" / "folder.txt");
    EXPECT_THROW(res.readStreamingText("folder.txt"), engine::Exception);
    EXPECT_THROW(Resources().readStreamingText("vo_builds.txt"), engine::Exception);
}

TEST_F(ContentFolder, StreamingAssetNamesThatLeaveTheFolderAreRefused) {
    writeFile(content_ / "outside.txt", "outside");
    const Resources res = resources();
    EXPECT_THROW(res.readStreamingText("../outside.txt"), engine::ResourcePathError);
    EXPECT_THROW(res.readStreamingText("/etc/hostname"), engine::ResourcePathError);
    // Here an empty name is refused with a path error, whereas loadText answers an empty path with
    // no result.
    EXPECT_THROW(res.streamingAssetPath(""), engine::ResourcePathError);
}

TEST(StreamingAssetsUrl, AUrlIsJoinedWithTheNameAndNeedsAWebRequest) {
    Resources res("/nonexistent");
    // With or without a slash at the end, the base must give the same address, with exactly one
    // slash before the name.
    for (const char* base : {"https://cdn.example.com/game", "https://cdn.example.com/game/"}) {
        SCOPED_TRACE(base);
        res.setStreamingAssetsPath(base);
        EXPECT_TRUE(res.streamingAssetsIsUrl());
        EXPECT_EQ(res.streamingAssetPath("vo_builds.txt"), "https://cdn.example.com/game/vo_builds.txt");
        try {
            // Reading is direct file access, so a web address throws, and the message gives both
            // the full address and the reason.
            res.readStreamingText("vo_builds.txt");
            FAIL() << "expected an exception";
        } catch (const engine::Exception& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("https://cdn.example.com/game/vo_builds.txt"), std::string::npos) << message;
            EXPECT_NE(message.find("web request"), std::string::npos) << message;
        }
    }
}

// A phone's streaming assets are an address: "file://" names a folder, "jar:file://...!/assets" a
// folder inside a zip archive (the application's package).
class LocalAddress : public ContentFolder {
protected:
    void SetUp() override {
        // Must run first: it sets content_, on which the paths below depend.
        ContentFolder::SetUp();
        writeFile(content_ / "my assets" / "vo_builds.txt", "builds");
        // "vo_project.txt" is stored both at the root and under "assets/nested", with different
        // texts, so a test can tell which entry was read. "assets/sub/" ends in a slash and is a
        // folder entry without contents.
        engine::test::writeZip(apk(), {{"assets/vo_builds.txt", "zipped builds"},
                                       {"assets/sub/", ""},
                                       {"assets/nested/vo_project.txt", "nested"},
                                       {"vo_project.txt", "at the root"}});
        writeFile(content_ / "not-a-zip.apk", "plain text");
    }
    // The folder on disk has a space in its name and the address writes it as %20, so reading
    // works only if the address is decoded. The path starts with a slash, which makes three
    // slashes after "file:" and leaves the host empty.
    std::string folderUrl() const { return "file://" + (content_ / "my%20assets").string(); }
    fs::path apk() const { return content_ / "game.apk"; }
    std::string jar(const std::string& inside) const { return "jar:file://" + apk().string() + "!/" + inside; }
    Resources at(const std::string& location) const {
        Resources res = resources();
        res.setStreamingAssetsPath(location);
        return res;
    }
};

TEST_F(LocalAddress, IsReadFromItsFolderOrArchiveWithoutAWebRequest) {
    struct Case {
        std::string location;
        const char* name;
        const char* text;
    };
    // The cases cover a slash at the end, the host "localhost", a space left unescaped, and an
    // empty part after "!/", which means the root of the archive.
    for (const Case& c : {Case{folderUrl(), "vo_builds.txt", "builds"},
                          Case{folderUrl() + "/", "vo_builds.txt", "builds"},
                          Case{"file://localhost" + (content_ / "my assets").string(), "vo_builds.txt", "builds"},
                          Case{jar("assets"), "vo_builds.txt", "zipped builds"},
                          Case{jar("assets/"), "vo_builds.txt", "zipped builds"},
                          Case{jar("assets"), "nested/vo_project.txt", "nested"},
                          Case{jar(""), "vo_project.txt", "at the root"}}) {
        SCOPED_TRACE(c.location);
        const Resources res = at(c.location);
        EXPECT_TRUE(res.streamingAssetsIsUrl());
        // Being an address and needing a web request are separate questions: these locations are
        // addresses, yet they are read directly. An http address needs a request even when its
        // host is this machine, as the loop below checks.
        EXPECT_FALSE(res.streamingAssetsNeedsWebRequest());
        EXPECT_EQ(res.readStreamingText(c.name), c.text);
    }
    for (const char* web : {"http://127.0.0.1/assets", "https://cdn.example.com/game"})
        EXPECT_TRUE(at(web).streamingAssetsNeedsWebRequest()) << web;
    EXPECT_FALSE(resources().streamingAssetsNeedsWebRequest());
}

TEST_F(LocalAddress, WhatIsNotThereIsTheErrorOfAMissingFile) {
    struct Case {
        std::string location;
        const char* name;
        std::string message;  // a part of the error
    };
    const std::string missing = "\": no such file";
    // For a folder the message shows the decoded path on disk, for an archive entry the whole jar
    // address, and for an absent archive just the archive's path. Entry names match by exact case,
    // and the folder entry "sub" counts as no file. The last four cases are a file that is no
    // archive, an address without "!/", an archive that is not local, and a foreign host.
    for (const Case& c : {Case{folderUrl(), "vo_project.txt", "cannot read \"" + (content_ / "my assets" / "vo_project.txt").string() + missing},
                          Case{jar("assets"), "vo_project.txt", "cannot read \"" + jar("assets/vo_project.txt") + missing},
                          Case{jar("assets"), "sub", "cannot read \"" + jar("assets/sub") + missing},
                          Case{jar("assets"), "VO_BUILDS.TXT", "cannot read \"" + jar("assets/VO_BUILDS.TXT") + missing},
                          Case{"jar:file://" + (content_ / "none.apk").string() + "!/assets", "vo_builds.txt",
                               "cannot read \"" + (content_ / "none.apk").string() + missing},
                          Case{"jar:file://" + (content_ / "not-a-zip.apk").string() + "!/assets", "vo_builds.txt",
                               "not a zip archive"},
                          Case{"jar:file://" + apk().string() + "/assets", "vo_builds.txt", "no \"!/\""},
                          Case{"jar:http://host/game.apk!/assets", "vo_builds.txt", "file://"},
                          Case{"file://otherhost/assets", "vo_builds.txt", "local"}}) {
        SCOPED_TRACE(c.location);
        const Resources res = at(c.location);
        try {
            res.readStreamingText(c.name);
            ADD_FAILURE() << "expected an exception";
        } catch (const engine::ResourcePathError& error) {
            // This handler stands before the general one, so a refused path cannot pass for a
            // missing file.
            ADD_FAILURE() << "not a path error: " << error.what();
        } catch (const engine::Exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
    // The archive does hold "vo_project.txt" at its root, one level above "assets", so this throws
    // because of the ".." and not because the entry is absent.
    EXPECT_THROW(at(jar("assets")).readStreamingText("../vo_project.txt"), engine::ResourcePathError);
}

TEST_F(ContentFolder, TheLocatorHoldsTheInstalledResources) {
    write("loc.txt", "installed");
    EXPECT_FALSE(engine::resources().loadText("loc").has_value());  // the empty default
    engine::setResources(std::make_shared<Resources>(content_.string()));
    EXPECT_EQ(engine::resources().loadText("loc")->text, "installed");
    // The installed object is shared by the whole process; a null pointer brings back the empty
    // default, so later tests do not see this folder.
    engine::setResources(nullptr);
    EXPECT_FALSE(engine::resources().loadText("loc").has_value());
}

}  // namespace

namespace {

// A text file that cannot be read is logged by name and left out of a listing with contents; a
// listing of names never reads a file, so it lists that one too.
TEST_F(ContentFolder, AnUnreadableTextIsLoggedAndTheOthersAreStillListed) {
    write("CustomCode/a.txt", "first");
    const fs::path locked = write("CustomCode/b.txt", "locked");
    write("CustomCode/c.txt", "third");
    // A named object, so it lasts until the end of the test and covers the reads below.
    engine::test::WithoutFileOverride noOverride;
    ASSERT_TRUE(engine::test::makeUnreadable(locked)) << "this machine cannot make an unreadable file";
    auto sink = std::make_shared<engine::MemoryLogSink>();
    // Terminal output and sinks are settings of the whole process, so both are undone at the end
    // of the test.
    engine::log::setTerminal(false);
    engine::log::addSink(sink);

    const Resources res = resources();
    EXPECT_EQ(res.listTextNames("CustomCode"), (Names{"a", "b", "c"}));
    // Has to come before listTexts, which adds the one expected entry.
    EXPECT_TRUE(sink->entries().empty()) << "listing names reads nothing";
    const auto texts = res.listTexts("CustomCode");
    EXPECT_EQ(names(texts), (Names{"a", "c"}));
    EXPECT_EQ(texts.back().text, "third");
    // Copied before loadText is called, so the count covers the listing alone.
    const auto entries = sink->entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, engine::LogType::Error);
    EXPECT_NE(entries[0].message.find(locked.string()), std::string::npos) << entries[0].message;
    // Asking for the one unreadable file throws, since there is nothing else to return; a listing
    // logs it and goes on with the rest.
    EXPECT_THROW(res.loadText("CustomCode/b"), engine::Exception);

    engine::log::removeSink(sink);
    engine::log::setTerminal(true);
}

}  // namespace
