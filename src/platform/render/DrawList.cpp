#include "platform/render/DrawList.h"

#include "platform/core/Engine.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

Mat4 toMat4(const glm::mat4& g) {
    Mat4 m;
    std::memcpy(m.m, glm::value_ptr(g), sizeof m.m);
    return m;
}

glm::mat4 rotationOf(Quat q) { return glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z)); }

const Camera* chooseCamera(const std::vector<Camera*>& cameras) {
    for (const Camera* c : cameras)
        if (c->main) return c;
    return cameras.empty() ? nullptr : cameras.front();
}

}  // namespace

Vec3 Mat4::transformPoint(Vec3 p) const {
    const glm::vec4 r = glm::make_mat4(m) * glm::vec4(p.x, p.y, p.z, 1.0f);
    const float w = r.w != 0 ? r.w : 1.0f;
    return {r.x / w, r.y / w, r.z / w};
}

int DrawListBuilder::materialOf(const std::string& texture) {
    if (texture.empty()) return 0;
    if (auto it = materials_.find(texture); it != materials_.end()) return it->second;
    const int number = static_cast<int>(paths_.size());
    paths_.push_back(texture);
    materials_.emplace(texture, number);
    return number;
}

const std::string& DrawListBuilder::texturePath(int material) const {
    return material > 0 && material < static_cast<int>(paths_.size()) ? paths_[static_cast<std::size_t>(material)] : paths_[0];
}

void DrawListBuilder::build(const Engine& engine, int width, int height, DrawList& out) {
    out.items.clear();
    DrawView& v = out.view;
    v = DrawView{};
    v.width = std::max(width, 1);
    v.height = std::max(height, 1);

    const Camera* camera = chooseCamera(engine.findComponents<Camera>());
    if (!camera) return;
    v.hasCamera = true;
    const Transform& ct = camera->transform();
    const Vec3 eye = ct.position();
    const Vec3 forward = ct.forward();
    v.eye = eye;
    v.clearColor = camera->clearColor;
    v.fogStart = camera->fogStart;
    v.fogEnd = std::max(camera->fogEnd, camera->fogStart + 0.001f);
    // World to camera axes (+Z ahead), then to eye space, which looks down -Z.
    const glm::mat4 worldToCamera = glm::transpose(rotationOf(ct.rotation())) *
                                    glm::translate(glm::mat4(1.0f), glm::vec3(-eye.x, -eye.y, -eye.z));
    v.view = toMat4(glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * worldToCamera);
    const float nearPlane = std::max(camera->nearPlane, 0.001f);
    const float aspect = static_cast<float>(v.width) / static_cast<float>(v.height);
    float fov = glm::radians(std::clamp(camera->fieldOfView, 1.0f, 179.0f));
    if (camera->keepWidthBelowAspect > 0 && aspect < camera->keepWidthBelowAspect)
        fov = std::min(glm::radians(179.0f), 2 * std::atan(std::tan(fov / 2) * camera->keepWidthBelowAspect / aspect));
    v.projection = toMat4(glm::perspective(fov, aspect, nearPlane,
                                           std::max(camera->farPlane, nearPlane * 2)));

    if (const auto* light = engine.findComponent<DirectionalLight>()) {
        const Vec3 d = light->direction.normalized();
        v.lightDirection = d == Vec3{} ? Vec3{0, -1, 0} : d;
        v.lightColor = {light->color.r * light->intensity, light->color.g * light->intensity,
                        light->color.b * light->intensity, 1};
        v.ambient = light->ambient;
    } else {
        v.lightDirection = v.lightDirection.normalized();
    }

    for (const MeshRenderer* mesh : engine.findComponents<MeshRenderer>()) {
        const Transform& t = mesh->transform();
        const Vec3 p = t.position();
        const Vec3 s = t.lossyScale();
        const glm::mat4 model = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(p.x, p.y, p.z)) * rotationOf(t.rotation()),
                                           glm::vec3(s.x, s.y, s.z));
        DrawItem item;
        item.shape = mesh->shape;
        item.material = materialOf(mesh->texture);
        item.translucent = mesh->color.a < 0.999f;
        item.depth = dot(p - eye, forward);
        item.model = toMat4(model);
        item.color = mesh->color;
        out.items.push_back(item);
    }
    std::sort(out.items.begin(), out.items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.translucent != b.translucent) return !a.translucent;
        if (a.translucent) return a.depth > b.depth;  // blended: far to near
        if (a.material != b.material) return a.material < b.material;
        if (a.shape != b.shape) return a.shape < b.shape;
        return a.depth < b.depth;  // opaque: near to far, so hidden pixels are not shaded
    });
}

}  // namespace engine
