/*
 * Connects Dear ImGui's SDL and OpenGL backends to an SdlWindow. Window events go to ImGui as they
 * arrive, newFrame lets a followed touch override the mouse, and the after-draw hook paints the
 * finished draw data. Both hooks hold the backend weakly and make its GUI current first, since
 * ImGui's calls act on the current context.
 */
#include "platform/gui/WindowGui.h"

#include "platform/log/Log.h"
#include "platform/window/SdlWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

namespace engine::gui {

std::shared_ptr<WindowGuiBackend> WindowGuiBackend::attachInModule(Gui& gui, Window& window) {
    auto* sdl = dynamic_cast<SdlWindow*>(&window);
    if (!sdl) throw Exception("the window GUI needs a real window");
    std::shared_ptr<WindowGuiBackend> backend(new WindowGuiBackend(gui));
    gui.makeCurrent();
    if (!ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(sdl->nativeWindow()), sdl->glContext()))
        throw Exception("the GUI cannot use the window's events");
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        ImGui_ImplSDL2_Shutdown();
        throw Exception("the GUI cannot draw with the window's OpenGL");
    }
    // Set only once both ImGui backends are up: if either fails, the exception destroys the
    // backend, whose destructor must then shut nothing down.
    backend->initialised_ = true;
    // The window keeps its hooks for its whole life; they do nothing once the backend is gone.
    std::weak_ptr<WindowGuiBackend> weak = backend;
    sdl->addEventObserver([weak](const void* event) {
        if (auto b = weak.lock()) {
            b->gui_.makeCurrent();
            ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event*>(event));
        }
    });
    window.addAfterDrawHook([weak] {
        if (auto b = weak.lock()) b->draw();
    });
    gui.setBackend(backend);
    return backend;
}

// The window's mouse is touch 0 (SdlWindow.h); ImGui has it from SDL already.
WindowGuiBackend::WindowGuiBackend(Gui& gui) : gui_(gui) { touches_.followTouches(0); }

WindowGuiBackend::~WindowGuiBackend() {
    if (!initialised_) return;
    gui_.makeCurrent();
    for (const auto& [pixels, texture] : textures_) glDeleteTextures(1, &texture);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
}

void WindowGuiBackend::newFrame() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    touches_.advance();
    // Runs after the SDL backend's own update, so that a touch wins over the mouse. In frames
    // without a touch the mouse's state stands.
    if (touches_.onTouch()) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(touches_.position().x, touches_.position().y);
        io.MouseDown[0] = touches_.down();
    }
}

void WindowGuiBackend::draw() {
    gui_.makeCurrent();
    if (ImDrawData* data = ImGui::GetDrawData(); data && data->Valid) ImGui_ImplOpenGL3_RenderDrawData(data);
}

void* WindowGuiBackend::texture(const Image& image) {
    const std::vector<std::uint8_t>* pixels = image.pixels();
    if (!pixels) return nullptr;
    // Copies of an Image share one pixel buffer, and so one texture, which is kept until the
    // backend is destroyed.
    auto found = textures_.find(pixels->data());
    if (found == textures_.end()) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // The default minifying filter needs mipmaps; none are uploaded, so the texture would be
        // incomplete without this.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Rows are tightly packed. With an alignment of 8 left set, a 3-pixel row of 12 bytes
        // would be read as 16.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels->data());
        found = textures_.emplace(pixels->data(), texture).first;
    }
    // The handle is the texture's GL name itself, not an address; ImGui's OpenGL backend casts it
    // back to bind it.
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(found->second));
}

}  // namespace engine::gui
