/*
 * Keeps a host object only until the configuration has been read. onStart makes a reader when none
 * exists and hands over Init as the callback; Init destroys the host's object, and onDestroyed
 * takes the callback off the reader's list.
 */
#include "analytics/VoAnalyticsLite.h"

#include "config/VoParseJsonConfig.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"

namespace VoAnalyticsLite {

using VoConfigsParser::VoParseJsonConfig;

void VoAnalyticsLite::onStart() {
    if (!VoParseJsonConfig::instance)
        engine().createObject(VoParseJsonConfig::OBJECT_NAME).addComponent<VoParseJsonConfig>();
    VoParseJsonConfig::isParseEnd(this, &VoAnalyticsLite::Init);
}

void VoAnalyticsLite::Init() {
    // Init is also a registered operation, so the reader is not its only possible caller; the
    // check keeps a component that is already destroyed from asking for its object's destruction
    // again.
    if (!isDestroyed()) engine().destroy(object());
}

// A host removed before the configuration was read must not be called back.
void VoAnalyticsLite::onDestroyed() {
    VoParseJsonConfig::Init.unsubscribe(engine::SubscriberId::of(this, &VoAnalyticsLite::Init));
}

void VoAnalyticsLite::Register(engine::Registry& registry) {
    registry.add<VoAnalyticsLite>("VoAnalyticsLite", "Lite analytics host: waits for the configuration, then removes itself")
        .operation("Init", &VoAnalyticsLite::Init)
        .operation("StartAnalytics", &VoAnalyticsLite::StartAnalytics)
        .operation("PauseApp", &VoAnalyticsLite::PauseApp)
        .operation("ResumeApp", &VoAnalyticsLite::ResumeApp);
}

}  // namespace VoAnalyticsLite

void registerLiteAnalyticsComponents(engine::Registry& registry) { VoAnalyticsLite::VoAnalyticsLite::Register(registry); }
