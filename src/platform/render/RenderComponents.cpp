#include "platform/render/RenderComponents.h"

#include "platform/core/Spelling.h"
#include "platform/resources/Resources.h"

namespace engine {

const char* meshShapeName(MeshShape shape) {
    for (const auto& [name, value] : EnumNames<MeshShape>::values)
        if (value == shape) return name;
    return "box";
}

void adviseImage(const std::string& path, const char* field, std::vector<CheckError>& out) {
    if (path.empty()) return;
    const Resources& res = resources();
    if (res.root().empty()) return;  // no content folder (tests that build scenes by code)
    try {
        if (res.findFile(path, ResourceKind::Image)) return;
    } catch (const Exception& e) {
        out.emplace_back(field, e.what());
        return;
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::vector<std::string> known;
    for (const ResourceFile& f : res.listImages(folder)) known.push_back(folder + f.name);
    out.emplace_back(field, "no image resource \"" + path + "\" under " + res.root() + didYouMean(path, known) +
                                ": it draws as a placeholder");
}

void registerRenderComponents(Registry& r) {
    r.add<MeshRenderer>("MeshRenderer")
        .field("shape", &MeshRenderer::shape)
        .field("color", &MeshRenderer::color)
        .field("texture", &MeshRenderer::texture)
        .advise([](const MeshRenderer& m, std::vector<CheckError>& out) { adviseImage(m.texture, "texture", out); });
    r.add<Camera>("Camera")
        .field("fieldOfView", &Camera::fieldOfView)
        .field("near", &Camera::nearPlane)
        .field("far", &Camera::farPlane)
        .field("clearColor", &Camera::clearColor)
        .field("main", &Camera::main)
        .field("fogStart", &Camera::fogStart)
        .field("fogEnd", &Camera::fogEnd);
    r.add<DirectionalLight>("DirectionalLight")
        .field("direction", &DirectionalLight::direction)
        .field("color", &DirectionalLight::color)
        .field("intensity", &DirectionalLight::intensity)
        .field("ambient", &DirectionalLight::ambient);
}

}  // namespace engine
