// Ad events from the plug-in: every row of the dispatch table and the error path, through the
// bridge's "onAdEvent" operation; and the test mode's recorders.
#include "AdsWorld.h"
#include "ads/Ad.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

namespace {

using adstest::AdsWorld;
using VoEvents::Ad;
using VoEvents::VoEvents;

// Counts the raises of each of the hub's seven lists.
class HubCounters {
public:
    HubCounters() {
        subscribe(Ad::Unknown, "Ad.Unknown");
        subscribe(Ad::Banner::Impression, "Ad.Banner.Impression");
        subscribe(Ad::Banner::Click, "Ad.Banner.Click");
        subscribe(Ad::Banner::Unknown, "Ad.Banner.Unknown");
        subscribe(Ad::Interstitial::Impression, "Ad.Interstitial.Impression");
        subscribe(Ad::Interstitial::Loaded, "Ad.Interstitial.Loaded");
        subscribe(Ad::Interstitial::Unknown, "Ad.Interstitial.Unknown");
    }
    // The lists raised since the last call, with how often.
    std::map<std::string, int> take() { return std::exchange(raised_, {}); }

private:
    void subscribe(engine::CallbackList<>& list, const char* name) {
        // The key name sets apart the seven subscriptions of one owner. The callback keeps this,
        // so the counter must stay where it is while the lists can be raised.
        list.subscribe({engine::SubscriberId::keyed(this, name), [this, name] { ++raised_[name]; }});
    }
    // A list that was not raised has no entry, so comparing take() with a one-entry map also
    // checks that the other six stayed silent.
    std::map<std::string, int> raised_;
};

class AdEventHub : public ::testing::Test {
protected:
    void SetUp() override {
        // The configuration is read before the bridge exists, one frame lets the bridge run, and
        // the log is cleared last so start-up lines do not count against a test.
        world.readConfiguration();
        world.createBridge();
        world.frames(1);
        world.log->clear();
    }
    AdsWorld world;
    HubCounters hub;
};

// Matching is exact and case-sensitive, and the two fields are judged separately. A missing or
// unfamiliar value falls to the nearest Unknown list without an error; a value of the wrong type
// reports an error as well. With a readable banner type and "event":5 the event still lands in
// Ad.Banner.Unknown, while a payload that does not parse loses its banner type and lands in
// Ad.Unknown.
TEST_F(AdEventHub, EachEventRaisesExactlyOneListAndOnlyUnreadableTextIsReported) {
    struct Case {
        const char* text;
        const char* raised;
        // True when the text must also leave an error line, in the debug console and in the log.
        bool parseError;
    };
    // Field order and extra fields make no difference, as the row with "placement" shows. The row
    // lacking its closing brace goes to Ad.Unknown although both values can be seen in it.
    const Case cases[] = {
        {R"({"bannerType":"banner","event":"imp"})", "Ad.Banner.Impression", false},
        {R"({"bannerType":"banner","event":"click"})", "Ad.Banner.Click", false},
        {R"({"event":"click","bannerType":"banner","placement":7})", "Ad.Banner.Click", false},
        {R"({"bannerType":"banner","event":"loaded"})", "Ad.Banner.Unknown", false},
        {R"({"bannerType":"banner","event":"Click"})", "Ad.Banner.Unknown", false},
        {R"({"bannerType":"banner"})", "Ad.Banner.Unknown", false},
        {R"({"bannerType":"banner","event":5})", "Ad.Banner.Unknown", true},
        {R"({"bannerType":"banner","event":null})", "Ad.Banner.Unknown", true},
        {R"({"bannerType":"interstitial","event":"imp"})", "Ad.Interstitial.Impression", false},
        {R"({"bannerType":"interstitial","event":"loaded"})", "Ad.Interstitial.Loaded", false},
        {R"({"bannerType":"interstitial","event":"click"})", "Ad.Interstitial.Unknown", false},
        {R"({"bannerType":"interstitial"})", "Ad.Interstitial.Unknown", false},
        {R"({"bannerType":"interstitial","event":{"kind":"imp"}})", "Ad.Interstitial.Unknown", true},
        {R"({"bannerType":"Banner","event":"click"})", "Ad.Unknown", false},
        {R"({"bannerType":"video","event":"imp"})", "Ad.Unknown", false},
        {R"({"bannerType":"none","event":"imp"})", "Ad.Unknown", false},
        {R"({"event":"click"})", "Ad.Unknown", false},
        {R"({})", "Ad.Unknown", false},
        {R"({"bannerType":1,"event":"click"})", "Ad.Unknown", true},
        {R"(["banner","click"])", "Ad.Unknown", true},
        {R"("banner")", "Ad.Unknown", true},
        {"banner click", "Ad.Unknown", true},
        {R"({"bannerType":"banner","event":"click")", "Ad.Unknown", true},
        {"", "Ad.Unknown", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A known start value lets the whole console be compared, which shows both what was added
        // and that nothing else was.
        VoEvents::DebugConsole = "Console\n";
        world.log->clear();
        ASSERT_TRUE(world.engine.sendMessage("VoEvents", "onAdEvent", std::string(c.text)));
        EXPECT_EQ(hub.take(), (std::map<std::string, int>{{c.raised, 1}}));
        // One message, two forms: for "banner click" the console gains "Error Parse Event. json :
        // banner click" and a newline, while the log line has the prefix "VoEvents: ".
        const std::string error = std::string("Error Parse Event. json : ") + c.text;
        if (c.parseError) {
            EXPECT_EQ(VoEvents::DebugConsole, "Console\n" + error + "\n");
            EXPECT_THAT(world.logLines(), ::testing::ElementsAre("VoEvents: " + error));
        } else {
            EXPECT_EQ(VoEvents::DebugConsole, "Console\n");
            EXPECT_TRUE(world.logLines().empty());
        }
    }
}

// Two signals share the word loaded: the ad event raises the hub's list, whereas
// InterstitialLoadedEvent and adsLoaded belong to a separate callback that this payload must not
// touch.
TEST_F(AdEventHub, ALoadedAdEventIsNotTheInterstitialLoadedCallback) {
    adstest::RaiseCounter loaded;
    VoEvents::InterstitialLoadedEvent.subscribe(&loaded, &adstest::RaiseCounter::Handle);
    VoEvents::onAdEventStatic(R"({"bannerType":"interstitial","event":"loaded"})");
    EXPECT_EQ(hub.take(), (std::map<std::string, int>{{"Ad.Interstitial.Loaded", 1}}));
    EXPECT_EQ(loaded.count, 0);
    EXPECT_FALSE(VoEvents::adsLoaded);
}

TEST_F(AdEventHub, RaisingByHandCallsEverySubscriberInOrder) {
    std::vector<int> order;
    // The owner is the same for both, so different keys keep the second from being taken for the
    // first. The fixture's counter is a third subscriber and sees the single raise as one.
    Ad::Banner::Click.subscribe({engine::SubscriberId::keyed(&order, "first"), [&] { order.push_back(1); }});
    Ad::Banner::Click.subscribe({engine::SubscriberId::keyed(&order, "second"), [&] { order.push_back(2); }});
    Ad::Banner::OnBannerClick();
    Ad::Interstitial::OnInterstitialUnknown();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(hub.take(), (std::map<std::string, int>{{"Ad.Banner.Click", 1}, {"Ad.Interstitial.Unknown", 1}}));
}

TEST_F(AdEventHub, ShowMandatoryInterstitialGoesThroughTheBridge) {
    Ad::Interstitial::ShowMandatoryInterstitial();
    // Contains, because the recorded calls may include those made while the bridge started.
    EXPECT_THAT(world.pluginCalls(), ::testing::Contains("com.vo.events.Event.showMandatoryInterstitial()"));
}

// ---- Test mode ---------------------------------------------------------------------------------

TEST(AdTestMode, TheSevenRecordersWriteEveryAdEventToTheDebugConsole) {
    AdsWorld world;
    // Set before createBridge, since the recorders are added when the bridge starts and not later.
    VoEvents::customCodeEnable = true;
    VoEvents::ccDebugMode = true;
    world.readConfiguration();
    world.createBridge();
    // Switched on once, by the live instance only.
    EXPECT_EQ(Ad::Unknown.count(), 1u);
    // createBridge also makes a copy, so two here would mean that both had subscribed.
    EXPECT_EQ(Ad::Interstitial::Loaded.count(), 1u);

    struct Case {
        const char* text;
        const char* recorded;
    };
    // The recorder writes the name of its list, not of the payload: "other" is recorded as
    // "Unknown".
    const Case cases[] = {
        {R"({"bannerType":"video","event":"imp"})", "Event: Unknown. BannerType: Unknown \n"},
        {R"({"bannerType":"banner","event":"other"})", "Event: Unknown. BannerType: Banner \n"},
        {R"({"bannerType":"banner","event":"imp"})", "Event: imp. BannerType: Banner \n"},
        {R"({"bannerType":"banner","event":"click"})", "Event: click. BannerType: Banner \n"},
        {R"({"bannerType":"interstitial","event":"other"})", "Event: Unknown. BannerType: Interstitial \n"},
        {R"({"bannerType":"interstitial","event":"imp"})", "Event: imp. BannerType: Interstitial \n"},
        {R"({"bannerType":"interstitial","event":"loaded"})", "Event: loaded. BannerType: Interstitial \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        VoEvents::DebugConsole = "Console\n";
        world.engine.sendMessage("VoEvents", "onAdEvent", std::string(c.text));
        EXPECT_EQ(VoEvents::DebugConsole, std::string("Console\n") + c.recorded);
    }

    // An unreadable event: the error line first, then the recorder of the list it raised.
    VoEvents::DebugConsole = "Console\n";
    world.engine.sendMessage("VoEvents", "onAdEvent", std::string("{oops"));
    EXPECT_EQ(VoEvents::DebugConsole,
              "Console\nError Parse Event. json : {oops\nEvent: Unknown. BannerType: Unknown \n");
}

// Whether the bridge starts in test mode: its own DebugMode, unless the bootstrap hands one in.
struct TestModeCase {
    // ccDebugMode counts only while this is set; otherwise editorDebugMode decides.
    bool customCode;
    bool ccDebugMode;
    bool editorDebugMode;
    bool testMode;
};

class AdTestModeAtStartUp : public ::testing::TestWithParam<TestModeCase> {};

TEST_P(AdTestModeAtStartUp, FollowsTheBootstrapsValueWhileCustomCodeIsOn) {
    const TestModeCase& c = GetParam();
    AdsWorld world;
    VoEvents::customCodeEnable = c.customCode;
    VoEvents::ccDebugMode = c.ccDebugMode;
    // Added before the configuration is read, so the editor value is in place when it starts.
    engine::Object& kit = world.engine.createObject("VoEvents");
    kit.addComponent<VoEvents>()->DebugMode = c.editorDebugMode;
    world.frames(1);
    ASSERT_TRUE(VoEvents::isInit);
    EXPECT_EQ(VoEvents::Instance->DebugMode, c.testMode);
    // There is no HubCounters in this test, so a subscriber found here is a recorder.
    EXPECT_EQ(Ad::Banner::Click.hasSubscribers(), c.testMode);
}

// The two candidate values differ in each row, so the result tells which one was used: {false,
// true, false} gives false, so ccDebugMode was ignored, and {true, true, false} gives true, so it
// won.
INSTANTIATE_TEST_SUITE_P(Options, AdTestModeAtStartUp,
                         ::testing::Values(TestModeCase{false, true, false, false}, TestModeCase{false, false, true, true},
                                           TestModeCase{true, false, true, false}, TestModeCase{true, true, false, true}),
                         [](const ::testing::TestParamInfo<TestModeCase>& p) { return "case" + std::to_string(p.index); });

TEST(AdTestMode, DebugModeTurnedOnLaterDoesNotAddTheRecorders) {
    AdsWorld world;
    world.readConfiguration();
    world.createBridge();
    // Set after the bridge has started: the next frames bring the value into DebugMode, but
    // recorders are added at start-up alone, so the event leaves the console unchanged.
    VoEvents::customCodeEnable = true;
    VoEvents::ccDebugMode = true;
    world.frames(2);
    EXPECT_TRUE(VoEvents::Instance->DebugMode);
    VoEvents::DebugConsole = "Console\n";
    VoEvents::onAdEventStatic(R"({"bannerType":"banner","event":"click"})");
    EXPECT_EQ(VoEvents::DebugConsole, "Console\n");
    EXPECT_FALSE(Ad::Banner::Click.hasSubscribers());
}

}  // namespace
