// The ad plug-in bridge on the headless engine with the recording Java bridge: creation and the
// permission gate, the generic plug-in calls, the per-frame watch and the plug-in's callbacks.
#include "AdsWorld.h"
#include "ads/Ad.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using adstest::AdsWorld;
using adstest::RaiseCounter;
using VoEvents::VoEvents;

// The size is cast to int so that it compares with plain int literals, such as `c.admitted ? 1 :
// 0`, without mixing signed and unsigned values.
int liveBridges(const engine::Engine& engine) { return static_cast<int>(engine.findComponents<VoEvents>().size()); }

// ---- Creation ----------------------------------------------------------------------------------

TEST(VoEventsCreation, WithTheConfigurationReadTheFirstInstanceWinsAndRegistersBothListeners) {
    AdsWorld world;
    // Set before the bridge exists, because the listeners are registered during its creation. This
    // answer is what puts "Result : True" into the console text checked below; left unset, the
    // fake answers false.
    world.fake().setBoolResult(adstest::kEventClass, "addAdListener", true);
    RaiseCounter endInit;
    VoEvents::EndInit.subscribe(&endInit, &RaiseCounter::Handle);
    // EndInit comes last: the bridge is started and both listeners are registered by then.
    std::size_t listenersAtEndInit = 0;
    bool initAtEndInit = false;
    // The key "state" goes with the counter's address and tells this subscription apart from the
    // counter's own one above. The lambda reads both values while EndInit is being raised, so it
    // checks the order of the start-up steps, which a look after creation could not show.
    VoEvents::EndInit.subscribe({engine::SubscriberId::keyed(&endInit, "state"), [&] {
                                     listenersAtEndInit = world.countCalls("addAdListener");
                                     initAtEndInit = VoEvents::isInit;
                                 }});
    world.readConfiguration();

    // No frame runs between this call and the console check below, so those expectations hold only
    // if the whole start-up happens inside the creation.
    engine::Object& original = world.createBridge();
    EXPECT_EQ(listenersAtEndInit, 2u);
    EXPECT_TRUE(initAtEndInit);
    // Both ran their start-up inside their creation: the copy has removed itself.
    EXPECT_EQ(VoEvents::Instance, original.getComponent<VoEvents>());
    EXPECT_TRUE(VoEvents::isInit);
    EXPECT_EQ(endInit.count, 1);
    EXPECT_EQ(VoEvents::currentObjectName, "VoEvents");
    // ElementsAre fixes the order and the number of calls: banner first, then interstitial, and
    // nothing from the second instance.
    EXPECT_THAT(world.pluginCalls(), ElementsAre(R"(com.vo.events.Event.addAdListener("VoEvents", "banner"))",
                                                 R"(com.vo.events.Event.addAdListener("VoEvents", "interstitial"))"));
    EXPECT_EQ(VoEvents::DebugConsole,
              "Console\nAddListener (VoEvents,banner). Result : True\nAddListener (VoEvents,interstitial). Result : True\n");

    // The frame lets the removal of the copy take effect. EndInit staying at 1 shows that the copy
    // did not raise it a second time.
    world.frames(1);
    EXPECT_EQ(liveBridges(world.engine), 1);
    EXPECT_EQ(endInit.count, 1);

    // The live object survives scene loads.
    world.engine.loadScene("menu");
    world.frames(2);
    EXPECT_EQ(world.engine.activeSceneName(), "menu");
    // Comparing addresses shows that the same object outlived the load, not that a new one of the
    // same name was built.
    EXPECT_EQ(world.engine.find("VoEvents"), &original);
}

TEST(VoEventsCreation, BeforeTheConfigurationItMakesTheReaderAndStartsWhenTheFilesAreRead) {
    AdsWorld world;
    int early = 0;
    // isInitPlugin takes a plain function pointer, which only a lambda without captures converts
    // to. The static pointer lets such a lambda reach the local counter.
    static int* earlyCount = &early;
    VoEvents::isInitPlugin(+[] { ++*earlyCount; });

    engine::Object& kit = world.engine.createObject("AdsKit");  // renamed once admitted
    kit.addComponent("VoEvents");
    // The clone is the second instance. Neither can start yet, so the choice between them is seen
    // only after the frame below, when `kit` is the one left.
    world.engine.instantiate(kit);
    EXPECT_NE(world.engine.find("VoConfigsParser"), nullptr);
    EXPECT_FALSE(VoEvents::isInit);
    EXPECT_EQ(early, 0);
    EXPECT_TRUE(world.pluginCalls().empty());

    world.frames(1);  // the reader reads both files in its start step
    EXPECT_TRUE(VoEvents::isInit);
    EXPECT_EQ(early, 1);
    EXPECT_EQ(kit.name(), "VoEvents");
    EXPECT_EQ(VoEvents::Instance, kit.getComponent<VoEvents>());
    EXPECT_EQ(world.countCalls("addAdListener"), 2u);
    world.frames(1);
    EXPECT_EQ(liveBridges(world.engine), 1);
    // Two instances were made before the configuration was read, yet they end up sharing a single
    // reader.
    EXPECT_EQ(world.engine.findComponents<VoConfigsParser::VoParseJsonConfig>().size(), 1u);

    // After start-up the callback runs before isInitPlugin returns.
    int late = 0;
    static int* lateCount = &late;
    VoEvents::isInitPlugin(+[] { ++*lateCount; });
    EXPECT_EQ(late, 1);
    // The callback registered before start-up has had its one run; registering a later one does
    // not run it again.
    EXPECT_EQ(early, 1);
}

// One row of the gate's table: `permitted` goes into PERMISSION_PAYMENT, `payment` into the
// world's configuration, and `admitted` is whether the bridge may live.
struct GateCase {
    std::vector<std::string> permitted;
    std::string payment;
    bool admitted;
};

class VoEventsPermissionGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(VoEventsPermissionGate, AdmitsOnlyListedPaymentTypesOrAll) {
    const GateCase& c = GetParam();
    AdsWorld world(std::make_shared<engine::RecordingJavaBridge>(), c.payment);
    // The list has to be in place before the bridge is created: with the configuration already
    // read, the gate is decided during creation.
    VoEvents::PERMISSION_PAYMENT = c.permitted;
    RaiseCounter endInit;
    VoEvents::EndInit.subscribe(&endInit, &RaiseCounter::Handle);
    world.readConfiguration();
    world.createBridge();
    // A refused bridge is gone from the live count after this frame.
    world.frames(1);

    // A refusal leaves nothing half done: no live component, no Instance, isInit false, EndInit
    // not raised and no listener registered with the plug-in.
    EXPECT_EQ(liveBridges(world.engine), c.admitted ? 1 : 0);
    EXPECT_EQ(VoEvents::Instance != nullptr, c.admitted);
    EXPECT_EQ(VoEvents::isInit, c.admitted);
    EXPECT_EQ(endInit.count, c.admitted ? 1 : 0);
    EXPECT_EQ(world.countCalls("addAdListener"), c.admitted ? 2u : 0u);
}

// With payment "free", {"paid", "free"} admits through its second entry. {"Free"} and {"_all"} are
// refused because the comparison respects case, and an empty list admits nobody. The generator
// names the cases case0 to case5, as test names must be unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(Payments, VoEventsPermissionGate,
                         ::testing::Values(GateCase{{"_ALL"}, "free", true}, GateCase{{"paid"}, "free", false},
                                           GateCase{{"paid", "free"}, "free", true},
                                           GateCase{{"Free"}, "free", false}, GateCase{{"_all"}, "free", false},
                                           GateCase{{}, "free", false}),
                         [](const ::testing::TestParamInfo<GateCase>& p) { return "case" + std::to_string(p.index); });

// ---- Calls into the plug-in --------------------------------------------------------------------

class VoEventsLive : public ::testing::Test {
protected:
    // Brings up a started bridge, then drops the calls and log lines of the start-up, so that a
    // test sees only what it causes itself. The configuration is read first so that creation can
    // finish the start-up; the frame then gives the per-frame watch its first look at scene, time
    // scale and orientation.
    void SetUp() override {
        world.readConfiguration();
        bridge = &world.createBridge();
        world.frames(1);
        world.fake().clearRecord();
        world.log->clear();
    }
    AdsWorld world;
    // Points at an object owned by the engine inside `world`. It must not be used once a test has
    // destroyed that object and run a frame.
    engine::Object* bridge = nullptr;
};

TEST_F(VoEventsLive, VoidCallsReachThePluginWithoutArgumentsAndAreLogged) {
    // The entries are plain function pointers, so the calls that take an argument are wrapped in
    // lambdas without captures. ShowExitInterstitials picks the plug-in method by its flag: true
    // gives showInterstitialOnExit, false gives showMandatoryInterstitial.
    struct Case {
        void (*call)();
        const char* method;
    };
    const Case cases[] = {
        {&VoEvents::showInterstitial, "showInterstitial"},
        {&VoEvents::showInterstitialOnExit, "showInterstitialOnExit"},
        {&VoEvents::showMandatoryInterstitial, "showMandatoryInterstitial"},
        {&VoEvents::ShowMandatoryInterstitial, "showMandatoryInterstitial"},
        {+[] { VoEvents::ShowExitInterstitials(true); }, "showInterstitialOnExit"},
        {+[] { VoEvents::ShowExitInterstitials(false); }, "showMandatoryInterstitial"},
        {&VoEvents::removeInterstitialListener, "removeInterstitialListener"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // Cleared for each row, because the matchers below demand exactly one call and one log
        // line. What an earlier row recorded would make the next one fail.
        world.fake().clearRecord();
        world.log->clear();
        c.call();
        EXPECT_THAT(world.pluginCalls(), ElementsAre(std::string("com.vo.events.Event.") + c.method + "()"));
        EXPECT_THAT(world.logLines(), ElementsAre(std::string("VoEvents: VoEvents: call void method ") + c.method));
    }
}

TEST_F(VoEventsLive, BoolCallsAnswerWhatThePluginAnswersAndFalseOnFailure) {
    world.fake().setBoolResult(adstest::kEventClass, "isInterstitialLoaded", true);
    EXPECT_TRUE(VoEvents::IsInterstitialLoaded());
    EXPECT_TRUE(::VoEvents::Ad::Interstitial::IsInterstitialLoaded());
    // No answer is configured for this method, so the false comes from the fake's default and not
    // from a failure; the call is still logged like the others.
    EXPECT_FALSE(VoEvents::OldSetInterstitialListener());
    EXPECT_THAT(world.logLines(), ElementsAre("VoEvents: VoEvents: call bool method isInterstitialLoaded",
                                              "VoEvents: VoEvents: call bool method isInterstitialLoaded",
                                              "VoEvents: VoEvents: call bool method oldSetInterstitialListener"));

    world.log->clear();
    // The configured answer is still true, so the false below can come only from the thrown
    // exception. The single log entry also shows that the usual "call bool method" line is not
    // written when the call throws.
    world.fake().throwOn(adstest::kEventClass, "isInterstitialLoaded");
    EXPECT_FALSE(VoEvents::IsInterstitialLoaded());
    ASSERT_EQ(world.log->entries().size(), 1u);
    EXPECT_EQ(world.log->entries()[0].type, engine::LogType::Exception);

    // The int variant answers 0 without reaching the plug-in, as the count of zero on the next
    // line shows.
    EXPECT_EQ(VoEvents::callIntMethod("anything"), 0);
    EXPECT_EQ(world.countCalls("anything"), 0u);
}

TEST_F(VoEventsLive, SetInterstitialListenerPassesTheObjectName) {
    world.fake().setBoolResult(adstest::kEventClass, "setInterstitialListener", true);
    EXPECT_TRUE(VoEvents::setInterstitialListener());
    EXPECT_THAT(world.pluginCalls(), ElementsAre(R"(com.vo.events.Event.setInterstitialListener("VoEvents"))"));
    EXPECT_THAT(world.logLines(), ElementsAre("VoEvents: VoEvents: call bool method setInterstitialListener"));
}

TEST_F(VoEventsLive, SetInterstitialListenerIsRetriedWithoutArgumentWhenTheFirstCallFails) {
    world.fake().setBoolResult(adstest::kEventClass, "setInterstitialListener", true);
    // The JNI signature limits the failure to the overload that takes a String and returns a
    // boolean. The overload without arguments keeps its configured true, which is the answer the
    // retry brings back.
    world.fake().throwOn(adstest::kEventClass, "setInterstitialListener", "(Ljava/lang/String;)Z");
    EXPECT_TRUE(VoEvents::setInterstitialListener());
    // The fake records a call even when it throws, so both attempts appear, in the order they were
    // made.
    EXPECT_THAT(world.pluginCalls(), ElementsAre(R"(com.vo.events.Event.setInterstitialListener("VoEvents"))",
                                                 "com.vo.events.Event.setInterstitialListener()"));
    // The first failure is not reported: the retry answered.
    EXPECT_THAT(world.logLines(), ElementsAre("VoEvents: VoEvents: call bool method setInterstitialListener"));
}

TEST_F(VoEventsLive, SetInterstitialListenerFailingBothWaysAnswersFalseAndLogsTheSecondFailure) {
    world.fake().setBoolResult(adstest::kEventClass, "setInterstitialListener", true);
    // The two failures carry different messages, so the log can show which one was reported. Only
    // "second" may appear: the first is dropped in favour of the retry.
    world.fake().throwOn(adstest::kEventClass, "setInterstitialListener", "(Ljava/lang/String;)Z",
                         "java.lang.IllegalStateException", "first");
    world.fake().throwOn(adstest::kEventClass, "setInterstitialListener", "()Z", "java.lang.IllegalStateException",
                         "second");
    EXPECT_FALSE(VoEvents::setInterstitialListener());
    EXPECT_EQ(world.countCalls("setInterstitialListener"), 2u);
    const std::vector<engine::LogEntry> entries = world.log->entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, engine::LogType::Exception);
    EXPECT_THAT(entries[0].message, HasSubstr("second"));
}

TEST_F(VoEventsLive, ListenerResultsAreWrittenToTheDebugConsole) {
    world.fake().setBoolResult(adstest::kEventClass, "removeAdListener", true);
    // Start-up has already written two listener lines here, so the text is set back to its heading
    // before the exact comparison below.
    VoEvents::DebugConsole = "Console\n";
    VoEvents::Instance->RemoveAdListener("banner");
    // The fixture configures no answer for addAdListener, so this line ends in False while the
    // removal before it ends in True. Both outcomes are thus covered by one comparison.
    VoEvents::Instance->AddAdListener("interstitial");
    EXPECT_EQ(VoEvents::DebugConsole,
              "Console\nremoveAdListener (VoEvents,banner). Result : True\n"
              "AddListener (VoEvents,interstitial). Result : False\n");
    EXPECT_THAT(world.pluginCalls(), ElementsAre(R"(com.vo.events.Event.removeAdListener("VoEvents", "banner"))",
                                                 R"(com.vo.events.Event.addAdListener("VoEvents", "interstitial"))"));

    // A failing call counts as False and is logged as an exception.
    world.fake().throwOn(adstest::kEventClass, "addAdListener");
    world.log->clear();
    VoEvents::Instance->AddAdListener("banner");
    EXPECT_THAT(VoEvents::DebugConsole, ::testing::EndsWith("AddListener (VoEvents,banner). Result : False\n"));
    ASSERT_EQ(world.log->entries().size(), 1u);
    EXPECT_EQ(world.log->entries()[0].type, engine::LogType::Exception);
}

TEST_F(VoEventsLive, ApplicationInactiveIsForwardedToThePlugin) {
    VoEvents::OnApplicationInactive();
    EXPECT_THAT(world.pluginCalls(), ElementsAre("com.vo.events.Event.applicationInactiveEvent()"));
    EXPECT_THAT(world.logLines(), ElementsAre("VoEvents: HandleApplicationInactiveEvent"));
}

TEST_F(VoEventsLive, InterstitialCallbacksRaiseTheirListsAndTheLoadedHandlerSetsTheFlags) {
    RaiseCounter loaded, failed;
    VoEvents::InterstitialLoadedEvent.subscribe(&loaded, &RaiseCounter::Handle);
    VoEvents::InterstitialFailedEvent.subscribe(&failed, &RaiseCounter::Handle);

    // Addressed by object name, the same name that is handed to the plug-in when the listeners are
    // registered.
    EXPECT_TRUE(world.engine.sendMessage("VoEvents", "onInterstitialFailed", ""));
    EXPECT_EQ(failed.count, 1);
    // A failure raises its own list only and leaves the loaded flag as it was; the flag changes
    // with the loaded callback below.
    EXPECT_FALSE(VoEvents::adsLoaded);

    EXPECT_TRUE(world.engine.sendMessage("VoEvents", "onInterstitialLoaded", ""));
    EXPECT_EQ(loaded.count, 1);
    EXPECT_TRUE(VoEvents::adsLoaded);
    EXPECT_TRUE(VoEvents::TokenCancel);
    EXPECT_TRUE(world.logged("VoEvents: VoEvent: interstitialLoadedEvent"));

    // The static entry points raise the same lists as the messages do, taking each counter from 1
    // to 2.
    VoEvents::onInterstitialLoadedStatic();
    VoEvents::onInterstitialFailedStatic();
    EXPECT_EQ(loaded.count, 2);
    EXPECT_EQ(failed.count, 2);
}

TEST_F(VoEventsLive, AGoneBridgeIsNoLongerCalledByTheClassWideLists) {
    world.engine.destroy(*bridge);
    // Destruction takes effect in this frame. The record is cleared only afterwards, so the final
    // check covers just the calls made once the bridge is gone.
    world.frames(1);
    EXPECT_EQ(VoEvents::Instance, nullptr);
    world.fake().clearRecord();
    VoEvents::OnApplicationInactive();
    VoEvents::onAdEventStatic(R"({"bannerType":"banner","event":"click"})");
    // A time scale of zero would make a live bridge send pauseSceneEvent in the next frame; with
    // the bridge gone, nothing may be sent.
    engine::time().timeScale = 0;
    world.frames(1);
    EXPECT_TRUE(world.pluginCalls().empty());
}

// ---- The per-frame watch -----------------------------------------------------------------------

class VoEventsWatch : public VoEventsLive {
protected:
    // The counters are subscribed after the base set-up has run the bridge's first frame. The
    // orientation raised in that frame is therefore not counted, and `turns` starts at 0.
    void SetUp() override {
        VoEventsLive::SetUp();
        VoEvents::NewSceneEvent.subscribe(&scenes, &RaiseCounter::Handle);
        VoEvents::PauseEvent.subscribe(&pauses, &RaiseCounter::Handle);
        VoEvents::ResumeEvent.subscribe(&resumes, &RaiseCounter::Handle);
        VoEvents::OrientationChangeEvent.subscribe(&turns, &RaiseCounter::Handle);
    }
    // Their addresses are handed to the class-wide lists, so they are members and stay in place
    // for the whole test.
    RaiseCounter scenes, pauses, resumes, turns;
};

TEST_F(VoEventsWatch, ANewSceneIsAnnouncedOnceAndReloadingTheCurrentOneRaisesNothing) {
    // Started after the boot scene's first frame, the bridge's clock stays a frame behind the time
    // since that scene was loaded: the boot scene is not announced.
    world.frames(30);
    EXPECT_EQ(scenes.count, 0);
    EXPECT_EQ(VoEvents::Instance->currentLevel, "");

    world.engine.loadScene("menu");
    world.frames(5);
    EXPECT_EQ(scenes.count, 1);
    EXPECT_EQ(world.countCalls("newSceneEvent"), 1u);
    EXPECT_TRUE(world.logged("VoEvents: HandleNewSceneEvent"));

    world.frames(30);
    // By now "menu" is the announced scene, so 60 more frames after this reload must leave the
    // count at 1. Only the move to "level1" below raises it to 2.
    world.engine.loadScene("menu");
    world.frames(60);
    EXPECT_EQ(scenes.count, 1);

    world.engine.loadScene("level1");
    world.frames(5);
    EXPECT_EQ(scenes.count, 2);
    EXPECT_EQ(VoEvents::Instance->currentLevel, "level1");
    EXPECT_EQ(world.countCalls("newSceneEvent"), 2u);
}

// Every change of scene is announced once, in the new scene's first frame, whatever the clock and
// whatever the frame in which the bridge was made. The menu loads the level in its first frame
// (a menu that moves on after 0 seconds), then the level goes back to the menu, which is reloaded
// once and then left for the level again.
struct WatchClock {
    const char* name;
    std::vector<double> durations;  // each frame's real duration, repeated
};

struct WatchCase {
    WatchClock clock;
    // One more boot frame is always added by reading the configuration, so 0 means that the bridge
    // is made after one frame and 3 means after four.
    int bridgeMadeAfterFrames;  // frames of the boot scene before the bootstrap makes the bridge
};

// Loads a scene in its start step, once per run.
class LoadsSceneAtOnce : public engine::Component {
public:
    std::string next;
    // Points to a flag owned by the test. The component is built anew with each load of its scene,
    // so a flag of its own would be lost. It is read without a null check and must be set before
    // the start step.
    bool* done = nullptr;
    void onStart() override {
        // The menu is loaded three times in the run. Only the first load moves on to the level;
        // the later ones stay, so the test can decide when to leave.
        if (*done) return;
        *done = true;
        engine().loadScene(next);
    }
};

// GoogleTest finds this function by its name and uses it to print the parameter, so a failure
// shows the clock and the frame count in readable form.
void PrintTo(const WatchCase& c, std::ostream* os) { *os << c.clock.name << ", bridge after " << c.bridgeMadeAfterFrames; }

class VoEventsWatchOnClocks : public ::testing::TestWithParam<WatchCase> {};

TEST_P(VoEventsWatchOnClocks, EverySceneChangeIsAnnouncedOnce) {
    const WatchCase& c = GetParam();
    std::size_t frame = 0;
    engine::EngineOptions options;
    // Each call takes the next duration and wraps at the end: {0.004, 0.3} gives 0.004, 0.3, 0.004
    // and so on. The lambda holds `frame` by reference, so `frame` is declared before `world` and
    // outlives it.
    options.frameDuration = [&] { return c.clock.durations[frame++ % c.clock.durations.size()]; };
    AdsWorld world(std::make_shared<engine::RecordingJavaBridge>(), "free", options);
    bool menuMovedOn = false;
    world.engine.setSceneBuilder("menu", [&](engine::Engine& e) {
        auto* loader = e.createObject("menu-controller").addComponent<LoadsSceneAtOnce>();
        loader->next = "level1";
        loader->done = &menuMovedOn;
    });
    std::vector<std::string> announced;
    // Stores the scene that is active at the moment of the raise, so an announcement made while
    // the old scene is still active would put the wrong name in the list.
    VoEvents::NewSceneEvent.subscribe(
        {engine::SubscriberId::keyed(&announced, "scene"), [&] { announced.push_back(world.engine.activeSceneName()); }});

    world.frames(c.bridgeMadeAfterFrames);
    world.readConfiguration();  // one frame
    engine::Object& bridge = world.createBridge();
    // Marked to survive before the load below, which is requested before the bridge has run a
    // frame of its own.
    world.engine.keepAcrossLoads(bridge);
    world.engine.loadScene("menu");  // the bootstrap moves on in the frame that made the bridge
    world.frames(12);
    world.engine.loadScene("menu");
    world.frames(9);
    world.engine.loadScene("menu");  // reloading the current scene is no change
    world.frames(9);
    world.engine.loadScene("level1");
    world.frames(9);

    // Five loads take place: menu, level1 by the controller, menu, menu again and level1. The
    // repeated menu is left out, which gives four announcements, and the boot scene is not among
    // them.
    EXPECT_THAT(announced, ElementsAre("menu", "level1", "menu", "level1"));
    EXPECT_EQ(world.countCalls("newSceneEvent"), 4u);
    EXPECT_EQ(VoEvents::Instance->currentLevel, "level1");
}

// The clocks run from an even step to single frames of half a second, and each is combined with
// different moments for making the bridge. Clock name and frame count together keep the test names
// unique, for example "varyingAfterFrame2".
INSTANTIATE_TEST_SUITE_P(
    Clocks, VoEventsWatchOnClocks,
    ::testing::Values(WatchCase{{"fixedStep", {1.0 / 60}}, 0}, WatchCase{{"fixedStep", {1.0 / 60}}, 3},
                      WatchCase{{"varying", {0.016, 0.25, 0.001, 0.033, 0.5, 0.0167}}, 0},
                      WatchCase{{"varying", {0.016, 0.25, 0.001, 0.033, 0.5, 0.0167}}, 2},
                      WatchCase{{"varying", {0.016, 0.25, 0.001, 0.033, 0.5, 0.0167}}, 5},
                      WatchCase{{"slowLoads", {0.004, 0.3}}, 1}, WatchCase{{"slowLoads", {0.004, 0.3}}, 2}),
    [](const ::testing::TestParamInfo<WatchCase>& p) {
        return std::string(p.param.clock.name) + "AfterFrame" + std::to_string(p.param.bridgeMadeAfterFrames);
    });

TEST_F(VoEventsWatch, TheTimeScaleReachingAndLeavingZeroRaisesPauseAndResumeOnce) {
    // Gets the announcement of a new scene out of the way first, so that the plug-in calls checked
    // below are only those for pause and resume.
    world.engine.loadScene("menu");
    world.frames(2);
    ASSERT_EQ(scenes.count, 1);
    world.fake().clearRecord();
    // A pause is raised before the scale is stored, a resume after it.
    std::vector<float> seenByListeners;
    const auto recordScale = [&] { seenByListeners.push_back(VoEvents::Instance->currentTimescale); };
    VoEvents::PauseEvent.subscribe({engine::SubscriberId::keyed(&seenByListeners, "pause"), recordScale});
    VoEvents::ResumeEvent.subscribe({engine::SubscriberId::keyed(&seenByListeners, "resume"), recordScale});
    // From 1 to 0 raises the pause while 1 is still stored; from 0 to 0.5 raises the resume with
    // 0.5 already stored; from 0.5 to 1 raises nothing but is stored. Three frames at each value
    // show that a steady scale does not raise again.
    for (const float scale : {1.0f, 0.0f, 0.5f, 1.0f}) {
        engine::time().timeScale = scale;
        world.frames(3);
    }
    EXPECT_EQ(pauses.count, 1);
    EXPECT_EQ(resumes.count, 1);
    EXPECT_THAT(seenByListeners, ElementsAre(1.0f, 0.5f));
    EXPECT_THAT(world.pluginCalls(),
                ElementsAre("com.vo.events.Event.pauseSceneEvent()", "com.vo.events.Event.resumeSceneEvent()"));
    EXPECT_EQ(VoEvents::Instance->currentTimescale, 1.0f);
}

TEST_F(VoEventsWatch, OrientationChangesAreRaisedOnlyWhenTheOrientationChanges) {
    // The first frame already stored the device's orientation; it raised before the subscription.
    EXPECT_EQ(VoEvents::Instance->CurrentOrientation, engine::ScreenOrientation::LandscapeLeft);
    world.frames(3);
    EXPECT_EQ(turns.count, 0);
    engine::device().setOrientation(engine::ScreenOrientation::Portrait);
    world.frames(3);
    EXPECT_EQ(turns.count, 1);
    EXPECT_TRUE(world.logged("VoEvents: HandleOrientationChangeEvent"));
    // A turn is raised and logged, but unlike a scene change or a pause it is not passed on to the
    // plug-in.
    EXPECT_TRUE(world.pluginCalls().empty());
}

class VoEventsFirstOrientation : public ::testing::TestWithParam<engine::ScreenOrientation> {};

TEST_P(VoEventsFirstOrientation, TheFirstFrameRaisesTheOrientationOnceUnlessItIsUnknown) {
    AdsWorld world;
    // Orientation and subscription are both in place before the bridge exists, because the raise
    // under test comes in its first frame.
    engine::device().setOrientation(GetParam());
    RaiseCounter turns;
    VoEvents::OrientationChangeEvent.subscribe(&turns, &RaiseCounter::Handle);
    world.readConfiguration();
    world.createBridge();
    world.frames(3);
    EXPECT_EQ(turns.count, GetParam() == engine::ScreenOrientation::Unknown ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Orientations, VoEventsFirstOrientation,
                         ::testing::Values(engine::ScreenOrientation::Portrait, engine::ScreenOrientation::Unknown),
                         [](const ::testing::TestParamInfo<engine::ScreenOrientation>& p) {
                             return std::string(engine::orientationName(p.param));
                         });

TEST(VoEventsWatchAlone, TheWatchRunsBeforeTheConfigurationIsRead) {
    AdsWorld world;
    // Without the project file the configuration never completes.
    std::filesystem::remove(world.content.path() / "StreamingAssets" / "vo_project.txt");
    RaiseCounter scenes, pauses;
    VoEvents::NewSceneEvent.subscribe(&scenes, &RaiseCounter::Handle);
    VoEvents::PauseEvent.subscribe(&pauses, &RaiseCounter::Handle);
    engine::Object& kit = world.engine.createObject("VoEvents");
    kit.addComponent("VoEvents");
    world.engine.keepAcrossLoads(kit);  // as the bootstrap keeps the objects it creates
    world.frames(2);
    ASSERT_FALSE(VoEvents::isInit);

    world.engine.loadScene("menu");
    world.frames(3);
    engine::time().timeScale = 0;
    world.frames(2);
    EXPECT_EQ(scenes.count, 2);  // the boot scene, whose first frame the watch saw, and the menu
    EXPECT_EQ(pauses.count, 1);
    // The lists are raised although start-up has not finished, but the plug-in hears nothing.
    EXPECT_TRUE(world.pluginCalls().empty());
}

TEST(VoEventsWatchAlone, WithAutoInterstitialOffTheListsAreRaisedButThePluginIsNotTold) {
    AdsWorld world;
    engine::Object& kit = world.engine.createObject("VoEvents");
    // Switched off before the first frame, in which the bridge starts, so the plug-in is not told
    // from the beginning.
    kit.addComponent<VoEvents>()->AutoInterstitial = false;
    world.frames(1);  // configuration read: the bridge starts
    ASSERT_TRUE(VoEvents::isInit);
    // Subscribed after the starting frame, so the counts below hold only what this test causes.
    RaiseCounter scenes, pauses, resumes;
    VoEvents::NewSceneEvent.subscribe(&scenes, &RaiseCounter::Handle);
    VoEvents::PauseEvent.subscribe(&pauses, &RaiseCounter::Handle);
    VoEvents::ResumeEvent.subscribe(&resumes, &RaiseCounter::Handle);

    world.engine.loadScene("menu");
    world.frames(3);
    engine::time().timeScale = 0;
    world.frames(2);
    engine::time().timeScale = 1;
    world.frames(2);
    // The direct calls raise the lists as well: each count of 2 is one raise from the watch and
    // one from here. They do not get round the switched-off option either.
    VoEvents::Instance->OnNewScene();
    VoEvents::Instance->OnPauseEvent();
    VoEvents::Instance->OnResumeEvent();

    EXPECT_EQ(scenes.count, 2);
    EXPECT_EQ(pauses.count, 2);
    EXPECT_EQ(resumes.count, 2);
    EXPECT_EQ(world.countCalls("newSceneEvent") + world.countCalls("pauseSceneEvent") +
                  world.countCalls("resumeSceneEvent"),
              0u);
}

TEST(VoEventsWatchAlone, WithCustomCodeTheOptionsFollowTheBootstrapEveryFrame) {
    AdsWorld world;
    VoEvents::customCodeEnable = true;
    // The options are set before creation, so the first frame already finds them and the
    // component's own AutoInterstitial follows.
    VoEvents::ccAutoInterstitial = false;
    VoEvents::ccDebugMode = false;
    world.readConfiguration();
    world.createBridge();
    world.frames(1);
    VoEvents& live = *VoEvents::Instance;
    EXPECT_FALSE(live.AutoInterstitial);

    // The scale is held for two frames each way, so that the watch sees both the pause and the
    // resume.
    const auto pauseAndResume = [&] {
        engine::time().timeScale = 0;
        world.frames(2);
        engine::time().timeScale = 1;
        world.frames(2);
    };
    pauseAndResume();
    EXPECT_EQ(world.countCalls("pauseSceneEvent"), 0u);

    // Switched on: subscribed again, once.
    VoEvents::ccAutoInterstitial = true;
    VoEvents::ccDebugMode = true;
    world.frames(1);
    EXPECT_TRUE(live.AutoInterstitial);
    EXPECT_TRUE(live.DebugMode);
    pauseAndResume();
    // Exactly one call shows two things: the round made while the option was off was not sent
    // later, and switching on did not subscribe the handler twice.
    EXPECT_EQ(world.countCalls("pauseSceneEvent"), 1u);
    EXPECT_EQ(world.countCalls("resumeSceneEvent"), 1u);

    // And off again.
    VoEvents::ccAutoInterstitial = false;
    world.frames(1);
    pauseAndResume();
    world.engine.loadScene("menu");
    world.frames(3);
    // The counts run from the start of the test, so a pause count still at 1 means that the last
    // round added nothing after the switch-off.
    EXPECT_EQ(world.countCalls("pauseSceneEvent"), 1u);
    EXPECT_EQ(world.countCalls("newSceneEvent"), 0u);
}

// ---- Without Java ------------------------------------------------------------------------------

TEST(VoEventsWithoutJava, EveryOperationReturnsBooleansAreFalseAndTheMenuIsReached) {
    AdsWorld world(std::make_shared<engine::NoJavaBridge>());
    RaiseCounter endInit;
    VoEvents::EndInit.subscribe(&endInit, &RaiseCounter::Handle);
    world.readConfiguration();
    world.createBridge();
    EXPECT_TRUE(VoEvents::isInit);
    EXPECT_EQ(endInit.count, 1);
    EXPECT_FALSE(VoEvents::playerActivityContext.has_value());
    bool announced = false;
    // Only the start of the line is compared, since the text after the class name gives the reason
    // and is not fixed here.
    for (const std::string& line : world.logLines())
        if (line.starts_with("VoEvents: Can't get java class com.vo.events.Event. ")) announced = true;
    EXPECT_TRUE(announced);

    // These calls have no result to check; the test only needs them to return without throwing
    // when there is no Java behind them.
    VoEvents::showInterstitial();
    VoEvents::showInterstitialOnExit();
    VoEvents::ShowMandatoryInterstitial();
    VoEvents::ShowExitInterstitials(true);
    VoEvents::removeInterstitialListener();
    VoEvents::OnApplicationInactive();
    EXPECT_FALSE(VoEvents::IsInterstitialLoaded());
    EXPECT_FALSE(VoEvents::setInterstitialListener());
    EXPECT_FALSE(VoEvents::OldSetInterstitialListener());
    EXPECT_FALSE(VoEvents::isShowStartPopup());
    EXPECT_FALSE(VoEvents::isShowExitPopup());
    VoEvents::SetStatus({"a", "b"}, false);

    // A scene change and a pause are both due while the plug-in cannot be reached; the watch has
    // to get through them without keeping the menu from loading.
    world.engine.loadScene("menu");
    engine::time().timeScale = 0;
    world.frames(3);
    EXPECT_EQ(world.engine.activeSceneName(), "menu");
    // Both registrations were still attempted during start-up, and each failure is written as an
    // ordinary False.
    EXPECT_EQ(VoEvents::DebugConsole,
              "Console\nAddListener (VoEvents,banner). Result : False\nAddListener (VoEvents,interstitial). Result : False\n");
}

TEST(VoEventsWithoutJava, WithoutAnInstanceTheCallbacksAndTheSequenceDoNothing) {
    // This world has the recording bridge and no VoEvents object, so the empty call list at the
    // end is real evidence that nothing was sent.
    AdsWorld world;
    RaiseCounter ended;
    VoEvents::EndShowStatus.subscribe(&ended, &RaiseCounter::Handle);
    VoEvents::onAdEventStatic(R"({"bannerType":"banner","event":"click"})");
    VoEvents::onInterstitialLoadedStatic();
    EXPECT_FALSE(VoEvents::isShowStartPopup());
    // Without an instance there is nothing to run the sequence, so even an empty list of statuses
    // does not raise EndShowStatus.
    VoEvents::SetStatus({}, false);
    EXPECT_EQ(ended.count, 0);
    EXPECT_FALSE(VoEvents::adsLoaded);
    EXPECT_TRUE(world.pluginCalls().empty());
}

}  // namespace
