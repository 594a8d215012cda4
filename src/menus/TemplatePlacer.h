#pragma once
// Places a copy of a template under its own object when the scene loads, so that one template
// (the in-game menu) serves every level file:
//
//   {"name": "InGameMenu", "components": [{"type": "TemplatePlacer", "fields": {"prefab": {"template": "GameMenu"}}}]}
//
// References inside the template point at the copy's own objects.

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class TemplatePlacer : public engine::Component {
public:
    engine::Object* prefab = nullptr;

    engine::Object* placed() const { return copy; }
    void onCreated() override;

private:
    engine::Object* copy = nullptr;
};

void registerTemplatePlacer(engine::Registry& r);
