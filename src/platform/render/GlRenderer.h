#pragma once
// The OpenGL 3.3 renderer of the 3D scene. It needs the window's GL context to be current.
//
//   engine::GlRenderer renderer;
//   renderer.drawScene(list, builder);    // clear to the camera's colour, then the meshes
//   canvas.draw(width, height);           // GlCanvas.h: the 2D layer on top
//   engine::ImagePixels shot = renderer.readPixels(width, height);
//
// Meshes of one shape and material are drawn together, one instanced draw call per run of the
// draw list. A texture that cannot be read is reported once, naming the file, and drawn magenta.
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
    const Texture& white() const { return white_; }
    const Texture& magenta() const { return magenta_; }
    // Uploads pixels as a new texture (owned by the caller: release with destroy).
    static Texture upload(const ImagePixels& pixels);
    static void destroy(Texture& texture);
    // Forgets what was read of an image resource (its file changed): the next use reads it again.
    void forget(const std::string& resourcePath);

private:
    std::map<std::string, Texture> byKey_;
    std::map<std::string, std::optional<std::string>> files_;  // resource path -> its file
    Texture white_, magenta_;
};

class GlRenderer {
public:
    GlRenderer();
    virtual ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    virtual void drawScene(const DrawList& list, const DrawListBuilder& builder);
    // Draw calls of the last drawScene.
    int drawCalls() const { return drawCalls_; }
    GlTextures& textures() { return textures_; }
    // An image resource's file changed: it is read again the next time something draws it.
    virtual void forgetImage(const std::string& resourcePath);
    // The back buffer as drawn so far (rows top to bottom, alpha 255).
    virtual ImagePixels readPixels(int width, int height) const;

private:
    struct ShapeBuffers {
        unsigned vao = 0, vbo = 0;
        int vertexCount = 0;
    };
    void pointInstances(const ShapeBuffers& shape, std::size_t firstInstance);

    GlTextures textures_;
    unsigned program_ = 0;
    unsigned instanceBuffer_ = 0;
    std::vector<ShapeBuffers> shapes_;
    std::vector<float> instanceData_;
    int drawCalls_ = 0;
    struct Uniforms {
        int view, projection, texture, lightDirection, lightColor, ambient, fogColor, fog;
    } u_{};
};

// A renderer for the current GL context, made in the SDL module (loaded on first use). Throws
// engine::ModuleError when the module cannot be loaded.
std::unique_ptr<GlRenderer> makeGlRenderer();

// Compiles and links a program from the two shader bodies; throws engine::Exception with the
// compiler's log.
unsigned buildProgram(const char* vertexBody, const char* fragmentBody, bool es = false);

}  // namespace engine
