// Every shader of the renderer, as bodies without a version line (GlShader
// adds "#version 330 core" or "#version 300 es"). Listed so that a test can
// compile each one under both profiles.
#pragma once
#include <iterator>
#include <vector>

namespace eng {

struct ShaderSource {
  const char* name;
  const char* vertex;
  const char* fragment;
};

// Instanced meshes with sun, ambient, local lights and fog: [textured][light
// variant], where variant v takes up to kLitLightCounts[v] local lights.
inline constexpr int kLitVariants = 5;
extern const ShaderSource kLitShaders[2][kLitVariants];
extern const int kLitLightCounts[kLitVariants];
// The same with the sun's shadow map (by day, near the camera).
extern const ShaderSource kLitShadowShaders[2][kLitVariants];
extern const ShaderSource kLitVertexFogShader;  // textured, no local lights, fog per vertex (the terrain)
extern const ShaderSource kLitShadowFogShader;  // the same with the sun's shadow map
// Untextured, small on screen: the sun, the sky, 0-8 local lights and the fog all per vertex.
extern const ShaderSource kLitVertexShaders[kLitVariants];
extern const ShaderSource kShadowDepthShader;  // the sun's depth map: positions only
extern const ShaderSource kSkyShaders[2];      // [0] by day: gradient and glow on a grid; [1] night: per pixel with stars
extern const ShaderSource kSunShader;          // the sun's disc by day, a quad at the far plane
extern const ShaderSource kParticleShader;     // instanced camera-facing soft discs
extern const ShaderSource kUiShader;           // rounded rectangles, rings, fills and textured quads
extern const ShaderSource kUiShapeShader;      // rounded rectangles and rings without a fill
extern const ShaderSource kUiFlatShader;       // the inside of large shapes: one colour
extern const ShaderSource kUiTextShader;       // textured quads without a fill (text, glyphs)

const std::vector<ShaderSource>& allShaders();

}  // namespace eng
