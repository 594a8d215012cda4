/*
 * Gives a test its own temporary folder, fills it with two valid files and points the engine's
 * resources at it; a test can rewrite a file before it starts a reader. The valid documents are
 * built anew on each call, so a test can change one with the key helpers and write it back. Log
 * lines are gathered by LogCapture, whose set-up runs first and whose tear-down runs last.
 */
#pragma once
// A headless engine with a streaming-assets folder of its own, for the configuration readers.
// Each test writes vo_builds.txt and vo_project.txt (valid by default), starts a reader and reads
// back the log lines and the records.

#include "config/VoConfigRecords.h"
#include "config/VoParseJsonConfig.h"
#include "diagnostics/LogCapture.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/json/Json.h"
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace config_test {

using engine::json::Value;

inline Value validBuilds() {
    return engine::json::parse(R"({"build_params": [{
        "language": ["EN", "RU"], "bundle": "com.fpsgame.shooter", "innerID": "shooter-1",
        "platform": "android", "payment": "free", "unlock": false, "has_banner": true,
        "build_type": "release"}]})");
}

inline Value validProject() {
    return engine::json::parse(R"({"project_info": {
        "available_languages": ["EN", "RU", "DE"], "banner_method": "strip",
        "banner_position": {"x": "center", "y": "bottom"}, "orientation": "ll",
        "resolutions": ["1280x720"]}})");
}

// The object a key lives in: the first element of "build_params", or "project_info".
inline Value& buildParams(Value& doc) { return doc.find("build_params")->items().front(); }
// Like buildParams, it needs the key to be there: it dereferences what find returns, so call it
// before removing that key from the document.
inline Value& projectInfo(Value& doc) { return *doc.find("project_info"); }

// Removing an absent key leaves the object unchanged.
inline void removeKey(Value& object, const std::string& key) {
    auto& members = object.members();
    std::erase_if(members, [&](const Value::Member& m) { return m.first == key; });
}

class ConfigFixture : public LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        // mkdtemp replaces the six X's in place, so this must be a writable array and the path is
        // read from it afterwards.
        char pattern[] = "/tmp/config-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        std::filesystem::create_directories(folder / "StreamingAssets");
        // The resources take the parent folder; the files themselves go into StreamingAssets below
        // it.
        engine::setResources(std::make_shared<engine::Resources>(folder.string()));
        engine::setDevice(nullptr);
        writeBuilds(validBuilds());
        writeProject(validProject());
    }
    void TearDown() override {
        engine::setResources(nullptr);
        std::filesystem::remove_all(folder);
        LogCapture::TearDown();
    }

    void writeAsset(const std::string& name, const std::string& bytes) {
        // Binary keeps the bytes exact, which the broken-file tests need, and trunc drops the
        // earlier content.
        std::ofstream out(folder / "StreamingAssets" / name, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    void writeBuilds(const Value& doc) { writeAsset("vo_builds.txt", engine::json::write(doc)); }
    void writeProject(const Value& doc) { writeAsset("vo_project.txt", engine::json::write(doc)); }

    // The kit's reader on its object, through its start step.
    VoConfigsParser::VoParseJsonConfig* startReader() {
        auto* reader = engine.createObject("VoConfigsParser").addComponent<VoConfigsParser::VoParseJsonConfig>();
        // The files are read during this frame, so a test has to write them before it calls
        // startReader.
        engine.runFrame();
        return reader;
    }

    std::vector<std::string> lines(engine::LogType type) const {
        std::vector<std::string> out;
        for (const auto& e : sink->entries())
            if (e.type == type) out.push_back(e.message);
        return out;
    }
    std::vector<std::string> errors() const { return lines(engine::LogType::Error); }

    std::filesystem::path folder;
    engine::Engine engine;
};

}  // namespace config_test
