/*
 * Start-up registration amounts to the bootstrap component's own Register call.
 */
#include "startup/Registration.h"

#include "startup/CustomResourcesManager.h"

void registerStartupComponents(engine::Registry& registry) { CustomCode::CustomResourcesManager::Register(registry); }
