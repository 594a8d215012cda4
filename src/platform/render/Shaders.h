#pragma once
// The renderer's GLSL. Each shader body is written once in the common subset of GLSL 3.30 core
// and GLSL ES 3.00 (in/out, explicit attribute and output locations, texture()); only the first
// lines differ, so a phone port compiles the same text.
//
//   std::string source = engine::glslSource(engine::kMeshVertexShader, /*es*/ false);

#include <string>

namespace engine {

extern const char* const kMeshVertexShader;
extern const char* const kMeshFragmentShader;
extern const char* const kSkyVertexShader;
extern const char* const kSkyFragmentShader;
extern const char* const kShadowVertexShader;
extern const char* const kShadowFragmentShader;
extern const char* const kFxaaVertexShader;
extern const char* const kFxaaFragmentShader;
extern const char* const kCanvasVertexShader;
extern const char* const kCanvasFragmentShader;
extern const char* const kCanvasSquareFragmentShader;

// "#version 330 core" or "#version 300 es" (with float precision), then the body.
std::string glslSource(const char* body, bool es);

}  // namespace engine
