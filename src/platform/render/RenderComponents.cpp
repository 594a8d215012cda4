/*
 * Ties the render components to the names and help texts that scene files and their checks use.
 * Registration pairs each field name with a pointer to the member that holds it, and MeshRenderer
 * adds an advise step that runs adviseImage() on its texture. Problems with an image path are
 * collected as notes on the field, not thrown, so a scene with a missing picture can still be
 * used.
 */
#include "platform/render/RenderComponents.h"

#include "platform/core/Spelling.h"
#include "platform/resources/Resources.h"

namespace engine {

const char* meshShapeName(MeshShape shape) {
    // Searches the same table that gives the shapes their scene-file names; a value outside it,
    // such as one cast from a stray integer, falls through to "box".
    for (const auto& [name, value] : EnumNames<MeshShape>::values)
        if (value == shape) return name;
    return "box";
}

// Adds at most one note to `out` and leaves earlier entries alone. An empty path is valid and
// means that no image is wanted.
void adviseImage(const std::string& path, const char* field, std::vector<CheckError>& out) {
    if (path.empty()) return;
    const Resources& res = resources();
    if (res.root().empty()) return;  // no content folder (tests that build scenes by code)
    try {
        if (res.findFile(path, ResourceKind::Image)) return;
    } catch (const Exception& e) {
        // The lookup's own message becomes the note, so one bad path does not end the check of the
        // other components.
        out.emplace_back(field, e.what());
        return;
    }
    // The folder keeps its slash, "Image/crate" giving "Image/", and a path without one gives an
    // empty folder. Prefixing each listed name with it makes full resource paths, which didYouMean
    // can compare with what was written.
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::vector<std::string> known;
    for (const ResourceFile& f : res.listImages(folder)) known.push_back(folder + f.name);
    out.emplace_back(field, "no image resource \"" + path + "\" under " + res.root() + didYouMean(path, known) +
                                ": it draws as a placeholder");
}

void registerRenderComponents(Registry& r) {
    // The advise step names its field "texture", the same string as registered above it, so the
    // note lands on the field the designer wrote; keep the two equal.
    r.add<MeshRenderer>("MeshRenderer", "Draws a primitive shape with a colour or a texture")
        .field("shape", &MeshRenderer::shape, "Primitive drawn, unit-sized and scaled by the object")
        .field("color", &MeshRenderer::color, "Colour of the mesh, RGBA 0..1 (multiplies the texture)")
        .field("texture", &MeshRenderer::texture, "Image resource path drawn on the mesh (\"Image/crate\"); empty: colour only")
        .field("textureScale", &MeshRenderer::textureScale, "Repeats of the texture across a face, [x, y] (per metre with tileByMetre)")
        .field("textureOffset", &MeshRenderer::textureOffset, "Shift of the texture, [x, y] in repeats; moving it scrolls the surface")
        .field("tileByMetre", &MeshRenderer::tileByMetre, "textureScale counts repeats per metre, so a longer face shows more tiles")
        .field("castShadows", &MeshRenderer::castShadows, "The mesh casts a shadow from the directional light")
        .advise([](const MeshRenderer& m, std::vector<CheckError>& out) { adviseImage(m.texture, "texture", out); });
    // The strings are what a scene file writes and need not match the members: "near" and "far"
    // set nearPlane and farPlane. Changing a string affects existing scenes, while renaming a
    // member does not.
    r.add<Camera>("Camera", "The point of view the scene is drawn from; looks along the object's +Z")
        .field("fieldOfView", &Camera::fieldOfView, "Vertical field of view in degrees")
        .field("keepWidthBelowAspect", &Camera::keepWidthBelowAspect, "On screens narrower than this width/height, widen the vertical view so the width seen stays (portrait); 0: never")
        .field("near", &Camera::nearPlane, "Nearest distance drawn, in units")
        .field("far", &Camera::farPlane, "Farthest distance drawn, in units")
        .field("clearColor", &Camera::clearColor, "Sky colour at the horizon, and the colour of the fog, RGBA 0..1")
        .field("skyColor", &Camera::skyColor, "Sky colour overhead, RGBA 0..1; alpha 0: the clear colour everywhere")
        .field("main", &Camera::main, "The camera the scene is drawn from (the first main one)")
        .field("fogStart", &Camera::fogStart, "Distance where fog begins")
        .field("fogEnd", &Camera::fogEnd, "Distance where fog hides everything in the sky colour");
    // The direction is where the light travels, not where the sun stands: the default has y = -1,
    // so it shines down and lights faces that look up.
    r.add<DirectionalLight>("DirectionalLight", "Sunlight: one direction, a colour and ambient light")
        .field("direction", &DirectionalLight::direction, "Direction the light shines in, world axes")
        .field("color", &DirectionalLight::color, "Colour of the light, RGBA 0..1")
        .field("intensity", &DirectionalLight::intensity, "Strength of the light, 1 is normal")
        .field("ambient", &DirectionalLight::ambient, "Light that reaches faces turned away, RGBA 0..1")
        .field("shadows", &DirectionalLight::shadows, "The light casts shadows from meshes with castShadows");
}

}  // namespace engine
