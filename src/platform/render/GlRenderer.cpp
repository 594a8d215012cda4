/*
 * Builds shader programs, caches textures by resource path, and draws a DrawList of instanced
 * meshes into the window with shadows, a sky and smoothed edges. drawScene() sizes the offscreen
 * target, uploads the instances of the whole list into one buffer, refreshes the shadow maps,
 * draws opaque runs, sky and translucent runs, then resolves or stretches the result into the
 * window. The shadow and scene passes find an instance by its index in the list, so the list must
 * not change between upload and draw. Where the driver cannot make a framebuffer, settings_ is
 * lowered or shadows are left out.
 */
#include "platform/render/GlRenderer.h"

#include "platform/log/Log.h"
#include "platform/render/Meshes.h"
#include "platform/render/Shaders.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// Model matrix (16), colour (4), texture scale and offset (4), tiling by the metre (1).
constexpr int kInstanceFloats = 25;


// The caller owns the returned shader. On failure the shader is deleted before the throw, and the
// driver's log, cut to the buffer, goes into the message.
unsigned compile(GLenum kind, const std::string& source) {
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw Exception(std::string("shader does not compile: ") + log);
    }
    return shader;
}

// A texture of one pixel lets plain colours take the same path as images, with no separate shader.
GlTextures::Texture solid(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    ImagePixels p;
    p.width = p.height = 1;
    p.rgba = {r, g, b, 255};
    return GlTextures::upload(p);
}

// Whether the window's own framebuffer has an alpha channel (a WebGL canvas has none unless asked).
bool windowHasAlpha() {
#ifdef __EMSCRIPTEN__
    const GLenum colour = GL_BACK;  // OpenGL ES names the window's colour buffer so
#else
    const GLenum colour = GL_BACK_LEFT;
#endif
    // If the query fails GL leaves this value alone, and the window counts as having alpha.
    GLint bits = 8;
    // The query is about the bound framebuffer, so the window's must be bound first. It stays
    // bound, and prepareTarget() binds its own after the call.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, colour, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &bits);
    return bits > 0;
}

}  // namespace

// The caller owns the program. Both bodies go through glslSource(), which gets the same `es` flag,
// so the two stages are built for the same GLSL flavour.
unsigned buildProgram(const char* vertexBody, const char* fragmentBody, bool es) {
    const unsigned vs = compile(GL_VERTEX_SHADER, glslSource(vertexBody, es));
    unsigned fs = 0;
    try {
        fs = compile(GL_FRAGMENT_SHADER, glslSource(fragmentBody, es));
    } catch (...) {
        // Without this the vertex shader would leak when the fragment shader does not compile.
        glDeleteShader(vs);
        throw;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Shaders attached to a program are only marked here; GL frees them when the program goes,
    // also on the failed link below.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        glDeleteProgram(program);
        throw Exception(std::string("shaders do not link: ") + log);
    }
    return program;
}

// --- Textures ---

GlTextures::GlTextures(int anisotropy) : anisotropy_(anisotropy), white_(solid(255, 255, 255)), magenta_(solid(255, 0, 255)) { magenta_.placeholder = true; }

// A path that failed to load holds a copy of magenta_ with the same GL id. Those are skipped so
// that the shared texture is deleted once, at the end.
GlTextures::~GlTextures() {
    for (auto& [key, t] : byKey_)
        if (t.id != magenta_.id) destroy(t);
    destroy(white_);
    destroy(magenta_);
}

// The caller owns the texture. A repeating one wraps and gets mipmaps, for surfaces; the other
// kind clamps at its edges, for 2D images. `wanted` is the anisotropy asked for and counts only
// with `repeating`. The texture is left bound on the active unit.
GlTextures::Texture GlTextures::upload(const ImagePixels& pixels, bool repeating, int wanted) {
    Texture t;
    t.width = pixels.width;
    t.height = pixels.height;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    // Rows are tightly packed, whatever alignment an earlier upload left set.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels.width, pixels.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = repeating ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (repeating) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        // Floors and walls seen at a glancing angle stay sharp where the driver can filter so.
        static const bool anisotropic = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                                        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
        if (anisotropic && wanted > 1) {
            GLfloat most = 1;
            // The driver's limit caps the request: 16 wanted with a limit of 8 gives 8.
            glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(static_cast<float>(wanted), most));
        }
    } else {
        // GL's default minifying filter expects mipmaps; without them the texture would be
        // incomplete and not show its image.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    return t;
}

// The id is zeroed so that a second call on the same object does nothing. Other copies of the
// Texture keep the old id and must not be used.
void GlTextures::destroy(Texture& texture) {
    if (texture.id) glDeleteTextures(1, &texture.id);
    texture.id = 0;
}

// Drops what is cached for a path, so the next use reads the file again. References handed out
// earlier for it must not be used after this.
void GlTextures::forget(const std::string& resourcePath) {
    // The lookup goes too, including a remembered "not found", so a file that was added since can
    // be found.
    files_.erase(resourcePath);
    for (auto it = byKey_.begin(); it != byKey_.end();) {
        const std::string& key = it->first;
        // Three forms of key belong to a path: the plain one, one per drawn size, and the surface.
        // The "@" keeps neighbours apart: "ui/play" matches "ui/play@64x32" but not "ui/player".
        if (key == resourcePath || key.rfind(resourcePath + "@", 0) == 0 || key == "surface:" + resourcePath) {
            if (it->second.id != magenta_.id) destroy(it->second);  // a missing image shares the placeholder
            it = byKey_.erase(it);
        } else {
            ++it;
        }
    }
}

// A miss is stored as well, as an empty optional, so a missing file is searched for once and not
// in every frame.
std::optional<std::string> GlTextures::fileOf(const std::string& resourcePath) {
    auto found = files_.find(resourcePath);
    if (found == files_.end()) found = files_.emplace(resourcePath, findImageResource(resourcePath)).first;
    return found->second;
}

// Kept under its own prefix because image() uploads the same file without wrapping or mipmaps. A
// failure stores the placeholder under the key, so it is logged once, until forget() is called for
// the path.
const GlTextures::Texture& GlTextures::surface(const std::string& resourcePath) {
    const std::string key = "surface:" + resourcePath;
    if (auto it = byKey_.find(key); it != byKey_.end()) return it->second;
    const std::optional<std::string> file = fileOf(resourcePath);
    Texture t = magenta_;
    if (!file) {
        log::error("render: image not found: " + resourcePath + " (no .png, .jpg or .svg file of that name)");
    } else {
        try {
            // When reading throws, t is still the placeholder and is cached like a good image.
            t = upload(readImage(*file), true, anisotropy_);
        } catch (const Exception& e) {
            log::error(std::string("render: ") + e.what());
        }
    }
    return byKey_.emplace(key, t).first->second;
}

// Raster files give one texture for the sizes asked for, since the quad scales it. Only vector
// files get a texture for each stepped size.
const GlTextures::Texture& GlTextures::image(const std::string& resourcePath, int width, int height) {
    const std::optional<std::string> file = fileOf(resourcePath);
    const bool sized = file && isSvgFile(*file) && width > 0 && height > 0;
    // Vector images are drawn at the size asked for, in steps of 32 pixels, so that a widget that
    // grows and shrinks (a pressed button) reuses a few textures instead of making one a frame.
    const auto step = [](int pixels) { return std::clamp((pixels + 31) / 32 * 32, 32, 2048); };
    // A request for 100 x 30 becomes 128 x 32, and 3000 is cut to 2048.
    if (sized) {
        width = step(width);
        height = step(height);
    }
    // The key is made after the rounding, so widths of 100 and 120 both find the 128 texture.
    const std::string key = sized ? resourcePath + "@" + std::to_string(width) + "x" + std::to_string(height) : resourcePath;
    if (auto it = byKey_.find(key); it != byKey_.end()) return it->second;
    Texture t = magenta_;
    if (!file) {
        log::error("render: image not found: " + resourcePath + " (no .png, .jpg or .svg file of that name)");
    } else {
        try {
            t = upload(readImage(*file, sized ? width : 0, sized ? height : 0));
        } catch (const Exception& e) {
            log::error(std::string("render: ") + e.what());
        }
    }
    return byKey_.emplace(key, t).first->second;
}

// --- Scene ---

void GlRenderer::forgetImage(const std::string& resourcePath) { textures_.forget(resourcePath); }

// The GL context must be current already. glGetString gives null when it fails, and an empty name
// is passed on then.
GlRenderer::GlRenderer()
    : GlRenderer(RenderSettings::fromEnvironment(
          RenderSettings::forRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)) ? reinterpret_cast<const char*>(glGetString(GL_RENDERER)) : ""))) {}

// Makes the GL objects that do not depend on the window's size; those that do wait for
// prepareTarget(). Failed shaders throw, while a failed shadow map only leaves shadows out.
GlRenderer::GlRenderer(const RenderSettings& settings) : settings_(settings), textures_(settings.anisotropy) {
    program_ = buildProgram(kMeshVertexShader, kMeshFragmentShader);
    u_.view = glGetUniformLocation(program_, "uView");
    u_.projection = glGetUniformLocation(program_, "uProjection");
    u_.texture = glGetUniformLocation(program_, "uTexture");
    u_.lightDirection = glGetUniformLocation(program_, "uLightDirection");
    u_.lightColor = glGetUniformLocation(program_, "uLightColor");
    u_.ambient = glGetUniformLocation(program_, "uAmbient");
    u_.horizon = glGetUniformLocation(program_, "uHorizon");
    u_.zenith = glGetUniformLocation(program_, "uZenith");
    u_.fog = glGetUniformLocation(program_, "uFog");
    u_.eye = glGetUniformLocation(program_, "uEye");
    u_.shadowMatrix = glGetUniformLocation(program_, "uShadowMatrix");
    u_.shadowBias = glGetUniformLocation(program_, "uShadowBias");
    u_.shadowMap = glGetUniformLocation(program_, "uShadowMap");
    u_.shadowsOn = glGetUniformLocation(program_, "uShadowsOn");
    u_.shadowTaps = glGetUniformLocation(program_, "uShadowTaps");
    u_.shadowTexel = glGetUniformLocation(program_, "uShadowTexel");
    skyProgram_ = buildProgram(kSkyVertexShader, kSkyFragmentShader);
    sky_.inverseViewProjection = glGetUniformLocation(skyProgram_, "uInverseViewProjection");
    sky_.eye = glGetUniformLocation(skyProgram_, "uEye");
    sky_.horizon = glGetUniformLocation(skyProgram_, "uHorizon");
    sky_.zenith = glGetUniformLocation(skyProgram_, "uZenith");
    sky_.lightDirection = glGetUniformLocation(skyProgram_, "uLightDirection");
    sky_.lightColor = glGetUniformLocation(skyProgram_, "uLightColor");
    shadowProgram_ = buildProgram(kShadowVertexShader, kShadowFragmentShader);
    fxaaProgram_ = buildProgram(kFxaaVertexShader, kFxaaFragmentShader);
    fxaaTexel_ = glGetUniformLocation(fxaaProgram_, "uTexel");
    fxaaScene_ = glGetUniformLocation(fxaaProgram_, "uScene");
    shadowMatrixOfShadowPass_ = glGetUniformLocation(shadowProgram_, "uShadowMatrix");
    // For the passes that draw one triangle without vertex data: a core profile still wants a
    // vertex array bound.
    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &instanceBuffer_);
    // The order must follow the values of MeshShape, because the draw loops index shapes_ with the
    // enum's number.
    for (MeshShape shape : {MeshShape::Box, MeshShape::Sphere, MeshShape::Capsule, MeshShape::Cylinder, MeshShape::Plane,
                            MeshShape::Quad}) {
        const std::vector<MeshVertex>& mesh = primitiveMesh(shape);
        ShapeBuffers b;
        b.vertexCount = static_cast<int>(mesh.size());
        glGenVertexArrays(1, &b.vao);
        glBindVertexArray(b.vao);
        glGenBuffers(1, &b.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.size() * sizeof(MeshVertex)), mesh.data(), GL_STATIC_DRAW);
        const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
        // The offsets are in bytes from the start of the vertex buffer bound just above.
        const auto attribute = [stride](GLuint index, GLint size, std::size_t offset) {
            glEnableVertexAttribArray(index);
            glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
        };
        attribute(0, 3, offsetof(MeshVertex, position));
        attribute(1, 3, offsetof(MeshVertex, normal));
        attribute(2, 2, offsetof(MeshVertex, uv));
        attribute(3, 3, offsetof(MeshVertex, uSpan));
        attribute(4, 3, offsetof(MeshVertex, vSpan));
        // Locations 5 to 11 carry the 25 instance floats, six groups of four and one single. They
        // step once per instance. Their pointers are set later by pointInstances(), since they
        // depend on where a run starts.
        for (GLuint a = 5; a <= 11; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        shapes_.push_back(b);
    }
    glBindVertexArray(0);

    // With a size of 0 no map is made, and drawScene() draws without shadows.
    if (settings_.shadowMapSize > 0) {
        // Two maps of the same size and format: the still casters' (kept) and the frame's.
        const auto makeShadowMap = [this](unsigned& texture, unsigned& fbo) {
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, settings_.shadowMapSize, settings_.shadowMapSize, 0, GL_DEPTH_COMPONENT,
                         GL_UNSIGNED_INT, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            // Sampling compares a reference depth with the stored one and returns the outcome, not
            // the depth. With the linear filter above, neighbouring outcomes can be blended into
            // softer edges.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
            glGenFramebuffers(1, &fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
            const GLenum none = GL_NONE;
            // There is no colour attachment. Without these two calls some OpenGL versions call
            // such a framebuffer incomplete.
            glDrawBuffers(1, &none);
            glReadBuffer(GL_NONE);
            return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        };
        const bool complete = makeShadowMap(shadowTexture_, shadowFbo_);
        // The second map is tried only if the first one worked. One failure removes both, since a
        // frame with moving casters needs the pair.
        if (!complete || !makeShadowMap(stillShadowTexture_, stillShadowFbo_)) {
            log::warning("render: the shadow map's framebuffer is incomplete here: no shadows");
            for (unsigned* fbo : {&shadowFbo_, &stillShadowFbo_})
                if (*fbo) glDeleteFramebuffers(1, fbo);
            for (unsigned* texture : {&shadowTexture_, &stillShadowTexture_})
                if (*texture) glDeleteTextures(1, texture);
            // A shadowFbo_ of 0 is what drawScene() checks to leave the shadow pass out.
            shadowFbo_ = shadowTexture_ = stillShadowFbo_ = stillShadowTexture_ = 0;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

// The context must still be current. Handles of optional objects may be 0; the rest were made in
// the constructor.
GlRenderer::~GlRenderer() {
    releaseTarget();
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
    if (stillShadowFbo_) glDeleteFramebuffers(1, &stillShadowFbo_);
    if (stillShadowTexture_) glDeleteTextures(1, &stillShadowTexture_);
    for (ShapeBuffers& b : shapes_) {
        glDeleteBuffers(1, &b.vbo);
        glDeleteVertexArrays(1, &b.vao);
    }
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteProgram(program_);
    glDeleteProgram(skyProgram_);
    glDeleteProgram(shadowProgram_);
    glDeleteProgram(fxaaProgram_);
}

// Zeroing the handles lets this run twice, and the zeroed size makes prepareTarget() build the
// target anew.
void GlRenderer::releaseTarget() {
    if (sceneFbo_) glDeleteFramebuffers(1, &sceneFbo_);
    if (sceneColor_) glDeleteRenderbuffers(1, &sceneColor_);
    if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
    if (sceneTexture_) glDeleteTextures(1, &sceneTexture_);
    if (smoothFbo_) glDeleteFramebuffers(1, &smoothFbo_);
    if (smoothTexture_) glDeleteTextures(1, &smoothTexture_);
    sceneFbo_ = sceneColor_ = sceneDepth_ = sceneTexture_ = smoothFbo_ = smoothTexture_ = 0;
    targetWidth_ = targetHeight_ = 0;
}

// The scene's target at the window's size, made again when the size changes.
void GlRenderer::prepareTarget(int width, int height) {
    using AA = RenderSettings::Antialiasing;
    // A multisampled scene resolves at its own size; a smaller one is stretched by the last pass.
    if (settings_.antialiasing == AA::Multisample) settings_.renderScale = 1;
    // The scene goes straight into the window here, which the rest of the code sees as sceneFbo_
    // being 0.
    if (settings_.antialiasing == AA::None && settings_.renderScale >= 1) return;
    if (sceneFbo_ && width == targetWidth_ && height == targetHeight_) return;
    releaseTarget();
    const bool multisample = settings_.antialiasing == AA::Multisample;
    // Counts again from 1 for each new target; only the multisampled case raises it.
    samples_ = 1;
    if (multisample) {
        GLint most = 1;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        // The driver's limit caps the setting: 8 asked for with a limit of 4 gives 4.
        samples_ = std::min(settings_.samples, static_cast<int>(most));
        if (samples_ <= 1) {
            settings_.antialiasing = AA::Fxaa;  // no multisampling here: the edges are smoothed after
            // Runs once more at most, because the setting is no longer Multisample.
            return prepareTarget(width, height);
        }
    }
    // Attaches to the framebuffer bound at the moment of the call, so the caller must bind the
    // right one first.
    const auto colourTexture = [width, height](unsigned& texture) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    };
    bool smoothComplete = true;
    // Smoothing and then stretching needs a place between the two. At full scale the smoothing
    // pass writes into the window itself.
    if (settings_.antialiasing == AA::Fxaa && settings_.renderScale < 1) {
        glGenFramebuffers(1, &smoothFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, smoothFbo_);
        colourTexture(smoothTexture_);
        // The check looks at the bound framebuffer, so it has to happen before the scene's is
        // bound.
        smoothComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    // A multisampled scene resolves straight into the window, and OpenGL ES (WebGL 2) resolves
    // only between equal formats: no alpha channel where the window has none.
    const GLenum multisampleFormat = multisample && !windowHasAlpha() ? GL_RGB8 : GL_RGBA8;
    glGenFramebuffers(1, &sceneFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    if (multisample) {
        glGenRenderbuffers(1, &sceneColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, multisampleFormat, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
    } else {
        colourTexture(sceneTexture_);
    }
    // The depth buffer must have as many samples as the colour, or the framebuffer is incomplete.
    glGenRenderbuffers(1, &sceneDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    if (multisample) glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, width, height);
    else glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    const bool complete = smoothComplete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        log::warning("render: the scene's framebuffer cannot be made here: edges are not smoothed");
        // With no antialiasing and a scale of 1, later calls return early and the scene is drawn
        // directly into the window, this frame included.
        settings_.renderScale = 1;
        releaseTarget();
        settings_.antialiasing = AA::None;
        return;
    }
    // Set only on success, so the size check above compares with a target that exists.
    targetWidth_ = width;
    targetHeight_ = height;
}

// Moves the instance attributes to the start of a run instead of passing a first instance to the
// draw call, which OpenGL ES 3 lacks. For instance 3 the base is 3 * 100 = 300 bytes, and its
// colour lies at 300 + 64 = 364.
void GlRenderer::pointInstances(const ShapeBuffers& shape, std::size_t firstInstance) {
    glBindVertexArray(shape.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const auto stride = static_cast<GLsizei>(kInstanceFloats * sizeof(float));
    const std::size_t base = firstInstance * kInstanceFloats * sizeof(float);
    for (GLuint a = 0; a < 6; ++a)
        glVertexAttribPointer(5 + a, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + a * 4 * sizeof(float)));
    glVertexAttribPointer(11, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + 24 * sizeof(float)));
}

// Item i lands at i * 25 floats. Hidden items and those without a shadow are uploaded too, so an
// index in the list is also an index in the buffer. Must run before either pass draws.
void GlRenderer::uploadInstances(const DrawList& list) {
    instanceData_.resize(list.items.size() * kInstanceFloats);
    float* out = instanceData_.data();
    for (const DrawItem& item : list.items) {
        std::memcpy(out, item.model.m, 16 * sizeof(float));
        const float rest[] = {item.color.r,     item.color.g,     item.color.b,      item.color.a,
                              item.uvScale.x,   item.uvScale.y,   item.uvOffset.x,   item.uvOffset.y,
                              item.tileByMetre ? 1.0f : 0.0f};
        std::memcpy(out + 16, rest, sizeof rest);
        out += kInstanceFloats;
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // Replaces the whole store each frame, so the driver can hand out new memory instead of
    // waiting for draws that still read the old one.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)), instanceData_.data(),
                 GL_STREAM_DRAW);
}

// Draws neighbouring casters of one shape with a single instanced call. `wanted` takes an index
// into the list. An item that is not drawn ends the run: three boxes of which the middle one casts
// no shadow take two calls. Material and visibility play no part, so a hidden item can still cast
// a shadow.
template <class Wanted>
void GlRenderer::drawCasters(const DrawList& list, Wanted wanted) {
    for (std::size_t first = 0; first < list.items.size();) {
        const DrawItem& head = list.items[first];
        const bool drawn = head.castsShadow && wanted(first);
        std::size_t end = first + 1;
        while (end < list.items.size() && list.items[end].shape == head.shape &&
               (list.items[end].castsShadow && wanted(end)) == drawn)
            ++end;
        if (drawn) {
            const ShapeBuffers& shape = shapes_[static_cast<std::size_t>(head.shape)];
            pointInstances(shape, first);
            glDrawArraysInstanced(GL_TRIANGLES, 0, shape.vertexCount, static_cast<GLsizei>(end - first));
            ++counts_.shadow;
        }
        first = end;
    }
}

// Decides which casters the kept map holds and which are drawn anew in this frame. Fills moving_
// with 1 for the latter and returns whether the kept map must be redrawn. A caster first seen in
// frame 1 that does not move reaches 30 still frames in frame 31 and is taken in then.
bool GlRenderer::sortCasters(const DrawList& list) {
    // A caster still for this many frames in a row joins the kept map: one that moves now and then
    // (a door, a falling crate) is not drawn into it again at every stop.
    constexpr int kStillFrames = 30;
    ++frameNumber_;
    // Depths in the kept map belong to one light matrix, so any change of it makes the whole map
    // useless.
    bool redraw = !stillMapValid_ || std::memcmp(stillShadowMatrix_.m, list.view.shadowMatrix.m, sizeof stillShadowMatrix_.m) != 0;
    // Items that cast no shadow keep 0; drawCasters() leaves them out by itself.
    moving_.assign(list.items.size(), 0);
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        const DrawItem& item = list.items[i];
        if (!item.castsShadow) continue;
        // Without a source there is nothing to recognise the item by in the next frame, so it
        // counts as moving.
        if (!item.source) {
            moving_[i] = 1;
            continue;
        }
        auto [it, added] = casters_.try_emplace(item.source);
        Caster& c = it->second;
        // New, changed in shape or place, or not last seen in the frame just before. The last test
        // also catches a second item with the same source in one frame, so a source shared by two
        // items does not settle.
        if (added || c.seen + 1 != frameNumber_ || c.shape != item.shape ||
            std::memcmp(c.model.m, item.model.m, sizeof c.model.m) != 0) {
            // Must be read before the next line resets the record.
            if (c.inStillMap) redraw = true;  // it moved away from where the kept map has it
            c = Caster{item.model, item.shape, 0, false, frameNumber_};
        } else {
            c.seen = frameNumber_;
            if (!c.inStillMap && ++c.stillFrames >= kStillFrames) redraw = true;  // it settled: the map takes it
        }
    }
    // Casters that did not come up in this frame are dropped, so the table does not grow with
    // objects that are gone.
    for (auto it = casters_.begin(); it != casters_.end();) {
        if (it->second.seen == frameNumber_) {
            ++it;
            continue;
        }
        if (it->second.inStillMap) redraw = true;  // gone (removed, inactive, no longer casting)
        it = casters_.erase(it);
    }
    // A second pass, because the answer is known only after the whole list and the departed
    // casters were looked at: the last item may force a redraw that changes what the first one
    // belongs to.
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        const DrawItem& item = list.items[i];
        if (!item.castsShadow || !item.source) continue;
        Caster& c = casters_[item.source];
        // Membership changes only together with a redraw; otherwise the flags would no longer tell
        // what the map really holds.
        if (redraw) c.inStillMap = c.stillFrames >= kStillFrames;
        moving_[i] = c.inStillMap ? 0 : 1;
    }
    return redraw;
}

// Brings the shadow maps up to date and leaves in sampledShadowMap_ the one that the scene pass
// reads. Needs the instances uploaded, and leaves a shadow framebuffer and viewport set, which
// drawScene() replaces.
void GlRenderer::drawShadowMap(const DrawList& list) {
    const int size = settings_.shadowMapSize;
    const bool redraw = sortCasters(list);
    const bool anyMoving = std::find(moving_.begin(), moving_.end(), 1) != moving_.end();
    glViewport(0, 0, size, size);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Both sides: planes and quads have one face, and a slope-scaled offset keeps lit faces clear
    // of their own shadow.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(shadowProgram_);
    glUniformMatrix4fv(shadowMatrixOfShadowPass_, 1, GL_FALSE, list.view.shadowMatrix.m);
    if (redraw) {
        glBindFramebuffer(GL_FRAMEBUFFER, stillShadowFbo_);
        glClear(GL_DEPTH_BUFFER_BIT);
        drawCasters(list, [this](std::size_t i) { return moving_[i] == 0; });
        // The matrix is remembered for the comparison in sortCasters(), so the map is reused until
        // the light's view changes.
        stillShadowMatrix_ = list.view.shadowMatrix;
        stillMapValid_ = true;
    }
    // With nothing moving the kept map serves as it is, and neither a copy nor a further draw is
    // needed.
    sampledShadowMap_ = stillShadowTexture_;
    if (anyMoving) {
        // The moving casters over a copy of the still ones.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, stillShadowFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo_);
        // Depth can be copied only with GL_NEAREST and between equal formats, which is why both
        // maps are made alike.
        glBlitFramebuffer(0, 0, size, size, 0, 0, size, size, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        drawCasters(list, [this](std::size_t i) { return moving_[i] != 0; });
        sampledShadowMap_ = shadowTexture_;
    }
    // Left on, the offset would shift the depths of the scene as well.
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Draws items [from, to) with one call per run of the same shape, material and visibility. The
// order of the list is kept, which blended items rely on, so how few calls it takes depends on how
// the list is sorted. Expects the mesh program in use and texture unit 0 active.
void GlRenderer::drawRuns(const DrawList& list, const DrawListBuilder& builder, std::size_t from, std::size_t to) {
    for (std::size_t first = from; first < to;) {
        const DrawItem& head = list.items[first];
        std::size_t end = first + 1;
        while (end < to && list.items[end].shape == head.shape && list.items[end].material == head.material &&
               list.items[end].visible == head.visible)
            ++end;
        // A hidden item stays in the list for its shadow and is passed over here.
        if (!head.visible) {
            first = end;
            continue;
        }
        // Material 0 has no image and uses plain white. surface() may load and bind a texture on
        // first use, so the bind comes after it.
        const GlTextures::Texture& texture =
            head.material == 0 ? textures_.white() : textures_.surface(builder.texturePath(head.material));
        glBindTexture(GL_TEXTURE_2D, texture.id);
        const ShapeBuffers& shape = shapes_[static_cast<std::size_t>(head.shape)];
        pointInstances(shape, first);
        glDrawArraysInstanced(GL_TRIANGLES, 0, shape.vertexCount, static_cast<GLsizei>(end - first));
        ++counts_.scene;
        first = end;
    }
}

// Draws one frame into the window and leaves the window's framebuffer bound. The order is fixed:
// target, instances, shadows, opaque meshes, sky, translucent meshes, then the pass that brings
// the picture to the window.
void GlRenderer::drawScene(const DrawList& list, const DrawListBuilder& builder) {
    const DrawView& v = list.view;
    counts_ = {};
    if (!v.hasCamera) {
        // Nothing of the scene to draw (a menu): the window is cleared to the colour, with no pass
        // through the scene's target.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, v.width, v.height);
        // A clear obeys the scissor box and the depth mask, so neither may be left over from
        // earlier drawing.
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClearColor(v.clearColor.r, v.clearColor.g, v.clearColor.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    // The scene may be drawn at fewer pixels than the window and stretched over it by the last pass.
    const float scale = std::clamp(settings_.renderScale, 0.25f, 1.0f);
    // Half scale turns 1280 x 720 into 640 x 360. A tiny window still gets one pixel, since a
    // target of size 0 cannot be complete.
    const int sceneWidth = std::max(1, static_cast<int>(std::lround(static_cast<float>(v.width) * scale)));
    const int sceneHeight = std::max(1, static_cast<int>(std::lround(static_cast<float>(v.height) * scale)));
    prepareTarget(sceneWidth, sceneHeight);
    const bool shadows = v.hasCamera && v.shadows && shadowFbo_ != 0 && !list.items.empty();
    if (v.hasCamera && !list.items.empty()) {
        // Both passes read this buffer, so it is filled before the shadow map is drawn.
        uploadInstances(list);
        if (shadows) drawShadowMap(list);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    // prepareTarget() may have left no target, and the scene then fills the window at its full
    // size.
    glViewport(0, 0, sceneFbo_ ? sceneWidth : v.width, sceneFbo_ ? sceneHeight : v.height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(v.clearColor.r, v.clearColor.g, v.clearColor.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The scene's rows under the 2D layer's opaque strip at the bottom are not shaded, and not
    // stretched over the window: the strip's top, in scene rows, must be whole window rows too,
    // so that the stretch maps every pixel as it would over the whole height.
    int hiddenSceneRows = 0, hiddenWindowRows = 0;
    if (v.coveredBottomRows > 0 && sceneTexture_) {
        const long long rows = std::min(v.coveredBottomRows, v.height);
        const long long sceneRows = rows * sceneHeight / v.height;
        // With 720 window rows and 540 scene rows, 100 covered rows are 75 scene rows, and 75 *
        // 720 / 540 is exactly 100, so they are hidden. For 90 the 67 scene rows do not map to
        // whole window rows, and nothing is skipped.
        if (sceneRows * v.height % sceneHeight == 0) {
            hiddenSceneRows = static_cast<int>(sceneRows);
            hiddenWindowRows = static_cast<int>(sceneRows * v.height / sceneHeight);
        }
    }
    // A few rows more than shown: the smoothing and the stretch read neighbours.
    const auto shadeAbove = [&](int margin) {
        if (hiddenSceneRows <= 0) return;
        // Row 0 is the bottom one, so the box starts a little below the first row shown and
        // reaches to the top.
        const int from = std::max(0, hiddenSceneRows - margin);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, from, sceneWidth, sceneHeight - from);
    };
    // Each step reads beyond what it shows, so the margins shrink: with 75 hidden rows the scene
    // is shaded from row 71, smoothed from 73 and stretched from 75. The clear above came first
    // and covers the whole target.
    shadeAbove(4);
    if (v.hasCamera) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        // The view flips Z (a left-handed world drawn with OpenGL's right-handed eye space), so
        // faces that wind counter-clockwise in the object's axes reach the screen clockwise.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);
        // Relies on translucent items standing at the end of the list: whatever follows the first
        // one is drawn blended. With none, this is the size of the list.
        const std::size_t opaqueEnd = static_cast<std::size_t>(
            std::find_if(list.items.begin(), list.items.end(), [](const DrawItem& i) { return i.translucent; }) - list.items.begin());
        if (!list.items.empty()) {
            glUseProgram(program_);
            glUniformMatrix4fv(u_.view, 1, GL_FALSE, v.view.m);
            glUniformMatrix4fv(u_.projection, 1, GL_FALSE, v.projection.m);
            glUniform1i(u_.texture, 0);
            // The shadow map needs a unit of its own: samplers of different kinds must not share
            // one in a draw.
            glUniform1i(u_.shadowMap, 1);
            glUniform3f(u_.lightDirection, v.lightDirection.x, v.lightDirection.y, v.lightDirection.z);
            glUniform3f(u_.lightColor, v.lightColor.r, v.lightColor.g, v.lightColor.b);
            glUniform3f(u_.ambient, v.ambient.r, v.ambient.g, v.ambient.b);
            glUniform3f(u_.horizon, v.clearColor.r, v.clearColor.g, v.clearColor.b);
            glUniform4f(u_.zenith, v.skyColor.r, v.skyColor.g, v.skyColor.b, v.skyColor.a);
            glUniform3f(u_.eye, v.eye.x, v.eye.y, v.eye.z);
            glUniform2f(u_.fog, v.fogStart, v.fogEnd);
            glUniformMatrix4fv(u_.shadowMatrix, 1, GL_FALSE, v.shadowMatrix.m);
            glUniform1f(u_.shadowsOn, shadows ? 1.0f : 0.0f);
            glUniform1i(u_.shadowTaps, settings_.shadowTaps);
            // Avoids a division by zero when shadows are set to size 0.
            const float mapSize = static_cast<float>(std::max(settings_.shadowMapSize, 1));
            glUniform1f(u_.shadowTexel, 1.0f / mapSize);
            // Lookups start one and a half texels off the surface, along its normal.
            glUniform1f(u_.shadowBias, v.shadowTexelWorld * 1024.0f / mapSize * 1.5f);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, shadows ? sampledShadowMap_ : 0);
            // drawRuns() binds its images on the active unit; on unit 1 they would replace the
            // shadow map.
            glActiveTexture(GL_TEXTURE0);
            drawRuns(list, builder, 0, opaqueEnd);
        }
        // The sky fills what the opaque meshes left, behind everything.
        if (v.skyColor.a > 0) {
            // GL_LEQUAL lets through a fragment at exactly the cleared depth, which GL_LESS would
            // reject. The sky writes no depth, so translucent items are tested against the meshes
            // alone.
            glDepthFunc(GL_LEQUAL);
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            glUseProgram(skyProgram_);
            glUniformMatrix4fv(sky_.inverseViewProjection, 1, GL_FALSE, v.inverseViewProjection.m);
            glUniform3f(sky_.eye, v.eye.x, v.eye.y, v.eye.z);
            glUniform3f(sky_.horizon, v.clearColor.r, v.clearColor.g, v.clearColor.b);
            glUniform4f(sky_.zenith, v.skyColor.r, v.skyColor.g, v.skyColor.b, v.skyColor.a);
            glUniform3f(sky_.lightDirection, v.lightDirection.x, v.lightDirection.y, v.lightDirection.z);
            glUniform3f(sky_.lightColor, v.lightColor.r, v.lightColor.g, v.lightColor.b);
            glBindVertexArray(emptyVao_);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            ++counts_.sky;
            glDepthFunc(GL_LESS);
            glEnable(GL_CULL_FACE);
        }
        if (opaqueEnd < list.items.size()) {
            // The sky changed the program. The uniforms set for the opaque items belong to
            // program_ and still hold.
            glUseProgram(program_);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            // Translucent items are still hidden by opaque ones in front, but do not hide each
            // other.
            glDepthMask(GL_FALSE);
            drawRuns(list, builder, opaqueEnd, list.items.size());
        }
        // Writing depth must be on again, or the next depth clear would do nothing.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glBindVertexArray(0);
    }
    // A blit into the window would be cut by the box too.
    glDisable(GL_SCISSOR_TEST);
    if (sceneFbo_ && sceneTexture_ && settings_.antialiasing == RenderSettings::Antialiasing::None) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Stretches the smaller scene. Both lower edges skip the hidden rows, so the scale between
        // the rows stays that of the whole height.
        glBlitFramebuffer(0, hiddenSceneRows, sceneWidth, sceneHeight, 0, hiddenWindowRows, v.width, v.height, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else if (sceneFbo_ && sceneTexture_) {
        // FXAA works on the scene's own pixels; a smaller scene is then stretched over the window.
        glBindFramebuffer(GL_FRAMEBUFFER, smoothFbo_);
        // Without a separate target the smoothed picture goes directly into the window, at the
        // window's size.
        if (smoothFbo_) glViewport(0, 0, sceneWidth, sceneHeight);
        else glViewport(0, 0, v.width, v.height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        if (smoothFbo_) shadeAbove(2);
        glUseProgram(fxaaProgram_);
        glUniform1i(fxaaScene_, 0);
        // The size of one scene pixel in texture coordinates, the step to a neighbour.
        glUniform2f(fxaaTexel_, 1.0f / static_cast<float>(sceneWidth), 1.0f / static_cast<float>(sceneHeight));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, sceneTexture_);
        glBindVertexArray(emptyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        ++counts_.post;
        glDisable(GL_SCISSOR_TEST);
        if (smoothFbo_) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, smoothFbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, hiddenSceneRows, sceneWidth, sceneHeight, 0, hiddenWindowRows, v.width, v.height, GL_COLOR_BUFFER_BIT,
                              GL_LINEAR);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
    } else if (sceneFbo_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Copying from a multisampled framebuffer averages its samples, and needs rectangles of
        // equal size on both sides.
        glBlitFramebuffer(0, 0, v.width, v.height, 0, 0, v.width, v.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

// Reads the framebuffer bound for reading, which is the window's after drawScene(). The rows are
// turned so that the first is the top one: with a height of 3, output row 0 comes from raw row 2.
ImagePixels GlRenderer::readPixels(int width, int height) const {
    ImagePixels out;
    out.width = width;
    out.height = height;
    // Each factor is widened before the multiplication, so that large sizes do not overflow an
    // int.
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // Rows come back without padding, as the row size below assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    out.rgba.resize(raw.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)  // OpenGL's rows run bottom to top
        std::memcpy(&out.rgba[static_cast<std::size_t>(y) * row], &raw[static_cast<std::size_t>(height - 1 - y) * row], row);
    // The window's alpha is not part of the picture, and left as it is could make the image
    // see-through.
    for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    return out;
}

}  // namespace engine
