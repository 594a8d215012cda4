#pragma once
// A headless engine for the analytics kit: scenes "SceneCustomCode", "menu" and "level1" built by
// code, a configuration folder with both build files, the engine's log captured, and a Java
// bridge chosen by the test (the recording fake unless told otherwise).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "analytics/EventManager.h"
#include "analytics/Registration.h"
#include "platform/core/Engine.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/RecordingJavaBridge.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "support/TempFolder.h"

namespace analytics_test {

constexpr const char* kGenerator = "com.vo.analytics.EventGenerator";
constexpr const char* kLifecycle = "com.vo.analytics.LifecycleListener";

using TempDir = engine::test::TempFolder;

// The two configuration files of a valid build whose payment type is `payment`.
inline void writeBuildFiles(const std::filesystem::path& folder, const std::string& payment) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "vo_builds.txt")
        << R"({"build_params":[{"language":["EN"],"bundle":"com.fpsgame.test","innerID":"7","platform":"android",)"
        << R"("payment":")" << payment << R"(","unlock":false,"has_banner":true,"build_type":"release"}]})";
    std::ofstream(folder / "vo_project.txt")
        << R"({"project_info":{"available_languages":["EN"],"banner_method":"bottom",)"
        << R"("banner_position":{"x":"center","y":"bottom"},"orientation":"p","resolutions":["1080x1920"]}})";
}

class AnalyticsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::setTerminal(false);
        engine::log::addSink(sink);
        VoAnalytics::registerAnalyticsComponents(engine::registry());
        writeBuildFiles(content.path() / "StreamingAssets", payment());
        engine::setResources(std::make_shared<engine::Resources>(content.path().string()));
        engine::setJava(java);
        engine.setBuildList({{0, "SceneCustomCode", ""}, {1, "menu", ""}, {2, "level1", ""}});
        for (const char* name : {"SceneCustomCode", "menu", "level1"}) {
            engine.setSceneBuilder(name, [name](engine::Engine& e) { e.createObject(std::string(name) + " camera"); });
        }
        buildScenes();
        engine.loadFirstScene();
    }

    // Replace a scene's builder here; the boot scene is loaded right after.
    virtual void buildScenes() {}

    void TearDown() override {
        engine.shutdown();
        engine::setJava(nullptr);
        engine::log::removeSink(sink);
        engine::log::setTerminal(true);
    }

    virtual std::string payment() const { return "free"; }

    // A manager on its own object, as the bootstrap makes one.
    VoAnalytics::EventManager* addManager(const std::string& objectName = "VoAnalytics") {
        engine::Object& o = engine.createObject(objectName);
        engine.keepAcrossLoads(o);
        return o.addComponent<VoAnalytics::EventManager>();
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) engine.runFrame();
    }

    // Every engine log message that starts with `prefix`.
    std::vector<std::string> linesStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& m : sink->messages())
            if (m.rfind(prefix, 0) == 0) out.push_back(m);
        return out;
    }
    std::vector<std::string> analyticsLines() const { return linesStartingWith("VoAnalytics: "); }
    std::vector<engine::LogEntry> exceptionEntries() const {
        std::vector<engine::LogEntry> out;
        for (const engine::LogEntry& e : sink->entries())
            if (e.type == engine::LogType::Exception) out.push_back(e);
        return out;
    }

    // The recorded calls on the analytics plug-in's classes, as text.
    std::vector<std::string> pluginCalls() const {
        std::vector<std::string> out;
        for (const engine::JavaCall& c : java->calls())
            if (c.className == kGenerator || c.className == kLifecycle) out.push_back(c.text());
        return out;
    }

    std::shared_ptr<engine::MemoryLogSink> sink = std::make_shared<engine::MemoryLogSink>();
    std::shared_ptr<engine::RecordingJavaBridge> java = std::make_shared<engine::RecordingJavaBridge>();
    TempDir content;
    engine::Engine engine;
};

}  // namespace analytics_test
