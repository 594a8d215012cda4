/*
 * Looks up the UI root and named widgets for the menus, and switches a widget's whole sprite tree
 * to the aspect rule that suits the screen.
 */
#include "menus/TemplateWidgets.h"

#include "platform/core/Object.h"
#include "platform/device/Device.h"
#include "platform/log/Log.h"

#include <vector>

engine::UIRoot* FindTemplateRoot(engine::Engine& engine) {
    const std::vector<engine::UIRoot*> roots = engine.findComponents<engine::UIRoot>();
    if (roots.size() < 2) return roots.empty() ? nullptr : roots.front();
    engine::log::error("Several UI Root found! Set TemplateRoot in Inspector.");
    return nullptr;
}

void FindTemplateWidget(engine::UIRoot* root, engine::UIWidget*& field, const char* name) {
    // A reference that is already set wins over the lookup, and a null root leaves the field as it
    // is.
    if (field || !root) return;
    if (engine::Object* o = root->object().findChild(name)) field = o->getComponent<engine::UIWidget>();
}

namespace {

// Depth first, starting with the object's own sprites, so the widget itself is covered too.
void collectSprites(engine::Object& o, std::vector<engine::UISprite*>& out) {
    for (engine::UISprite* s : o.getComponents<engine::UISprite>()) out.push_back(s);
    for (engine::Object* child : o.children()) collectSprites(*child, out);
}

}  // namespace

void FitSpritesToScreen(engine::UIWidget* widget) {
    if (!widget) return;
    const engine::Device& d = engine::device();
    // 720 by 1280 selects width; a square screen selects height, because the comparison is strict.
    const auto rule = d.screenWidth() < d.screenHeight() ? engine::AspectRatioSource::BasedOnWidth
                                                         : engine::AspectRatioSource::BasedOnHeight;
    std::vector<engine::UISprite*> sprites;
    collectSprites(widget->object(), sprites);
    for (engine::UISprite* s : sprites) s->aspectRatioSource = rule;
}
