#include "menus/TemplateWidgets.h"

#include "platform/core/Object.h"
#include "platform/log/Log.h"

#include <vector>

engine::UIRoot* FindTemplateRoot(engine::Engine& engine) {
    const std::vector<engine::UIRoot*> roots = engine.findComponents<engine::UIRoot>();
    if (roots.size() < 2) return roots.empty() ? nullptr : roots.front();
    engine::log::error("Several UI Root found! Set TemplateRoot in Inspector.");
    return nullptr;
}

void FindTemplateWidget(engine::UIRoot* root, engine::UIWidget*& field, const char* name) {
    if (field || !root) return;
    if (engine::Object* o = root->object().findChild(name)) field = o->getComponent<engine::UIWidget>();
}
