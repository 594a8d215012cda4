/*
 * Instantiates the template under the placer's own object on creation, at most once per component,
 * and logs an error instead when none is set.
 */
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

void registerTemplatePlacer(engine::Registry& r) { r.add<TemplatePlacer>("TemplatePlacer").field("prefab", &TemplatePlacer::prefab); }
