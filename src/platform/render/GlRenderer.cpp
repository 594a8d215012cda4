#include "platform/render/GlRenderer.h"

#include "platform/log/Log.h"
#include "platform/render/Meshes.h"
#include "platform/render/Shaders.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

constexpr int kInstanceFloats = 20;  // model matrix (16) and colour (4)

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

GlTextures::Texture solid(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    ImagePixels p;
    p.width = p.height = 1;
    p.rgba = {r, g, b, 255};
    return GlTextures::upload(p);
}

}  // namespace

unsigned buildProgram(const char* vertexBody, const char* fragmentBody, bool es) {
    const unsigned vs = compile(GL_VERTEX_SHADER, glslSource(vertexBody, es));
    unsigned fs = 0;
    try {
        fs = compile(GL_FRAGMENT_SHADER, glslSource(fragmentBody, es));
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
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

GlTextures::GlTextures() : white_(solid(255, 255, 255)), magenta_(solid(255, 0, 255)) { magenta_.placeholder = true; }

GlTextures::~GlTextures() {
    for (auto& [key, t] : byKey_)
        if (t.id != magenta_.id) destroy(t);
    destroy(white_);
    destroy(magenta_);
}

GlTextures::Texture GlTextures::upload(const ImagePixels& pixels) {
    Texture t;
    t.width = pixels.width;
    t.height = pixels.height;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels.width, pixels.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

void GlTextures::destroy(Texture& texture) {
    if (texture.id) glDeleteTextures(1, &texture.id);
    texture.id = 0;
}

void GlTextures::forget(const std::string& resourcePath) {
    files_.erase(resourcePath);
    for (auto it = byKey_.begin(); it != byKey_.end();) {
        const std::string& key = it->first;
        if (key == resourcePath || key.rfind(resourcePath + "@", 0) == 0) {
            if (it->second.id != magenta_.id) destroy(it->second);  // a missing image shares the placeholder
            it = byKey_.erase(it);
        } else {
            ++it;
        }
    }
}

const GlTextures::Texture& GlTextures::image(const std::string& resourcePath, int width, int height) {
    auto found = files_.find(resourcePath);
    if (found == files_.end()) found = files_.emplace(resourcePath, findImageResource(resourcePath)).first;
    const std::optional<std::string>& file = found->second;
    const bool sized = file && isSvgFile(*file) && width > 0 && height > 0;
    // Vector images are drawn at the size asked for, in steps of 32 pixels, so that a widget that
    // grows and shrinks (a pressed button) reuses a few textures instead of making one a frame.
    const auto step = [](int pixels) { return std::clamp((pixels + 31) / 32 * 32, 32, 2048); };
    if (sized) {
        width = step(width);
        height = step(height);
    }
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

GlRenderer::GlRenderer() {
    program_ = buildProgram(kMeshVertexShader, kMeshFragmentShader);
    u_.view = glGetUniformLocation(program_, "uView");
    u_.projection = glGetUniformLocation(program_, "uProjection");
    u_.texture = glGetUniformLocation(program_, "uTexture");
    u_.lightDirection = glGetUniformLocation(program_, "uLightDirection");
    u_.lightColor = glGetUniformLocation(program_, "uLightColor");
    u_.ambient = glGetUniformLocation(program_, "uAmbient");
    u_.fogColor = glGetUniformLocation(program_, "uFogColor");
    u_.fog = glGetUniformLocation(program_, "uFog");
    glGenBuffers(1, &instanceBuffer_);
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
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        for (GLuint a = 3; a <= 7; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        shapes_.push_back(b);
    }
    glBindVertexArray(0);
}

GlRenderer::~GlRenderer() {
    for (ShapeBuffers& b : shapes_) {
        glDeleteBuffers(1, &b.vbo);
        glDeleteVertexArrays(1, &b.vao);
    }
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteProgram(program_);
}

void GlRenderer::pointInstances(const ShapeBuffers& shape, std::size_t firstInstance) {
    glBindVertexArray(shape.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const auto stride = static_cast<GLsizei>(kInstanceFloats * sizeof(float));
    const std::size_t base = firstInstance * kInstanceFloats * sizeof(float);
    for (GLuint a = 0; a < 5; ++a)
        glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + a * 4 * sizeof(float)));
}

void GlRenderer::drawScene(const DrawList& list, const DrawListBuilder& builder) {
    const DrawView& v = list.view;
    drawCalls_ = 0;
    glViewport(0, 0, v.width, v.height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(v.clearColor.r, v.clearColor.g, v.clearColor.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!v.hasCamera || list.items.empty()) return;

    instanceData_.resize(list.items.size() * kInstanceFloats);
    float* out = instanceData_.data();
    for (const DrawItem& item : list.items) {
        std::memcpy(out, item.model.m, 16 * sizeof(float));
        out[16] = item.color.r;
        out[17] = item.color.g;
        out[18] = item.color.b;
        out[19] = item.color.a;
        out += kInstanceFloats;
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)), instanceData_.data(),
                 GL_STREAM_DRAW);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // The view flips Z (a left-handed world drawn with OpenGL's right-handed eye space), so faces
    // that wind counter-clockwise in the object's axes reach the screen clockwise.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glUseProgram(program_);
    glUniformMatrix4fv(u_.view, 1, GL_FALSE, v.view.m);
    glUniformMatrix4fv(u_.projection, 1, GL_FALSE, v.projection.m);
    glUniform1i(u_.texture, 0);
    glUniform3f(u_.lightDirection, v.lightDirection.x, v.lightDirection.y, v.lightDirection.z);
    glUniform3f(u_.lightColor, v.lightColor.r, v.lightColor.g, v.lightColor.b);
    glUniform3f(u_.ambient, v.ambient.r, v.ambient.g, v.ambient.b);
    glUniform3f(u_.fogColor, v.clearColor.r, v.clearColor.g, v.clearColor.b);
    glUniform2f(u_.fog, v.fogStart, v.fogEnd);
    glActiveTexture(GL_TEXTURE0);

    bool blending = false;
    for (std::size_t first = 0; first < list.items.size();) {
        const DrawItem& head = list.items[first];
        std::size_t end = first + 1;
        while (end < list.items.size() && list.items[end].shape == head.shape && list.items[end].material == head.material &&
               list.items[end].translucent == head.translucent)
            ++end;
        if (head.translucent && !blending) {
            blending = true;
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        const GlTextures::Texture& texture =
            head.material == 0 ? textures_.white() : textures_.image(builder.texturePath(head.material));
        glBindTexture(GL_TEXTURE_2D, texture.id);
        const ShapeBuffers& shape = shapes_[static_cast<std::size_t>(head.shape)];
        pointInstances(shape, first);
        glDrawArraysInstanced(GL_TRIANGLES, 0, shape.vertexCount, static_cast<GLsizei>(end - first));
        ++drawCalls_;
        first = end;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

ImagePixels GlRenderer::readPixels(int width, int height) const {
    ImagePixels out;
    out.width = width;
    out.height = height;
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    out.rgba.resize(raw.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)  // OpenGL's rows run bottom to top
        std::memcpy(&out.rgba[static_cast<std::size_t>(y) * row], &raw[static_cast<std::size_t>(height - 1 - y) * row], row);
    for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    return out;
}

}  // namespace engine
