/*
 * Passes the caller's registry to each component's own Register, VoNetwork first.
 */
#include "services/Registration.h"

#include "services/VoFiles.h"
#include "services/VoNetwork.h"

void registerServicesComponents(engine::Registry& registry) {
    VoUtils::VoNetwork::Register(registry);
    VoUtils::VoFiles::Register(registry);
}
