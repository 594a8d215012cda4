#include "platform/render/Shaders.h"

namespace engine {

// The sky seen in a direction: the horizon colour below and at the horizon, turning to the zenith
// colour overhead, with a glow around the sun. A zenith of alpha 0 keeps the horizon colour
// everywhere. The meshes' fog fades to the same colour, so far walls melt into the sky behind them.
#define GAME_SKY_GLSL \
    "uniform vec3 uHorizon;\n" \
    "uniform vec4 uZenith;\n" \
    "uniform vec3 uLightDirection;\n" \
    "uniform vec3 uLightColor;\n" \
    "vec3 skyColour(vec3 dir) {\n" \
    "    if (uZenith.a <= 0.0) return uHorizon;\n" \
    "    float up = clamp(dir.y, 0.0, 1.0);\n" \
    "    vec3 c = mix(uHorizon, uZenith.rgb, sqrt(up));\n" \
    "    float s2 = max(dot(dir, -uLightDirection), 0.0);\n" \
    "    s2 *= s2;\n" \
    "    float s8 = s2 * s2 * s2 * s2;\n" \
    "    float s64 = s8 * s8 * s8 * s8 * s8 * s8 * s8 * s8;\n" \
    "    return c + uLightColor * (0.35 * s64 + 0.12 * s8);\n" \
    "}\n"

// Per vertex: position, face normal, texture coordinate and how far u and v reach along the
// object's axes. Per instance: the model matrix in four columns, the colour, the texture's scale
// and offset, and whether the scale counts repeats per metre. Normals take the inverse scale so
// that stretched boxes stay lit right. The shadow map is looked up a little off the surface, along
// its normal, so that a face does not shadow itself.
const char* const kMeshVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec3 aUSpan;
layout(location = 4) in vec3 aVSpan;
layout(location = 5) in vec4 aModel0;
layout(location = 6) in vec4 aModel1;
layout(location = 7) in vec4 aModel2;
layout(location = 8) in vec4 aModel3;
layout(location = 9) in vec4 aColor;
layout(location = 10) in vec4 aUvTransform;
layout(location = 11) in float aTileByMetre;
uniform mat4 uView;
uniform mat4 uProjection;
uniform mat4 uShadowMatrix;
uniform float uShadowBias;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
out vec3 vShadow;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    mat3 linear = mat3(model);
    vec3 squaredScale = vec3(dot(linear[0], linear[0]), dot(linear[1], linear[1]), dot(linear[2], linear[2]));
    vec3 n = normalize(linear * (aNormal / max(squaredScale, vec3(1e-8))));
    vNormal = n;
    vec3 size = sqrt(squaredScale);
    vec2 span = mix(vec2(1.0), vec2(dot(aUSpan, size), dot(aVSpan, size)), aTileByMetre);
    vUv = aUv * span * aUvTransform.xy + aUvTransform.zw;
    vColor = aColor;
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;  // the distance is taken per pixel: it does not interpolate linearly
    vShadow = (uShadowMatrix * vec4(world.xyz + n * uShadowBias, 1.0)).xyz * 0.5 + 0.5;
    gl_Position = uProjection * (uView * world);
}
)";

// Light: the sun's diffuse term, shadowed through the shadow map (hardware comparison with linear
// filtering, over 1 or 4 taps), and an ambient that is full on faces looking up and dimmer on
// walls and undersides, so that the faces of a box read apart even in the shade.
const char* const kMeshFragmentShader = GAME_SKY_GLSL R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
in vec3 vShadow;
uniform sampler2D uTexture;
uniform highp sampler2DShadow uShadowMap;
uniform float uShadowsOn;
uniform int uShadowTaps;
uniform float uShadowTexel;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform vec2 uFog;
layout(location = 0) out vec4 fragColor;
float sunlight() {
    if (uShadowsOn < 0.5 || vShadow.x <= 0.0 || vShadow.x >= 1.0 || vShadow.y <= 0.0 || vShadow.y >= 1.0 || vShadow.z >= 1.0)
        return 1.0;
    if (uShadowTaps < 4) return texture(uShadowMap, vShadow);
    float d = 0.75 * uShadowTexel;
    return 0.25 * (texture(uShadowMap, vShadow + vec3(-d, -d, 0.0)) + texture(uShadowMap, vShadow + vec3(d, -d, 0.0)) +
                   texture(uShadowMap, vShadow + vec3(-d, d, 0.0)) + texture(uShadowMap, vShadow + vec3(d, d, 0.0)));
}
void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    if (diffuse > 0.0) diffuse *= sunlight();
    vec4 base = texture(uTexture, vUv) * vColor;
    vec3 lit = base.rgb * (uAmbient * (0.8 + 0.2 * n.y) + uLightColor * diffuse);
    vec3 toPixel = vWorld - uEye;
    float distance = length(toPixel);
    float fog = clamp((distance - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    if (fog > 0.0) lit = mix(lit, skyColour(toPixel / max(distance, 1e-4)), fog);
    fragColor = vec4(lit, base.a);
}
)";

// The sky: one triangle over the whole screen at the far plane, drawn after the opaque meshes so
// that only the pixels they left are shaded. Each corner carries the world point it shows on the
// far plane, divided per pixel.
const char* const kSkyVertexShader = R"(
uniform mat4 uInverseViewProjection;
out vec4 vFar;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vFar = uInverseViewProjection * vec4(p, 1.0, 1.0);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragmentShader = GAME_SKY_GLSL R"(
in vec4 vFar;
uniform vec3 uEye;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = vec4(skyColour(normalize(vFar.xyz / vFar.w - uEye)), 1.0);
}
)";

// The shadow map: depth only, seen from the light.
const char* const kShadowVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 5) in vec4 aModel0;
layout(location = 6) in vec4 aModel1;
layout(location = 7) in vec4 aModel2;
layout(location = 8) in vec4 aModel3;
uniform mat4 uShadowMatrix;
void main() {
    gl_Position = uShadowMatrix * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0));
}
)";

const char* const kShadowFragmentShader = R"(
void main() {
}
)";

// Fast approximate anti-aliasing over the drawn scene: where the luma of a pixel's diagonal
// neighbours changes sharply, the pixel is blended along the edge's direction (within 8 texels).
// The pass runs at the scene's own size, one fragment per texel, so the neighbourhood is read with
// exact texel fetches; only the two lookups along the edge are filtered. Under a software
// rasteriser both branches cost every pixel, so the edge blend is the short one (two lookups).
const char* const kFxaaVertexShader = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* const kFxaaFragmentShader = R"(
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uTexel;
layout(location = 0) out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    ivec2 at = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(uScene, 0) - 1;
    vec3 m = texelFetch(uScene, at, 0).rgb;
    float lnw = luma(texelFetch(uScene, clamp(at + ivec2(-1, -1), ivec2(0), last), 0).rgb);
    float lne = luma(texelFetch(uScene, clamp(at + ivec2(1, -1), ivec2(0), last), 0).rgb);
    float lsw = luma(texelFetch(uScene, clamp(at + ivec2(-1, 1), ivec2(0), last), 0).rgb);
    float lse = luma(texelFetch(uScene, clamp(at + ivec2(1, 1), ivec2(0), last), 0).rgb);
    float lm = luma(m);
    float lo = min(lm, min(min(lnw, lne), min(lsw, lse)));
    float hi = max(lm, max(max(lnw, lne), max(lsw, lse)));
    if (hi - lo < max(0.0312, hi * 0.125)) {
        fragColor = vec4(m, 1.0);
        return;
    }
    vec2 dir = vec2(-((lnw + lne) - (lsw + lse)), (lnw + lsw) - (lne + lse));
    float reduce = max((lnw + lne + lsw + lse) * 0.25 * 0.125, 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uTexel;
    fragColor = vec4(0.5 * (texture(uScene, vUv + dir * (1.0 / 3.0 - 0.5)).rgb + texture(uScene, vUv + dir * (2.0 / 3.0 - 0.5)).rgb), 1.0);
}
)";

// A unit square stretched over a rectangle given in pixels from the top left.
const char* const kCanvasVertexShader = R"(
layout(location = 0) in vec2 aCorner;
uniform vec4 uRect;
uniform vec4 uUvRect;
uniform vec2 uScreen;
out vec2 vUv;
out vec2 vLocal;
void main() {
    vec2 p = uRect.xy + aCorner * uRect.zw;
    vLocal = aCorner * uRect.zw;
    vUv = uUvRect.xy + aCorner * uUvRect.zw;
    gl_Position = vec4(p.x / uScreen.x * 2.0 - 1.0, 1.0 - p.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Rounded corners fade over one pixel at the rectangle's edge.
const char* const kCanvasFragmentShader = R"(
in vec2 vUv;
in vec2 vLocal;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform vec2 uSize;
uniform float uRadius;
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 c = texture(uTexture, vUv) * uColor;
    if (uRadius > 0.0) {
        vec2 q = abs(vLocal - uSize * 0.5) - (uSize * 0.5 - vec2(uRadius));
        float d = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - uRadius;
        c.a *= clamp(0.5 - d, 0.0, 1.0);
    }
    fragColor = c;
}
)";

// Square items (text, images, square fills): no corner distance per pixel.
const char* const kCanvasSquareFragmentShader = R"(
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec4 uColor;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * uColor;
}
)";

std::string glslSource(const char* body, bool es) {
    return std::string(es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n") + body;
}

}  // namespace engine
