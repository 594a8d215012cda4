// The OpenGL renderer and canvas in a real window on a virtual display, read back pixel by pixel.
#include "RenderSceneFixture.h"

#include "platform/log/Log.h"
#include "platform/render/GlCanvas.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Shaders.h"
#include "platform/resources/Resources.h"
#include "platform/window/SdlWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

namespace {
using namespace engine;
using ::testing::HasSubstr;

// Draws small scenes and canvas items with OpenGL into a 320 by 200 window and compares the pixels
// read back with colours worked out by hand. Canvas tests queue items and let the fixture draw
// them over an empty black frame; scene tests load objects from JSON, build a draw list, render it
// and look up the pixel where a world point lands. Draw call and pass counters show how the work
// was done where the picture alone cannot. Failures to read a file are counted in a memory log
// sink.
constexpr int kW = 320, kH = 200;

// Alpha is left out, so comparisons concern only the colour that reached the window. The defaulted
// equality is exact; blended or lit values are compared with a tolerance or a threshold instead.
struct Px {
    int r, g, b;
    bool operator==(const Px&) const = default;
};
// GoogleTest finds this operator through the namespace of Px and uses it to print the colours when
// an expectation fails.
std::ostream& operator<<(std::ostream& o, const Px& p) { return o << "(" << p.r << ", " << p.g << ", " << p.b << ")"; }

// Each test gets its own window, renderer and canvas, so textures already read, kept shadow maps
// and errors already reported do not carry over from one test to the next.
class GlDrawing : public engine::test::RenderScene {
protected:
    // The window comes first because the renderer needs a current OpenGL context, and the canvas
    // comes after the renderer because it draws with the renderer's textures. The sample files
    // include unreadable ones on purpose: a picture and a font with plain text inside, and a font
    // pointer whose target does not exist.
    void SetUp() override {
        RenderScene::SetUp();
        log::setTerminal(false);
        log::addSink(sink);
        window = SdlWindow::open({.width = kW, .height = kH});
        renderer = std::make_unique<GlRenderer>();
        canvas = std::make_unique<GlCanvas>(renderer->textures());
        std::filesystem::create_directories(folder / "Resources" / "Image");
        std::filesystem::create_directories(folder / "Resources" / "Fonts");
        ImagePixels green;
        green.width = green.height = 4;
        // Sixteen pixels fill the 4 by 4 image; each is opaque green, so a stretched copy has the
        // same colour wherever it is sampled.
        for (int i = 0; i < 16; ++i) green.rgba.insert(green.rgba.end(), {0, 255, 0, 255});
        writePng((folder / "Resources" / "Image" / "green.png").string(), green);
        ImagePixels halves;  // red on the left, green on the right
        halves.width = 2;
        halves.height = 1;
        halves.rgba = {255, 0, 0, 255, 0, 255, 0, 255};
        writePng((folder / "Resources" / "Image" / "halves.png").string(), halves);
        std::ofstream(folder / "Resources" / "Image" / "broken.png") << "not a picture";
        std::ofstream(folder / "Resources" / "Fonts" / "broken.ttf") << "not a font";
        std::ofstream(folder / "Resources" / "Fonts" / "korean.font") << "/usr/share/fonts/truetype/nanum/NanumGothic.ttf\n";
        std::ofstream(folder / "Resources" / "Fonts" / "gone.font") << "/nowhere/Missing.ttf\n";
        setResources(std::make_shared<Resources>(folder.path().string()));
    }
    // Takes things down in the reverse order of their making: the canvas refers to the renderer's
    // textures, and the renderer's OpenGL objects have to be released while the window's context
    // still exists.
    void TearDown() override {
        canvas.reset();
        renderer.reset();
        window.reset();
        setResources(nullptr);
        log::removeSink(sink);
        log::setTerminal(true);
    }

    // Draws an empty scene (black), then the canvas, and reads the frame back.
    ImagePixels drawCanvas() {
        // The list has a size and a clear colour but no camera, so drawing it only clears the
        // window. The scene has to be drawn before the canvas, or that clear would wipe out the
        // items. Drawing also empties the canvas, so a test must queue its items again for a
        // second frame.
        DrawList empty;
        empty.view.width = kW;
        empty.view.height = kH;
        empty.view.clearColor = {0, 0, 0, 1};
        renderer->drawScene(empty, builder);
        canvas->draw(kW, kH);
        return renderer->readPixels(kW, kH);
    }
    // Row 0 is the top of the window, as in canvas coordinates. The row length is fixed at kW, so
    // this fits only images read back at full window size, and x and y are not checked: they must
    // lie inside the window. Pixel (20, 20) starts at byte (20 * 320 + 20) * 4 = 25680.
    static Px at(const ImagePixels& img, int x, int y) {
        const auto* p = &img.rgba[(static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    static int count(const ImagePixels& img, const std::function<bool(Px)>& matches) {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) n += matches(at(img, x, y)) ? 1 : 0;
        return n;
    }
    // Counts only entries of type Error that contain the text. Tests expect exactly 1, which fails
    // both when a problem goes unreported and when it is reported again on each use.
    int errorsNaming(const std::string& text) const {
        int n = 0;
        for (const LogEntry& e : sink->entries()) n += e.type == LogType::Error && e.message.find(text) != std::string::npos;
        return n;
    }

    std::shared_ptr<MemoryLogSink> sink = std::make_shared<MemoryLogSink>();
    std::shared_ptr<SdlWindow> window;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<GlCanvas> canvas;
    DrawListBuilder builder;

    // Draws the scene and returns the pixel where a world point lands.
    std::function<Px(Vec3)> drawScene(Engine& e) {
        // The same builder that filled the list is passed on to the renderer with it. The frame is
        // kept in shot, so a test can also read it directly without naming a world point.
        builder.build(e, kW, kH, list);
        renderer->drawScene(list, builder);
        shot = renderer->readPixels(kW, kH);
        // The returned function captures the fixture, not a copy of the frame. After another call
        // to drawScene, a function kept from an earlier one reads the new camera and the new
        // picture, so values of the old frame must be taken before that.
        return [this](Vec3 p) {
            const Vec3 ndc = list.view.projection.transformPoint(list.view.view.transformPoint(p));
            // Maps the range -1 to 1 onto the window and flips y, which points up in the
            // projection but down in the image: (0, 0) lands on pixel (160, 100). The clamp keeps
            // x = 1, which would give column 320, on column 319. It also means that a point out of
            // view quietly returns an edge pixel.
            return at(shot, std::clamp(static_cast<int>((ndc.x + 1) / 2 * kW), 0, kW - 1),
                      std::clamp(static_cast<int>((1 - ndc.y) / 2 * kH), 0, kH - 1));
        };
    }
    // Both members belong to the latest call of drawScene. Some tests declare a local list of the
    // same name, which hides this one and leaves it untouched.
    DrawList list;
    ImagePixels shot;
};

// The colour that stands in for an image or font that could not be read.
const Px kMagenta{255, 0, 255};

TEST_F(GlDrawing, TheShadersAlsoCompileAsOpenGlEs3) {
    // The desktop context compiles the ES 3.00 text when Mesa offers ES 3.0 compatibility; the
    // same text is what a phone port compiles.
    if (!SDL_GL_ExtensionSupported("GL_ARB_ES3_compatibility")) GTEST_SKIP() << "no ES 3.0 compatibility here";
    for (auto [vertex, fragment] : {std::pair{kMeshVertexShader, kMeshFragmentShader},
                                    std::pair{kSkyVertexShader, kSkyFragmentShader},
                                    std::pair{kShadowVertexShader, kShadowFragmentShader},
                                    std::pair{kFxaaVertexShader, kFxaaFragmentShader},
                                    std::pair{kCanvasVertexShader, kCanvasFragmentShader},
                                    std::pair{kCanvasVertexShader, kCanvasSquareFragmentShader}}) {
        // The exception is caught inside the loop, so one pair that fails to build is reported
        // with its message and the remaining pairs are still tried.
        try {
            glDeleteProgram(buildProgram(vertex, fragment, /*es*/ true));
        } catch (const Exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST_F(GlDrawing, LaterDepthsCoverEarlierOnesWhateverTheSubmissionOrder) {
    canvas->fillRect({10, 10, 100, 100}, {0, 0, 1, 1}, 5);   // blue on top
    canvas->fillRect({50, 50, 100, 100}, {1, 0, 0, 1}, 1);   // red below, though submitted later
    canvas->fillRect({200, 10, 50, 50}, {0, 1, 0, 1}, 1);
    const ImagePixels img = drawCanvas();
    // The two rectangles overlap from 50 to 110 on both axes, so this pixel belongs to both and
    // depth 5 must win over depth 1. The pixel at (140, 140) lies in the red one alone.
    EXPECT_EQ(at(img, 80, 80), (Px{0, 0, 255}));
    EXPECT_EQ(at(img, 140, 140), (Px{255, 0, 0}));
    EXPECT_EQ(at(img, 20, 20), (Px{0, 0, 255}));
    EXPECT_EQ(at(img, 220, 30), (Px{0, 255, 0}));
    EXPECT_EQ(at(img, 300, 190), (Px{0, 0, 0}));
    EXPECT_TRUE(canvas->items().empty()) << "a frame's items are drawn once";
    EXPECT_EQ(canvas->drawCalls(), 3);
}

TEST_F(GlDrawing, ClipsCutToTheIntersectionOfEveryEnclosingRectangle) {
    canvas->pushClip({0, 0, 100, 100});
    canvas->pushClip({50, 50, 200, 200});
    // The fill asks for the whole window, so whatever stays white is decided by the clips. An item
    // keeps the clip that was in force when it was queued: both are popped again before anything
    // is drawn.
    canvas->fillRect({0, 0, kW, kH}, {1, 1, 1, 1}, 0);
    canvas->popClip();
    canvas->fillRect({0, 0, 30, 30}, {1, 0, 0, 1}, 0);
    canvas->popClip();
    canvas->fillRect({280, 160, 40, 40}, {0, 1, 0, 1}, 0);
    const ImagePixels img = drawCanvas();
    // The clips overlap from 50 to 100 on both axes, which leaves 2500 pixels. Counting over the
    // whole window also catches white that leaks out anywhere else.
    EXPECT_EQ(count(img, [](Px p) { return p == Px{255, 255, 255}; }), 50 * 50) << "only the overlap of both clips";
    EXPECT_EQ(at(img, 75, 75), (Px{255, 255, 255}));
    EXPECT_EQ(at(img, 10, 10), (Px{255, 0, 0}));
    EXPECT_EQ(at(img, 300, 180), (Px{0, 255, 0}));
}

TEST_F(GlDrawing, ImagesAreStretchedAndTintedAndAnUnreadableOneIsMagentaAfterOneError) {
    canvas->image({0, 0, 40, 40}, "Image/green", {1, 1, 1, 1}, 0);
    canvas->image({50, 0, 40, 40}, "Image/green", {0.5f, 0.5f, 0.5f, 1}, 0);
    canvas->image({100, 0, 40, 40}, "Image/broken", {1, 1, 1, 1}, 0);
    // The dark tint would turn the placeholder into a dim purple if it were applied, so the exact
    // comparison below shows that it is not.
    canvas->image({150, 0, 40, 40}, "Image/absent", {0.2f, 0.2f, 0.2f, 1}, 0);
    ImagePixels img = drawCanvas();
    EXPECT_EQ(at(img, 20, 20), (Px{0, 255, 0}));
    // Half of 255 is 127.5, so the tolerance allows for rounding either way.
    EXPECT_NEAR(at(img, 70, 20).g, 128, 2);
    EXPECT_EQ(at(img, 120, 20), kMagenta);
    EXPECT_EQ(at(img, 170, 20), kMagenta) << "the placeholder is not tinted";
    // A second frame asks for the same broken image, to show that it stays magenta without a
    // second error in the log.
    canvas->image({100, 0, 40, 40}, "Image/broken", {1, 1, 1, 1}, 0);
    img = drawCanvas();
    EXPECT_EQ(at(img, 120, 20), kMagenta);
    // A file that exists but cannot be decoded is reported by its full path, while an absent image
    // is reported by the name it was asked for.
    EXPECT_EQ(errorsNaming((folder / "Resources" / "Image" / "broken.png").string()), 1) << "reported once, naming the file";
    EXPECT_EQ(errorsNaming("Image/absent"), 1);
}

TEST_F(GlDrawing, TextIsDrawnInItsColourAndAFontThatCannotBeReadIsAMagentaBox) {
    const TextStyle style{.font = "", .size = 32, .color = {1, 1, 0, 1}};
    canvas->text({0, 0, 160, 60}, "Hello", style, 0);
    canvas->text({0, 60, 160, 60}, "\xED\x95\x9C\xEA\xB5\xAD", {.font = "Fonts/korean", .size = 32, .color = {1, 1, 1, 1}}, 0);
    canvas->text({0, 120, 160, 60}, "Broken", {.font = "Fonts/broken", .size = 32}, 0);
    canvas->text({170, 120, 150, 60}, "Gone", {.font = "Fonts/gone", .size = 32}, 0);
    const ImagePixels img = drawCanvas();
    // The four texts are told apart by place: the yellow one in rows 0 to 59, the Korean one in
    // rows 60 to 119 and both unreadable ones below. Those are split at x 160, so magentaTop
    // counts the left box and magentaBottom the right one.
    int yellow = 0, white = 0, magentaTop = 0, magentaBottom = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Px p = at(img, x, y);
            if (y < 60 && p.r > 200 && p.g > 200 && p.b < 40) ++yellow;
            // Only pure white counts here, which leaves out the smoothed edges of the glyphs.
            if (y >= 60 && y < 120 && p == Px{255, 255, 255}) ++white;
            if (y >= 120 && p == kMagenta) (x < 160 ? magentaTop : magentaBottom)++;
        }
    EXPECT_GT(yellow, 100) << "glyphs in the style's colour";
    EXPECT_GT(white, 100) << "Korean glyphs from the named font";
    EXPECT_GT(magentaTop, 500);
    EXPECT_GT(magentaBottom, 500);
    EXPECT_EQ(errorsNaming((folder / "Resources" / "Fonts" / "broken.ttf").string()), 1);
    // For a pointer file the error names the font it points to, not the .font file itself.
    EXPECT_EQ(errorsNaming("/nowhere/Missing.ttf"), 1);
}

TEST_F(GlDrawing, MeshesOfOneShapeAndMaterialShareADrawCallAndABrokenTextureIsMagenta) {
    // Written before the first draw, because a texture is read once and then kept.
    std::ofstream(folder / "Resources" / "Image" / "wall.png") << "broken too";
    Engine& e = load(R"(
      {"name": "Cam", "components": [{"type": "Camera", "fields": {"clearColor": [0, 0, 0], "fogStart": 100, "fogEnd": 200}}]},
      {"name": "Sun", "components": [{"type": "DirectionalLight", "fields": {"direction": [0, 0, 1], "ambient": [0, 0, 0]}}]},
      {"name": "A", "position": [-1.5, 0, 5], "components": [{"type": "MeshRenderer", "fields": {"color": [1, 0, 0]}}]},
      {"name": "B", "position": [0, 0, 5], "components": [{"type": "MeshRenderer", "fields": {"color": [0, 1, 0]}}]},
      {"name": "C", "position": [1.5, 0, 5], "components": [{"type": "MeshRenderer", "fields": {"texture": "Image/wall"}}]},
      {"name": "D", "position": [0, 1.5, 5], "components": [{"type": "MeshRenderer", "fields": {"shape": "sphere", "color": [0, 0, 1]}}]})");
    DrawList list;
    builder.build(e, kW, kH, list);
    renderer->drawScene(list, builder);
    // A and B share a draw call although their colours differ, so colour does not split a run. The
    // texture separates C from them, and the shape separates D.
    EXPECT_EQ(renderer->drawCalls(), 3) << "two plain boxes, one sphere, one textured box: three runs";
    const ImagePixels img = renderer->readPixels(kW, kH);
    // The light shines along +Z, straight onto the faces the camera sees.
    const auto project = [&](Vec3 p) {
        const Vec3 ndc = list.view.projection.transformPoint(list.view.view.transformPoint(p));
        return std::pair{static_cast<int>((ndc.x + 1) / 2 * kW), static_cast<int>((1 - ndc.y) / 2 * kH)};
    };
    // The boxes are one unit deep and centred at z 5, so their front faces lie at z 4.5. The
    // projected points have to be on those faces, not at the centres.
    const auto [ax, ay] = project({-1.5f, 0, 4.5f});
    const auto [bx, by] = project({0, 0, 4.5f});
    const auto [cx, cy] = project({1.5f, 0, 4.5f});
    const auto [dx, dy] = project({0, 1.5f, 4.5f});
    // With no ambient light and the sun square onto the face, the lit colour is exactly the mesh's
    // own. The sphere's surface curves away from the light, so its pixel only gets a lower bound.
    EXPECT_EQ(at(img, ax, ay), (Px{255, 0, 0}));
    EXPECT_EQ(at(img, bx, by), (Px{0, 255, 0}));
    EXPECT_EQ(at(img, cx, cy), kMagenta);
    EXPECT_GT(at(img, dx, dy).b, 200);
    EXPECT_EQ(at(img, 2, 2), (Px{0, 0, 0}));
    EXPECT_EQ(errorsNaming((folder / "Resources" / "Image" / "wall.png").string()), 1);
}

TEST_F(GlDrawing, FogFadesFarMeshesToTheClearColour) {
    Engine& e = load(R"(
      {"name": "Cam", "components": [{"type": "Camera", "fields": {"clearColor": [0, 0, 1], "fogStart": 10, "fogEnd": 20}}]},
      {"name": "Sun", "components": [{"type": "DirectionalLight", "fields": {"direction": [0, 0, 1], "ambient": [0, 0, 0]}}]},
      {"name": "Near", "position": [-0.6, 0, 4], "components": [{"type": "MeshRenderer", "fields": {"color": [1, 0, 0]}}]},
      {"name": "Mid", "position": [0, 0, 15.5], "scale": [3, 3, 1], "components": [{"type": "MeshRenderer", "fields": {"color": [1, 0, 0]}}]},
      {"name": "Far", "position": [8, 0, 40], "scale": [6, 6, 1], "components": [{"type": "MeshRenderer", "fields": {"color": [1, 0, 0]}}]})");
    DrawList list;
    builder.build(e, kW, kH, list);
    renderer->drawScene(list, builder);
    const ImagePixels img = renderer->readPixels(kW, kH);
    // Unlike the fixture's drawScene, this does not clamp, so the points passed in must lie inside
    // the view.
    const auto project = [&](Vec3 p) {
        const Vec3 ndc = list.view.projection.transformPoint(list.view.view.transformPoint(p));
        return at(img, static_cast<int>((ndc.x + 1) / 2 * kW), static_cast<int>((1 - ndc.y) / 2 * kH));
    };
    EXPECT_EQ(project({-0.6f, 0, 3.5f}), (Px{255, 0, 0})) << "before the fog";
    // The front face of Mid is at z 15.5 - 0.5 = 15, and the fog runs from 10 to 20, so (15 - 10)
    // / (20 - 10) mixes half of the red mesh with half of the blue clear colour.
    const Px mid = project({0, 0, 15});
    EXPECT_NEAR(mid.r, 128, 8) << "half way through the fog";
    EXPECT_NEAR(mid.b, 128, 8);
    EXPECT_EQ(project({8, 0, 39.5f}), (Px{0, 0, 255})) << "past the fog's end only the sky colour";
}

TEST_F(GlDrawing, AMeshsTextureIsMovedByItsOffsetAndRepeatsByTheMetreWhenAsked) {
    // A quad 4 m wide fills the view; the texture is red on its left half, green on its right.
    const auto scene = [&](const std::string& fields) -> Engine& {
        // The extra fields are pasted in right after the texture, so they must be empty or begin
        // with a comma. The sun is black and the ambient light alone lights the quad, so shading
        // cannot disturb the colours. The explicit Engine& return type keeps the lambda from
        // trying to return a copy.
        return load(R"(
          {"name": "Cam", "components": [{"type": "Camera", "fields": {"clearColor": [0, 0, 0], "fogStart": 100, "fogEnd": 200}}]},
          {"name": "Sun", "components": [{"type": "DirectionalLight", "fields": {"color": [0, 0, 0], "ambient": [1.25, 1.25, 1.25], "shadows": false}}]},
          {"name": "Q", "position": [0, 0, 3], "scale": [4, 4, 1], "components": [{"type": "MeshRenderer", "fields":
            {"shape": "quad", "texture": "Image/halves")" + fields + "}}]}");
    };
    const auto red = [](Px p) { return p.r > 200 && p.g < 60; };
    const auto green = [](Px p) { return p.g > 200 && p.r < 60; };
    struct Case {
        const char* what;
        std::string fields;
        float x;  // where on the quad
        bool isRed;
    };
    // Stretched, the quad runs from x -2 to 2 and the image position is (x + 2) / 4: x -1 gives
    // 0.25, red, and x 1 gives 0.75, green. An offset of 0.5 turns these into 0.75 and 1.25, and
    // the latter wraps round to 0.25. By the metre at scale 0.5 the position is (x + 2) * 0.5, so
    // x 0.5 gives 1.25, red again, and x -0.5 gives 0.75, green.
    for (const Case& c : {Case{"stretched, left quarter", "", -1, true}, Case{"stretched, right quarter", "", 1, false},
                          Case{"moved by half the image", R"(, "textureOffset": [0.5, 0])", -1, false},
                          Case{"moved by half the image", R"(, "textureOffset": [0.5, 0])", 1, true},
                          Case{"twice over 4 m: the second red half", R"(, "textureScale": [0.5, 0.5], "tileByMetre": true)", 0.5f, true},
                          Case{"twice over 4 m: the first green half", R"(, "textureScale": [0.5, 0.5], "tileByMetre": true)", -0.5f, false}}) {
        SCOPED_TRACE(std::string(c.what) + " at x " + std::to_string(c.x));
        // The point lies 1 cm in front of the quad, which lands on the same spot of the picture.
        // Each case loads its scene anew.
        const Px p = drawScene(scene(c.fields))({c.x, 0, 2.99f});
        EXPECT_TRUE(c.isRed ? red(p) : green(p)) << p;
    }
}

// Live reload: a mesh's image that changed on disk is read again once the renderer forgets it.
TEST_F(GlDrawing, AMeshsTextureIsReadAgainOnceItsImageIsForgotten) {
    // Writes the same file each time in one solid colour, so the colour on the screen tells which
    // version of the file was read.
    const auto write = [&](unsigned char r, unsigned char g) {
        ImagePixels img;
        img.width = img.height = 2;
        for (int i = 0; i < 4; ++i) img.rgba.insert(img.rgba.end(), {r, g, 0, 255});
        writePng((folder / "Resources" / "Image" / "swap.png").string(), img);
    };
    write(0, 255);
    Engine& e = load(R"(
      {"name": "Cam", "components": [{"type": "Camera", "fields": {"clearColor": [0, 0, 0], "fogStart": 100, "fogEnd": 200}}]},
      {"name": "Sun", "components": [{"type": "DirectionalLight", "fields": {"color": [0, 0, 0], "ambient": [1.25, 1.25, 1.25], "shadows": false}}]},
      {"name": "Q", "position": [0, 0, 3], "scale": [4, 4, 1], "components": [{"type": "MeshRenderer", "fields":
        {"shape": "quad", "texture": "Image/swap"}}]})");
    const auto green = [](Px p) { return p.g > 200 && p.r < 60; };
    const auto red = [](Px p) { return p.r > 200 && p.g < 60; };
    Px p = drawScene(e)({0, 0, 2.99f});
    // An assertion rather than an expectation, since the later steps mean nothing unless the green
    // version was read first.
    ASSERT_TRUE(green(p)) << p;
    write(255, 0);
    p = drawScene(e)({0, 0, 2.99f});
    EXPECT_TRUE(green(p)) << "read once, kept until forgotten: " << p;
    // The image is forgotten by its resource name, as the mesh refers to it, without folder or
    // extension. Nothing in the scene changes between the two frames, so the new colour can only
    // come from reading the file again.
    renderer->forgetImage("Image/swap");
    p = drawScene(e)({0, 0, 2.99f});
    EXPECT_TRUE(red(p)) << "read again after the file changed: " << p;
}

TEST_F(GlDrawing, ABoxShadowsTheGroundUnderTheLightAndOneWithShadowsOffDoesNot) {
    // The sun shines straight down; two boxes hover 2 m over a white ground seen from above.
    Engine& e = load(R"(
      {"name": "Cam", "position": [0, 7, -7], "rotation": [45, 0, 0], "components": [{"type": "Camera", "fields": {
        "clearColor": [0, 0, 0], "fogStart": 100, "fogEnd": 200}}]},
      {"name": "Sun", "components": [{"type": "DirectionalLight", "fields": {"direction": [0, -1, 0], "ambient": [0.2, 0.2, 0.2]}}]},
      {"name": "Ground", "scale": [20, 1, 20], "components": [{"type": "MeshRenderer", "fields": {"shape": "plane"}}]},
      {"name": "Caster", "position": [-2, 2, 0], "scale": [1.5, 0.5, 1.5], "components": [{"type": "MeshRenderer"}]},
      {"name": "Ghost", "position": [2, 2, 0], "scale": [1.5, 0.5, 1.5], "components": [{"type": "MeshRenderer", "fields": {"castShadows": false}}]})");
    const auto pixel = drawScene(e);
    ASSERT_TRUE(list.view.shadows);
    // The points lie on the ground below the boxes, and the camera sees them under the boxes'
    // edges: its line of sight to z 0 is at height 0.75 where it passes z -0.75, while the boxes'
    // undersides are at 1.75. Ambient light alone gives 0.2 * 255 = 51, and with the sun the sum
    // reaches full white, so the limits of 70 and 230 leave a wide margin.
    const Px shaded = pixel({-2, 0, 0}), lit = pixel({2, 0, 0}), open = pixel({0, 0, 3});
    EXPECT_LT(shaded.r, 70) << "only the ambient reaches the ground under the box: " << shaded;
    EXPECT_GT(lit.r, 230) << "under the box that casts no shadow the sun reaches the ground: " << lit;
    EXPECT_GT(open.r, 230) << open;

    // Changes the component in place; the next drawScene builds the list anew and picks the
    // setting up.
    e.find("Sun")->getComponent<DirectionalLight>()->shadows = false;
    EXPECT_GT(drawScene(e)({-2, 0, 0}).r, 230) << "a light without shadows lights the ground everywhere";
}

TEST_F(GlDrawing, TheSkyTurnsFromTheClearColourAtTheHorizonToTheSkyColourOverhead) {
    // Looking up 45 degrees: the view runs from 15 degrees over the horizon to 75.
    Engine& e = load(R"(
      {"name": "Cam", "rotation": [-45, 0, 0], "components": [{"type": "Camera", "fields": {
        "clearColor": [1, 0, 0], "skyColor": [0, 0, 1]}}]},
      {"name": "Sun", "components": [{"type": "DirectionalLight", "fields": {"direction": [0, -1, 0.3], "color": [0, 0, 0]}}]},
      {"name": "Far", "position": [0, 0, -50], "components": [{"type": "MeshRenderer"}]})");
    // The returned function is not needed: sky has no world point to project, so the rows are read
    // from shot. The only mesh lies behind the camera and hides none of the sky.
    drawScene(e);
    const Px top = at(shot, kW / 2, 2), bottom = at(shot, kW / 2, kH - 3);
    EXPECT_GT(top.b, 230) << "overhead: the sky colour " << top;
    EXPECT_LT(top.r, 40) << top;
    EXPECT_GT(bottom.r, 90) << "low: part way to the clear colour " << bottom;
    // Compares the two ends of the picture, so that a sky of one uniform colour would not pass.
    EXPECT_GT(bottom.r, top.r + 60);
    EXPECT_EQ(renderer->passCounts().sky, 1);
}

TEST_F(GlDrawing, AnOpaqueFillCoversTheSamePixelsAsABlendedOneAndWhatIsDrawnLaterStillBlendsOverIt) {
    // An opaque fill with square corners is a scissored clear: the same pixels as a quad, even at
    // fractional edges and inside a fractional clip.
    const auto covered = [&](Color color, std::optional<Rect> clip) {
        if (clip) canvas->pushClip(*clip);
        // Both the position and the size are fractional, so an edge rounded differently by the two
        // ways of drawing would show as an extra or missing row or column.
        canvas->fillRect({10.4f, 20.6f, 30.2f, 10.5f}, color, 0);
        if (clip) canvas->popClip();
        const ImagePixels img = drawCanvas();
        EXPECT_EQ(canvas->drawCalls(), 1);
        std::vector<std::pair<int, int>> pixels;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (at(img, x, y).g > 0) pixels.emplace_back(x, y);
        return pixels;
    };
    for (const std::optional<Rect>& clip : {std::optional<Rect>(), std::optional<Rect>(Rect{12.7f, 18.2f, 20.6f, 9.3f})}) {
        const auto opaque = covered({1, 1, 1, 1}, clip);
        // An alpha of 0.99 is enough to send the fill through blending, while it still leaves a
        // clearly visible colour.
        EXPECT_EQ(opaque, covered({1, 1, 1, 0.99f}, clip)) << (clip ? "clipped" : "unclipped");
        // The rectangle spans x 10.4 to 40.6 and y 20.6 to 31.1. Pixel centres lie at halves, so
        // columns 10 to 40 are inside, which is 31, and rows 21 to 30, which is 10; row 20 is out
        // because its centre is at 20.5.
        if (!clip) EXPECT_EQ(opaque.size(), 31u * 10u) << "the pixels whose centres lie inside the rectangle";
    }

    canvas->fillRect({0, 0, 100, 100}, {1, 1, 1, 1}, 0);
    // Puts a blended fill between two opaque ones, so a renderer that did its clears ahead of the
    // blending would get the order of depths wrong.
    canvas->fillRect({50, 0, 100, 100}, {1, 0, 0, 0.5f}, 1);
    canvas->fillRect({0, 50, 40, 40}, {0, 0, 1, 1}, 2);
    const ImagePixels img = drawCanvas();
    EXPECT_EQ(at(img, 20, 20), (Px{255, 255, 255}));
    const Px blended = at(img, 70, 20);
    EXPECT_EQ(blended.r, 255);
    EXPECT_NEAR(blended.g, 128, 2) << "half red over the white fill";
    EXPECT_EQ(at(img, 20, 70), (Px{0, 0, 255})) << "a later opaque fill covers the earlier ones";
    // Here the half red lies over the black window and not over the white fill, which gives 128
    // without any green or blue.
    EXPECT_EQ(at(img, 120, 20), (Px{128, 0, 0}));
}

TEST_F(GlDrawing, RoundedAndSquareBlendedFillsKeepTheirOwnCornersWhenInterleaved) {
    // Square items take a cheaper program than rounded ones; a run that switches between them
    // must give each item its own rectangle, colour and corners.
    const Color half{0, 1, 0, 0.5f};
    const Rect rounded1{10, 10, 60, 60}, square{90, 10, 60, 60}, rounded2{170, 10, 60, 60};
    // The rising depths fix the drawing order as rounded, square, rounded, square, so the program
    // has to change between each item and the next.
    canvas->fillRect(rounded1, half, 0, 20);
    canvas->fillRect(square, half, 1);
    canvas->fillRect(rounded2, half, 2, 20);
    canvas->fillRect({10, 100, 60, 60}, half, 3);
    const ImagePixels img = drawCanvas();
    for (const Rect& r : {rounded1, square, rounded2}) {
        const bool round = r.x != square.x;
        const int x0 = static_cast<int>(r.x), y0 = static_cast<int>(r.y);
        EXPECT_NEAR(at(img, x0 + 30, y0 + 30).g, 128, 2) << "centre of the fill at x " << r.x;
        // With a radius of 20, the centre of the corner pixel is 18.5 away from the arc's centre
        // on each axis, about 26 in all, so a rounded fill must leave it black. A square one
        // covers it.
        EXPECT_EQ(at(img, x0 + 1, y0 + 1).g > 0, !round) << "corner of the fill at x " << r.x;
        EXPECT_EQ(at(img, x0 + 58, y0 + 58).g > 0, !round) << "far corner of the fill at x " << r.x;
    }
    EXPECT_NEAR(at(img, 11, 101).g, 128, 2) << "a square fill after a rounded one has its corners";
    EXPECT_EQ(at(img, 80, 40).g, 0) << "nothing between the fills";
}

TEST_F(GlDrawing, WithoutACameraTheWindowIsClearedToTheClearColourWithoutAnyPass) {
    // The list is filled by hand instead of by the builder, so it holds a size and a clear colour
    // and no meshes.
    DrawList list;
    list.view.width = kW;
    list.view.height = kH;
    list.view.clearColor = {0.2f, 0.4f, 0.6f, 1};
    renderer->drawScene(list, builder);
    const ImagePixels img = renderer->readPixels(kW, kH);
    // Two opposite corners and the middle show that the clear reaches the whole window. The
    // expected values are 0.2, 0.4 and 0.6 of 255.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{kW / 2, kH / 2}, std::pair{kW - 1, kH - 1}}) {
        const Px p = at(img, x, y);
        EXPECT_NEAR(p.r, 51, 1);
        EXPECT_NEAR(p.g, 102, 1);
        EXPECT_NEAR(p.b, 153, 1);
    }
    EXPECT_EQ(renderer->passCounts().total(), 0) << "nothing of a scene: no shadow map, no sky, no anti-aliasing pass";
}

TEST_F(GlDrawing, KeptShadowsOfStillCastersStayWhileAnotherMovesAndFollowACasterThatMoved) {
    Engine& e = load(R"(
      {"name": "Cam", "position": [0, 7, -7], "rotation": [45, 0, 0], "components": [{"type": "Camera", "fields": {
        "clearColor": [0, 0, 0], "fogStart": 100, "fogEnd": 200}}]},
      {"name": "Sun", "components": [{"type": "DirectionalLight", "fields": {"direction": [0, -1, 0], "ambient": [0.2, 0.2, 0.2]}}]},
      {"name": "Ground", "scale": [20, 1, 20], "components": [{"type": "MeshRenderer", "fields": {"shape": "plane"}}]},
      {"name": "Still", "position": [-3, 2, 0], "scale": [1.5, 0.5, 1.5], "components": [{"type": "MeshRenderer"}]},
      {"name": "Mover", "position": [3, 2, 0], "scale": [1.5, 0.5, 1.5], "components": [{"type": "MeshRenderer"}]})");
    // Draws the unchanged scene n times and returns the lookup for the last frame. n must be at
    // least 1, since an empty std::function throws when it is called.
    const auto frames = [&](int n) {
        std::function<Px(Vec3)> pixel;
        for (int i = 0; i < n; ++i) pixel = drawScene(e);
        return pixel;
    };
    const auto shaded = [](Px p) { return p.r < 70; };
    const auto lit = [](Px p) { return p.r > 230; };

    auto pixel = frames(35);  // every caster has stood still long enough to be kept
    // The counter describes the latest frame alone: the shadows visible below were drawn in
    // earlier frames, and this one made no shadow pass.
    EXPECT_EQ(renderer->passCounts().shadow, 0) << "nothing moved: the kept map is used as it is";
    EXPECT_TRUE(shaded(pixel({-3, 0, 0}))) << pixel({-3, 0, 0});
    EXPECT_TRUE(shaded(pixel({3, 0, 0}))) << pixel({3, 0, 0});

    Object& mover = *e.find("Mover");
    // Six steps of half a metre bring the box to z 3. It is 1.5 deep, so its shadow now covers z
    // 2.25 to 3.75 and has left the old spot at z 0.
    for (int i = 1; i <= 6; ++i) {
        mover.transform().localPosition = {3, 2, 0.5f * static_cast<float>(i)};
        pixel = drawScene(e);
    }
    EXPECT_GT(renderer->passCounts().shadow, 0) << "a moving caster is drawn every frame";
    EXPECT_TRUE(shaded(pixel({-3, 0, 0}))) << "the still caster's shadow stays: " << pixel({-3, 0, 0});
    EXPECT_TRUE(shaded(pixel({3, 0, 3}))) << "the mover's shadow is where it is now: " << pixel({3, 0, 3});
    // Fails if the mover is still in the kept map while it is also drawn at its new place, which
    // would leave two shadows.
    EXPECT_TRUE(lit(pixel({3, 0, 0}))) << "and not where it stood when the map was kept: " << pixel({3, 0, 0});

    pixel = frames(35);  // it stopped: kept again, where it is now
    EXPECT_EQ(renderer->passCounts().shadow, 0);
    EXPECT_TRUE(shaded(pixel({3, 0, 3}))) << pixel({3, 0, 3});
    EXPECT_TRUE(lit(pixel({3, 0, 0}))) << pixel({3, 0, 0});

    e.find("Still")->setActive(false);
    // One frame has to be enough: a caster that disappears must leave the kept map at once,
    // without waiting for the others to stand still for a while.
    pixel = drawScene(e);
    EXPECT_TRUE(lit(pixel({-3, 0, 0}))) << "a caster that is gone leaves no shadow: " << pixel({-3, 0, 0});
    EXPECT_TRUE(shaded(pixel({3, 0, 3}))) << pixel({3, 0, 3});
}

TEST_F(GlDrawing, TheRowsThatOpaqueFullWidthFillsCoverAtTheBottomAreCounted) {
    struct Case {
        const char* what;
        std::vector<std::pair<Rect, Color>> fills;
        std::optional<Rect> clip;
        int rows;
    };
    const Color opaque{0.1f, 0.1f, 0.1f, 1}, translucent{0.1f, 0.1f, 0.1f, 0.9f};
    // Rows count upwards from the bottom edge without a gap. The strips from 170 to 200 and from
    // 120 to 175 overlap and give 80 rows; with the second one ending at 160, only the lowest 30
    // count. A top edge at 150.3 still covers row 150, whose centre is at 150.5. A clip ending at
    // 180 leaves the bottom row open, so nothing counts.
    const std::vector<Case> cases = {
        {"a strip across the bottom", {{{0, 150, kW, 50}, opaque}}, std::nullopt, 50},
        {"wider than the window", {{{-10, 150.3f, kW + 20, 60}, opaque}}, std::nullopt, 50},
        {"two strips, one over the other", {{{0, 170, kW, 30}, opaque}, {{0, 120, kW, 55}, opaque}}, std::nullopt, 80},
        {"a gap between them", {{{0, 170, kW, 30}, opaque}, {{0, 100, kW, 60}, opaque}}, std::nullopt, 30},
        {"translucent", {{{0, 150, kW, 50}, translucent}}, std::nullopt, 0},
        {"short of the right edge", {{{0, 150, kW - 2, 50}, opaque}}, std::nullopt, 0},
        {"above the bottom edge", {{{0, 100, kW, 50}, opaque}}, std::nullopt, 0},
        {"cut by its clip", {{{0, 150, kW, 50}, opaque}}, Rect{0, 0, kW, 180}, 0},
        {"inside its clip", {{{0, 150, kW, 50}, opaque}}, Rect{0, 0, kW, kH}, 50},
    };
    for (const Case& c : cases) {
        if (c.clip) canvas->pushClip(*c.clip);
        for (const auto& [rect, colour] : c.fills) canvas->fillRect(rect, colour, 0);
        if (c.clip) canvas->popClip();
        // Must be asked before the canvas is drawn, because the answer comes from the queued items
        // and drawing removes them.
        EXPECT_EQ(canvas->opaqueBottomRows(kW, kH), c.rows) << c.what;
        // Drawn only to empty the canvas, so that the fills of one case do not count in the next.
        drawCanvas();
    }
    // The last argument is the corner radius. Otherwise this is the first case again, which gave
    // 50 rows.
    canvas->fillRect({0, 150, kW, 50}, opaque, 0, 4);
    EXPECT_EQ(canvas->opaqueBottomRows(kW, kH), 0) << "rounded corners leave the scene showing";
}

TEST_F(GlDrawing, TheSceneUnderAnOpaqueBottomStripIsSkippedWithoutMovingWhatShowsAboveIt) {
    Engine& e = load(R"(
      {"name": "Cam", "position": [0, 3, -6], "rotation": [20, 0, 0], "components": [{"type": "Camera", "fields": {
        "clearColor": [0.5, 0.6, 0.9], "skyColor": [0.1, 0.2, 0.8], "fogStart": 10, "fogEnd": 30}}]},
      {"name": "Sun", "components": [{"type": "DirectionalLight", "fields": {"direction": [-0.4, -1, 0.3]}}]},
      {"name": "Ground", "scale": [30, 1, 30], "components": [{"type": "MeshRenderer", "fields": {"shape": "plane", "color": [0.7, 0.6, 0.4]}}]},
      {"name": "Box", "position": [0.3, 0.5, 0], "rotation": [0, 30, 0], "components": [{"type": "MeshRenderer", "fields": {"color": [0.9, 0.2, 0.1]}}]},
      {"name": "Ball", "position": [-1.7, 0.6, 2], "components": [{"type": "MeshRenderer", "fields": {"shape": "sphere"}}]})");
    const auto frame = [&](int coveredRows) {
        builder.build(e, kW, kH, list);
        // Set after build, which fills the view, and before drawing, which uses the number to
        // leave out the covered rows.
        list.view.coveredBottomRows = coveredRows;
        renderer->drawScene(list, builder);
        return renderer->readPixels(kW, kH);
    };
    const ImagePixels whole = frame(0);
    // Tries an even and an odd number of rows, then the whole window. In the last case no row is
    // left to compare, so it only shows that such a frame can be drawn.
    for (int covered : {40, 41, kH}) {
        const ImagePixels strip = frame(covered);
        int moved = 0;
        for (int y = 0; y < kH - covered; ++y)
            for (int x = 0; x < kW; ++x) moved += !(at(strip, x, y) == at(whole, x, y));
        EXPECT_EQ(moved, 0) << covered << " rows covered: the pixels above them are the same as with none";
    }
}

TEST_F(GlDrawing, AMeshOutOfViewIsNotDrawnButStillCastsItsShadowIntoIt) {
    // The sun shines straight down; the camera looks along +Z, down at the ground; a box ahead, a
    // sphere behind the camera, and a box far above the view whose shadow falls ahead.
    Engine& e = load(R"(
      {"name": "Cam", "position": [0, 4, 0], "rotation": [40, 0, 0], "components": [{"type": "Camera", "fields": {
        "clearColor": [0, 0, 0], "fogStart": 100, "fogEnd": 200}}]},
      {"name": "Sun", "components": [{"type": "DirectionalLight", "fields": {"direction": [0, -1, 0], "ambient": [0.2, 0.2, 0.2]}}]},
      {"name": "Ground", "position": [0, 0, 10], "scale": [30, 1, 30], "components": [{"type": "MeshRenderer", "fields": {"shape": "plane"}}]},
      {"name": "Behind", "position": [0, 1, -6], "components": [{"type": "MeshRenderer", "fields": {"shape": "sphere"}}]},
      {"name": "Above", "position": [2, 30, 6], "scale": [2, 0.5, 2], "components": [{"type": "MeshRenderer", "fields": {"shape": "capsule"}}]})");
    const auto pixel = drawScene(e);
    // A mesh out of view stays in the list, marked as not visible, because the shadow pass still
    // needs it. The search relies on that: its result is used without a check for the end of the
    // list.
    ASSERT_FALSE(std::find_if(list.items.begin(), list.items.end(), [](const DrawItem& i) { return i.shape == MeshShape::Capsule; })->visible);
    // The counter leaves out the draws made for the shadow map, since the capsule is drawn there
    // and the count is still 1.
    EXPECT_EQ(renderer->drawCalls(), 1) << "only the ground: the sphere and the capsule are out of view";
    EXPECT_LT(pixel({2, 0, 6}).r, 70) << "the capsule out of view still shades the ground: " << pixel({2, 0, 6});
    // The same distance ahead on the other side, where nothing stands above the ground, to show
    // that the dark spot is a shadow and not the ground's usual shade.
    EXPECT_GT(pixel({-2, 0, 6}).r, 230) << pixel({-2, 0, 6});
}

}  // namespace
