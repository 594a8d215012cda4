#pragma once
// The SDL module, libgame_sdl.so: every backend that talks to SDL2, SDL2_image, SDL2_ttf or OpenGL
// (the window, the OpenGL renderer and canvas with their fonts, SVG images, the GUI's window
// backend, the audio device). Game code never calls it directly: the platform's own entry points
// load it on first use and call through this table:
//
//   SdlWindow::open (window/SdlWindow.h)       AudioDevice::open (audio/AudioOutput.h)
//   makeGlRenderer, makeGlCanvas (render/GlRenderer.h, render/GlCanvas.h)
//   gui::WindowGuiBackend::attach (gui/WindowGui.h)      SVG files in readImage (render/Images.h)
//
// so a headless run, which opens no window, never maps SDL and its libraries. sdlModule() throws
// ModuleError (one line naming the library) when the module or a library it needs is missing;
// each entry point then fails as it would without a display or a device, and the game goes on
// headless or silent. Objects the module makes are used through their virtual functions.

#include "platform/modules/SharedModule.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class AudioDevice;
class GlCanvas;
class GlRenderer;
class GlTextures;
class Mixer;
class SdlWindow;
class Window;
struct ImagePixels;
struct WindowSettings;
namespace gui {
class Gui;
class WindowGuiBackend;
}  // namespace gui

struct SdlModule {
    std::shared_ptr<SdlWindow> (*openWindow)(const WindowSettings& settings);
    std::unique_ptr<GlRenderer> (*makeRenderer)();
    std::shared_ptr<GlCanvas> (*makeCanvas)(GlTextures& textures);
    std::shared_ptr<gui::WindowGuiBackend> (*attachWindowGui)(gui::Gui& gui, Window& window);
    // None when no device opens, and then why in `problem`; logs nothing.
    std::unique_ptr<AudioDevice> (*openAudioDevice)(Mixer& mixer, std::string& problem);
    // An SVG drawn at width x height, or at its own size when either is 0; throws engine::Exception
    // whose text names `name`.
    ImagePixels (*decodeSvg)(std::string_view svg, const std::string& name, int width, int height);
};

// The module's table, loading libgame_sdl.so on the first call. Throws ModuleError.
const SdlModule& sdlModule();

// The module's side of two entries (defined in libgame_sdl.so).
std::unique_ptr<AudioDevice> openSdlAudioDevice(Mixer& mixer, std::string& problem);
ImagePixels decodeSvgWithSdl(std::string_view svg, const std::string& name, int width, int height);

}  // namespace engine
