// The renderer on a level-sized scene: 1,000 boxes (a floor, walls and crates in a few colours,
// some textured) with a camera and a light, and 100 UI-like canvas items (rounded panels,
// labels, icons) on top.
//
//   build/release/bench/render/render_bench                       # the draw list only
//   tests/support/with-display.sh build/release/bench/render/render_bench   # also the GL frame
//
// BuildDrawList is the CPU cost of turning the scene into the frame's sorted draw list. DrawFrame
// is a whole frame in a 1280x720 window: the draw list, the scene, the canvas, then glFinish so
// that the time includes the (software, under Xvfb) rasterisation; the buffer swap and vsync are
// left out. Without a display DrawFrame reports an error and is skipped.

#include "platform/core/Engine.h"
#include "platform/render/Canvas.h"
#include "platform/render/DrawList.h"
#include "platform/render/GlCanvas.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/Images.h"
#include "platform/resources/Resources.h"
#include "platform/window/SdlWindow.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
using namespace engine;

// 1,000 boxes: a floor of 20 x 40 tiles, two walls of 60 blocks each, and 80 crates, in four
// colours; every tenth crate is textured.
void buildLevel(Engine& e) {
    registerRenderComponents(registry());
    Object& cam = e.createObject("Camera");
    cam.transform().localPosition = {0, 1.7f, 0};
    cam.transform().localRotation = Quat::euler(8, 0, 0);
    cam.addComponent<Camera>();
    e.createObject("Sun").addComponent<DirectionalLight>();
    const auto box = [&](Vec3 p, Vec3 s, Color c, const char* texture = "") {
        Object& o = e.createObject("Box");
        o.transform().localPosition = p;
        o.transform().localScale = s;
        auto* m = o.addComponent<MeshRenderer>();
        m->color = c;
        m->texture = texture;
    };
    int count = 0;
    for (int x = 0; x < 20; ++x)
        for (int z = 0; z < 40; ++z, ++count)
            box({static_cast<float>(x) - 10, -0.05f, static_cast<float>(z) - 2}, {1, 0.1f, 1},
                (x + z) % 2 ? Color{0.6f, 0.57f, 0.5f, 1} : Color{0.52f, 0.49f, 0.43f, 1});
    for (int i = 0; i < 60; ++i, count += 2) {
        box({-10.5f, 1.5f, static_cast<float>(i) * 0.7f - 2}, {1, 3, 0.7f}, {0.42f, 0.48f, 0.58f, 1});
        box({10.5f, 1.5f, static_cast<float>(i) * 0.7f - 2}, {1, 3, 0.7f}, {0.42f, 0.48f, 0.58f, 1});
    }
    for (int i = 0; count < 1000; ++i, ++count)
        box({static_cast<float>(i % 9) * 2 - 8, 0.5f, static_cast<float>(i / 9) * 4 + 3}, {1, 1, 1},
            {0.5f, 0.56f, 0.66f, 1}, i % 10 == 0 ? "Image/crate" : "");
}

// 100 items as a HUD and a menu would submit them.
void submitUi(Canvas& c) {
    for (int i = 0; i < 40; ++i)
        c.fillRect({20.0f + static_cast<float>(i % 8) * 150, 20.0f + static_cast<float>(i / 8) * 60, 140, 50},
                   {0.1f, 0.12f, 0.16f, 0.8f}, 0, 10);
    for (int i = 0; i < 40; ++i)
        c.text({20.0f + static_cast<float>(i % 8) * 150, 20.0f + static_cast<float>(i / 8) * 60, 140, 50},
               "Item " + std::to_string(i), {.font = "", .size = 22, .align = TextAlign::Center}, 1);
    for (int i = 0; i < 20; ++i)
        c.image({20.0f + static_cast<float>(i) * 60, 640, 48, 48}, "Image/icon", {1, 1, 1, 1}, 2);
}

void BuildDrawList(benchmark::State& state) {
    Engine e;
    buildLevel(e);
    e.runFrame();
    DrawListBuilder builder;
    DrawList list;
    for (auto _ : state) {
        builder.build(e, 1280, 720, list);
        benchmark::DoNotOptimize(list.items.data());
    }
    state.counters["meshes"] = static_cast<double>(list.items.size());
}
BENCHMARK(BuildDrawList)->Unit(benchmark::kMicrosecond);

void DrawFrame(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no display: run under tests/support/with-display.sh (Xvfb)");
        return;
    }
    // A content folder with the crate texture and the icon.
    const std::filesystem::path content = std::filesystem::temp_directory_path() / "render-bench-content";
    std::filesystem::create_directories(content / "Resources" / "Image");
    ImagePixels img;
    img.width = img.height = 64;
    for (int i = 0; i < 64 * 64; ++i) img.rgba.insert(img.rgba.end(), {180, static_cast<std::uint8_t>(i % 256), 90, 255});
    writePng((content / "Resources" / "Image" / "crate.png").string(), img);
    writePng((content / "Resources" / "Image" / "icon.png").string(), img);
    setResources(std::make_shared<Resources>(content.string()));

    auto window = SdlWindow::open({.width = 1280, .height = 720, .vsync = false});
    Engine e;
    buildLevel(e);
    e.runFrame();
    GlRenderer renderer;
    GlCanvas canvas(renderer.textures());
    DrawListBuilder builder;
    DrawList list;
    int sceneCalls = 0, canvasCalls = 0;
    for (auto _ : state) {
        builder.build(e, 1280, 720, list);
        renderer.drawScene(list, builder);
        submitUi(canvas);
        canvas.draw(1280, 720);
        glFinish();
        sceneCalls = renderer.drawCalls();
        canvasCalls = canvas.drawCalls();
    }
    state.counters["scene_draw_calls"] = sceneCalls;
    state.counters["canvas_draw_calls"] = canvasCalls;
    if (const char* shot = std::getenv("RENDER_BENCH_SCREENSHOT")) {
        builder.build(e, 1280, 720, list);
        renderer.drawScene(list, builder);
        submitUi(canvas);
        canvas.draw(1280, 720);
        writePng(shot, renderer.readPixels(1280, 720));
    }
    setResources(nullptr);
    std::filesystem::remove_all(content);
}
BENCHMARK(DrawFrame)->Unit(benchmark::kMillisecond);

}  // namespace
