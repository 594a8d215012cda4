// The length and format of Ogg Vorbis files read from their pages: the same as libsndfile's for
// every whole file (tones of every rate and channel count, the content's own files), and no answer
// for a file that is not whole, which then goes to libsndfile.
#include "AudioTestFiles.h"

#include "platform/audio/OggInfo.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Compares both readers, the one given the bytes and the one given a path, with what libsndfile
// reports for the same file. An ASSERT that fails in here returns only from this helper, so a
// caller's loop still goes on to its next file.
void expectAsLibsndfile(const std::filesystem::path& path) {
    // Zeroed because libsndfile expects a cleared format field when it opens a file for reading.
    // The values it fills in stay usable after sf_close.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << path;
    sf_close(file);
    const auto ours = engine::readOggVorbisInfo(audiotest::readBytes(path));
    ASSERT_TRUE(ours.has_value()) << path;
    const auto fromFile = engine::readOggVorbisFileInfo(path.string());
    ASSERT_TRUE(fromFile.has_value()) << path;
    EXPECT_EQ(fromFile->frames, ours->frames) << path;
    EXPECT_EQ(ours->frames, info.frames) << path;
    EXPECT_EQ(ours->channels, info.channels) << path;
    EXPECT_EQ(ours->sampleRate, info.samplerate) << path;
}

TEST(OggInfo, AWholeFileHasTheLengthAndFormatLibsndfileGivesIt) {
    struct Case {
        double seconds;
        int rate;
        int channels;
    };
    const engine::test::TempFolder dir{"ogg-info"};
    // The lengths run from 0.05 s, which asks for 2400 frames at 48000, up to 12.5 s, which asks
    // for 600000.
    for (const Case c : {Case{2.0, 48000, 2}, Case{0.05, 48000, 2}, Case{1.3, 44100, 1}, Case{3.7, 22050, 2}, Case{12.5, 48000, 1}}) {
        // The length in hundredths of a second is part of the name because two cases share rate
        // and channels: they become tone-48000-2-200.ogg and tone-48000-2-5.ogg.
        const auto path = dir.path() / ("tone-" + std::to_string(c.rate) + "-" + std::to_string(c.channels) + "-" +
                                        std::to_string(static_cast<int>(c.seconds * 100)) + ".ogg");
        audiotest::writeTone(path, c.seconds, 330, 0.4, SF_FORMAT_OGG, c.rate, c.channels);
        expectAsLibsndfile(path);
    }
}

TEST(OggInfo, EveryOggFileOfTheContentHasTheLengthAndFormatLibsndfileGivesIt) {
    int files = 0;
    for (const char* folder : {"games", "tests/fixture"}) {
        // A folder that does not exist makes the iterator throw, which fails the test.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(GAME_SOURCE_DIR) / folder)) {
            // The extension is compared with its case, so only names ending in lower-case .ogg are
            // taken.
            if (!entry.is_regular_file() || entry.path().extension() != ".ogg") continue;
            expectAsLibsndfile(entry.path());
            ++files;
        }
    }
    EXPECT_GT(files, 10);  // the content was found
}

TEST(OggInfo, AFileThatIsNotWholeHasNoAnswer) {
    const engine::test::TempFolder dir{"ogg-info-damaged"};
    const auto path = dir.path() / "tone.ogg";
    audiotest::writeTone(path, 2.0, 330, 0.4, SF_FORMAT_OGG);
    const std::string whole = audiotest::readBytes(path);
    // The undamaged bytes must be accepted first, otherwise the refusals below would prove nothing
    // about the damage.
    ASSERT_TRUE(engine::readOggVorbisInfo(whole).has_value());
    struct Damage {
        const char* name;
        // Takes its string by value, so each damage edits its own copy of the whole file and none
        // builds on another.
        std::function<std::string(std::string)> make;
    };
    const Damage damages[] = {
        {"empty", [](std::string) { return std::string(); }},
        {"not Ogg", [](std::string) { return std::string(5000, 'z'); }},
        {"cut to a third", [](std::string s) { return s.substr(0, s.size() / 3); }},
        {"cut after the last page's header", [](std::string s) { return s.substr(0, s.size() - 10); }},
        {"headers only", [](std::string s) { return s.substr(0, 300); }},
        {"a hole in the middle",
         [](std::string s) {
             // Overwrites 64 bytes in place. The size stays the same, so the length of the file
             // cannot give this damage away.
             for (std::size_t i = s.size() / 2; i < s.size() / 2 + 64; ++i) s[i] = 'X';
             return s;
         }},
        {"one byte changed in the last page", [](std::string s) { s[s.size() - 5] = static_cast<char>(s[s.size() - 5] ^ 0x01); return s; }},
        {"bytes after the end", [](std::string s) { return s + "trailing"; }},
        {"a second stream after the first", [](std::string s) { return s + s; }},
        {"a page left out",
         [](std::string s) {
             // The search starts at 1 to step over the marker that opens the first page, so the
             // two hits are the starts of pages two and three. Joining what lies before the second
             // to what begins at the third drops exactly page two.
             const std::size_t second = s.find("OggS", 1), third = s.find("OggS", second + 1);
             return s.substr(0, second) + s.substr(third);
         }},
    };
    for (const Damage& d : damages) {
        const std::string bytes = d.make(whole);
        EXPECT_FALSE(engine::readOggVorbisInfo(bytes).has_value()) << d.name;
        audiotest::writeBytes(path, bytes);
        EXPECT_FALSE(engine::readOggVorbisFileInfo(path.string()).has_value()) << d.name << ", from the file";
    }
}

}  // namespace
