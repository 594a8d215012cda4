#include "menus/TemplatePlacer.h"

#include "platform/core/Engine.h"
#include "platform/log/Log.h"

#include <string>

namespace {
// Placements made from inside a placement. Scene files with a placement cycle are refused when
// they load; this stops one built by code before it exhausts the stack.
int nestedPlacements = 0;
constexpr int kMaxNestedPlacements = 16;
}  // namespace

void TemplatePlacer::onCreated() {
    if (copy) return;
    if (!prefab) {
        engine::log::error("TemplatePlacer on \"" + object().name() + "\": no template set");
        return;
    }
    if (nestedPlacements >= kMaxNestedPlacements) {
        engine::log::error("TemplatePlacer on \"" + object().name() + "\": placements nest more than " +
                           std::to_string(kMaxNestedPlacements) + " deep (a placement cycle?): \"" + prefab->name() + "\" not placed");
        return;
    }
    ++nestedPlacements;
    struct Leave {
        ~Leave() { --nestedPlacements; }
    } leave;
    copy = &engine().instantiate(*prefab, std::nullopt, std::nullopt, &object());
}

void registerTemplatePlacer(engine::Registry& r) {
    r.add<TemplatePlacer>("TemplatePlacer", "Copies a template into the scene at start")
        .field("prefab", &TemplatePlacer::prefab, "Template copied into the scene under the UI root at start (the in-game menu)")
        .places("prefab", &TemplatePlacer::prefab);
}
