// The banner-timer host with its interval timer, and the lite analytics host.
#include "BootFixture.h"

#include "ads/VoSDK.h"
#include "ads/VoTimer.h"
#include "analytics/VoAnalyticsLite.h"

#include <gmock/gmock.h>

namespace {

using namespace boot_test;
using VoConfigsParser::VoParseJsonConfig;
using VoSDK::VoTimer;

// Updates a timer once per frame time and notes, for each, whether it ticked and what was left.
struct Step {
    float frame;
    // A bool is enough because one update ticks at most once, however long the frame was.
    bool ticks;
    float left;
};

class TimerTest : public ::testing::Test {
protected:
    void run(VoTimer& timer, const std::vector<Step>& steps) {
        // The key is the same on each call for the same timer, so a test may call run several
        // times without subscribing twice. A second subscription would make one tick count as two.
        const auto id = engine::SubscriberId::keyed(&timer, &ticks);
        if (!timer.Tick.contains(id)) timer.Tick.subscribe(engine::Subscriber<>{id, [this] { ++ticks; }});
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE("update " + std::to_string(i + 1));
            // The counter runs on across calls of run, so each update is judged by the difference
            // and not by the total.
            const int before = ticks;
            engine::time().deltaTime = steps[i].frame;
            timer.update();
            EXPECT_EQ(ticks - before, steps[i].ticks ? 1 : 0);
            // Compared with a tolerance because sums such as 0.4 + 0.4 + 0.4 - 1 are not exact in
            // float.
            EXPECT_NEAR(timer.accumulator, steps[i].left, 1e-5);
        }
    }
    int ticks = 0;
    engine::Engine engine;
};

TEST_F(TimerTest, TicksOnTheUpdateThatFillsTheInterval) {
    VoTimer timer;
    timer.start();
    // With the default interval of 1, the third update reaches 1.2, ticks and keeps 0.2; two more
    // bring 0.6 and then 1.0, which ticks as well, since reaching the interval is enough.
    run(timer, {{0.4f, false, 0.4f}, {0.4f, false, 0.8f}, {0.4f, true, 0.2f}, {0.4f, false, 0.6f}, {0.4f, true, 0.0f}});
}

TEST_F(TimerTest, ALongFrameTicksOnceAndTheRestTicksOnTheNextUpdate) {
    VoTimer timer;
    timer.start();
    // 2.5 ticks once and leaves 1.5. The next update adds no time but still finds 1.5 against 1,
    // so it ticks and leaves 0.5, which is too little for a third tick.
    run(timer, {{2.5f, true, 1.5f}, {0.0f, true, 0.5f}, {0.0f, false, 0.5f}});
}

TEST_F(TimerTest, TheBootstrapsIntervalOverridesEveryTimer) {
    VoTimer::customCodeEnable = true;
    VoTimer::ccInterval = 3;
    VoTimer timer(1);
    timer.interval = 1;  // set directly: still replaced
    timer.start();
    EXPECT_FLOAT_EQ(timer.interval, 3);
    timer.interval = 1;  // and replaced again on every update
    run(timer, {{1, false, 1}, {1, false, 2}, {1, true, 0}, {1, false, 1}, {1, false, 2}, {1, true, 0}});
}

TEST_F(TimerTest, OnlyAStartedTimerGathersTimeAndStoppingKeepsWhatItGathered) {
    VoTimer timer;
    run(timer, {{0.7f, false, 0}});
    timer.start();
    run(timer, {{0.7f, false, 0.7f}});
    timer.stop();
    // The 5 seconds pass while the timer is stopped and are not added, so 0.7 stays; after the
    // restart 0.3 more fills the interval.
    run(timer, {{5.0f, false, 0.7f}});
    timer.start();  // the accumulator is not reset
    run(timer, {{0.3f, true, 0.0f}});
}

TEST_F(TimerTest, ASubscriberMayChangeTheIntervalBeforeItIsSubtracted) {
    VoTimer timer(1);
    timer.start();
    // The handler runs between the comparison and the subtraction: 1.2 is compared with 1, then
    // the new 0.5 is taken off and 0.7 is left, where the old interval would have left 0.2.
    timer.Tick.subscribe(engine::Subscriber<>{engine::SubscriberId::keyed(nullptr, &timer), [&] { timer.interval = 0.5f; }});
    run(timer, {{1.2f, true, 0.7f}});
}

using HostTest = BootFixture;

TEST_F(HostTest, ABannerHostWithoutAReaderMakesOneAndLeavesOnceTheConfigurationIsRead) {
    VoSDK::VoSDK::Register(engine::registry());
    EXPECT_FALSE(VoSDK::VoSDK::isAdsDisabled());
    auto& host = engine.createObject("VoSDK");
    host.addComponent<VoSDK::VoSDK>();
    // Adding the component does not make the reader yet; that happens during the frame below.
    ASSERT_EQ(VoParseJsonConfig::instance, nullptr);

    engine.runFrame();

    EXPECT_EQ(engine.find("VoSDK"), nullptr);
    ASSERT_NE(engine.find("VoConfigsParser"), nullptr);
    EXPECT_NE(VoParseJsonConfig::instance, nullptr);
    EXPECT_TRUE(VoConfigsParser::VoBuildParamsInside::_loaded);
    EXPECT_FALSE(VoSDK::VoSDK::isAdsDisabled());
    EXPECT_FALSE(VoSDK::VoSDK::isBannerDisplayed());
    EXPECT_EQ(VoSDK::VoSDK::Instance, nullptr);
}

TEST_F(HostTest, BothCopiesOfEachHostMadeByTheBootstrapAreGoneAfterTheBootFrame) {
    registerBannerTimerComponents(engine::registry());
    registerLiteAnalyticsComponents(engine::registry());
    addPluginNames({"VoSDK", "VoAnalyticsLite"});
    engine.loadFirstScene();
    engine.runFrame();
    EXPECT_EQ(countObjects("VoSDK"), 0);
    EXPECT_EQ(countObjects("VoAnalyticsLite"), 0);
    EXPECT_EQ(engine.activeSceneName(), "menu");
}

TEST_F(HostTest, ALiteHostMadeAfterTheConfigurationWasReadLeavesAtItsFirstFrame) {
    engine.createObject("VoConfigsParser").addComponent<VoParseJsonConfig>();
    engine.runFrame();
    ASSERT_TRUE(VoConfigsParser::VoProjectInfoInside::_loaded);

    auto& host = engine.createObject("VoAnalyticsLite");
    host.addComponent<VoAnalyticsLite::VoAnalyticsLite>();
    // The host does not leave during its creation even though the configuration is already loaded;
    // it goes in its first frame.
    EXPECT_FALSE(host.isDestroyed());
    engine.runFrame();
    EXPECT_EQ(engine.find("VoAnalyticsLite"), nullptr);
    EXPECT_EQ(countObjects("VoConfigsParser"), 1);  // it made no reader of its own
}

TEST_F(HostTest, ALiteHostWithoutAReaderMakesOneThatReadsTheFiles) {
    engine.createObject("VoAnalyticsLite").addComponent<VoAnalyticsLite::VoAnalyticsLite>();
    engine.runFrame();
    EXPECT_EQ(countObjects("VoConfigsParser"), 1);
    EXPECT_TRUE(VoConfigsParser::VoBuildParamsInside::_loaded);
    EXPECT_TRUE(VoConfigsParser::VoProjectInfoInside::_loaded);
    EXPECT_EQ(engine.find("VoAnalyticsLite"), nullptr);
}

TEST_F(HostTest, TheBannerTimerCallsNeedALiveInstance) {
    int calls = 0;
    VoSDK::VoSDK::StartTimerDisplayedBanner(1, [&](bool) { ++calls; });  // none: nothing happens
    VoSDK::VoSDK::StopTimerDisplayedBanner();

    auto* host = engine.createObject("Host").addComponent<VoSDK::VoSDK>();
    // Set by hand because the static calls work through Instance and no frame is run here to start
    // the host. It is put back to null at the end so that it does not outlive the host.
    VoSDK::VoSDK::Instance = host;
    std::vector<bool> given;
    VoSDK::VoSDK::StartTimerDisplayedBanner(0.5f, [&](bool displayed) { given.push_back(displayed); });
    EXPECT_TRUE(host->timer.isStart);
    // Each update adds a full interval of 0.5, so the two updates before the stop give two calls
    // and the one after it gives none. Both calls carry false, as no banner is displayed.
    engine::time().deltaTime = 0.5f;
    host->timer.update();
    host->timer.update();
    VoSDK::VoSDK::StopTimerDisplayedBanner();
    host->timer.update();
    VoSDK::VoSDK::Instance = nullptr;

    EXPECT_EQ(calls, 0);
    EXPECT_EQ(given, (std::vector<bool>{false, false}));
}

}  // namespace
