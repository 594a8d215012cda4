#include "localization/LocalizedLabel.h"

#include "localization/Localizator.h"
#include "platform/core/Engine.h"

std::string LocalizedLabel::Localize(std::string_view source) {
    if (Localizator::defaultLanguage == Language::Korean)
        font = engine::fontResourceExists(KOREAN_FONT) ? KOREAN_FONT : std::string();
    return Localizator::Localize(source);
}

// The engine only runs the game (there is no scene editing mode), so "the game is running" holds
// whenever a frame runs.
void LocalizedLabel::onFrame() { LocalizeOnce(); }

// Enabling runs inside the call that shows the label (a menu showing its pause panel), before
// that frame is drawn; the first frame step would come a frame too late.
void LocalizedLabel::onEnabled() { LocalizeOnce(); }

void LocalizedLabel::LocalizeOnce() {
    if (inited || !Localizator::isInited) return;
    keyString = text;
    text = Localize(*keyString);
    inited = true;
}

void LocalizeUIText::onStart() {
    text = object().getComponent<engine::UIText>();
    if (!text) engine().destroy(*this);
}

void LocalizeUIText::onEnabled() {
    if (isDestroyed() || !Localizator::isInited) return;
    if (!text) text = object().getComponent<engine::UIText>();
    onFrame();
}

void LocalizeUIText::onFrame() {
    if (!text || !Localizator::isInited) return;
    text->text = Localizator::Localize(text->text);
    engine().destroy(*this);
    text = nullptr;
}

namespace Localization {

void registerLabelComponents(engine::Registry& r) {
    auto label = r.add<LocalizedLabel>("LocalizedLabel");
    engine::UILabel::addFields(label);
    r.add<LocalizeUIText>("LocalizeUIText");
}

}  // namespace Localization
