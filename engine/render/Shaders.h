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
extern const ShaderSource kLitShaders[2][4];
extern const int kLitLightCounts[4];
extern const ShaderSource kLitVertexFogShader;  // textured, no local lights, fog per vertex (the terrain)
// By day, no local lights, with the sun's shadow map: [0] plain, [1] textured, [2] textured with fog per vertex.
extern const ShaderSource kLitShadowShaders[3];
// Two local lights added over what they reach (blended ONE, ONE): [textured].
extern const ShaderSource kLitAddShaders[2][2];  // [lights - 1][textured]
extern const ShaderSource kShadowDepthShader;    // the sun's depth map: positions only
extern const ShaderSource kSkyShaders[2];        // [0] by day: gradient and glow on a grid; [1] night: per pixel with stars
extern const ShaderSource kSunShader;            // the sun's disc by day, a quad at the far plane
extern const ShaderSource kParticleShader;       // instanced camera-facing soft discs
extern const ShaderSource kUiShader;             // rounded rectangles, rings, fills and textured quads
extern const ShaderSource kUiShapeShader;        // rounded rectangles and rings without a fill
extern const ShaderSource kUiFlatShader;         // the inside of large shapes: one colour
extern const ShaderSource kUiTextShader;         // textured quads without a fill (text, glyphs)

const std::vector<ShaderSource>& allShaders();

}  // namespace eng
