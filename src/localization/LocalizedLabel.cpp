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

// A label shown during a frame (a menu showing its pause panel) gets its first frame step only in
// the next frame, after this one is drawn: it localizes as it is first drawn instead.
void LocalizedLabel::drawIn(engine::Canvas& canvas, const engine::Rect& pixels, float unitToPixels) {
    LocalizeOnce();
    UILabel::drawIn(canvas, pixels, unitToPixels);
}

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

void LocalizeUIText::onFrame() {
    if (!text || !Localizator::isInited) return;
    text->text = Localizator::Localize(text->text);
    engine().destroy(*this);
    text = nullptr;
}

namespace Localization {

void registerLabelComponents(engine::Registry& r) {
    auto label = r.add<LocalizedLabel>("LocalizedLabel", "A text label whose bracketed key is localized");
    engine::UILabel::addFields(label);
    r.add<LocalizeUIText>("LocalizeUIText", "Localizes the UI text on its object once, then removes itself");
}

}  // namespace Localization
