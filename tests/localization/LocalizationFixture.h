/*
 * Gives each localization test its own surroundings by replacing the engine's process-wide
 * services and resetting the localizer's static state. SetUp installs the log sink, device,
 * preferences and resources, then clears the localizer and the two configured token lists. Tests
 * write XML through the content folder, set the lists and the device, and only then call Init or
 * the check. TearDown removes the services again, while the localizer's state stays until the next
 * SetUp resets it.
 */
#pragma once
// A fresh localizer for each test: the log captured, a device that speaks English on the desktop,
// in-memory preferences, an empty configuration, and a content folder of its own in which the
// test writes localization resources.

#include "config/VoConfigRecords.h"
#include "localization/Localizator.h"
#include "platform/device/Device.h"
#include "platform/log/Log.h"
#include "platform/prefs/Preferences.h"
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace localization_test {

class ContentFolder {
public:
    ContentFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "loc-test-XXXXXX").string();
        // mkdtemp overwrites the six X characters in the buffer it is given, so pattern must be a
        // writable string and holds the real folder name afterwards.
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        std::filesystem::create_directories(path_ / "Resources");
        std::filesystem::create_directories(path_ / "StreamingAssets");
    }
    ~ContentFolder() {
        std::error_code ignored;
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would own the same folder, and the first one destroyed would delete it under the
    // other.
    ContentFolder(const ContentFolder&) = delete;
    ContentFolder& operator=(const ContentFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& relative, const std::string& text) const {
        // The stream is a temporary, so the file is flushed and closed by the end of the statement
        // and can be read at once.
        std::ofstream(path_ / relative, std::ios::binary | std::ios::trunc) << text;
    }
    void writeResource(const std::string& name, const std::string& text) const {
        write("Resources/" + name + ".xml", text);
    }

private:
    std::filesystem::path path_;
};

// The localizer as at process start.
inline void resetLocalizator() {
    Localizator::DebugLanguage = Language::Afrikaans;
    Localizator::DefLangLoaded = false;
    Localizator::languages.clear();
    Localizator::defaultLanguage = Language::English;
    Localizator::InitStringsHard();
    Localizator::isInited = false;
    Localizator::languageTags.clear();
}

inline std::string languageNames(const std::vector<Language>& languages) {
    std::string names;
    // Keeps order and duplicates: English, Russian, English gives "English,Russian,English", and
    // an empty list gives an empty text.
    for (const Language l : languages) names += (names.empty() ? "" : ",") + std::string(LanguageName(l));
    return names;
}

// A base file with English (en), Russian (ru) and German (de) and the given lines inside <Text>.
inline std::string baseFile(const std::string& lines) {
    return "<body><Languages><English tag=\"en\"/><Russian tag=\"ru\"/><German tag=\"de\"/></Languages>"
           "<Text>" + lines + "</Text></body>";
}
// Has no Languages section, so tags such as en must be declared by the base file.
inline std::string extFile(const std::string& lines) { return "<body><Text>" + lines + "</Text></body>"; }

class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::setTerminal(false);
        engine::log::addSink(sink);
        engine::setDevice(device);
        engine::setPrefs(std::make_shared<engine::MemoryPreferences>());
        engine::setResources(std::make_shared<engine::Resources>(content.path().string()));
        resetLocalizator();
        // Leaves both lists missing, not empty, which the localizer treats as an error.
        VoConfigsParser::VoBuildParamsInside::language.reset();
        VoConfigsParser::VoProjectInfoInside::availableLanguages.reset();
    }
    void TearDown() override {
        engine::log::removeSink(sink);
        engine::log::setTerminal(true);
        engine::setResources(nullptr);
        engine::setPrefs(nullptr);
        engine::setDevice(nullptr);
    }

    // The messages logged at one level since the last clear.
    std::vector<std::string> logged(engine::LogType type) const {
        std::vector<std::string> messages;
        for (const engine::LogEntry& e : sink->entries())
            if (e.type == type) messages.push_back(e.message);
        return messages;
    }
    std::vector<std::string> errors() const { return logged(engine::LogType::Error); }
    std::vector<std::string> warnings() const { return logged(engine::LogType::Warning); }

    std::shared_ptr<engine::MemoryLogSink> sink = std::make_shared<engine::MemoryLogSink>();
    // The test keeps its own pointer, so it can change the language or platform after the device
    // is installed.
    std::shared_ptr<engine::Device> device = std::make_shared<engine::Device>();
    ContentFolder content;
};

}  // namespace localization_test
