#pragma once
// The OpenGL 3.3 renderer of the 3D scene. It needs the window's GL context to be current.
//
//   engine::GlRenderer renderer;
//   renderer.drawScene(list, builder);    // clear to the camera's colour, then the meshes
//   canvas.draw(width, height);           // GlCanvas.h: the 2D layer on top
//   engine::ImagePixels shot = renderer.readPixels(width, height);
//
// A frame is drawn in passes: the shadow map seen from the directional light (depth only), the
// opaque meshes near to far, the sky behind them, then the translucent meshes far to near. The
// scene goes into a multisampled framebuffer that is resolved into the window's, so edges are
// smooth; the canvas then draws on top without multisampling. Meshes of one shape and material
// are drawn together, one instanced draw call per run of the draw list (a pass for the shadow
// map too). Mesh textures repeat, are mipmapped and filtered trilinearly (anisotropically where
// the driver can). A texture that cannot be read is reported once, naming the file, and drawn
// magenta.
//
// RenderSettings scale the cost to the device; fromEnvironment() reads GAME_MSAA (samples, 1: no
// multisampling), GAME_SHADOW_MAP (texels on a side, 0: no shadows) and GAME_SHADOW_TAPS (1 or 4),
// so that one build can be measured at each setting.
//
// The renderer lives in the SDL module (modules/SdlModule.h): an executable that does not link the
// module makes one with makeGlRenderer() and calls it through its virtual functions.

#include "platform/render/DrawList.h"
#include "platform/render/Images.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// GL textures of image resources, read once. A resource that is missing or unreadable gets the
// magenta placeholder, after one error line naming it.
class GlTextures {
public:
    struct Texture {
        unsigned id = 0;
        int width = 1, height = 1;
        bool placeholder = false;
    };
    GlTextures();
    ~GlTextures();
    GlTextures(const GlTextures&) = delete;
    GlTextures& operator=(const GlTextures&) = delete;

    // The texture of an image resource; an SVG is drawn at width x height when both are > 0.
    const Texture& image(const std::string& resourcePath, int width = 0, int height = 0);
    // The texture of an image resource as meshes use it: repeating, mipmapped, trilinear.
    const Texture& surface(const std::string& resourcePath);
    const Texture& white() const { return white_; }
    const Texture& magenta() const { return magenta_; }
    // Uploads pixels as a new texture (owned by the caller: release with destroy). A repeating
    // texture wraps and has mipmaps; else it is clamped at its edges and filtered linearly.
    static Texture upload(const ImagePixels& pixels, bool repeating = false);
    static void destroy(Texture& texture);

private:
    std::optional<std::string> fileOf(const std::string& resourcePath);
    std::map<std::string, Texture> byKey_;
    std::map<std::string, std::optional<std::string>> files_;  // resource path -> its file
    Texture white_, magenta_;
};

struct RenderSettings {
    int samples = 4;        // multisampling of the scene; 1: none
    int shadowMapSize = 1024;
    int shadowTaps = 4;     // 1 or 4 filtered lookups a pixel
    static RenderSettings fromEnvironment();
};

// Draw calls of one drawScene, by pass.
struct RenderPassCounts {
    int shadow = 0, scene = 0, sky = 0;
    int total() const { return shadow + scene + sky; }
};

class GlRenderer {
public:
    explicit GlRenderer(const RenderSettings& settings = RenderSettings::fromEnvironment());
    virtual ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    virtual void drawScene(const DrawList& list, const DrawListBuilder& builder);
    // Mesh draw calls of the last drawScene's main pass; passCounts() has every pass.
    int drawCalls() const { return counts_.scene; }
    const RenderPassCounts& passCounts() const { return counts_; }
    const RenderSettings& settings() const { return settings_; }
    GlTextures& textures() { return textures_; }
    // The back buffer as drawn so far (rows top to bottom, alpha 255).
    virtual ImagePixels readPixels(int width, int height) const;

private:
    struct ShapeBuffers {
        unsigned vao = 0, vbo = 0;
        int vertexCount = 0;
    };
    void pointInstances(const ShapeBuffers& shape, std::size_t firstInstance);
    void uploadInstances(const DrawList& list);
    void drawShadowMap(const DrawList& list);
    void drawRuns(const DrawList& list, const DrawListBuilder& builder, std::size_t from, std::size_t to);
    void prepareTarget(int width, int height);
    void releaseTarget();

    RenderSettings settings_;
    GlTextures textures_;
    unsigned program_ = 0, skyProgram_ = 0, shadowProgram_ = 0;
    unsigned instanceBuffer_ = 0, emptyVao_ = 0;
    unsigned shadowFbo_ = 0, shadowTexture_ = 0;
    // The multisampled scene target (none when samples is 1 or the driver has none).
    unsigned sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
    int targetWidth_ = 0, targetHeight_ = 0, samples_ = 1;
    std::vector<ShapeBuffers> shapes_;
    std::vector<float> instanceData_;
    RenderPassCounts counts_;
    struct Uniforms {
        int view, projection, texture, lightDirection, lightColor, ambient, horizon, zenith, fog, eye, shadowMatrix,
            shadowBias, shadowMap, shadowsOn, shadowTaps, shadowTexel;
    } u_{};
    struct SkyUniforms {
        int inverseViewProjection, eye, horizon, zenith, lightDirection, lightColor;
    } sky_{};
    int shadowMatrixOfShadowPass_ = -1;
};

// A renderer for the current GL context, made in the SDL module (loaded on first use). Throws
// engine::ModuleError when the module cannot be loaded.
std::unique_ptr<GlRenderer> makeGlRenderer();

// Compiles and links a program from the two shader bodies; throws engine::Exception with the
// compiler's log.
unsigned buildProgram(const char* vertexBody, const char* fragmentBody, bool es = false);

}  // namespace engine
