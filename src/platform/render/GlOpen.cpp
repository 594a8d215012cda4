// The renderer and its canvas, made inside the SDL module (modules/SdlModule.h).
#include "platform/modules/SdlModule.h"
#include "platform/render/GlCanvas.h"
#include "platform/render/GlRenderer.h"

namespace engine {

std::unique_ptr<GlRenderer> makeGlRenderer() { return sdlModule().makeRenderer(); }

std::shared_ptr<GlCanvas> makeGlCanvas(GlTextures& textures) { return sdlModule().makeCanvas(textures); }

}  // namespace engine
