#include "services/Registration.h"

#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "services/VoFiles.h"
#include "services/VoNetwork.h"

#include <gtest/gtest.h>

namespace {

// Scene files name the components; adding them by name must give the live instances.
TEST(ServicesRegistration, SceneFilesCanAddBothComponentsByName) {
    registerServicesComponents(engine::registry());
    engine::Engine engine;
    engine::Object& network = engine.createObject("Network");
    engine::Object& files = engine.createObject("Files");
    EXPECT_EQ(network.addComponent("VoNetwork"), VoUtils::VoNetwork::Instance);
    EXPECT_EQ(files.addComponent("VoFiles"), VoUtils::VoFiles::Instance);
    EXPECT_NE(VoUtils::VoNetwork::Instance, nullptr);
    EXPECT_NE(VoUtils::VoFiles::Instance, nullptr);
}

}  // namespace
