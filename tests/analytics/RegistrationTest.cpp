// The analytics kit's registration: the type names a scene file and the bootstrap use, the editor
// options of the event manager, and the lite host registered alongside.
#include "analytics/Registration.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "analytics/EventManager.h"
#include "platform/core/Engine.h"

namespace {

TEST(AnalyticsRegistration, RegistersTheManagerWithItsOptionsAndTheLiteHost) {
    engine::Registry& registry = engine::registry();
    VoAnalytics::registerAnalyticsComponents(registry);

    const engine::ComponentType* manager = registry.find("EventManager");
    ASSERT_NE(manager, nullptr);
    for (const char* field : {"verticalDebugButton", "horizontalDebugButton", "DebugMode", "DebugMenu"})
        EXPECT_NE(manager->field(field), nullptr) << field;
    for (const char* operation : {"GenerateEvent", "RandomGenerate", "GenerateEventsStart", "GenerateEventsStop"})
        EXPECT_NE(manager->operation(operation), nullptr) << operation;
    EXPECT_TRUE(manager->operation("GenerateEvent")->takesText);
    EXPECT_NE(registry.find("VoAnalyticsLite"), nullptr);

    // The bootstrap creates the manager by its name.
    engine::Engine e;
    engine::Component* made = e.createObject("VoAnalytics").addComponent("EventManager");
    EXPECT_NE(dynamic_cast<VoAnalytics::EventManager*>(made), nullptr);
    e.shutdown();
}

}  // namespace
