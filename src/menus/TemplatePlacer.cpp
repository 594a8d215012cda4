#include "menus/TemplatePlacer.h"

#include "platform/core/Engine.h"
#include "platform/log/Log.h"

void TemplatePlacer::onCreated() {
    if (copy) return;
    if (!prefab) {
        engine::log::error("TemplatePlacer on \"" + object().name() + "\": no template set");
        return;
    }
    copy = &engine().instantiate(*prefab, std::nullopt, std::nullopt, &object());
}

void registerTemplatePlacer(engine::Registry& r) { r.add<TemplatePlacer>("TemplatePlacer", "Copies a template into the scene at start").field("prefab", &TemplatePlacer::prefab, "Template copied into the scene under the UI root at start (the in-game menu)"); }
