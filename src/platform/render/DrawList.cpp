/*
 * Turns the engine's camera, light and mesh components into a list that a renderer can walk from
 * front to back without asking the engine again. A build first fixes the view and its matrices,
 * then uses them to measure and cull each mesh, then sorts the items, and last fits the light's
 * projection around the casters it met on the way. The order matters, since culling needs the
 * projection and the shadow fit needs the bounds of the mesh loop. Texture numbers are the state
 * that the builder carries from one build to the next, so a texture keeps its number while the
 * builder lives.
 */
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

// Both sides hold 16 floats in column-major order, so a plain copy keeps the layout.
Mat4 toMat4(const glm::mat4& g) {
    Mat4 m;
    std::memcpy(m.m, glm::value_ptr(g), sizeof m.m);
    return m;
}

// glm's quaternion constructor takes w first, unlike the x, y, z, w order often used elsewhere.
glm::mat4 rotationOf(Quat q) { return glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z)); }

// The first camera flagged main wins, else the first in the list; null only when the list is
// empty.
const Camera* chooseCamera(const std::vector<Camera*>& cameras) {
    for (const Camera* c : cameras)
        if (c->main) return c;
    return cameras.empty() ? nullptr : cameras.front();
}

}  // namespace

Vec3 Mat4::transformPoint(Vec3 p) const {
    const glm::vec4 r = glm::make_mat4(m) * glm::vec4(p.x, p.y, p.z, 1.0f);
    // A zero w would divide by zero, so such a point is returned undivided.
    const float w = r.w != 0 ? r.w : 1.0f;
    return {r.x / w, r.y / w, r.z / w};
}

// Numbers a texture on first sight. paths_ starts with one empty string for number 0, so the first
// texture gets 1, and a number is also the index of its path.
int DrawListBuilder::materialOf(const std::string& texture) {
    if (texture.empty()) return 0;
    if (auto it = materials_.find(texture); it != materials_.end()) return it->second;
    const int number = static_cast<int>(paths_.size());
    paths_.push_back(texture);
    materials_.emplace(texture, number);
    return number;
}

// Numbers out of range fall back to the empty path. The reference points into paths_, which may
// reallocate when a later build meets a new texture, so do not hold it across builds.
const std::string& DrawListBuilder::texturePath(int material) const {
    return material > 0 && material < static_cast<int>(paths_.size()) ? paths_[static_cast<std::size_t>(material)] : paths_[0];
}

// Overwrites all of out, including coveredBottomRows, so a caller that sets that field must do so
// after this call.
void DrawListBuilder::build(const Engine& engine, int width, int height, DrawList& out) {
    out.items.clear();
    DrawView& v = out.view;
    v = DrawView{};
    // At least one pixel each way, so the aspect ratio below cannot divide by zero.
    v.width = std::max(width, 1);
    v.height = std::max(height, 1);

    const Camera* camera = chooseCamera(engine.findComponents<Camera>());
    // Leaves an empty item list and a default view with hasCamera false.
    if (!camera) return;
    v.hasCamera = true;
    const Transform& ct = camera->transform();
    const Vec3 eye = ct.position();
    const Vec3 forward = ct.forward();
    v.eye = eye;
    v.clearColor = camera->clearColor;
    v.skyColor = camera->skyColor;
    v.fogStart = camera->fogStart;
    // Keeps the fog range above zero even when both ends are set equal or swapped.
    v.fogEnd = std::max(camera->fogEnd, camera->fogStart + 0.001f);
    // World to camera axes (+Z ahead), then to eye space, which looks down -Z.
    const glm::mat4 worldToCamera = glm::transpose(rotationOf(ct.rotation())) *
                                    glm::translate(glm::mat4(1.0f), glm::vec3(-eye.x, -eye.y, -eye.z));
    // The transpose above inverts the rotation, as it is orthonormal. The flip turns a point 5
    // ahead from z = 5 into z = -5.
    v.view = toMat4(glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * worldToCamera);
    const float nearPlane = std::max(camera->nearPlane, 0.001f);
    const float aspect = static_cast<float>(v.width) / static_cast<float>(v.height);
    float fov = glm::radians(std::clamp(camera->fieldOfView, 1.0f, 179.0f));
    // On a narrow window the vertical angle grows so that the horizontal one stays what it would
    // be at the given aspect. With 60 degrees, a limit of 1.5 and an aspect of 0.75, tan(30)
    // doubles to 1.155, which gives about 98 degrees.
    if (camera->keepWidthBelowAspect > 0 && aspect < camera->keepWidthBelowAspect)
        fov = std::min(glm::radians(179.0f), 2 * std::atan(std::tan(fov / 2) * camera->keepWidthBelowAspect / aspect));
    v.projection = toMat4(glm::perspective(fov, aspect, nearPlane,
                                           std::max(camera->farPlane, nearPlane * 2)));
    v.inverseViewProjection = toMat4(glm::inverse(glm::make_mat4(v.projection.m) * glm::make_mat4(v.view.m)));

    if (const auto* light = engine.findComponent<DirectionalLight>()) {
        const Vec3 d = light->direction.normalized();
        // A direction without length falls back to straight down, since the shadow's lookAt needs
        // a real one.
        v.lightDirection = d == Vec3{} ? Vec3{0, -1, 0} : d;
        v.lightColor = {light->color.r * light->intensity, light->color.g * light->intensity,
                        light->color.b * light->intensity, 1};
        v.ambient = light->ambient;
        v.shadows = light->shadows;
    } else {
        // The default direction is not of unit length as declared.
        v.lightDirection = v.lightDirection.normalized();
    }

    // The view's six planes (a, b, c, d: inside where a x + b y + c z + d >= 0), from the rows of
    // projection times view.
    const glm::mat4 viewProjection = glm::make_mat4(v.projection.m) * glm::make_mat4(v.view.m);
    // glm indexes by column, so the transpose makes rows[i] the i-th row. Clip space keeps x >=
    // -w, which is row 3 plus row 0 >= 0, and the others follow the same way.
    const glm::mat4 rows = glm::transpose(viewProjection);
    const glm::vec4 planes[6] = {rows[3] + rows[0], rows[3] - rows[0], rows[3] + rows[1],
                                 rows[3] - rows[1], rows[3] + rows[2], rows[3] - rows[2]};
    // Only the sign is used, so the planes need no normalising. The test errs towards visible: a
    // box near a corner of the view can pass while lying outside it.
    const auto inView = [&planes](Vec3 lo, Vec3 hi) {
        for (const glm::vec4& p : planes) {
            // The box's corner furthest along the plane's normal.
            const glm::vec3 far(p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y, p.z >= 0 ? hi.z : lo.z);
            if (p.x * far.x + p.y * far.y + p.z * far.z + p.w < 0) return false;
        }
        return true;
    };

    // Casters' bounds, for the shadow's reach along the light.
    Vec3 castLo{1e30f, 1e30f, 1e30f}, castHi{-1e30f, -1e30f, -1e30f};
    for (const MeshRenderer* mesh : engine.findComponents<MeshRenderer>()) {
        const Transform& t = mesh->transform();
        const Vec3 p = t.position();
        const Vec3 s = t.lossyScale();
        const glm::mat4 model = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(p.x, p.y, p.z)) * rotationOf(t.rotation()),
                                           glm::vec3(s.x, s.y, s.z));
        DrawItem item;
        item.shape = mesh->shape;
        item.material = materialOf(mesh->texture);
        // Decides both the sort group and whether the mesh may cast a shadow.
        item.translucent = mesh->color.a < 0.999f;
        item.castsShadow = mesh->castShadows && !item.translucent;
        item.tileByMetre = mesh->tileByMetre;
        item.depth = dot(p - eye, forward);
        item.source = mesh;
        item.model = toMat4(model);
        item.color = mesh->color;
        item.uvScale = mesh->textureScale;
        item.uvOffset = mesh->textureOffset;
        // The world box of the unit primitive (the capsule is twice as high).
        const float halfHeight = mesh->shape == MeshShape::Capsule ? 1.0f : 0.5f;
        // Each world axis sums the absolute share of the three model axes. A box scaled by 2 and
        // turned 45 degrees about Y gets 1.414 * 0.5 + 1.414 * 0.5 = 1.414 as its half width in x.
        const Vec3 half{(std::abs(model[0][0]) * 0.5f + std::abs(model[1][0]) * halfHeight + std::abs(model[2][0]) * 0.5f),
                        (std::abs(model[0][1]) * 0.5f + std::abs(model[1][1]) * halfHeight + std::abs(model[2][1]) * 0.5f),
                        (std::abs(model[0][2]) * 0.5f + std::abs(model[1][2]) * halfHeight + std::abs(model[2][2]) * 0.5f)};
        const Vec3 lo = p - half, hi = p + half;
        // The gap on each axis, zero while the eye is between the two sides: for a box from 2 to
        // 4, an eye at 0 gives 2, at 3 gives 0 and at 5 gives 1.
        const Vec3 outside{std::max({lo.x - eye.x, 0.0f, eye.x - hi.x}), std::max({lo.y - eye.y, 0.0f, eye.y - hi.y}),
                           std::max({lo.z - eye.z, 0.0f, eye.z - hi.z})};
        item.nearest = outside.length();
        item.visible = inView(lo, hi);
        // Does not ask for visible, because a mesh behind the eye can still throw its shadow into
        // view. Without any caster castLo stays above castHi, which the shadow step tests.
        if (item.castsShadow) {
            castLo = {std::min(castLo.x, lo.x), std::min(castLo.y, lo.y), std::min(castLo.z, lo.z)};
            castHi = {std::max(castHi.x, hi.x), std::max(castHi.y, hi.y), std::max(castHi.z, hi.z)};
        }
        out.items.push_back(item);
    }
    // Material and shape come before distance so that equal ones end up adjacent, which the run
    // search below relies on.
    std::sort(out.items.begin(), out.items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.translucent != b.translucent) return !a.translucent;
        if (a.translucent) return a.depth > b.depth;  // blended: far to near
        if (a.material != b.material) return a.material < b.material;
        if (a.shape != b.shape) return a.shape < b.shape;
        if (a.visible != b.visible) return a.visible;
        return a.nearest < b.nearest;  // opaque: near to far, so hidden pixels are not shaded
    });
    // Runs of one shape and material are drawn in one call each: the run that reaches nearest to
    // the eye goes first, so that what it covers fails the depth test before it is shaded.
    const auto opaqueEnd = std::find_if(out.items.begin(), out.items.end(), [](const DrawItem& i) { return i.translucent; });
    struct Run {
        std::size_t first, end;
        float nearest;
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < static_cast<std::size_t>(opaqueEnd - out.items.begin());) {
        std::size_t end = i + 1;
        while (end < static_cast<std::size_t>(opaqueEnd - out.items.begin()) && out.items[end].shape == out.items[i].shape &&
               out.items[end].material == out.items[i].material)
            ++end;
        // The first item stands for the run: its nearest visible one, or its nearest one if none
        // is visible.
        runs.push_back({i, end, out.items[i].nearest});
        i = end;
    }
    if (runs.size() > 1) {
        std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.nearest < b.nearest; });
        std::vector<DrawItem> ordered;
        ordered.reserve(out.items.size());
        for (const Run& r : runs) ordered.insert(ordered.end(), out.items.begin() + static_cast<std::ptrdiff_t>(r.first),
                                                 out.items.begin() + static_cast<std::ptrdiff_t>(r.end));
        // The translucent tail keeps its far to near order. opaqueEnd still points into the old
        // list, so this must come before the swap.
        ordered.insert(ordered.end(), opaqueEnd, out.items.end());
        out.items.swap(ordered);
    }

    // The shadow map covers the casters within shadowDistance of the eye, seen along the light;
    // its depth range takes every caster, so one outside the square still shades inside it.
    if (v.shadows && castLo.x <= castHi.x) {
        const float reach = std::max(shadowDistance, 1.0f);
        // Intersects the casters' box with a cube around the eye; if they do not meet, shadows are
        // switched off below.
        const Vec3 lo{std::max(castLo.x, eye.x - reach), std::max(castLo.y, eye.y - reach), std::max(castLo.z, eye.z - reach)};
        const Vec3 hi{std::min(castHi.x, eye.x + reach), std::min(castHi.y, eye.y + reach), std::min(castHi.z, eye.z + reach)};
        if (lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z) {
            const glm::vec3 d(v.lightDirection.x, v.lightDirection.y, v.lightDirection.z);
            // lookAt breaks down when up is parallel to the view direction, so a nearly vertical
            // light uses Z.
            const glm::vec3 up = std::abs(d.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
            // Placed at the world origin, not at the eye, so that light-space positions do not
            // shift with the camera.
            const glm::mat4 look = glm::lookAt(glm::vec3(0), d, up);
            glm::vec3 a(1e30f), b(-1e30f), za(1e30f), zb(-1e30f);
            // The bits of c pick a corner: 5 means high x, low y, high z. a and b bound the
            // clipped box, za and zb the box of all casters.
            for (int c = 0; c < 8; ++c) {
                const glm::vec4 q = look * glm::vec4(c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z, 1);
                a = glm::min(a, glm::vec3(q));
                b = glm::max(b, glm::vec3(q));
                const glm::vec4 r = look * glm::vec4(c & 1 ? castHi.x : castLo.x, c & 2 ? castHi.y : castLo.y,
                                                     c & 4 ? castHi.z : castLo.z, 1);
                za = glm::min(za, glm::vec3(r));
                zb = glm::max(zb, glm::vec3(r));
            }
            // A square in whole texels, so that the shadows' edges do not crawl as the eye moves.
            const float size = std::max(b.x - a.x, b.y - a.y) + 0.5f;
            const float texel = size / 1024;
            // With a size of 51.2 a texel is 0.05, and a centre of 3.17 snaps to 3.15.
            const glm::vec2 centre = glm::floor((glm::vec2(a + b) * 0.5f) / texel) * texel;
            // Light space looks down -Z, so the nearest caster has the largest z. Casters from z =
            // -40 to -10 give a near plane of 9 and a far plane of 41.
            const glm::mat4 ortho = glm::ortho(centre.x - size / 2, centre.x + size / 2, centre.y - size / 2, centre.y + size / 2,
                                               -zb.z - 1.0f, -za.z + 1.0f);
            v.shadowMatrix = toMat4(ortho * look);
            v.shadowTexelWorld = texel;
        } else {
            v.shadows = false;
        }
    } else {
        v.shadows = false;
    }
}

}  // namespace engine
