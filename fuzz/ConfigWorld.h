#pragma once
// One configuration file fed to both configuration readers as the game reads it: from the
// streaming-assets folder of a content folder (the shipped one with that file replaced), in the
// readers' own start step and routines, inside a fresh engine; then the localizer's language
// choice, which reads the lists the kit's reader filled.
#include "FuzzSupport.h"

#include "config/MParseJsonConfig.h"
#include "config/VoParseJsonConfig.h"
#include "localization/Localizator.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/resources/Resources.h"

namespace fuzz {

class ConfigWorld {
public:
    explicit ConfigWorld(const char* file) : content_({file}) {
        quietLog();
        engine::setResources(std::make_shared<engine::Resources>(content_.root().string()));
    }

    void run(std::string_view bytes) {
        content_.write(bytes);
        engine::setDevice(std::make_shared<engine::Device>());
        VoConfigsParser::VoParseJsonConfig::ResetClassState();
        resetMenuSideReader();
        {
            engine::Engine engine({.contentDir = content_.root().string()});
            engine.setBuildList({{0, "config", ""}});
            engine.setSceneBuilder("config", [](engine::Engine& e) {
                e.createObject(VoConfigsParser::VoParseJsonConfig::OBJECT_NAME)
                    .addComponent<VoConfigsParser::VoParseJsonConfig>();
                e.createObject("MenuConfig").addComponent<MParseJsonConfig>();
            });
            engine.loadFirstScene();
            for (int frame = 0; frame < 3; ++frame) engine.runFrame();
            if (VoConfigsParser::VoParseJsonConfig::GetVoBuildParams() &&
                VoConfigsParser::VoParseJsonConfig::GetVoProjectInfo()) {
                if (engine::device().quitRequested()) fail("both files were accepted, yet the game was asked to quit");
                Localizator::SetDefaultLanguage();
            } else if (!engine::device().quitRequested() || engine::device().exitStatus() == 0) {
                fail("a configuration file was refused without a request to quit with a failure status");
            }
            engine.shutdown();
        }
    }

private:
    static void resetMenuSideReader() {
        MParseJsonConfig::instance = nullptr;
        MParseJsonConfig::projectInfoError = MParseJsonConfig::buildParamsError = false;
        MParseJsonConfig::parsingBuildParams = MParseJsonConfig::parsingProjectInfo = false;
        MBuildParams::_loaded = false;
        MProjectInfo::_loaded = false;
    }

    ContentOverlay content_;
};

}  // namespace fuzz
