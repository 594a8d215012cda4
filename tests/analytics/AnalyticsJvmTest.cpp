// Analytics against the real Java VM and the stand-in plug-in, read back from its call log
// plugin-calls.jsonl: every row of the native event table with its Java types, the lifecycle, and
// the start-up path of the game (boot scene, then menu) with two event-manager components, as
// the bootstrap makes them, and without any Java environment.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "../platform/java/JvmTestSupport.h"
#include "AnalyticsFixture.h"
#include "analytics/EventManager.h"
#include "analytics/NativeInfo.h"
#include "analytics/SafeAnalytics.h"
#include "config/VoParseJsonConfig.h"
#include "platform/java/StandInPlugin.h"
#include "platform/json/Json.h"

namespace analytics_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using VoAnalytics::EventManager;
using VoAnalytics::NativeInfo;
namespace json = engine::json;

// One line of the call log as "method[args]", args as the log wrote them.
std::string describeCall(const json::Value& line) {
    // Both keys must be present in the row, since the results of find are dereferenced directly. A
    // row for onApplicationStop with an empty argument list comes out as "onApplicationStop[]",
    // and one with arguments keeps the type and value of each as JSON text.
    return line.find("method")->asString() + json::write(*line.find("args"));
}

// Ties one Java VM bridge to a temporary folder of its own. The plug-in writes its call log into
// that folder and analyticsCalls reads it back, so a test sees just what was called through this
// fixture. The caller still has to install the bridge with engine::setJava.
class JvmFixture {
public:
    // The folder path goes into the plug-in settings first, because the settings are turned into
    // the VM properties in the last step and a later change to them would not reach the running
    // plug-in.
    JvmFixture() {
        engine::StandInPluginSettings plugin;
        plugin.dataFolder = data.path().string();
        plugin.interstitial = engine::StandInPluginSettings::Interstitial::Never;
        bridge = engine::test::startCheckedJvm(engine::standInPluginProperties(plugin));
    }

    // The calls the stand-in recorded on the analytics classes, in order.
    std::vector<std::string> analyticsCalls() const {
        // The file is opened afresh and read from its beginning on each call, so the result is the
        // whole history so far and not just what was added since the last read. If the file cannot
        // be opened, the loop ends at once and the result is empty.
        std::ifstream file(data.path() / engine::kPluginCallLogName);
        std::vector<std::string> out;
        for (std::string text; std::getline(file, text);) {
            // The log holds one complete JSON object per text line, so each line is parsed by
            // itself.
            const json::Value line = json::parse(text);
            const std::string& cls = line.find("class")->asString();
            // Rows of other classes are dropped here. Without this filter, calls made by other
            // parts of the game during start-up would upset the exact lists that the tests
            // compare.
            if (cls == kGenerator || cls == kLifecycle) out.push_back(describeCall(line));
        }
        return out;
    }

    // Declared before the bridge, so it is constructed first and removed last. The constructor
    // body also relies on the folder being there already.
    engine::test::TempFolder data;
    std::shared_ptr<engine::JniJavaBridge> bridge;
};

// ---- the native event table ------------------------------------------------------------------

struct RowCase {
    // Doubles as the suffix of the generated test name, so it must be unique in the table and made
    // of letters, digits or underscores, as GoogleTest requires.
    const char* label;
    // Held as a function because the table is built when the tests are registered, before any
    // bridge exists. The call runs in the test body, after SetUp has installed the Java VM.
    std::function<void()> call;
    const char* recorded;  // method[args] as the stand-in logs it
};

// Makes GoogleTest print the label for a failing row instead of the raw bytes of the struct.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.label; }

// Runs one native call per row. GoogleTest builds a new fixture object for each row, so the data
// folder is new as well and the log read back holds the calls of that row alone.
class NativeTableOnJvmTest : public ::testing::TestWithParam<RowCase> {
protected:
    void SetUp() override {
        // Messages go to the memory sink and not to the terminal, so that the test can inspect
        // them. TearDown turns the terminal on again for the tests that follow.
        engine::log::setTerminal(false);
        engine::log::addSink(sink);
        engine::setJava(jvm.bridge);
    }
    void TearDown() override {
        // The global bridge is cleared while the fixture's members are still alive, so later tests
        // do not find the bridge of a finished row.
        engine::setJava(nullptr);
        engine::log::removeSink(sink);
        engine::log::setTerminal(true);
    }
    // Collects what is logged while the row runs. The test expects it to stay empty.
    std::shared_ptr<engine::MemoryLogSink> sink = std::make_shared<engine::MemoryLogSink>();
    JvmFixture jvm;
};

TEST_P(NativeTableOnJvmTest, ReachesTheJavaMethodWithItsTypesInOrder) {
    GetParam().call();
    // ElementsAre with one element demands exactly one call, so a doubled call fails just as a
    // missing or misnamed one does.
    EXPECT_THAT(jvm.analyticsCalls(), ElementsAre(GetParam().recorded));
    // A Java failure may be caught and written to the log instead of thrown. Turning each entry
    // into a test failure keeps such a case from passing unnoticed.
    for (const engine::LogEntry& e : sink->entries()) ADD_FAILURE() << "unexpected log: " << e.message;
}

// The argument must be a string literal holding JSON, because adjacent literals are joined at
// compile time. S("\"Play\"") gives {"type":"java.lang.String","value":"Play"}, while S("null")
// gives a value of null with the type still stated.
#define S(v) R"({"type":"java.lang.String","value":)" v "}"
// Takes the number as a string literal too: I("404") gives {"type":"int","value":404}.
#define I(v) R"({"type":"int","value":)" v "}"

// Three rows guard places where the Java side differs from the C++ call. lootConsume("N", 5, "T")
// arrives as N, T, 5. inappPurchaseCancelled maps to a Java name spelt Canceled, with one l. A
// missing text arrives as a Java null that keeps its String type. The Custom row carries a
// non-ASCII letter and escaped quotes, so it also checks the text conversion on the way to Java
// and back.
INSTANTIATE_TEST_SUITE_P(
    EventTable, NativeTableOnJvmTest,
    ::testing::Values(
        RowCase{"startScene", [] { NativeInfo::startScene(404, "TestScene"); },
                "generateStartSceneEvent[" I("404") "," S("\"TestScene\"") "]"},
        RowCase{"buttonClick", [] { NativeInfo::buttonClick("Play"); }, "generateButtonClickEvent[" S("\"Play\"") "]"},
        RowCase{"lootAppend", [] { NativeInfo::lootAppend("Gold", 10); },
                "generateLootAppendEvent[" S("\"Gold\"") "," I("10") "]"},
        RowCase{"lootConsumeTargetBeforeVolume", [] { NativeInfo::lootConsume("N", 5, "T"); },
                "generateLootConsumeEvent[" S("\"N\"") "," S("\"T\"") "," I("5") "]"},
        RowCase{"startLevel", [] { NativeInfo::startLevel("level1", "Normal"); },
                "generateStartLevelEvent[" S("\"level1\"") "," S("\"Normal\"") "]"},
        RowCase{"levelWin", [] { NativeInfo::levelWin("level1", "Normal"); },
                "generateWinLevelEvent[" S("\"level1\"") "," S("\"Normal\"") "]"},
        RowCase{"levelLose", [] { NativeInfo::levelLose("level1", "Hard"); },
                "generateLevelLoseEvent[" S("\"level1\"") "," S("\"Hard\"") "]"},
        RowCase{"gameOver", [] { NativeInfo::gameOver("Normal"); }, "generateGameOverEvent[" S("\"Normal\"") "]"},
        RowCase{"inappShopButtonClickEmptyList", [] { NativeInfo::inappShopButtonClick(); },
                "generateInAppShopButtonClickEvent[]"},
        RowCase{"inappItemButtonClick", [] { NativeInfo::inappItemButtonClick("Sword", "sku.1"); },
                "generateInAppItemButtonClickEvent[" S("\"Sword\"") "," S("\"sku.1\"") "]"},
        RowCase{"inappPurchaseCompleted", [] { NativeInfo::inappPurchaseCompleted("sku.1"); },
                "generateInAppPurchaseCompletedEvent[" S("\"sku.1\"") "]"},
        RowCase{"inappPurchaseFailed", [] { NativeInfo::inappPurchaseFailed("sku.2"); },
                "generateInAppPurchaseFailedEvent[" S("\"sku.2\"") "]"},
        RowCase{"inappPurchaseCancelledIsCanceled", [] { NativeInfo::inappPurchaseCancelled("sku.3"); },
                "generateInAppPurchaseCanceledEvent[" S("\"sku.3\"") "]"},
        RowCase{"inappPurchaseRefunded", [] { NativeInfo::inappPurchaseRefunded("sku.4"); },
                "generateInAppPurchaseRefundedEvent[" S("\"sku.4\"") "]"},
        RowCase{"inappPurchaseRestored", [] { NativeInfo::inappPurchaseRestored(true); },
                R"(generateInAppPurchaseRestoredEvent[{"type":"boolean","value":true}])"},
        RowCase{"Custom", [] { NativeInfo::Custom(R"({"key1":"välue"})"); },
                "generateCustomEvent[" S(R"("{\"key1\":\"välue\"}")") "]"},
        RowCase{"missingTextIsJavaNull", [] { NativeInfo::gameOver(std::nullopt); },
                "generateGameOverEvent[" S("null") "]"}),
    [](const ::testing::TestParamInfo<RowCase>& p) { return std::string(p.param.label); });

#undef S
#undef I

// ---- the game's start-up, headless, by code ------------------------------------------------------

constexpr const char* kStartWithActivity =
    R"(onApplicationStart[{"type":"com.fpsgame.engine.DesktopActivity","value":"DesktopActivity"}])";

// Stands in for the start-up bootstrap: once the configuration is read it creates the analytics
// object twice, as the bootstrap does, and loads the menu.
class BootStandIn : public engine::Component {
public:
    void onStart() override {
        // Ready loads another scene, so this object is marked to survive loads before anything
        // else is set up.
        engine().keepAcrossLoads(object());
        engine().createObject("VoConfigsParser").addComponent<VoConfigsParser::VoParseJsonConfig>();
        // Ready is handed over as a callback and not called here, because the managers are to be
        // created after the configuration has been read.
        VoConfigsParser::VoParseJsonConfig::isParseEnd(this, &BootStandIn::Ready);
    }
    void Ready() {
        // Two managers are made on purpose: the tests then check that one is left and that the app
        // start and each scene are reported once.
        for (int i = 0; i < 2; ++i) {
            engine::Object& o = engine().createObject("VoAnalytics");
            engine().keepAcrossLoads(o);
            // The component is added by its name, so this path also depends on EventManager being
            // registered under that text.
            o.addComponent("EventManager");
        }
        // Index 1 is the menu, as the sceneID=1 in the expected lines shows.
        engine().loadScene(1);
    }
};

// Plays the boot scene through to the menu on the headless engine. buildScenes puts BootStandIn
// into the boot scene, boot runs the frames, and the tests then compare the Java calls with the
// log lines.
class StartUpTest : public AnalyticsFixture {
protected:
    void buildScenes() override {
        engine.setSceneBuilder("SceneCustomCode", [](engine::Engine& e) {
            e.createObject("CustomResourcesManager").addComponent<BootStandIn>();
        });
    }

    // Frames until the menu has run a few frames.
    void boot() {
        for (int i = 0; i < 5; ++i) engine.runFrame();
        // A failed ASSERT leaves boot but not the calling test, so the checks after boot still run
        // and may fail as a consequence.
        ASSERT_EQ(engine.activeSceneName(), "menu");
    }

    std::vector<std::string> startSceneLines() const {
        return linesStartingWith("VoAnalytics: Event: StartScene");
    }
};

TEST_F(StartUpTest, WithTheJvmTheAppStartsThenEachSceneIsReportedOnce) {
    JvmFixture jvm;
    // Installed before boot, because the application start is the first call expected and would
    // otherwise go to another bridge.
    engine::setJava(jvm.bridge);
    boot();

    const std::string scene0 = R"(generateStartSceneEvent[{"type":"int","value":0},{"type":"java.lang.String","value":"SceneCustomCode"}])";
    const std::string scene1 = R"(generateStartSceneEvent[{"type":"int","value":1},{"type":"java.lang.String","value":"menu"}])";
    // The order is part of the check: the application start must come before the first scene
    // report, even though both happen during start-up.
    EXPECT_THAT(jvm.analyticsCalls(), ElementsAre(kStartWithActivity, scene0, scene1));
    // The log line names the scene first and its number second, while the Java call passes the
    // number first.
    EXPECT_THAT(startSceneLines(),
                ElementsAre("VoAnalytics: Event: StartScene, parametr: sceneName=SceneCustomCode, sceneID=0",
                            "VoAnalytics: Event: StartScene, parametr: sceneName=menu, sceneID=1"));
    EXPECT_THAT(exceptionEntries(), IsEmpty());
    EXPECT_EQ(engine.findComponents<EventManager>().size(), 1u);
    EXPECT_NE(EventManager::Instance, nullptr);

    // Then a button, a pause and a resume.
    SafeAnalytics::ButtonClick("Play");
    engine.notifyApplicationPause(true);
    engine.notifyApplicationPause(false);
    // Reading the log again returns the three start-up calls as well, so the new ones sit at
    // indexes 3 to 5.
    const std::vector<std::string> calls = jvm.analyticsCalls();
    // Stops the test here if calls are missing, since the lines below index into the list.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[3], R"(generateButtonClickEvent[{"type":"java.lang.String","value":"Play"}])");
    EXPECT_EQ(calls[4], "onApplicationStop[]");
    // A resume makes the same Java call, with the activity, as the first start.
    EXPECT_EQ(calls[5], kStartWithActivity);
}

TEST_F(StartUpTest, WithoutJavaEveryCallLogsOneExceptionAndTheGameReachesTheMenu) {
    // A bridge object is installed that has no Java behind it. The calls therefore go through the
    // normal path and fail inside it.
    engine::setJava(std::make_shared<engine::NoJavaBridge>());
    boot();

    // The start, then two scene reports (the boot scene and the menu, each once).
    const std::vector<engine::LogEntry> failures = exceptionEntries();
    EXPECT_EQ(failures.size(), 3u);
    for (const engine::LogEntry& e : failures) EXPECT_THAT(e.message, ::testing::HasSubstr("no Java environment"));
    // The event line is written although the Java call fails, so both scenes still appear in the
    // log.
    EXPECT_THAT(startSceneLines(), ::testing::SizeIs(2));

    // Events and lifecycle go on failing quietly, one entry each.
    SafeAnalytics::LevelWin("level1", "Normal");
    engine.notifyApplicationPause(true);
    engine.notifyApplicationPause(false);
    // Three entries from the start-up plus one each for the level win, the pause and the resume
    // make six.
    EXPECT_EQ(exceptionEntries().size(), 6u);
    engine.runFrame();
    EXPECT_EQ(engine.activeSceneName(), "menu");
}

}  // namespace
}  // namespace analytics_test
