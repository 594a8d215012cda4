#pragma once
// Labels whose designer-written text holds bracketed keys ("[play]") and that show the localized
// strings once the localizer is ready:
//
//   {"type": "LocalizedLabel", "fields": {"text": "[play]", "fontSize": 44}}   a toolkit label
//   {"type": "UIText", ...}, {"type": "LocalizeUIText"}                        the engine's UI text
//
// Each localizes once, in the first frame in which Localizator::isInited holds, and never again
// (a LocalizedLabel also just before it is first drawn, so a panel shown by code during a frame
// shows its texts in that frame rather than its keys):
// a text set by code later is shown as it is (a localized text that itself holds brackets, such as
// colour codes, is not localized a second time). A LocalizedLabel switches to the font resource
// "Fonts/font" when the game's language is Korean (and to the default font when that resource is
// missing or is no font); LocalizeUIText removes itself once done, or at start when its object
// carries no UI text.

#include "platform/core/Reflection.h"
#include "platform/ui/Widgets.h"

#include <optional>
#include <string>
#include <string_view>

class LocalizedLabel : public engine::UILabel {
public:
    static inline const std::string KOREAN_FONT = "Fonts/font";

    bool inited = false;
    std::optional<std::string> keyString;  // the text as the designer wrote it

    // Applies the Korean font rule, then replaces the bracketed keys of `source`.
    std::string Localize(std::string_view source);

    void onFrame() override;
    void drawIn(engine::Canvas& canvas, const engine::Rect& pixels, float unitToPixels) override;

private:
    void LocalizeOnce();
};

class LocalizeUIText : public engine::Component {
public:
    engine::UIText* text = nullptr;

    void onStart() override;
    void onFrame() override;
};

namespace Localization {
void registerLabelComponents(engine::Registry& registry);
}
