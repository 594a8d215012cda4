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
// scene goes into a framebuffer of its own that the last pass puts into the window's, smoothing
// edges: a multisampled one resolved there, or a texture (possibly smaller than the window,
// RenderSettings.h) that an FXAA pass smooths and stretches over it. The canvas then draws on top
// at the window's full size. Meshes of one shape and material
// are drawn together, one instanced draw call per run of the draw list (a pass for the shadow
// map too). Mesh textures repeat, are mipmapped and filtered trilinearly (anisotropically where
// the driver can). A texture that cannot be read is reported once, naming the file, and drawn
// magenta.
//
// The renderer lives in the SDL module (modules/SdlModule.h): an executable that does not link the
// module makes one with makeGlRenderer() and calls it through its virtual functions.

#include "platform/render/DrawList.h"
#include "platform/render/Images.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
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
    explicit GlTextures(int anisotropy = 1);  // of the surfaces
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
    static Texture upload(const ImagePixels& pixels, bool repeating = false, int anisotropy = 1);
    static void destroy(Texture& texture);
    // Forgets what was read of an image resource (its file changed): the next use reads it again.
    void forget(const std::string& resourcePath);

private:
    std::optional<std::string> fileOf(const std::string& resourcePath);
    int anisotropy_ = 1;
    std::map<std::string, Texture> byKey_;
    std::map<std::string, std::optional<std::string>> files_;  // resource path -> its file
    Texture white_, magenta_;
};

class GlRenderer : public Renderer {
public:
    // Without settings: those for the current context's driver, then the environment's.
    GlRenderer();
    explicit GlRenderer(const RenderSettings& settings);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void drawScene(const DrawList& list, const DrawListBuilder& builder) override;
    // Mesh draw calls of the last drawScene's main pass; passCounts() has every pass.
    int drawCalls() const { return counts_.scene; }
    const RenderPassCounts& passCounts() const override { return counts_; }
    const RenderSettings& settings() const { return settings_; }
    GlTextures& textures() { return textures_; }
    // An image resource's file changed: it is read again the next time something draws it.
    void forgetImage(const std::string& resourcePath) override;
    // The back buffer as drawn so far (rows top to bottom, alpha 255).
    ImagePixels readPixels(int width, int height) const override;
    std::string describe() const override { return settings_.describe(); }

private:
    struct ShapeBuffers {
        unsigned vao = 0, vbo = 0;
        int vertexCount = 0;
    };
    void pointInstances(const ShapeBuffers& shape, std::size_t firstInstance);
    void uploadInstances(const DrawList& list);
    void drawShadowMap(const DrawList& list);
    // Draws the casters for which `wanted(index)` holds into the bound shadow framebuffer.
    template <class Wanted> void drawCasters(const DrawList& list, Wanted wanted);
    // Sorts this frame's casters into those that have stood still (kept in the cached map) and
    // the rest; says whether the cached map must be drawn again.
    bool sortCasters(const DrawList& list);
    void drawRuns(const DrawList& list, const DrawListBuilder& builder, std::size_t from, std::size_t to);
    void prepareTarget(int width, int height);
    void releaseTarget();

    RenderSettings settings_;
    GlTextures textures_;
    unsigned program_ = 0, skyProgram_ = 0, shadowProgram_ = 0, fxaaProgram_ = 0;
    unsigned instanceBuffer_ = 0, emptyVao_ = 0;
    unsigned shadowFbo_ = 0, shadowTexture_ = 0;
    // The shadow map of the casters that have not moved for a while, drawn again only when one of
    // them moves, goes, or a caster joins them, or when the light's view changes; each frame the
    // moving casters are drawn over a copy of it (into shadowFbo_). The map sampled is
    // shadowTexture_ when something moved, else this one.
    unsigned stillShadowFbo_ = 0, stillShadowTexture_ = 0;
    struct Caster {
        Mat4 model;
        MeshShape shape = MeshShape::Box;
        int stillFrames = 0;
        bool inStillMap = false;
        std::uint64_t seen = 0;
    };
    std::unordered_map<const void*, Caster> casters_;
    std::vector<char> moving_;  // per item of the frame's list: a caster drawn every frame
    std::uint64_t frameNumber_ = 0;
    bool stillMapValid_ = false;
    Mat4 stillShadowMatrix_;
    unsigned sampledShadowMap_ = 0;
    // The scene's own target: multisampled renderbuffers, or a colour texture for the FXAA pass
    // (none without anti-aliasing, or when the driver cannot make it).
    unsigned sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0, sceneTexture_ = 0;
    // Where the FXAA pass draws a scene smaller than the window, before it is stretched over it.
    unsigned smoothFbo_ = 0, smoothTexture_ = 0;
    int fxaaTexel_ = -1, fxaaScene_ = -1;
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
// Whether the context speaks GLSL ES 3.00 (WebGL 2 in the browser build) rather than 3.30 core.
#ifdef __EMSCRIPTEN__
inline constexpr bool kGlslEs = true;
#else
inline constexpr bool kGlslEs = false;
#endif
unsigned buildProgram(const char* vertexBody, const char* fragmentBody, bool es = kGlslEs);

}  // namespace engine
