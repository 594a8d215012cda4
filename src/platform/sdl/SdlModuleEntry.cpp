// The SDL module's one exported entry: its table (modules/SdlModule.h).
#include "platform/audio/AudioOutput.h"
#include "platform/gui/WindowGui.h"
#include "platform/modules/SdlModule.h"
#include "platform/render/GlCanvas.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Images.h"
#include "platform/window/SdlWindow.h"

// Gives the caller one table of function pointers to the SDL-backed window, renderers, canvas,
// GUI, audio and SVG code. The C linkage keeps the symbol unmangled so it can be looked up by
// name, and the static table outlives the call that returns its address.
extern "C" __attribute__((visibility("default"))) const engine::SdlModule* game_sdl_module() {
    static const engine::SdlModule table{
        .openWindow = &engine::SdlWindow::openInModule,
        .makeRenderer = [] { return std::make_unique<engine::GlRenderer>(); },
        .makeCanvas = [](engine::GlTextures& textures) { return std::make_shared<engine::GlCanvas>(textures); },
        .attachWindowGui = &engine::gui::WindowGuiBackend::attachInModule,
        .openAudioDevice = &engine::openSdlAudioDevice,
        .decodeSvg = &engine::decodeSvgWithSdl,
    };
    return &table;
}
