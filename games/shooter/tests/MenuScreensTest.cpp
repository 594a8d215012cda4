// The shooter's menus as a player sees them, in every language of the build, on landscape and
// portrait phones, measured by the layout with the real fonts: every panel's title keeps clear of
// its panel's edges and of what lies below it, the main menu's title never runs into the disc
// behind its buttons, the settings panel holds its rows one below the other above the banner
// strip, and every bar's thumb stands where its value is.
#include "app/Game.h"
#include "localization/Localizator.h"
#include "localization/LocalizedLabel.h"
#include "menus/BannerSetup.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/device/Device.h"
#include "platform/render/Fonts.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Widgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using engine::Rect;
using engine::Vec2;

struct Screen {
    int width, height;
};
const Screen kScreens[] = {{1280, 720}, {1080, 2340}, {720, 1280}, {2340, 1080}};

std::string named(const Screen& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// Measures with the real fonts and records the texts drawn, in canvas pixels.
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

bool inside(const Rect& inner, const Rect& outer) {
    constexpr float e = 0.5f;
    return inner.x >= outer.x - e && inner.y >= outer.y - e && inner.x + inner.w <= outer.x + outer.w + e &&
           inner.y + inner.h <= outer.y + outer.h + e;
}
bool overlap(const Rect& a, const Rect& b, float gap = 0) {
    return a.x < b.x + b.w + gap && b.x < a.x + a.w + gap && a.y < b.y + b.h + gap && b.y < a.y + a.h + gap;
}

void activateAll(engine::Object& o) {
    o.setActive(true);
    for (engine::Object* child : o.children()) activateAll(*child);
}

Language languageNamed(const std::string& name) {
    for (const auto& [token, language] : Localizator::LanguageKeyCompare)
        if (token == name) return language;
    return Language::Unknown;
}

class MenuScreens : public ::testing::TestWithParam<std::string> {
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
    void phone(const Screen& s) {
        engine::setDevice(nullptr);
        engine::device().setPlatform(engine::RuntimePlatform::Android);
        engine::device().setScreenSize(s.width, s.height);
        const Language language = languageNamed(GetParam());
        ASSERT_NE(language, Language::Unknown);
        Localizator::defaultLanguage = language;
        Localizator::ImportStrings();
        Localizator::isInited = true;
    }

    // Every panel shown, every label localized, the banner strip at its height; laid out and drawn.
    void showEverything(engine::Engine& e) {
        for (engine::Object* o : e.allObjects())
            if (!o->parent() && !o->isTemplate()) activateAll(*o);
        for (BannerSetup* b : e.findComponents<BannerSetup>()) b->ShowBanner();
        for (LocalizedLabel* label : e.findComponents<LocalizedLabel>()) label->text = label->Localize(label->text);
        canvas.texts.clear();
        for (engine::UIRoot* root : e.findComponents<engine::UIRoot>()) {
            root->layout();
            root->draw(canvas);
        }
    }

    // A laid-out widget's rectangle in canvas pixels (top-left origin).
    std::optional<Rect> pixelsOf(engine::Engine& e, const char* name) const {
        engine::Object* o = e.find(name);
        auto* w = o ? o->getComponent<engine::UIWidget>() : nullptr;
        if (!w || !w->root()) return std::nullopt;
        const float unit = w->root()->unitToPixels(), screenH = static_cast<float>(engine::device().screenHeight());
        const Rect& r = w->rect();
        return Rect{r.x * unit, screenH - (r.y + r.h) * unit, r.w * unit, r.h * unit};
    }

    // A title and what it keeps clear of: inside `panel` (empty: the screen) by kMargin units,
    // and kGap units from each neighbour.
    struct Crowding {
        const char* title;
        const char* panel;
        std::vector<const char*> neighbours;
    };
    static constexpr float kMargin = 8, kGap = 8;

    // The titles whose line as drawn (its measured width, aligned in the label's text box, a
    // line's height centred) comes closer than that; call after showEverything().
    std::vector<std::string> crowded(engine::Engine& e, const std::vector<Crowding>& cases) {
        std::vector<std::string> out;
        const float screenW = static_cast<float>(engine::device().screenWidth()), screenH = static_cast<float>(engine::device().screenHeight());
        for (const Crowding& c : cases) {
            engine::Object* o = e.find(c.title);
            auto* label = o ? o->getComponent<engine::UILabel>() : nullptr;
            if (!label || !label->root()) {
                out.push_back(std::string(c.title) + " is not shown");
                continue;
            }
            const float unit = label->root()->unitToPixels();
            const Rect t = label->textRect();
            const Rect box{t.x * unit, screenH - (t.y + t.h) * unit, t.w * unit, t.h * unit};
            const auto item = std::find_if(canvas.texts.begin(), canvas.texts.end(), [&](const auto& i) {
                return i.text == label->text && std::abs(i.rect.x - box.x) < 0.5f && std::abs(i.rect.y - box.y) < 0.5f;
            });
            if (item == canvas.texts.end()) {
                out.push_back(std::string(c.title) + " was not drawn in its text box");
                continue;
            }
            const Vec2 m = canvas.measureText(item->text, item->style, 0);
            const float x = item->style.align == engine::TextAlign::Left    ? box.x
                            : item->style.align == engine::TextAlign::Right ? box.x + box.w - m.x
                                                                             : box.x + (box.w - m.x) / 2;
            const Rect ink{x, box.y + (box.h - item->style.size) / 2, m.x, item->style.size};
            const Rect panel = c.panel[0] ? pixelsOf(e, c.panel).value_or(Rect{}) : Rect{0, 0, screenW, screenH};
            const float margin = kMargin * unit;
            const Rect room{panel.x + margin, panel.y + margin, panel.w - 2 * margin, panel.h - 2 * margin};
            const std::string what = std::string(c.title) + " \"" + item->text + "\" at " + std::to_string(item->style.size) + " px";
            if (!inside(ink, room)) out.push_back(what + " comes within " + std::to_string(kMargin) + " units of the edge of " + (c.panel[0] ? c.panel : "the screen"));
            for (const char* name : c.neighbours)
                if (const auto n = pixelsOf(e, name); n && overlap(ink, *n, kGap * unit)) out.push_back(what + " touches " + name);
        }
        return out;
    }

    MeasuringCanvas canvas;
};

TEST_P(MenuScreens, EveryPanelTitleKeepsClearOfItsPanelsEdgesAndOfWhatLiesBelowIt) {
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(named(s));
        phone(s);
        {
            engine::Engine e{{.contentDir = GAME_CONTENT_DIR}};
            e.loadBuildList();
            e.loadScene("menu");
            e.runFrame();  // the scene switch; no component starts before the check
            showEverything(e);
            EXPECT_EQ(crowded(e, {{"Title", "", {"Glow", "Play"}},
                                  {"SettingsTitle", "SettingsPanel", {"SoundLabel", "SoundOn"}},
                                  {"ExitTitle", "ExitPanel", {"ExitQuestion"}}}),
                      std::vector<std::string>())
                << "main menu";
            e.shutdown();
        }
        {
            engine::Engine e{{.contentDir = GAME_CONTENT_DIR}};
            e.instantiate(e.templateObject("GameMenu"));
            showEverything(e);
            EXPECT_EQ(crowded(e, {{"PausedTitle", "ButtonBG", {"Resume"}},
                                  {"WinLabel", "ButtonBG", {"NextLevel"}},
                                  {"LossLabel", "ButtonBG", {"Restart"}}}),
                      std::vector<std::string>())
                << "in-game menu";
            e.shutdown();
        }
    }
}

TEST_P(MenuScreens, TheMainMenuKeepsItsTitleOffTheDiscAndItsSettingsInOnePanelAboveTheBanner) {
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(named(s));
        phone(s);
        engine::Engine e{{.contentDir = GAME_CONTENT_DIR}};
        e.loadBuildList();
        e.loadScene("menu");
        e.runFrame();
        showEverything(e);
        const auto at = [&](const char* name) {
            const auto r = pixelsOf(e, name);
            EXPECT_TRUE(r) << name << " is not shown";
            return r.value_or(Rect{});
        };
        const Rect disc = at("Glow"), strip = at("Banner"), panel = at("SettingsPanel");
        EXPECT_FALSE(overlap(at("Title"), disc)) << "title over the disc";
        EXPECT_GE(at("Title").y, 0) << "title off the top";
        for (const char* name : {"Play", "Settings", "Exit"}) EXPECT_TRUE(inside(at(name), disc)) << name << " outside the disc";
        EXPECT_FALSE(overlap(at("Title"), panel)) << "title runs into the settings panel";
        EXPECT_LE(panel.y + panel.h, strip.y) << "settings panel in the banner strip";
        EXPECT_FALSE(overlap(at("Hint"), panel)) << "hint under the settings panel";
        EXPECT_LE(at("Hint").y + at("Hint").h, strip.y) << "hint in the banner strip";
        // The rows one below the other inside the panel, Back in its bottom (canvas y grows down).
        std::vector<Rect> rows;
        for (const char* name : {"SettingsTitle", "SoundLabel", "SoundBar", "MusicLabel", "MusicBar", "LookLabel", "LookBar", "Back"}) {
            rows.push_back(at(name));
            EXPECT_TRUE(inside(rows.back(), panel)) << name << " outside the settings panel";
            if (rows.size() > 1) EXPECT_GE(rows.back().y, rows[rows.size() - 2].y + rows[rows.size() - 2].h - 0.5f) << name << " over the row above";
        }
        e.shutdown();
    }
}

// Each settings bar draws a thumb centred on its value, standing out of the bar, inside the panel
// and clear of the rows next to it, at both ends as in the middle.
TEST_P(MenuScreens, EverySettingsBarDrawsItsThumbWhereItsValueIs) {
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(named(s));
        phone(s);
        engine::Engine e{{.contentDir = GAME_CONTENT_DIR}};
        e.loadBuildList();
        e.loadScene("menu");
        e.runFrame();
        struct Bar {
            const char* name;
            const char* above;
            const char* below;
        };
        for (const float value : {0.0f, 0.35f, 1.0f}) {
            for (const Bar& b : {Bar{"SoundBar", "SoundOn", "MusicLabel"}, Bar{"MusicBar", "MusicOn", "LookLabel"}, Bar{"LookBar", "LookLabel", "Back"}}) {
                auto* slider = e.find(b.name)->getComponent<engine::UISlider>();
                ASSERT_NE(slider->thumb, nullptr) << b.name << " has no thumb";
                slider->value = value;  // as its volume bar sets it, without the settings behind
                slider->refresh();
            }
            showEverything(e);
            for (const Bar& b : {Bar{"SoundBar", "SoundOn", "MusicLabel"}, Bar{"MusicBar", "MusicOn", "LookLabel"}, Bar{"LookBar", "LookLabel", "Back"}}) {
                SCOPED_TRACE(std::string(b.name) + " at " + std::to_string(value));
                const Rect bar = *pixelsOf(e, b.name);
                const Rect thumb = *pixelsOf(e, (std::string(b.name) + "Thumb").c_str());
                EXPECT_NEAR(thumb.x + thumb.w / 2, bar.x + bar.w * value, 1.0f);
                EXPECT_NEAR(thumb.y + thumb.h / 2, bar.y + bar.h / 2, 1.0f);
                EXPECT_GT(thumb.h, bar.h);
                EXPECT_TRUE(inside(thumb, *pixelsOf(e, "SettingsPanel")));
                EXPECT_FALSE(overlap(thumb, *pixelsOf(e, b.above)));
                EXPECT_FALSE(overlap(thumb, *pixelsOf(e, b.below)));
            }
        }
        e.shutdown();
    }
}

// The build's languages (vo_builds.txt).
INSTANTIATE_TEST_SUITE_P(BuildLanguages, MenuScreens, ::testing::Values("EN", "RU", "DE", "FR", "ES", "IT", "PT", "JA", "KO", "ZH"),
                         [](const auto& test) { return test.param; });

}  // namespace
