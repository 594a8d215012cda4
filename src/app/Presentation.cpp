/*
 * Opens a window with its renderer and canvas, or settles for a headless run, then draws, captures
 * and times the frames. Everything lives in one Parts object, and its window pointer decides the
 * mode: while it is null, pumping events, presenting and reporting return at once. In a windowed
 * run pumpEvents starts a frame's clock and present stops it after the swap, adding a sample that
 * report later sums up. The destructor takes down the input bindings first, then the graphics
 * objects, and the window last.
 */
#include "app/Presentation.h"

#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/input/WidgetPress.h"
#include "platform/window/DesktopKeyMap.h"
#include "platform/log/Log.h"
#include "platform/render/Canvas.h"
#include "platform/render/DrawList.h"
#include "platform/render/GlCanvas.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Images.h"
#include "platform/ui/Widgets.h"
#include "platform/window/SdlWindow.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace game {

namespace fs = std::filesystem;

// The window and the canvas are set together, so a non-null window also means a canvas to draw on.
// The renderer starts as the null one and is replaced in the same step.
struct Presentation::Parts {
    GameOptions options;
    std::shared_ptr<engine::SdlWindow> window;
    std::unique_ptr<engine::Renderer> renderer = std::make_unique<engine::NullRenderer>();  // the GL one with a window
    std::shared_ptr<engine::GlCanvas> canvas;
    engine::DrawListBuilder builder;
    engine::DrawList list;
    // Set at the first failed screenshot, so that a run taking many of them logs the error once
    // instead of at each frame.
    bool screenshotFailed = false;
    std::string noWindow;  // why a run that wanted a window has none
    std::string hint;      // what to do about it
    // Frame times: from the frame's start (its events) to the frame shown, in milliseconds.
    std::chrono::steady_clock::time_point frameStart;
    // True between pumpEvents and the present that follows it; a present without a pump before it
    // adds no sample.
    bool frameStarted = false;
    std::vector<float> frameMs;
    int canvasDrawCalls = 0;
};

namespace {

// Checks only the environment, before any window is tried. A variable that is set but empty counts
// as unset.
bool hasDisplay() {
#ifdef __EMSCRIPTEN__
    return true;  // the page's canvas
#endif
    const auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// A failure ends here as a log line: the run goes on, and later screenshots are still tried.
void writeScreenshot(Presentation::Parts& p, const std::string& file) {
    try {
        if (const fs::path parent = fs::path(file).parent_path(); !parent.empty()) {
            std::error_code ec;
            // The error code, not the return value, tells failure: create_directories also returns
            // false when the folder already exists.
            fs::create_directories(parent, ec);
            if (ec) throw engine::Exception("cannot create the folder " + parent.string() + " for " + file + ": " + ec.message());
        }
        engine::writePng(file, p.renderer->readPixels(p.window->drawableWidth(), p.window->drawableHeight()));
    } catch (const std::exception& e) {
        if (!p.screenshotFailed) engine::log::error(std::string("screenshot: ") + e.what());
        p.screenshotFailed = true;
    }
}

// The desktop key table, for every run: keys from a window, from an input script or from the
// demo player press the same on-screen widgets. A table that cannot be read is one error, and the
// keys are then only keys.
void bindDesktopKeys(const GameOptions& o) {
    // Installed before the check for the key table, so a run whose content has no table still has
    // it.
    engine::pressWidgetsWithTouches(engine::locateWidget);
    const std::string keys = (fs::path(o.contentDir) / "desktop_keys.json").string();
    if (!fs::exists(keys)) return;
    try {
        engine::bindKeysToWidgets(engine::input(), engine::DesktopKeyMap::load(keys));
    } catch (const engine::Exception& e) {
        engine::log::error(e.what());
    }
}

}  // namespace

// Headless until open() fills in the window.
Presentation::Presentation(const GameOptions& options) : parts_(std::make_unique<Parts>()) { parts_->options = options; }

Presentation::~Presentation() {
    // Undone for headless runs too, since open() binds the keys before it knows whether there will
    // be a window.
    engine::bindKeysToWidgets(engine::input(), {});
    engine::setWidgetPressHandler({});
    if (!parts_->window) return;
    // GL objects go while their context still exists.
    engine::setCanvas(nullptr);
    parts_->canvas.reset();
    parts_->renderer.reset();
    engine::setWindow(nullptr);
    parts_->window.reset();
}

// Returns an object in every case handled here; a failed window only leaves the reason in
// noWindow. The constructor is private, hence the plain new instead of make_unique.
std::unique_ptr<Presentation> Presentation::open(const GameOptions& o, const std::string& windowTitle) {
    std::unique_ptr<Presentation> p(new Presentation(o));
    bindDesktopKeys(o);
    // Warns only when a screenshot was asked for, as the run would otherwise end without the file
    // and without a word about it.
    const auto headless = [&o](const std::string& why) {
        if (o.screenshot || o.screenshotEvery)
            engine::log::warning(why.empty() ? "screenshot: a headless run draws nothing; no screenshot is written"
                                             : "screenshot: " + why + "; no screenshot is written");
    };
    if (o.headless) {
        // Asked for, so noWindow stays empty and noWindowLine has nothing to say.
        headless("");
        return p;
    }
    if (!hasDisplay()) {
        p->parts_->noWindow = "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
        p->parts_->hint = "use xvfb-run for a window";
        headless("no window");
        return p;
    }
    engine::Device& device = engine::device();
    try {
        // All three are held in locals until the last one is made. If a step throws, they are
        // destroyed in reverse order, the window last, and Parts keeps its null renderer and null
        // window.
        auto window = engine::SdlWindow::open({.title = windowTitle, .width = device.screenWidth(), .height = device.screenHeight()});
        auto renderer = engine::makeGlRenderer();
        auto canvas = engine::makeGlCanvas(renderer->textures());
        engine::log::info("window: " + std::to_string(window->drawableWidth()) + "x" + std::to_string(window->drawableHeight()) +
                          ", OpenGL " + window->glVersion() + "; " + renderer->describe());
        p->parts_->window = window;
        p->parts_->renderer = std::move(renderer);
        p->parts_->canvas = canvas;
        engine::setWindow(window);
        engine::setCanvas(canvas);
    } catch (const engine::GlContextError& e) {
        p->parts_->noWindow = std::string("window: no OpenGL 3.3 (") + e.what() + ")";
        headless("no window");
    } catch (const std::exception& e) {
        p->parts_->noWindow = std::string("window: ") + e.what();
        headless("no window");
    }
    return p;
}

bool Presentation::windowed() const { return parts_->window != nullptr; }

// Joins the reason, the sound and, if there is one, the hint: "no display (...): running headless:
// no window, <sound>; use xvfb-run for a window".
std::string Presentation::noWindowLine(const std::string& sound) const {
    const Parts& p = *parts_;
    if (p.noWindow.empty()) return "";
    return p.noWindow + ": running headless: no window, " + sound + (p.hint.empty() ? "" : "; " + p.hint);
}

void Presentation::pumpEvents() {
    if (!parts_->window) return;
    // Taken before the events are handled, so their cost counts towards the frame's time.
    parts_->frameStart = std::chrono::steady_clock::now();
    parts_->frameStarted = true;
    parts_->window->pumpEvents(engine::input(), engine::device());
}

void Presentation::report() const {
    const Parts& p = *parts_;
    // The first 60 frames (a second at pace) load the scene, compile the shaders and read the
    // textures: the frames after them are the ones a player sees.
    constexpr std::size_t kWarmUp = 60;
    // Going on only with more than 60 samples also keeps ms from being empty, which the index
    // arithmetic and back() below rely on.
    if (!p.window || p.frameMs.size() <= kWarmUp) return;
    std::vector<float> ms(p.frameMs.begin() + kWarmUp, p.frameMs.end());
    std::sort(ms.begin(), ms.end());
    char times[160];
    // The division rounds up: 100 samples give 9599 / 100 - 1 = 94, the 95th smallest; 10 samples
    // give 1049 / 100 - 1 = 9, the largest.
    const std::size_t p95 = std::min(ms.size() - 1, (ms.size() * 95 + 99) / 100 - 1);  // nearest rank: 95% took no longer
    std::snprintf(times, sizeof times, "frame time median %.1f ms, 95th percentile %.1f ms, worst %.1f ms",
                  static_cast<double>(ms[ms.size() / 2]), static_cast<double>(ms[p95]), static_cast<double>(ms.back()));
    const engine::RenderPassCounts& c = p.renderer->passCounts();
    engine::log::info("window: " + std::to_string(ms.size()) + " frames after the first 60, " + times +
                      "; draw calls of the last frame " +
                      std::to_string(c.total() + p.canvasDrawCalls) + " (shadow map " + std::to_string(c.shadow) + ", scene " +
                      std::to_string(c.scene) + ", sky " + std::to_string(c.sky) + ", anti-aliasing " + std::to_string(c.post) +
                      ", 2D " + std::to_string(p.canvasDrawCalls) +
                      ")");
}

// The order matters: the scene, the canvas over it, the after-draw hooks, the screenshots, then
// the swap.
void Presentation::present(engine::Engine& engine, bool lastFrame) {
    Parts& p = *parts_;
    if (!p.window) return;
    const int width = p.window->drawableWidth(), height = p.window->drawableHeight();
    p.builder.build(engine, width, height, p.list);
    // Filled in after the build and before drawScene, which receives the list: the rows at the
    // bottom that the canvas covers with opaque pixels.
    p.list.view.coveredBottomRows = p.canvas->opaqueBottomRows(width, height);
    p.renderer->drawScene(p.list, p.builder);
    p.canvas->draw(width, height);
    p.canvasDrawCalls = p.canvas->drawCalls();
    p.window->runAfterDrawHooks();
    const auto frame = engine.time().frameCount;
    // With an interval of 30, frames 30, 60 and 90 are written. The number is padded to six digits
    // (frame-000030.png), so the files sort by name in frame order.
    if (p.options.screenshotEvery && frame % *p.options.screenshotEvery == 0) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(frame));
        writeScreenshot(p, (fs::path(p.options.screenshotDir) / name).string());
    }
    if (lastFrame && p.options.screenshot) writeScreenshot(p, *p.options.screenshot);
    // Comes after the screenshots because a swap leaves the back buffer's contents undefined.
    p.window->swapBuffers();
    if (p.frameStarted) {
        // The sample includes the swap and any screenshot written in this frame, so a capturing
        // run reports longer times.
        p.frameMs.push_back(std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - p.frameStart).count());
        p.frameStarted = false;
    }
}

void Presentation::forgetImage(const std::string& resourcePath) {
    if (parts_->renderer) parts_->renderer->forgetImage(resourcePath);
}

}  // namespace game
