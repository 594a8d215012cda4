// Every shipped screen's texts fit their rectangles in every language of the build, on a landscape
// and a portrait phone: the main menu with its settings and exit offer, and the in-game menu with
// its pause, win and loss panels, every panel shown at once and measured with the real fonts.
#include "localization/Localizator.h"
#include "localization/LocalizedLabel.h"
#include "app/Game.h"
#include "menus/BannerSetup.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/device/Device.h"
#include "platform/render/Fonts.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Widgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using engine::Rect;
using engine::Vec2;

// Measures with the real fonts and records what would be drawn.
struct MeasuringCanvas : engine::NullCanvas {
    struct Item {
        Rect rect;
        std::string text;
        engine::TextStyle style;
    };
    engine::FontLibrary fonts;
    std::vector<Item> texts;

    Vec2 measureText(std::string_view utf8, const engine::TextStyle& style, float maxWidth) override {
        return fonts.measure(utf8, style, maxWidth);
    }
    void text(const Rect& rect, std::string_view utf8, const engine::TextStyle& style, int) override {
        texts.push_back({rect, std::string(utf8), style});
    }
};

void activateAll(engine::Object& o) {
    o.setActive(true);
    for (engine::Object* child : o.children()) activateAll(*child);
}

struct Screen {
    int width, height;
};

class TextFit : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        game::registerAllComponents(game::linkedGame());
        engine::setResources(std::make_shared<engine::Resources>(GAME_CONTENT_DIR));
    }
    void TearDown() override {
        Localizator::isInited = false;
        Localizator::defaultLanguage = Language::English;
        engine::setDevice(nullptr);
        engine::setResources(nullptr);
    }

    // Lays out and draws every root of the engine, every panel shown and every label localized;
    // returns the texts that do not fit their rectangles or the screen.
    std::vector<std::string> misfits(engine::Engine& e, const Screen& s) {
        std::vector<std::string> out;
        for (engine::Object* o : e.allObjects())
            if (!o->parent() && !o->isTemplate()) activateAll(*o);
        for (BannerSetup* b : e.findComponents<BannerSetup>()) b->ShowBanner();  // the strip at its height
        for (LocalizedLabel* label : e.findComponents<LocalizedLabel>()) label->text = label->Localize(label->text);
        MeasuringCanvas canvas;
        for (engine::UIRoot* root : e.findComponents<engine::UIRoot>()) {
            root->layout();
            root->draw(canvas);
        }
        drawn.clear();
        for (const auto& t : canvas.texts) {
            drawn.push_back(t.text);
            const Vec2 m = canvas.measureText(t.text, t.style, t.style.wrap ? t.rect.w : 0);
            const bool fits = t.style.wrap ? m.y <= std::max(t.rect.h, t.style.size) + 1 : m.x <= t.rect.w + 1;
            const bool onScreen = t.rect.x >= -1 && t.rect.y >= -1 && t.rect.x + t.rect.w <= s.width + 1 &&
                                  t.rect.y + t.rect.h <= s.height + 1;
            if (!fits || !onScreen)
                out.push_back("\"" + t.text + "\" (" + std::to_string(m.x) + " x " + std::to_string(m.y) + " at " +
                              std::to_string(t.style.size) + " px) in " + std::to_string(t.rect.w) + " x " +
                              std::to_string(t.rect.h) + " at " + std::to_string(t.rect.x) + ", " + std::to_string(t.rect.y));
        }
        return out;
    }

    std::vector<std::string> drawn;  // the texts of the last check

    bool wasDrawn(const std::string& key) const {
        return std::find(drawn.begin(), drawn.end(), Localizator::Localize(key)) != drawn.end();
    }

    void speak(Language language) {
        Localizator::defaultLanguage = language;
        Localizator::ImportStrings();
        Localizator::isInited = true;
    }
};

Language languageNamed(const std::string& name) {
    for (const auto& [token, language] : Localizator::LanguageKeyCompare)
        if (token == name) return language;
    return Language::Unknown;
}

TEST_P(TextFit, EveryMenuTextFitsItsRectangleInLandscapeAndPortrait) {
    const Language language = languageNamed(GetParam());
    ASSERT_NE(language, Language::Unknown);
    for (const Screen s : {Screen{1280, 720}, Screen{720, 1280}, Screen{2340, 1080}, Screen{1080, 2340}}) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        engine::setDevice(nullptr);
        engine::device().setScreenSize(s.width, s.height);
        speak(language);
        {
            engine::Engine e{{.contentDir = GAME_CONTENT_DIR}};
            e.loadBuildList();
            e.loadScene("menu");
            e.runFrame();  // the scene switch; no component starts before the check
            EXPECT_EQ(misfits(e, s), std::vector<std::string>()) << "main menu";
            for (const char* key : {"[game_title]", "[play]", "[settings]", "[exit]", "[exit_title]", "[exit_question]", "[exit_offer]", "[sound]"}) EXPECT_TRUE(wasDrawn(key)) << key;
            e.shutdown();
        }
        {
            engine::Engine e{{.contentDir = GAME_CONTENT_DIR}};
            e.instantiate(e.templateObject("GameMenu"));
            EXPECT_EQ(misfits(e, s), std::vector<std::string>()) << "in-game menu";
            for (const char* key : {"[resume]", "[restart]", "[menu]", "[win]", "[loss]"}) EXPECT_TRUE(wasDrawn(key)) << key;
            e.shutdown();
        }
    }
}

// The build's languages (vo_builds.txt).
INSTANTIATE_TEST_SUITE_P(BuildLanguages, TextFit, ::testing::Values("EN", "RU", "DE", "FR", "ES", "IT", "PT", "JA", "KO", "ZH"),
                         [](const auto& test) { return test.param; });

}  // namespace
