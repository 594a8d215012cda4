#pragma once
// How both menus find their UI when the scene leaves the references empty: the one UI root of the
// loaded scenes, and the template's widgets under it by name.
//
//   if (!TemplateRoot) TemplateRoot = FindTemplateRoot(engine());   // logs when there are several
//   FindTemplateWidget(TemplateRoot, TemplateWidget, "TemplateWidget");

#include "platform/core/Engine.h"
#include "platform/ui/Widgets.h"

// The only UI root, or none; several are an error in the engine's log ("Several UI Root found!
// Set TemplateRoot in Inspector.") and give none.
engine::UIRoot* FindTemplateRoot(engine::Engine& engine);

// Sets `field`, when it is empty, to the widget of the child named `name` under the root.
void FindTemplateWidget(engine::UIRoot* root, engine::UIWidget*& field, const char* name);

// Gives every sprite under the widget (inactive ones too) the aspect rule of the screen: based on
// width on a portrait screen, on height otherwise. Nothing when there is no widget.
void FitSpritesToScreen(engine::UIWidget* widget);
