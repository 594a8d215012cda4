#include "platform/render/RenderComponents.h"

namespace engine {

const char* meshShapeName(MeshShape shape) {
    for (const auto& [name, value] : EnumNames<MeshShape>::values)
        if (value == shape) return name;
    return "box";
}

void registerRenderComponents(Registry& r) {
    r.add<MeshRenderer>("MeshRenderer")
        .field("shape", &MeshRenderer::shape)
        .field("color", &MeshRenderer::color)
        .field("texture", &MeshRenderer::texture)
        .field("textureScale", &MeshRenderer::textureScale)
        .field("textureOffset", &MeshRenderer::textureOffset)
        .field("tileByMetre", &MeshRenderer::tileByMetre)
        .field("castShadows", &MeshRenderer::castShadows);
    r.add<Camera>("Camera")
        .field("fieldOfView", &Camera::fieldOfView)
        .field("keepWidthBelowAspect", &Camera::keepWidthBelowAspect)
        .field("near", &Camera::nearPlane)
        .field("far", &Camera::farPlane)
        .field("clearColor", &Camera::clearColor)
        .field("skyColor", &Camera::skyColor)
        .field("main", &Camera::main)
        .field("fogStart", &Camera::fogStart)
        .field("fogEnd", &Camera::fogEnd);
    r.add<DirectionalLight>("DirectionalLight")
        .field("direction", &DirectionalLight::direction)
        .field("color", &DirectionalLight::color)
        .field("intensity", &DirectionalLight::intensity)
        .field("ambient", &DirectionalLight::ambient)
        .field("shadows", &DirectionalLight::shadows);
}

}  // namespace engine
