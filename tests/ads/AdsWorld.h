#pragma once
// A small world for the ad kit's tests: a headless engine with three scenes built by code
// ("boot", "menu", "level1"), a content folder whose streaming assets hold valid configuration
// files, a fresh device with a fixed local date, in-memory preferences, a captured log and a Java
// bridge chosen by the test (the recording fake by default), and the engine's clock (a fixed step
// of 1/60 s unless the test gives other options).
//
//   AdsWorld world;                 // in a fixture
//   world.readConfiguration();      // the reader has read both files
//   world.createBridge();           // "VoEvents" and its copy, as the bootstrap makes them
//   world.frames(10);

#include "ads/Registration.h"
#include "ads/VoEvents.h"
#include "config/VoParseJsonConfig.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/java/RecordingJavaBridge.h"
#include "platform/log/Log.h"
#include "platform/prefs/Preferences.h"
#include "platform/resources/Resources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include "support/TempFolder.h"

namespace adstest {

inline constexpr const char* kEventClass = "com.vo.events.Event";

inline std::string buildParams(const std::string& payment) {
    return R"({"build_params": [{"language": ["EN", "RU"], "bundle": "com.fpsgame.test", "innerID": "t1",
        "platform": "android", "payment": ")" +
           payment + R"(", "unlock": false, "has_banner": true, "build_type": "test"}]})";
}

inline const char* projectInfo() {
    return R"({"project_info": {"available_languages": ["EN", "RU"], "banner_method": "standard",
        "banner_position": {"x": "center", "y": "bottom"}, "orientation": "ll", "resolutions": ["1280x720"]}})";
}

using TempFolder = engine::test::TempFolder;

class AdsWorld {
public:
    explicit AdsWorld(std::shared_ptr<engine::JavaBridge> bridge = std::make_shared<engine::RecordingJavaBridge>(),
                      const std::string& payment = "free", engine::EngineOptions options = {})
        : java(std::move(bridge)), engine(std::move(options)) {
        engine::log::setTerminal(false);
        engine::log::addSink(log);
        static const bool registered = [] {
            registerAdsComponents(engine::registry());
            VoConfigsParser::VoParseJsonConfig::Register(engine::registry());
            return true;
        }();
        (void)registered;

        std::filesystem::create_directories(content.path() / "StreamingAssets");
        std::ofstream(content.path() / "StreamingAssets" / "vo_builds.txt") << buildParams(payment);
        std::ofstream(content.path() / "StreamingAssets" / "vo_project.txt") << projectInfo();
        engine::setResources(std::make_shared<engine::Resources>(content.path().string()));
        engine::setDevice(nullptr);
        engine::device().setFixedTime(*engine::DateTime::make(2026, 3, 1, 10, 0, 0));  // day 60
        engine::setPrefs(std::make_shared<engine::MemoryPreferences>());
        engine::setJava(java);

        engine.setBuildList({{0, "boot", ""}, {1, "menu", ""}, {2, "level1", ""}});
        for (const char* name : {"boot", "menu", "level1"}) engine.setSceneBuilder(name, [](engine::Engine&) {});
        engine.loadFirstScene();
    }

    ~AdsWorld() {
        engine.shutdown();
        engine::setJava(nullptr);
        engine::setPrefs(nullptr);
        engine::setDevice(nullptr);
        engine::setResources(nullptr);
        engine::log::removeSink(log);
        engine::log::setTerminal(true);
    }

    AdsWorld(const AdsWorld&) = delete;
    AdsWorld& operator=(const AdsWorld&) = delete;

    engine::RecordingJavaBridge& fake() const { return dynamic_cast<engine::RecordingJavaBridge&>(*java); }

    // The configuration reader on its object; it reads both files in its start step.
    void readConfiguration() {
        engine.createObject("VoConfigsParser").addComponent<VoConfigsParser::VoParseJsonConfig>();
        engine.runFrame();
    }

    // The bridge's object and its copy, as the bootstrap creates them.
    engine::Object& createBridge() {
        engine::Object& original = engine.createObject("VoEvents");
        original.addComponent("VoEvents");
        engine.instantiate(original);
        return original;
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) engine.runFrame();
    }
    // Runs frames until `seconds` of game time have passed (at time scale 1).
    void seconds(double s) {
        const double until = engine::time().time + s;
        while (engine::time().time + 1e-9 < until) engine.runFrame();
    }

    // The recorded calls on the ad plug-in's class whose method is `method` (all when empty).
    std::vector<std::string> pluginCalls(const std::string& method = {}) const {
        std::vector<std::string> out;
        for (const engine::JavaCall& call : fake().calls()) {
            if (call.className != kEventClass || call.kind == engine::JavaCall::Kind::StaticField) continue;
            if (method.empty() || call.member == method) out.push_back(call.text());
        }
        return out;
    }
    std::size_t countCalls(const std::string& method) const { return pluginCalls(method).size(); }

    std::vector<std::string> logLines() const { return log->messages(); }
    bool logged(const std::string& text) const {
        for (const std::string& line : log->messages())
            if (line == text) return true;
        return false;
    }

    std::shared_ptr<engine::JavaBridge> java;
    std::shared_ptr<engine::MemoryLogSink> log = std::make_shared<engine::MemoryLogSink>();
    TempFolder content;
    engine::Engine engine;
};

// Counts the raises of a list without arguments.
struct RaiseCounter {
    int count = 0;
    void Handle() { ++count; }
};

}  // namespace adstest
