#pragma once
// The renderer of the 3D scene, as the application uses it: draws a frame's draw list (DrawList.h),
// says what that took, and reads the picture back for screenshots. The real one draws with OpenGL
// in the window's context (GlRenderer.h, in the SDL module); the null renderer draws nothing, for
// runs and tests without a window, as the null canvas does for the 2D layer (Canvas.h).
//
//   std::unique_ptr<engine::Renderer> renderer = std::make_unique<engine::NullRenderer>();
//   renderer->drawScene(list, builder);
//   engine::log::info("draw calls " + std::to_string(renderer->passCounts().total()));

#include "platform/render/Images.h"

#include <string>

namespace engine {

struct DrawList;
class DrawListBuilder;

// Draw calls of one drawScene, by pass.
struct RenderPassCounts {
    int shadow = 0, scene = 0, sky = 0, post = 0;
    int total() const { return shadow + scene + sky + post; }
};

class Renderer {
public:
    virtual ~Renderer() = default;
    // Clears to the camera's colour, then draws the scene's meshes.
    virtual void drawScene(const DrawList& list, const DrawListBuilder& builder) = 0;
    virtual const RenderPassCounts& passCounts() const = 0;
    // The picture as drawn so far (rows top to bottom, alpha 255).
    virtual ImagePixels readPixels(int width, int height) const = 0;
    // How it draws (size, anti-aliasing, shadows), for the log.
    virtual std::string describe() const = 0;
    // An image resource changed on disk: the next frame reads it again.
    virtual void forgetImage(const std::string& /*resourcePath*/) {}
};

// Draws nothing; a picture read from it is black.
class NullRenderer final : public Renderer {
public:
    void drawScene(const DrawList&, const DrawListBuilder&) override {}
    const RenderPassCounts& passCounts() const override { return counts_; }
    ImagePixels readPixels(int width, int height) const override;
    std::string describe() const override { return "no renderer"; }

private:
    RenderPassCounts counts_;
};

}  // namespace engine
