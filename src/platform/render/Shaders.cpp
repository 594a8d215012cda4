#include "platform/render/Shaders.h"

namespace engine {

// Per vertex: position, face normal, texture coordinate. Per instance: the model matrix in four
// columns and the colour. Normals take the inverse scale so that stretched boxes stay lit right.
const char* const kMeshVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
uniform mat4 uView;
uniform mat4 uProjection;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vEye;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    mat3 linear = mat3(model);
    vec3 squaredScale = vec3(dot(linear[0], linear[0]), dot(linear[1], linear[1]), dot(linear[2], linear[2]));
    vNormal = linear * (aNormal / max(squaredScale, vec3(1e-8)));
    vUv = aUv;
    vColor = aColor;
    vec4 eye = uView * model * vec4(aPosition, 1.0);
    vEye = eye.xyz;  // the distance is taken per pixel: it does not interpolate linearly
    gl_Position = uProjection * eye;
}
)";

const char* const kMeshFragmentShader = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vEye;
uniform sampler2D uTexture;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec2 uFog;
layout(location = 0) out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    vec4 base = texture(uTexture, vUv) * vColor;
    vec3 lit = base.rgb * (uAmbient + uLightColor * diffuse);
    float fog = clamp((length(vEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    fragColor = vec4(mix(lit, uFogColor, fog), base.a);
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

std::string glslSource(const char* body, bool es) {
    return std::string(es ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n") + body;
}

}  // namespace engine
