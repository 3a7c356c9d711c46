#include "engine/render/Shaders.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {

// The lit shader comes in variants: textured or plain colour (no texture
// lookup), with or without the sun's shadow map, and with 0, 1, 2, 4 or 8
// local lights (written out once per light, each with a constant index;
// unused slots are black). Each draw takes the variant for the lights that reach
// what it draws, so a pixel far from every lamp works out none. The sun and
// the sky light are diffuse only, so they are computed per vertex (on flat
// faces that is exact; on the smooth terrain and round meshes it cannot be
// told apart) and the pixel only samples the texture and applies the fog.
// Point and spot lights stay per pixel where their falloff must not follow
// the triangles; on something small on screen (a coarser model, a far
// tuft of wheat) each triangle covers a few pixels at most, so its lights
// and fog are worked out per vertex too (VERTEX_LIGHTS, untextured only)
// and the pixel only writes the colour it is given.
namespace {
const char* const kLitVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec2 uTiling;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbientUp;
uniform vec3 uAmbientDown;
uniform vec3 uCamPos;
uniform float uEmissive;
out vec3 vView;    // from the camera to the point, world metres
out vec4 vTint;    // colour times the sun and sky light (emissive mixed in), alpha; times the fog's share with VERTEX_FOG
#if SHADOWS
uniform mat4 uShadowMatrix;  // world to the sun's depth map, [0, 1]
out vec3 vShadow;  // where the point lies in the sun's depth map
out vec3 vSun;     // the sun's share of vTint (left out where the map is in shadow)
#endif
#if VERTEX_FOG
uniform vec3 uFogColor;
uniform float uFogK;
#if TEXTURED || SHADOWS
out vec3 vFogAdd;  // what the fog adds
#else
vec3 vFogAdd;  // added to vTint here
#endif
#endif
#if TEXTURED
out vec2 vUv;
#endif
#if LOCAL_LIGHTS > 0 && VERTEX_LIGHTS
uniform vec4 uLightPos[LOCAL_LIGHTS];
uniform vec4 uLightColor[LOCAL_LIGHTS];
uniform vec4 uLightDir[LOCAL_LIGHTS];
LAMP_FUNCTION
#elif LOCAL_LIGHTS > 0
out vec3 vNormal;
out vec3 vColor;
#endif
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 w = m * vec4(aPos, 1.0);
  // The normal matrix from cofactors: the inverse transpose up to a scale,
  // whose sign (a mirrored object) the determinant gives.
  vec3 c0 = iM0.xyz, c1 = iM1.xyz, c2 = iM2.xyz;
  vec3 x12 = cross(c1, c2);
  vec3 n = mat3(x12, cross(c2, c0), cross(c0, c1)) * aNormal;
  n = normalize(dot(c0, x12) < 0.0 ? -n : n);
  vec3 sky = mix(uAmbientDown, uAmbientUp, n.y * 0.5 + 0.5);
  float facing = dot(n, uSunDir);
  vec3 sun = uSunColor * max(facing, 0.0);
#if SHADOWS
  vSun = iColor.rgb * sun * (1.0 - uEmissive);
  vTint = vec4(iColor.rgb * mix(sky, vec3(1.0), uEmissive), iColor.a);
  // Pushed off the surface along its normal (more where the sun grazes it)
  // so that a face does not shadow itself.
  vec3 lifted = w.xyz + n * (0.04 + 0.08 * (1.0 - abs(facing)));
  vShadow = (uShadowMatrix * vec4(lifted, 1.0)).xyz;
#else
  vTint = vec4(iColor.rgb * mix(sky + sun, vec3(1.0), uEmissive), iColor.a);
#endif
  vView = w.xyz - uCamPos;
#if VERTEX_FOG
  float f = exp2(uFogK * dot(vView, vView));
  vTint.rgb *= f;
#if SHADOWS
  vSun *= f;
#endif
  vFogAdd = (1.0 - f) * uFogColor;
#endif
#if TEXTURED
  vUv = aUv * uTiling;
#endif
#if LOCAL_LIGHTS > 0 && VERTEX_LIGHTS
  vec3 world = w.xyz;
  vec3 local = vec3(0.0);
  LIGHT_CALLS
  vec3 albedo = iColor.rgb * (1.0 - uEmissive);
  ADD_LAMPS
  vTint.rgb += added * f;
#elif LOCAL_LIGHTS > 0
  vNormal = n;
  vColor = iColor.rgb * (1.0 - uEmissive);
#endif
#if VERTEX_FOG && !TEXTURED && !SHADOWS
  // Nothing is left for the pixel to work out: the fog's share is added here.
  vTint.rgb += vFogAdd;
#endif
  gl_Position = uViewProj * w;
}
)";

const char* const kLitFs = R"(
#if !VERTEX_FOG || (LOCAL_LIGHTS > 0 && !VERTEX_LIGHTS)
in vec3 vView;
#endif
in vec4 vTint;
#if SHADOWS
in vec3 vShadow;
in vec3 vSun;
uniform highp sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;  // one texel of the map, in map units
#endif
#if VERTEX_FOG && (TEXTURED || SHADOWS)
in vec3 vFogAdd;
#endif
#if TEXTURED
in vec2 vUv;
uniform sampler2D uTex;
#endif
#if LOCAL_LIGHTS > 0 && !VERTEX_LIGHTS
in vec3 vNormal;
in vec3 vColor;
uniform vec3 uCamPos;
uniform vec4 uLightPos[LOCAL_LIGHTS];    // xyz position, w 1 / range^2
uniform vec4 uLightColor[LOCAL_LIGHTS];  // rgb colour * intensity, w 1 / the width of the cone's soft rim (cosines)
uniform vec4 uLightDir[LOCAL_LIGHTS];    // xyz travel direction, w cosine of the half angle (-3: a point light)
#endif
uniform vec3 uFogColor;
uniform float uFogK;  // -(fog density)^2 * log2(e): exp2(uFogK * d * d) is the exp2 fog
out vec4 fragColor;
#if LOCAL_LIGHTS > 0 && !VERTEX_LIGHTS
LAMP_FUNCTION
#endif
void main() {
#if TEXTURED
  vec3 tex = texture(uTex, vUv).rgb;
#else
  vec3 tex = vec3(1.0);
#endif
#if SHADOWS
  // One filtered tap (a 2 x 2 comparison, blended) softens the edge;
  // outside the map (and beyond its depth) everything is in the sun.
  vec2 edge = abs(vShadow.xy - 0.5);
  float outside = step(0.5, max(max(edge.x, edge.y), vShadow.z - 0.5));
  float inSun = max(texture(uShadowMap, vShadow), outside);
  vec3 lit = (vTint.rgb + vSun * inSun) * tex;
#else
  vec3 lit = vTint.rgb * tex;
#endif
#if LOCAL_LIGHTS > 0 && !VERTEX_LIGHTS
  vec3 n = normalize(vNormal);
  vec3 world = vView + uCamPos;
  vec3 local = vec3(0.0);
  LIGHT_CALLS
  vec3 albedo = vColor * tex;
  ADD_LAMPS
  lit += added;
#endif
#if VERTEX_FOG && !TEXTURED && !SHADOWS
  fragColor = vTint;
#elif VERTEX_FOG
  fragColor = vec4(lit + vFogAdd, vTint.a);
#else
  float f = exp2(uFogK * dot(vView, vView));
  fragColor = vec4(mix(uFogColor, lit, f), vTint.a);
#endif
}
)";

// LAMP_FUNCTION: one light's share at a point. Bright most of the way out,
// fading to nothing at the range; the ground far ahead of a headlight is
// lit at a grazing angle, so the angle counts as its square root. A spot's
// rim softens over the outer quarter of its cosine (a point light's cone is
// all inside). Called once per light with a constant index (LIGHT_CALLS):
// a software rasteriser that keeps loops as loops then reads each light's
// uniforms directly instead of indexing them per pixel.
const char* const kLampFunction =
    "vec3 lamp(vec4 pos, vec4 color, vec4 dir, vec3 world, vec3 n) {"
    " vec3 d = pos.xyz - world;"
    " float dd = dot(d, d);"
    " vec3 l = d * inversesqrt(max(dd, 1e-8));"
    " float fall = clamp(1.0 - dd * pos.w, 0.0, 1.0);"
    " float t = clamp((dot(-l, dir.xyz) - dir.w) * color.w, 0.0, 1.0);"
    " return color.rgb * (fall * fall * (t * t * (3.0 - 2.0 * t)) * sqrt(max(dot(n, l), 0.0)));"
    " }";

// ADD_LAMPS: the light the lamps add to a surface of colour albedo. Lamp
// light on a surface reads as warm white light, not as the surface's own
// colour at full strength: the colour it lights is half way to its grey,
// and the added light eases off towards white instead of clipping one
// channel (bright grass under headlights went lime). The ease is gentle at
// the top, so a pale field or ripe crop right under a lamp keeps its grain
// and the pool fades out from its middle instead of showing as a flat
// white disc.
const char* const kAddLamps =
    "albedo = mix(vec3(dot(albedo, vec3(0.3, 0.59, 0.11))), albedo, 0.5);"
    " vec3 x = albedo * local;"
    " vec3 added = x / (vec3(1.0) + x);";

// "#define" lines for one variant, then the body.
std::string variant(bool vertex, int textured, int lights, bool shadows = false, bool vertexFog = false,
                    bool vertexLights = false) {
  std::string calls;
  for (int i = 0; i < lights; ++i) {
    const std::string k = "[" + std::to_string(i) + "]";
    calls += " local += lamp(uLightPos" + k + ", uLightColor" + k + ", uLightDir" + k + ", world, n);";
  }
  return "#define TEXTURED " + std::to_string(textured) + "\n#define LOCAL_LIGHTS " + std::to_string(lights) +
         "\n#define SHADOWS " + std::to_string(shadows ? 1 : 0) + "\n#define VERTEX_FOG " +
         std::to_string(vertexFog ? 1 : 0) + "\n#define VERTEX_LIGHTS " + std::to_string(vertexLights ? 1 : 0) +
         "\n#define LIGHT_CALLS" + calls + "\n#define LAMP_FUNCTION " + kLampFunction + "\n#define ADD_LAMPS " + kAddLamps +
         "\n" + (vertex ? kLitVs : kLitFs);
}

// The sources live as long as the program: kept here, made once.
const char* keep(std::string s) {
  static std::vector<std::unique_ptr<std::string>> store;
  store.push_back(std::make_unique<std::string>(std::move(s)));
  return store.back()->c_str();
}

ShaderSource litSource(const char* name, int textured, int lights, bool shadows, bool vertexFog, bool vertexLights = false) {
  return {name, keep(variant(true, textured, lights, shadows, vertexFog, vertexLights)),
          keep(variant(false, textured, lights, shadows, vertexFog, vertexLights))};
}
}  // namespace

const int kLitLightCounts[kLitVariants] = {0, 1, 2, 4, 8};

const ShaderSource kLitShaders[2][kLitVariants] = {
    {litSource("lit plain", 0, 0, false, false), litSource("lit plain 1 light", 0, 1, false, false),
     litSource("lit plain 2 lights", 0, 2, false, false), litSource("lit plain 4 lights", 0, 4, false, false),
     litSource("lit plain 8 lights", 0, 8, false, false)},
    {litSource("lit", 1, 0, false, false), litSource("lit 1 light", 1, 1, false, false),
     litSource("lit 2 lights", 1, 2, false, false), litSource("lit 4 lights", 1, 4, false, false),
     litSource("lit 8 lights", 1, 8, false, false)},
};

// By day near the camera: the sun's share is left out where the sun's depth map is in shadow.
const ShaderSource kLitShadowShaders[2][kLitVariants] = {
    {litSource("lit plain, sun shadows", 0, 0, true, false), litSource("lit plain, sun shadows, 1 light", 0, 1, true, false),
     litSource("lit plain, sun shadows, 2 lights", 0, 2, true, false),
     litSource("lit plain, sun shadows, 4 lights", 0, 4, true, false),
     litSource("lit plain, sun shadows, 8 lights", 0, 8, true, false)},
    {litSource("lit, sun shadows", 1, 0, true, false), litSource("lit, sun shadows, 1 light", 1, 1, true, false),
     litSource("lit, sun shadows, 2 lights", 1, 2, true, false), litSource("lit, sun shadows, 4 lights", 1, 4, true, false),
     litSource("lit, sun shadows, 8 lights", 1, 8, true, false)},
};

// The terrain without local lights: its cells are small beside the fog's
// scale, so the fog is worked out at the vertices as well.
const ShaderSource kLitVertexFogShader = litSource("lit, fog per vertex", 1, 0, false, true);
const ShaderSource kLitShadowFogShader = litSource("lit, fog per vertex, sun shadows", 1, 0, true, true);

// What is small on screen, untextured: everything per vertex.
const ShaderSource kLitVertexShaders[kLitVariants] = {litSource("lit plain per vertex", 0, 0, false, true, true),
                                                      litSource("lit plain per vertex, 1 light", 0, 1, false, true, true),
                                                      litSource("lit plain per vertex, 2 lights", 0, 2, false, true, true),
                                                      litSource("lit plain per vertex, 4 lights", 0, 4, false, true, true),
                                                      litSource("lit plain per vertex, 8 lights", 0, 8, false, true, true)};

const ShaderSource kShadowDepthShader{"sun depth", R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0)); }
)",
                                      R"(
void main() {}
)"};

// The sky: a grid of cells over the screen whose corners work out the
// gradient and the sun's (or the moon's) glow (smooth, so interpolating them
// cannot be seen), then the disc as a small quad of its own; a pixel of sky
// only writes a colour. At night the stars are small quads over it.
const char* const kSkyGridVs = R"(
uniform mat4 uInvViewProj;
uniform vec2 uGrid;  // columns, rows
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec3 vColor;
vec3 dirAt(vec2 p) {
  vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
  return normalize(b.xyz / b.w - a.xyz / a.w);
}
float glow(vec3 d) {
  float s = max(dot(d, uSunDir), 0.0);
  float s4 = (s * s) * (s * s);
  return s4 * s4 * s4 * 0.15;
}
void main() {
  int cols = int(uGrid.x);
  int cell = gl_VertexID / 6, corner = gl_VertexID - (gl_VertexID / 6) * 6;
  int k = corner == 3 ? 0 : corner == 4 ? 2 : corner == 5 ? 3 : corner;  // two triangles, corners 0 1 2 and 0 2 3
  vec2 o = vec2(k == 1 || k == 2 ? 1.0 : 0.0, k >= 2 ? 1.0 : 0.0);
  vec2 origin = vec2(float(cell - (cell / cols) * cols), float(cell / cols));
  vec2 p = (origin + o) / uGrid * 2.0 - 1.0;
  vec3 d = dirAt(p);
  vec3 c = d.y >= 0.0 ? mix(uHorizon, uTop, pow(max(d.y, 0.0), 0.6)) : mix(uHorizon, uGround, sqrt(min(-d.y * 4.0, 1.0)));
  vColor = c + uSunColor * glow(d);
  gl_Position = vec4(p, 1.0, 1.0);
  // A cell that is all plain ground colour (a quarter down and more, no
  // glow) is left to the clear colour, which is the ground's: dropped
  // beyond the far plane.
  float sun = max(uSunColor.r, max(uSunColor.g, uSunColor.b));
  bool plain = true;
  for (int i = 0; i < 4; ++i) {
    vec3 e = dirAt((origin + vec2(float(i & 1), float(i >> 1))) / uGrid * 2.0 - 1.0);
    plain = plain && e.y < -0.2501 && glow(e) * sun < 0.0015;
  }
  if (plain) gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
}
)";

const char* const kSkyGridFs = R"(
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

const ShaderSource kSunShader{"sun", R"(
uniform mat4 uViewProj;
uniform vec3 uSunDir;
uniform vec3 uSunRight;  // across the disc's quad, with its half size
uniform vec3 uSunUp;
out vec3 vDir;
void main() {
  vec2 c = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0;
  vDir = uSunDir + uSunRight * c.x + uSunUp * c.y;
  gl_Position = (uViewProj * vec4(vDir, 0.0)).xyww;  // a direction: at the far plane
}
)",
                              R"(
in vec3 vDir;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
  float s = max(dot(normalize(vDir), uSunDir), 1e-6);
  fragColor = vec4(uSunColor * (exp2(900.0 * log2(s)) * 4.0), 1.0);
}
)"};

// The stars at night: each a small quad at the far plane, over the sky's
// grid (the night's gradient and the moon's glow are worked out on it as by
// day). Each star's profile is that of a point a little off the sky's
// sphere (its radial offset, aStar.w, in the star field's cells): full
// within 0.05 of a cell, fading out by 0.22.
const ShaderSource kStarShader{"stars", R"(
layout(location = 0) in vec4 aStar;    // direction, offset from the sphere (cells)
layout(location = 1) in float aBright;
uniform mat4 uViewProj;
uniform vec3 uRight;  // the camera's, with the quad's half size
uniform vec3 uUp;
out vec2 vLocal;      // from the star's middle, cells
flat out vec2 vStar;  // offset squared, brightness
void main() {
  int corner = gl_VertexID;
  int k = corner == 3 ? 0 : corner == 4 ? 2 : corner == 5 ? 3 : corner;  // two triangles, corners 0 1 2 and 0 2 3
  vec2 c = vec2(k == 1 || k == 2 ? 1.0 : -1.0, k >= 2 ? 1.0 : -1.0);
  vLocal = c * 0.22;
  vStar = vec2(aStar.w * aStar.w, aBright);
  gl_Position = (uViewProj * vec4(aStar.xyz + uRight * c.x + uUp * c.y, 0.0)).xyww;
}
)",
                               R"(
in vec2 vLocal;
flat in vec2 vStar;
out vec4 fragColor;
void main() {
  float k = 1.0 - smoothstep(0.05, 0.22, sqrt(dot(vLocal, vLocal) + vStar.x));
  fragColor = vec4(vec3(0.9, 0.92, 1.0) * (k * vStar.y), 1.0);
}
)"};

const ShaderSource kSkyShaders[2] = {{"sky", kSkyGridVs, kSkyGridFs}, kStarShader};

const ShaderSource kParticleShader{"particle", R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uCamPos;
out vec2 vLocal;
out vec4 vColor;
void main() {
  vec3 p = iPosSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * iPosSize.w;
  vLocal = aCorner * 2.0;
  // Faded out as it nears the camera, so a cloud never fills the screen.
  float near = smoothstep(1.5, 6.0, length(iPosSize.xyz - uCamPos));
  vColor = vec4(iColor.rgb, iColor.a * near);
  gl_Position = uViewProj * vec4(p, 1.0);
}
)",
                                   R"(
in vec2 vLocal;
in vec4 vColor;
out vec4 fragColor;
void main() {
  // Soft all the way from the middle to the rim.
  float k = clamp(1.0 - dot(vLocal, vLocal), 0.0, 1.0);
  float a = vColor.a * k * k;
  if (a <= 0.003) discard;
  fragColor = vec4(vColor.rgb, a);
}
)"};

const ShaderSource kUiShader{"ui", R"(
layout(location = 0) in vec2 aPos;     // pixels, origin top-left
layout(location = 1) in vec2 aLocal;   // pixels from the shape's centre, unrotated
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aShape;   // half width, half height, corner radius, ring width (0: solid)
layout(location = 5) in vec4 aFill;    // method (0 none, 1 horizontal, 2 vertical, 3 radial), amount, textured
uniform vec2 uScreen;
out vec2 vLocal;
out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
out vec4 vFill;
void main() {
  vLocal = aLocal;
  vUv = aUv;
  vColor = aColor;
  vShape = aShape;
  vFill = aFill;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)",
                             R"(
in vec2 vLocal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
in vec4 vFill;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  vec2 half_ = vShape.xy;
  vec2 t = vLocal / max(half_, vec2(1e-4)) * 0.5 + 0.5;  // 0..1, y down
  int method = int(vFill.x + 0.5);
  float amount = vFill.y;
  if (method == 1 && t.x > amount) discard;
  if (method == 2 && 1.0 - t.y > amount) discard;
  if (method == 3) {
    float ang = atan(vLocal.x, -vLocal.y);
    if (ang < 0.0) ang += 6.2831853;
    if (ang / 6.2831853 > amount) discard;
  }
  float alpha;
  if (vFill.z > 0.5) {
    alpha = texture(uTex, vUv).a;
  } else {
    float r = min(vShape.z, min(half_.x, half_.y));
    vec2 q = abs(vLocal) - (half_ - vec2(r));
    float d = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
    alpha = clamp(0.5 - d, 0.0, 1.0);
    if (vShape.w > 0.0) alpha *= clamp(0.5 + d + vShape.w, 0.0, 1.0);
  }
  float a = vColor.a * alpha;
  if (a <= 0.002) discard;
  fragColor = vec4(vColor.rgb, a);
}
)"};

// Two lean UI programs for what most of the UI is: solid rounded shapes and
// rings without a fill (the distance to the rounded box gives the
// antialiased edge), and textured quads without a fill (text and glyphs).
// Attributes as kUiShader; what is the same over a quad is flat.
const ShaderSource kUiShapeShader{"ui shape", R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aShape;
uniform vec2 uScreen;
out vec2 vLocal;
flat out vec4 vColor;
flat out vec4 vShape;
void main() {
  vLocal = aLocal;
  vColor = aColor;
  // The corner radius clamped to the shape once, not per pixel.
  vShape = vec4(aShape.xy, min(aShape.z, min(aShape.x, aShape.y)), aShape.w);
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)",
                                  R"(
in vec2 vLocal;
flat in vec4 vColor;
flat in vec4 vShape;
out vec4 fragColor;
void main() {
  float r = vShape.z;
  vec2 q = abs(vLocal) - (vShape.xy - vec2(r));
  float d = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
  float alpha = clamp(0.5 - d, 0.0, 1.0);
  if (vShape.w > 0.0) alpha *= clamp(0.5 + d + vShape.w, 0.0, 1.0);
  float a = vColor.a * alpha;
  if (a <= 0.002) discard;
  fragColor = vec4(vColor.rgb, a);
}
)"};

// The inside of a large shape: its colour, nothing else.
const ShaderSource kUiFlatShader{"ui flat", R"(
layout(location = 0) in vec2 aPos;
layout(location = 3) in vec4 aColor;
uniform vec2 uScreen;
flat out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)",
                                 R"(
flat in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)"};

const ShaderSource kUiTextShader{"ui text", R"(
layout(location = 0) in vec2 aPos;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
flat out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)",
                                 R"(
in vec2 vUv;
flat in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  float a = vColor.a * texture(uTex, vUv).a;
  if (a <= 0.002) discard;
  fragColor = vec4(vColor.rgb, a);
}
)"};

const std::vector<ShaderSource>& allShaders() {
  static const std::vector<ShaderSource> all = [] {
    std::vector<ShaderSource> v;
    for (auto& row : kLitShaders) v.insert(v.end(), std::begin(row), std::end(row));
    for (auto& row : kLitShadowShaders) v.insert(v.end(), std::begin(row), std::end(row));
    v.push_back(kLitVertexFogShader);
    v.push_back(kLitShadowFogShader);
    v.insert(v.end(), std::begin(kLitVertexShaders), std::end(kLitVertexShaders));
    v.push_back(kShadowDepthShader);
    v.insert(v.end(), {kSkyShaders[0], kSkyShaders[1], kSunShader, kParticleShader, kUiShader, kUiShapeShader, kUiFlatShader,
                       kUiTextShader});
    return v;
  }();
  return all;
}

}  // namespace eng
