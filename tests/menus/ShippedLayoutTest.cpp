// The shipped menus as a player sees them on landscape and portrait phones: the banner strip reads
// as the advert's place (not a black bar over the game) where no plug-in draws over it, every panel
// of the in-game menu (pause, win, loss) has a title above its buttons, and the main menu's title,
// buttons and hint stay one group on a tall screen.
#include "app/Game.h"
#include "localization/Localizator.h"
#include "localization/LocalizedLabel.h"
#include "menus/BannerSetup.h"
#include "menus/NGameMenu.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/device/Device.h"
#include "platform/render/Canvas.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Widgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using engine::Rect;

struct Screen {
    int width, height;
};
const Screen kScreens[] = {{1280, 720}, {720, 1280}, {2340, 1080}, {1080, 2340}};

std::string named(const Screen& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// Records the fills and texts drawn, in canvas pixels.
struct RecordingCanvas : engine::NullCanvas {
    struct Fill {
        Rect rect;
        engine::Color color;
        int depth;
    };
    struct Text {
        Rect rect;
        std::string text;
    };
    std::vector<Fill> fills;
    std::vector<Text> texts;
    void fillRect(const Rect& r, engine::Color c, int depth, float) override { fills.push_back({r, c, depth}); }
    void text(const Rect& r, std::string_view utf8, const engine::TextStyle&, int) override {
        texts.push_back({r, std::string(utf8)});
    }
};

bool inside(const Rect& inner, const Rect& outer) {
    constexpr float e = 0.5f;
    return inner.x >= outer.x - e && inner.y >= outer.y - e && inner.x + inner.w <= outer.x + outer.w + e &&
           inner.y + inner.h <= outer.y + outer.h + e;
}
bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

class ShippedLayout : public ::testing::Test {
protected:
    void SetUp() override {
        game::registerAllComponents(game::linkedGame());
        engine::setResources(std::make_shared<engine::Resources>(GAME_CONTENT_DIR));
        Localizator::defaultLanguage = Language::English;
        Localizator::ImportStrings();
        Localizator::isInited = true;
    }
    void TearDown() override {
        Localizator::isInited = false;
        engine::setDevice(nullptr);
        engine::setResources(nullptr);
    }
    void phone(const Screen& s) {
        engine::setDevice(nullptr);
        engine::device().setPlatform(engine::RuntimePlatform::Android);
        engine::device().setScreenSize(s.width, s.height);
    }
    static engine::UIRoot& rootOf(engine::Engine& e) {
        auto roots = e.findComponents<engine::UIRoot>();
        EXPECT_EQ(roots.size(), 1u);
        return *roots.front();
    }
    // The rectangle of the last layout (units of the root, origin bottom-left) of a shown widget.
    static Rect rectOf(engine::Engine& e, const char* name) {
        engine::Object* o = e.find(name);
        EXPECT_NE(o, nullptr) << name << " is not shown";
        if (!o) return {};
        auto* w = o->getComponent<engine::UIWidget>();
        EXPECT_NE(w, nullptr) << name;
        return w ? w->rect() : Rect{};
    }
    static void localizeAll(engine::Engine& e) {
        for (LocalizedLabel* label : e.findComponents<LocalizedLabel>()) label->text = label->Localize(label->text);
    }
};

// Where the plug-in draws no banner (the desktop's stand-in), the reserved strip shows a plain
// placeholder that names itself, in both menus, rather than a black bar.
TEST_F(ShippedLayout, TheBannerStripShowsAPlaceholderThatNamesTheAdvertsPlace) {
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(named(s));
        for (const bool inLevel : {false, true}) {
            SCOPED_TRACE(inLevel ? "in-game menu" : "main menu");
            phone(s);
            engine::Engine e{{.contentDir = GAME_CONTENT_DIR}};
            BannerSetup* setter = nullptr;
            if (inLevel) {
                e.instantiate(e.templateObject("GameMenu"));
            } else {
                e.loadBuildList();
                e.loadScene("menu");
                e.runFrame();  // the scene switch; no component starts before the check
            }
            for (BannerSetup* b : e.findComponents<BannerSetup>()) setter = b;
            ASSERT_NE(setter, nullptr);
            localizeAll(e);
            engine::UIRoot& root = rootOf(e);
            const auto drawsPlaceholder = [](const RecordingCanvas& c) {
                return std::any_of(c.texts.begin(), c.texts.end(),
                                   [](const RecordingCanvas::Text& t) { return t.text == Localizator::Localize("[ad_space]"); });
            };
            {
                // Until the menu shows the strip (the update notice, or no banner in this build)
                // nothing of it shows, not even a slot hanging over the screen's bottom edge.
                root.layout();
                RecordingCanvas before;
                root.draw(before);
                EXPECT_FALSE(drawsPlaceholder(before)) << "the placeholder shows before the strip";
                setter->ShowBanner();
                setter->HideBanner();
                root.layout();
                RecordingCanvas hidden;
                root.draw(hidden);
                EXPECT_FALSE(drawsPlaceholder(hidden)) << "the placeholder shows after HideBanner";
            }
            setter->ShowBanner();
            root.layout();
            RecordingCanvas canvas;
            root.draw(canvas);

            const Rect strip = rectOf(e, "Banner");
            ASSERT_GT(strip.h, 100);
            // The strip's own fill: full width at the bottom of the screen.
            const auto fill = std::find_if(canvas.fills.begin(), canvas.fills.end(), [&](const RecordingCanvas::Fill& f) {
                return f.rect.w >= static_cast<float>(s.width) - 1 && f.rect.y + f.rect.h >= static_cast<float>(s.height) - 1 && f.rect.h > 20;
            });
            ASSERT_NE(fill, canvas.fills.end()) << "no fill spans the banner strip";
            EXPECT_GE(std::max({fill->color.r, fill->color.g, fill->color.b}), 0.1f) << "the strip is drawn black";
            const auto label = std::find_if(canvas.texts.begin(), canvas.texts.end(), [&](const RecordingCanvas::Text& t) {
                return t.text == Localizator::Localize("[ad_space]") && inside(t.rect, fill->rect);
            });
            EXPECT_NE(label, canvas.texts.end()) << "the strip does not name itself";
            e.shutdown();
        }
    }
}

// Each panel of the in-game menu shows a title between the panel's top and its buttons, and no
// empty band inside the panel (between its edges, the title's line and the buttons) is as tall as
// a button: the pause panel has no blank space where the win and loss panels have their titles,
// and the loss panel none where the others have a third button.
TEST_F(ShippedLayout, EveryInGameMenuPanelHasATitleAboveItsButtonsAndNoEmptyBand) {
    struct Case {
        NGameMenuState state;
        const char* title;
        std::vector<const char*> buttons;
    };
    const Case cases[] = {{NGameMenuState::Pause, "[paused]", {"Resume", "Restart", "Menu"}},
                          {NGameMenuState::Win, "[win]", {"NextLevel", "Restart", "Menu"}},
                          {NGameMenuState::Loss, "[loss]", {"Restart", "Menu"}}};
    for (const Screen& s : kScreens) {
        for (const Case& c : cases) {
            SCOPED_TRACE(named(s) + " " + c.title);
            phone(s);
            engine::Engine e{{.contentDir = GAME_CONTENT_DIR}};
            e.setBuildList({{0, "level1", ""}, {1, "level2", ""}});
            e.instantiate(e.templateObject("GameMenu"));
            e.runFrame();  // the in-game menu starts
            ASSERT_NE(NGameMenu::Instance, nullptr);
            NGameMenu::Instance->setState(c.state);
            localizeAll(e);
            engine::UIRoot& root = rootOf(e);
            root.layout();

            const Rect panel = rectOf(e, "ButtonBG");
            // Vertical spans (bottom, top) of what the panel shows: the buttons and the title's line.
            std::vector<std::pair<float, float>> spans;
            float buttonHeight = 0;
            for (const char* name : c.buttons) {
                const Rect r = rectOf(e, name);
                ASSERT_TRUE(inside(r, panel)) << name;
                spans.push_back({r.y, r.y + r.h});
                buttonHeight = std::max(buttonHeight, r.h);
            }
            const Rect first = rectOf(e, c.buttons.front());
            bool titled = false;
            for (LocalizedLabel* label : e.findComponents<LocalizedLabel>()) {
                if (!label->isActiveAndEnabled() || label->text != Localizator::Localize(c.title)) continue;
                const Rect r = label->rect();
                const float mid = r.y + r.h / 2, line = static_cast<float>(label->fontSize);
                if (mid - line / 2 < first.y + first.h || mid + line / 2 > panel.y + panel.h + 0.5f) continue;
                if (r.x < panel.x - 1.5f || r.x + r.w > panel.x + panel.w + 1.5f) continue;
                titled = true;
                spans.push_back({mid - line / 2, mid + line / 2});
            }
            EXPECT_TRUE(titled) << "no title between the panel's top and " << c.buttons.front();
            std::sort(spans.begin(), spans.end());
            float edge = panel.y;  // the top of what lies below
            for (const auto& [bottom, top] : spans) {
                EXPECT_LT(bottom - edge, buttonHeight) << "an empty band of " << bottom - edge << " units at " << edge;
                edge = std::max(edge, top);
            }
            EXPECT_LT(panel.y + panel.h - edge, buttonHeight) << "an empty band of " << panel.y + panel.h - edge << " units at the top";
            e.shutdown();
        }
    }
}

// On a tall screen the main menu's title sits just above Play and the hint just below Exit, as on
// a wide one: neither gap grows past 15 % of the screen's height; the title never runs into the
// settings panel and the hint stays above the banner strip.
TEST_F(ShippedLayout, TheMainMenuTitleButtonsAndHintStayTogetherOnATallScreen) {
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(named(s));
        phone(s);
        engine::Engine e{{.contentDir = GAME_CONTENT_DIR}};
        e.loadBuildList();
        e.loadScene("menu");
        e.runFrame();
        ASSERT_NE(e.find("MenuController"), nullptr);
        BannerSetup* setter = e.find("MenuController")->getComponent<BannerSetup>();
        ASSERT_NE(setter, nullptr);
        setter->ShowBanner();
        engine::Object* settings = nullptr;
        for (engine::Object* o : e.allObjects())
            if (o->name() == "SettingsPanel") settings = o;
        ASSERT_NE(settings, nullptr);
        engine::UIRoot& root = rootOf(e);
        const float screenHeight = root.virtualSize().y;

        root.layout();
        const Rect title = rectOf(e, "Title"), play = rectOf(e, "Play"), exit = rectOf(e, "Exit");
        const Rect hint = rectOf(e, "Hint"), strip = rectOf(e, "Banner");
        EXPECT_LE(title.y - (play.y + play.h), 0.15f * screenHeight) << "title far above Play";
        EXPECT_GE(title.y, play.y + play.h) << "title over Play";
        EXPECT_LE(exit.y - (hint.y + hint.h), 0.15f * screenHeight) << "hint far below Exit";
        EXPECT_GE(exit.y, hint.y + hint.h) << "hint over Exit";
        EXPECT_GE(hint.y, strip.y + strip.h) << "hint in the banner strip";

        settings->setActive(true);
        root.layout();
        EXPECT_FALSE(overlap(rectOf(e, "Title"), rectOf(e, "SettingsPanel"))) << "title runs into the settings panel";
        e.shutdown();
    }
}

}  // namespace
