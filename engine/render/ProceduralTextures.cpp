/*
 * Paints the surface patterns pixel by pixel on the CPU. makeTexture asks sample for the colour at
 * each pixel's centre, and sample mixes it from hash (randomness per cell), noise and fbm (smooth
 * variation) and stalks. No state is kept and the seeds are fixed, so a kind gives the same
 * picture on each call. A pattern meets itself at the tile's edge when a whole number of cells,
 * rows or waves fits across, so keep such multipliers whole.
 */
#include "engine/render/ProceduralTextures.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr float kTau = 6.2831853f;

// Unsigned arithmetic lets the products wrap and accepts negative x or y. Only 24 bits are kept,
// which a float holds exactly, so the result runs from 0 to 1 with both ends possible.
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
  // % keeps the sign in C++, so the period is added and the remainder taken again: with period 8,
  // -1 gives 7 and 8 gives 0, which makes the last cell blend towards the first.
  auto w = [period](int i) { return ((i % period) + period) % period; };
  float a = hash(w(x0), w(y0), seed), b = hash(w(x0 + 1), w(y0), seed);
  float c = hash(w(x0), w(y0 + 1), seed), d = hash(w(x0 + 1), w(y0 + 1), seed);
  // The eased weights have zero slope at cell borders, which hides the lattice.
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Four octaves, each with twice the cells and half the weight of the one before. Doubling keeps
// the period whole, and dividing by tot (0.9375) brings the sum back to 0..1.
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

// 0 up to e0, 1 from e1 on and an eased ramp between; e0 must be below e1.
float smooth(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

Rgb scale(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }

// Cut stalks standing in `rows` rows across u, `perRow` places along v:
// 1 on a stalk, 0 beside; `shadow` (0..1) is the stalk's shadow, a little
// further along v. Each place holds a stalk or not (hash), jittered.
float stalks(float u, float v, int rows, int perRow, int seed, float radiusPx, float& shadow) {
  const float px = kTextureSize;
  const float ru = u * rows, rv = v * perRow;
  const int ri = static_cast<int>(std::floor(ru)), ci = static_cast<int>(std::floor(rv));
  float best = 1e9f, bestShadow = 1e9f;
  // The places before and after are searched too, as a jittered stalk or its shadow can cross into
  // this one. Neighbouring rows are not, so radius and jitter must stay small enough to keep a
  // stalk inside its row.
  for (int dc = -1; dc <= 1; ++dc) {
    const int c = ci + dc;
    // The hash uses the folded index but the distance uses c itself, so a stalk on the tile's edge
    // is jittered alike on both sides and still measured from the right spot.
    const int cw = ((c % perRow) + perRow) % perRow;
    if (hash(ri % rows, cw, seed) < 0.25f) continue;  // a gap in the row
    const float cu = (ri + 0.5f + (hash(ri % rows, cw, seed + 1) - 0.5f) * 0.35f) / rows;
    const float cv = (c + 0.5f + (hash(ri % rows, cw, seed + 2) - 0.5f) * 0.6f) / perRow;
    const float du = (u - cu) * px, dv = (v - cv) * px;
    best = std::min(best, std::sqrt(du * du + dv * dv));
    // The shadow's centre lies 1.6 radii further along v, and the smaller weight on sv than on du
    // stretches it that way.
    const float sv = dv - radiusPx * 1.6f;
    bestShadow = std::min(bestShadow, std::sqrt(du * du * 1.6f + sv * sv * 0.5f));
  }
  shadow = 1 - smooth(radiusPx * 0.8f, radiusPx * 2.6f, bestShadow);
  return 1 - smooth(radiusPx * 0.6f, radiusPx * 1.3f, best);
}

Rgb grey(float l) { return {l, l, l}; }

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

Rgb sample(TextureKind kind, float u, float v) {
  switch (kind) {
    case TextureKind::None:
    case TextureKind::Count: return grey(1);
    case TextureKind::Soil: {
      float n = fbm(u, v, 8, 1);
      // About 7% of the cells, each one pixel at this texture size, are darkened by a fifth.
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
      // Leaf noise frays only the row's border: at the centre the sum is 3.3 give or take 1.25, so
      // full green, and midway between rows it is -2.7 give or take 1.25, so bare soil.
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
      // Two dashes a tile, each filling 55% of its half.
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
    case TextureKind::Stubble: {
      // Dry soil with straw lying along the rows, and six rows of cut stalks.
      Rgb soil = mix(Rgb{0.47f, 0.38f, 0.25f}, Rgb{0.60f, 0.50f, 0.34f}, fbm(u, v, 8, 20));
      // Four times u with period 8 makes 32 cells across but 8 along v, so the flecks are four
      // times as long as wide.
      float litter = smooth(0.55f, 0.75f, noise(u * 4, v, 8, 21)) * 0.8f;
      Rgb straw = mix(Rgb{0.80f, 0.68f, 0.42f}, Rgb{0.93f, 0.84f, 0.58f},
                      hash(static_cast<int>(u * 256), static_cast<int>(v * 64), 22));
      Rgb c = mix(soil, straw, litter);
      float shadow = 0;
      float stalk = stalks(u, v, 6, 40, 23, 2.2f, shadow);
      // The shadow darkens the ground before the stalks go on top, so it does not dim them.
      c = scale(c, 1 - 0.45f * shadow);
      return mix(c, Rgb{0.95f, 0.86f, 0.56f}, stalk);
    }
    case TextureKind::Ploughed: {
      // Four furrows a tile: the turned slice lit on one side, dark on the
      // other, a dark groove between slices, clods on top.
      float warp = (noise(u, v, 4, 30) - 0.5f) * 0.35f;
      float x = u * 4 + warp;
      // Subtracting the floor brings x into 0..1 even when warp makes it negative near u = 0,
      // where fmod would keep the sign.
      x -= std::floor(x);
      float face = 0.62f + 0.38f * std::sin(x * kTau);
      // A narrow bell beside the sine's darkest point at 0.75; it falls to 1/e about 0.063 of a
      // furrow from its centre.
      float groove = std::exp(-((x - 0.78f) * (x - 0.78f)) / 0.004f);
      float clods = fbm(u, v, 32, 31);
      float lumps = smooth(0.58f, 0.72f, noise(u, v, 64, 32));
      Rgb soil = mix(Rgb{0.33f, 0.22f, 0.14f}, Rgb{0.46f, 0.32f, 0.21f}, clods);
      Rgb c = scale(soil, face * (1 - 0.55f * groove));
      return mix(c, Rgb{0.55f, 0.41f, 0.28f}, lumps * face * 0.7f);
    }
    case TextureKind::SeedRows: {
      // Fine harrowed soil; eight drilled rows, each a dark groove between
      // two pressed, lighter edges, with a few seeds showing.
      Rgb soil = mix(Rgb{0.44f, 0.32f, 0.21f}, Rgb{0.56f, 0.43f, 0.29f}, fbm(u, v, 16, 40));
      float crumbs = hash(static_cast<int>(u * 256), static_cast<int>(v * 256), 41);
      soil = scale(soil, 0.92f + 0.16f * crumbs);
      float x = u * 8;
      x = x - std::floor(x) - 0.5f;  // -0.5..0.5, 0 on the row
      float groove = 1 - smooth(0.05f, 0.11f, std::fabs(x));
      // A rise times a fall gives a band on both sides of the groove, full from 0.13 to 0.16 and
      // gone by 0.24.
      float edge = smooth(0.07f, 0.13f, std::fabs(x)) * (1 - smooth(0.16f, 0.24f, std::fabs(x)));
      Rgb c = scale(soil, (1 - 0.42f * groove) * (1 + 0.18f * edge));
      float seed = groove * (hash(static_cast<int>(u * 128), static_cast<int>(v * 96), 42) > 0.86f ? 1.0f : 0.0f);
      return mix(c, Rgb{0.86f, 0.76f, 0.48f}, seed * 0.8f);
    }
    case TextureKind::Headland: {
      // Trodden soil and worn grass, two tyre tracks along v with a tread.
      float g = fbm(u, v, 8, 50);
      Rgb ground = mix(Rgb{0.42f, 0.36f, 0.24f}, Rgb{0.36f, 0.50f, 0.22f}, smooth(0.42f, 0.62f, g));
      ground = scale(ground, 0.9f + 0.2f * hash(static_cast<int>(u * 256), static_cast<int>(v * 256), 51));
      float track = 0;
      for (float centre : {0.3f, 0.7f}) track = std::max(track, 1 - smooth(0.06f, 0.1f, std::fabs(u - centre)));
      // Adding the distance from the nearer track's centre to the phase slants the bars alike on
      // both sides, which makes a chevron.
      float tread = std::fmod(v * 24 + std::fabs(u - (u < 0.5f ? 0.3f : 0.7f)) * 6, 1.0f) < 0.5f ? 0.85f : 1.0f;
      Rgb rut = scale(Rgb{0.36f, 0.28f, 0.19f}, tread);
      return mix(ground, rut, track * 0.9f);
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
      // Clamping comes first because converting an out-of-range float to a byte is undefined;
      // adding 0.5 then rounds to nearest, so 0.5 is stored as 128.
      p[0] = static_cast<uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255 + 0.5f);
      p[1] = static_cast<uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255 + 0.5f);
      p[2] = static_cast<uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255 + 0.5f);
      p[3] = 255;
    }
  return px;
}

}  // namespace eng
