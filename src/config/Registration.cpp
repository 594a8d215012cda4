/*
 * Adds both configuration readers to the registry that the caller passes in.
 */
#include "config/Registration.h"

#include "config/MParseJsonConfig.h"
#include "config/VoParseJsonConfig.h"

void registerConfigComponents(engine::Registry& registry) {
    VoConfigsParser::VoParseJsonConfig::Register(registry);
    MParseJsonConfig::Register(registry);
}
