// --watch in the process: the real file watcher, real files edited between frames, and what the
// running game makes of them.

#include "app/DesignerFixture.h"
#include "app/LiveReload.h"
#include "localization/Localizator.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/RenderComponents.h"

#include <gmock/gmock.h>

namespace {

using designertest::DesignerFixture;
using ::testing::HasSubstr;

// Each test edits files in the fixture's content folder through write() and waits with runUntil()
// for a visible effect, since the watcher notices a change some time after it is made. Success is
// read from the objects and the log sink, refusal from reload->lastError(), which a later good
// reload clears.
class LiveReloadTest : public DesignerFixture {
protected:
    void SetUp() override {
        // The base part goes first, because the installation below uses the fixture's engine,
        // content folder and sink.
        DesignerFixture::SetUp();
        // Only the address of the returned reference is kept; the fixture neither owns nor deletes
        // the object.
        reload = &game::installLiveReload(*engine, content.path().string(), 0.05);
        ASSERT_TRUE(sink->contains("live reload: watching"));
    }
    // Looked up anew on each call, because a scene restart replaces the object. A pointer kept
    // from before a restart serves only to compare addresses.
    engine::Object* crate() const { return engine->find("Crate"); }
    engine::Color crateColor() const { return crate()->getComponent<engine::MeshRenderer>()->color; }
    // Works on the file as it is now, so successive edits build on one another, and changes the
    // first match only. Nothing is written: the caller passes the result to write(). With no match
    // the expectation fails and text.replace then throws std::out_of_range, which ends the test.
    std::string replaced(const std::string& rel, const std::string& from, const std::string& to) const {
        std::string text = read(rel);
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    }
    game::LiveReload* reload = nullptr;
};

TEST_F(LiveReloadTest, AnEditedSceneRestartsWithTheObjectMovedAndTheFieldChanged) {
    const engine::Object* before = crate();
    const std::string scene = file("scenes/arena.json").string();
    std::string text = replaced("scenes/arena.json", "\"position\": [1, 0, 5]", "\"position\": [4, 0, 5]");
    // 15 is the length of "[0.5, 0.4, 0.3]". Both edits go out in a single write, so one reload
    // has to bring the new position and the new colour.
    write("scenes/arena.json", text.replace(text.find("[0.5, 0.4, 0.3]"), 15, "[0.9, 0.1, 0.1]"));
    // The lookup is checked for null first, so a frame in which no crate is found does not count
    // as the restart.
    ASSERT_TRUE(runUntil([&] { return crate() && crate() != before; })) << "the scene restarted";
    EXPECT_FLOAT_EQ(crate()->transform().position().x, 4);
    EXPECT_FLOAT_EQ(crateColor().r, 0.9f);
    engine->runFrame();  // the switch happened at the end of the last frame: this one says so
    EXPECT_TRUE(sink->contains("live reload: reloaded " + scene + " (the scene restarts)"));
}

// The switch reads the file at the end of the frame; a save in between must not be called a reload.
TEST_F(LiveReloadTest, ASceneSavedBrokenBetweenItsCheckAndItsSwitchIsNotReportedReloaded) {
    engine::Object* before = crate();
    const std::string scene = file("scenes/arena.json").string();
    write("scenes/arena.json", replaced("scenes/arena.json", "[1, 0, 5]", "[4, 0, 5]"));
    // Called directly instead of waiting for the watcher, so that the second save is sure to fall
    // between the check and the switch.
    reload->fileChanged(scene);  // checked: it reads
    write("scenes/arena.json", "{\"objects\": [");  // and saved again, broken, before the frame ends
    // Two frames are needed: the switch is due at the end of the first, and its outcome is
    // reported in the second.
    engine->runFrame();
    engine->runFrame();
    EXPECT_EQ(crate(), before) << "the old scene stays";
    EXPECT_FALSE(sink->contains("live reload: reloaded"));
    EXPECT_TRUE(sink->contains("live reload: " + scene + " changed again while it loaded"));
}

TEST_F(LiveReloadTest, ABrokenSceneKeepsTheOldOneAndShowsTheErrorUntilTheFileReadsAgain) {
    engine::Object* before = crate();
    // The colour values change along with the misspelt name, so a crate still at 0.5 shows that
    // nothing of the broken file was applied.
    write("scenes/arena.json", replaced("scenes/arena.json", "\"color\": [0.5, 0.4, 0.3]", "\"colr\": [0.9, 0.1, 0.1]"));
    ASSERT_TRUE(runUntil([&] { return !reload->lastError().empty(); }));
    EXPECT_EQ(crate(), before) << "the old scene stays";
    EXPECT_FLOAT_EQ(crateColor().r, 0.5f);
    const std::string expected = "arena.json: line 6: object \"Crate\": component \"MeshRenderer\": field \"colr\": unknown field "
                                 "(did you mean \"color\"?)";
    EXPECT_THAT(reload->lastError(), HasSubstr(expected));
    // The entries are searched by hand because the message must also have been logged as an error,
    // not merely be present.
    bool logged = false;
    for (const auto& e : sink->entries()) logged = logged || (e.type == engine::LogType::Error && e.message.find(expected) != std::string::npos);
    EXPECT_TRUE(logged) << "the error is in the log";
    EXPECT_THAT(drawn().texts(), HasSubstr("live reload: ")) << "and on the screen";
    EXPECT_THAT(drawn().texts(), HasSubstr("field \"colr\": unknown field"));

    // The file on disk still holds the broken edit, so mending the field name is enough to bring
    // in the 0.9 written earlier.
    write("scenes/arena.json", replaced("scenes/arena.json", "\"colr\": [0.9, 0.1, 0.1]", "\"color\": [0.9, 0.1, 0.1]"));
    ASSERT_TRUE(runUntil([&] { return crate() != before && crate(); }));
    engine->runFrame();  // the frame after the switch confirms it and clears the notice
    EXPECT_EQ(reload->lastError(), "");
    EXPECT_FLOAT_EQ(crateColor().r, 0.9f);
}

TEST_F(LiveReloadTest, AnEditedTemplateChangesTheCopiesInPlace) {
    // This pointer is used after the reload as well: a template edit changes the existing copies
    // and does not restart the scene.
    engine::Object* lamp = engine->find("Lamps")->children().front();
    write("templates/Lamp.json", replaced("templates/Lamp.json", "[1, 1, 0.8]", "[0.2, 0.3, 1]"));
    ASSERT_TRUE(runUntil([&] { return sink->contains("Lamp.json (1 copy updated)"); }));
    EXPECT_EQ(engine->find("Lamps")->children().front(), lamp) << "the same object, changed";
    EXPECT_FLOAT_EQ(lamp->getComponent<engine::MeshRenderer>()->color.b, 1);
    EXPECT_TRUE(sink->contains("live reload: reloaded " + file("templates/Lamp.json").string()));
}

TEST_F(LiveReloadTest, AnEditedControllerIsPlayedAtOnceAndABrokenOneIsRefusedWithItsLine) {
    auto* animator = engine->find("Blinker")->getComponent<engine::animation::Animator>();
    ASSERT_EQ(animator->stateName(), "Off");
    write("Resources/Animators/Blink.json", replaced("Resources/Animators/Blink.json", "\"start\": \"Off\"", "\"start\": \"On\""));
    ASSERT_TRUE(runUntil([&] { return animator->stateName() == "On"; }));
    EXPECT_TRUE(sink->contains("Blink.json (1 animator)"));

    // Taken after the first reload, so the controller that must survive the broken file is the
    // edited one, not the one the scene began with.
    const auto* played = animator->currentController();
    write("Resources/Animators/Blink.json", replaced("Resources/Animators/Blink.json", "\"to\": \"On\"", "\"to\": \"Onn\""));
    ASSERT_TRUE(runUntil([&] { return !reload->lastError().empty(); }));
    EXPECT_THAT(reload->lastError(), HasSubstr("Blink.json: line 9: transition 0: \"to\": no state named \"Onn\" (did you mean \"On\"?)"));
    EXPECT_EQ(animator->currentController(), played);
}

TEST_F(LiveReloadTest, AnEditedSoundIsPlayedByTheSourcesThatUseItAndABrokenOneIsRefused) {
    auto* source = engine->find("Speaker")->getComponent<engine::AudioSource>();
    ASSERT_NE(source->clip(), nullptr);
    const auto first = source->clip();
    EXPECT_NEAR(first->length(), 0.1, 0.01);
    // The same sound made twice as long, written as an editor saves: a scratch file moved over it.
    std::string wav = read("Resources/Sounds/beep.wav");
    // The arithmetic relies on a WAV file with the plain 44-byte header and nothing after the
    // samples. For a file of 1044 bytes, data is 1000, the doubled file has 2044 bytes, riff
    // becomes 2036 and bytes 2000.
    const std::uint32_t data = static_cast<std::uint32_t>(wav.size() - 44);
    std::string longer = wav + wav.substr(44);
    const std::uint32_t riff = static_cast<std::uint32_t>(longer.size() - 8), bytes = 2 * data;
    // The RIFF size, at offset 4, counts everything after its own first 8 bytes; the data size, at
    // offset 40, counts the samples. Both are stored little-endian and copied here in the host's
    // byte order, so the host must be little-endian too.
    longer.replace(4, 4, reinterpret_cast<const char*>(&riff), 4);
    longer.replace(40, 4, reinterpret_cast<const char*>(&bytes), 4);
    write("Sounds.tmp", longer);
    // The scratch file lies in the same content folder, so the rename replaces the sound in one
    // step and no half-written file appears under its name.
    std::filesystem::rename(file("Sounds.tmp"), file("Resources/Sounds/beep.wav"));
    ASSERT_TRUE(runUntil([&] { return source->clip() != first; })) << ::testing::PrintToString(sink->messages());
    EXPECT_NEAR(source->clip()->length(), 0.2, 0.01);
    EXPECT_TRUE(source->isPlaying()) << "a source that was playing plays on";
    EXPECT_TRUE(sink->contains("beep.wav (1 source switched)"));

    const auto second = source->clip();
    write("Resources/Sounds/beep.wav", "RIFF, but not really");
    ASSERT_TRUE(runUntil([&] { return !reload->lastError().empty(); }));
    EXPECT_THAT(reload->lastError(), HasSubstr("beep.wav"));
    EXPECT_EQ(source->clip(), second);
}

TEST_F(LiveReloadTest, EditedTextsAreReadAgainAndABrokenFileKeepsTheOldOnes) {
    Localizator::ImportStrings();
    Localizator::isInited = true;  // as the menu leaves it once the localizer has started
    // The texts and the flag are static and would carry over into later tests. A destructor puts
    // them back even when a failed ASSERT leaves the test early.
    struct Restore {
        ~Restore() {
            Localizator::InitStringsHard();
            Localizator::isInited = false;
        }
    } restore;
    ASSERT_EQ(Localizator::GetString("greeting", Language::English), "Hello");
    write("Resources/loc.xml", replaced("Resources/loc.xml", "<en>Hello</en>", "<en>Hi there</en>"));
    ASSERT_TRUE(runUntil([&] { return Localizator::GetString("greeting", Language::English) == "Hi there"; }));
    EXPECT_TRUE(sink->contains("live reload: reloaded " + file("Resources/loc.xml").string() + " (the scene restarts with the new texts)"));

    // Spoiling one closing tag makes the XML malformed, while the new greeting stays in the file.
    write("Resources/loc.xml", replaced("Resources/loc.xml", "</Text>", "</Txet>"));
    ASSERT_TRUE(runUntil([&] { return !reload->lastError().empty(); }));
    EXPECT_THAT(reload->lastError(), HasSubstr("loc.xml"));
    EXPECT_EQ(Localizator::GetString("greeting", Language::English), "Hi there") << "the texts read before stay";
}

TEST_F(LiveReloadTest, FilesTheRunDoesNotUseChangeNothing) {
    engine::Object* before = crate();
    write("templates/Unused.json", "{\"name\": \"Unused\", \"oops\": 1}");
    write("notes.txt", "to do");
    // There is no event to wait for when nothing should happen, so the test gives the watcher a
    // fixed span: 30 frames with 10 ms of sleep after each, at least 300 ms.
    for (int i = 0; i < 30; ++i) {
        engine->runFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The same address means that the scene was not restarted.
    EXPECT_EQ(crate(), before);
    EXPECT_EQ(reload->lastError(), "");
    EXPECT_FALSE(sink->contains("reloaded"));
}

}  // namespace
