#include "AudioWorld.h"

#include "audio/AmbientSound.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using audiotest::kFull;
using ::testing::HasSubstr;

namespace {

// A menu scene with a level's ambience: a tone of whole cycles (440 Hz over 2 s), so that its loop
// has no seam of its own, on an object of its own.
class AmbienceTest : public audiotest::AudioWorld {
protected:
    void SetUp() override {
        AudioWorld::SetUp();
        UserSettings::ReadPrefs();  // sound on, at 0.5
        clip("Ambience", "wind", 2.0, 440);
    }
    void startWith(const std::string& fields) {
        write("scenes/menu.json", R"({"objects": [{"name": "Ambience", "components": [{"type": "AmbientSound", "fields": )" +
                                      fields + "}]}]}");
        boot();
    }
    AmbientSound* ambience() const {
        const auto found = world->findComponents<AmbientSound>();
        return found.empty() ? nullptr : found.front();
    }
    bool errorSays(const std::string& a, const std::string& b) const {
        for (const auto& e : sink->entries())
            if (e.message.find(a) != std::string::npos && e.message.find(b) != std::string::npos) return true;
        return false;
    }
};

TEST_F(AmbienceTest, FadesInAtTheStartThenLoopsAtItsVolumeTimesTheSoundVolume) {
    startWith(R"({"clip": "Ambience/wind", "volume": 0.4, "fadeIn": 2})");
    run(7.0);
    const double full = 0.4 * 0.5 * kFull;
    EXPECT_LT(level(0.0, 0.1), 0.1 * full);
    EXPECT_NEAR(level(0.95, 1.05), 0.5 * full, 0.06 * full);  // half way up the ramp
    EXPECT_NEAR(level(2.1, 7.0), full, 0.02 * full);          // and on past the clip's end, three times
    ASSERT_NE(ambience(), nullptr);
    EXPECT_TRUE(ambience()->object().getComponent<engine::AudioSource>()->loop());
}

TEST_F(AmbienceTest, FollowsTheSoundVolumeAndTheSoundSwitchAtOnce) {
    startWith(R"({"clip": "Ambience/wind", "volume": 0.5, "fadeIn": 0})");
    run(1.0);
    EXPECT_NEAR(level(0.1, 1.0), 0.25 * kFull, 0.01 * kFull);
    UserSettings::SetSoundVolume(1.0f);
    run(1.0);
    EXPECT_NEAR(level(1.1, 2.0), 0.5 * kFull, 0.01 * kFull);
    UserSettings::SetSoundEnabled(false);
    run(1.0);
    EXPECT_LT(level(2.1, 3.0), 1e-4);
    UserSettings::SetSoundEnabled(true);
    run(1.0);
    EXPECT_NEAR(level(3.1, 4.0), 0.5 * kFull, 0.01 * kFull);
}

// A pause at the level's start (time scale 0) does not hold the fade-in: it runs on real time.
TEST_F(AmbienceTest, TheFadeInRunsThroughAPause) {
    startWith(R"({"clip": "Ambience/wind", "volume": 1, "fadeIn": 1})");
    world->time().timeScale = 0;
    run(1.5);
    EXPECT_NEAR(level(1.2, 1.5), 0.5 * kFull, 0.02 * kFull);
}

TEST_F(AmbienceTest, LeavingTheSceneStopsItAndTheNextSceneIsSilent) {
    startWith(R"({"clip": "Ambience/wind", "volume": 1, "fadeIn": 0})");
    run(1.0);
    EXPECT_NEAR(level(0.5, 1.0), 0.5 * kFull, 0.02 * kFull);
    world->loadScene("level1");
    run(1.0);
    EXPECT_EQ(ambience(), nullptr);
    EXPECT_LT(level(1.1, 2.0), 1e-6);
}

// What a designer's mistake in the scene file says: the file, the object, the component and the field.
struct MistakeCase {
    const char* what;
    const char* fields;
    const char* field;    // named in the message
    const char* says;     // and what it says
    bool stopsTheLoad;    // an error (the scene does not load) or a warning (it loads, silent)
};

void PrintTo(const MistakeCase& c, std::ostream* os) { *os << c.what; }

class AmbienceMistake : public AmbienceTest, public ::testing::WithParamInterface<MistakeCase> {};

TEST_P(AmbienceMistake, NamesTheFileAndTheField) {
    const MistakeCase& c = GetParam();
    write("scenes/level1.json", R"({"objects": [{"name": "Ambience", "components": [{"type": "AmbientSound", "fields": )" +
                                    std::string(c.fields) + "}]}]}");
    startWith(R"({"clip": "Ambience/wind"})");
    world->loadScene("level1");
    run(0.5);
    EXPECT_TRUE(errorSays("level1.json", std::string("field \"") + c.field + "\"")) << c.what;
    EXPECT_TRUE(errorSays("object \"Ambience\"", c.says)) << c.what;
    EXPECT_EQ(world->activeSceneName() == "level1", !c.stopsTheLoad);
    if (!c.stopsTheLoad) EXPECT_LT(level(0.1, 0.5), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Scene, AmbienceMistake,
    ::testing::Values(MistakeCase{"AMisspeltClip", R"({"clip": "Ambience/wnd"})", "clip", "did you mean \"Ambience/wind\"", false},
                      MistakeCase{"NoClip", R"({"volume": 0.3})", "clip", "not set", true},
                      MistakeCase{"AVolumeAboveOne", R"({"clip": "Ambience/wind", "volume": 3})", "volume", "from 0 to 1", true},
                      MistakeCase{"ANegativeFadeIn", R"({"clip": "Ambience/wind", "fadeIn": -1})", "fadeIn", "from 0 on", true}),
    [](const ::testing::TestParamInfo<MistakeCase>& p) { return std::string(p.param.what); });

}  // namespace
