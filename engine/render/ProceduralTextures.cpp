#include "engine/render/ProceduralTextures.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr float kTau = 6.2831853f;

float hash(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffffff) / float(0xffffff);
}

// Tileable value noise: the lattice wraps every `period` cells.
float noise(float u, float v, int period, int seed) {
  float x = u * period, y = v * period;
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - x0, fy = y - y0;
  auto w = [period](int i) { return ((i % period) + period) % period; };
  float a = hash(w(x0), w(y0), seed), b = hash(w(x0 + 1), w(y0), seed);
  float c = hash(w(x0), w(y0 + 1), seed), d = hash(w(x0 + 1), w(y0 + 1), seed);
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

float fbm(float u, float v, int period, int seed) {
  float s = 0, amp = 0.5f, tot = 0;
  for (int o = 0; o < 4; ++o) {
    s += amp * noise(u, v, period << o, seed + o);
    tot += amp;
    amp *= 0.5f;
  }
  return s / tot;
}

struct Rgb {
  float r, g, b;
};

Rgb grey(float l) { return {l, l, l}; }

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

Rgb sample(TextureKind kind, float u, float v) {
  switch (kind) {
    case TextureKind::None:
    case TextureKind::Count: return grey(1);
    case TextureKind::Soil: {
      float n = fbm(u, v, 8, 1);
      float speck = hash(static_cast<int>(u * 256), static_cast<int>(v * 256), 2) > 0.93f ? 0.8f : 1.0f;
      return grey((0.62f + 0.38f * n) * speck);
    }
    case TextureKind::Furrows: {
      // Ridges run along v; eight per tile.
      float ridge = 0.5f + 0.5f * std::sin(u * kTau * 8 + 0.6f * noise(u, v, 4, 3));
      float n = fbm(u, v, 16, 4);
      return grey(0.5f + 0.38f * ridge * ridge + 0.12f * n);
    }
    case TextureKind::CropRows: {
      float row = std::fabs(std::fmod(u * 8, 1.0f) - 0.5f) * 2;  // 0 at a row's centre, 1 between rows
      float leaves = fbm(u, v, 32, 5);
      float plant = std::clamp((0.55f - row) * 6 + (leaves - 0.5f) * 2.5f, 0.0f, 1.0f);
      Rgb soil = mix(Rgb{0.40f, 0.29f, 0.18f}, Rgb{0.52f, 0.39f, 0.25f}, fbm(u, v, 8, 6));
      Rgb green = mix(Rgb{0.22f, 0.48f, 0.12f}, Rgb{0.45f, 0.75f, 0.25f}, leaves);
      return mix(soil, green, plant);
    }
    case TextureKind::Grass: {
      float n = fbm(u, v, 8, 7);
      float blades = hash(static_cast<int>(u * 256), static_cast<int>(v * 128), 8);
      return grey(0.68f + 0.2f * n + 0.12f * blades);
    }
    case TextureKind::Asphalt: {
      float fine = hash(static_cast<int>(u * 256), static_cast<int>(v * 256), 9);
      return grey(0.82f + 0.1f * fbm(u, v, 8, 10) + 0.08f * fine);
    }
    case TextureKind::RoadMarkings: {
      float fine = hash(static_cast<int>(u * 256), static_cast<int>(v * 256), 11);
      float l = 0.28f + 0.05f * fbm(u, v, 8, 12) + 0.04f * fine;
      bool edge = (u > 0.04f && u < 0.07f) || (u > 0.93f && u < 0.96f);
      bool centre = u > 0.485f && u < 0.515f && std::fmod(v * 2, 1.0f) < 0.55f;
      return grey(edge || centre ? 0.95f : l);
    }
    case TextureKind::Wood: {
      float warp = fbm(u, v, 4, 13) * 2.5f;
      float grain = 0.5f + 0.5f * std::sin((u * 12 + warp) * kTau);
      return grey(0.62f + 0.3f * grain * grain + 0.08f * noise(u, v, 64, 14));
    }
    case TextureKind::Metal: {
      float streak = noise(u, v * 0.05f, 128, 15);
      return grey(0.84f + 0.12f * streak + 0.04f * fbm(u, v, 8, 16));
    }
  }
  return grey(1);
}

}  // namespace

std::vector<uint8_t> makeTexture(TextureKind kind) {
  std::vector<uint8_t> px(static_cast<size_t>(kTextureSize) * kTextureSize * 4);
  for (int y = 0; y < kTextureSize; ++y)
    for (int x = 0; x < kTextureSize; ++x) {
      Rgb c = sample(kind, (x + 0.5f) / kTextureSize, (y + 0.5f) / kTextureSize);
      uint8_t* p = &px[(static_cast<size_t>(y) * kTextureSize + x) * 4];
      p[0] = static_cast<uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255 + 0.5f);
      p[1] = static_cast<uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255 + 0.5f);
      p[2] = static_cast<uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255 + 0.5f);
      p[3] = 255;
    }
  return px;
}

}  // namespace eng
