/*
 * Generates vertex and index lists for the built-in shapes from formulas. buildMesh picks a shape
 * function and its segment counts, and that function fills a Builder and hands over its MeshData.
 * Triangles are wound counter-clockwise seen from the side their normals face, so a change to the
 * order of a quad's corners turns that surface over. Vertices are repeated wherever a normal or
 * texture coordinate has to jump, as at box edges and the seam of a cylinder. The terrain mesh
 * samples terrainHeight, which can also be called on its own for the same surface.
 */
#include "engine/render/Meshes.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;

struct Builder {
  MeshData m;
  uint32_t vertex(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
    m.vertices.push_back({{x, y, z}, {nx, ny, nz}, {u, v}});
    return static_cast<uint32_t>(m.vertices.size() - 1);
  }
  void tri(uint32_t a, uint32_t b, uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }
  // Corners go round the outline in order; the two triangles share the diagonal from a to c.
  void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    tri(a, b, c);
    tri(a, c, d);
  }
};

MeshData box() {
  Builder b;
  // Each face: normal, and two axes spanning it (u, v) so that u x v = n.
  const float faces[6][9] = {{1, 0, 0, 0, 0, -1, 0, 1, 0}, {-1, 0, 0, 0, 0, 1, 0, 1, 0}, {0, 1, 0, 1, 0, 0, 0, 0, -1},
                             {0, -1, 0, 1, 0, 0, 0, 0, 1}, {0, 0, 1, 1, 0, 0, 0, 1, 0},  {0, 0, -1, -1, 0, 0, 0, 1, 0}};
  for (auto& f : faces) {
    uint32_t base = static_cast<uint32_t>(b.m.vertices.size());
    for (int i = 0; i < 4; ++i) {
      // Corners 0 to 3 run (-,-), (+,-), (+,+), (-,+) along the face's two axes. As u x v is the
      // normal, that is counter-clockwise from outside. The faces share no vertices, which keeps
      // the normals flat and the edges sharp.
      float su = (i == 1 || i == 2) ? 0.5f : -0.5f;
      float sv = (i >= 2) ? 0.5f : -0.5f;
      float x = f[0] * 0.5f + f[3] * su + f[6] * sv;
      float y = f[1] * 0.5f + f[4] * su + f[7] * sv;
      float z = f[2] * 0.5f + f[5] * su + f[8] * sv;
      b.vertex(x, y, z, f[0], f[1], f[2], su + 0.5f, sv + 0.5f);
    }
    b.quad(base, base + 1, base + 2, base + 3);
  }
  // The move is needed: a member of a local object is not moved implicitly on return, so plain b.m
  // would copy both vectors.
  return std::move(b.m);
}

// A solid of revolution around Y: profile points (radius, y) from bottom to
// top with flat caps where the radius at an end is not zero.
MeshData cylinderLike(float rBottom, float rTop, int segments) {
  Builder b;
  float slope = (rBottom - rTop);  // for the side normal of a cone
  // One column more than there are segments: the last lies on the first but has u = 1, so the
  // texture closes without running backwards across the final segment.
  for (int i = 0; i <= segments; ++i) {
    float a = 2 * kPi * i / segments;
    float c = std::cos(a), s = std::sin(a);
    // The height is 1, so the side normal is (cos, slope, sin) scaled to unit length. For the
    // cone, slope is 0.5 and len about 1.118, which gives 0.894 outwards and 0.447 upwards.
    float len = std::sqrt(1 + slope * slope);
    float nx = c / len, ny = slope / len, nz = s / len;
    b.vertex(c * rBottom, -0.5f, s * rBottom, nx, ny, nz, float(i) / segments, 0);
    b.vertex(c * rTop, 0.5f, s * rTop, nx, ny, nz, float(i) / segments, 1);
  }
  for (int i = 0; i < segments; ++i) {
    uint32_t a = 2 * i, c = 2 * i + 2;
    b.quad(a, a + 1, c + 1, c);
  }
  for (int cap = 0; cap < 2; ++cap) {
    float r = cap ? rTop : rBottom;
    // The cone's tip has no area to close. Its side quads still have two top corners in one place,
    // so one triangle of each is empty.
    if (r <= 0) continue;
    float y = cap ? 0.5f : -0.5f, ny = cap ? 1.0f : -1.0f;
    uint32_t centre = b.vertex(0, y, 0, 0, ny, 0, 0.5f, 0.5f);
    for (int i = 0; i <= segments; ++i) {
      float a = 2 * kPi * i / segments;
      b.vertex(std::cos(a) * r, y, std::sin(a) * r, 0, ny, 0, 0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a));
    }
    for (int i = 0; i < segments; ++i) {
      // Angles run from +X towards +Z, which is clockwise seen from above, so the top cap takes
      // its rim vertices in reverse.
      if (cap) b.tri(centre, centre + 2 + i, centre + 1 + i);
      else b.tri(centre, centre + 1 + i, centre + 2 + i);
    }
  }
  return std::move(b.m);
}

MeshData wheel() {
  // Tyre around the X axis: the tread alternates between lugs and grooves.
  Builder b;
  // Segments alternate lug and groove, so the count must be even: the last one (35, a groove) then
  // meets segment 0, a lug.
  const int lugs = 18, seg = lugs * 2;
  auto radius = [](int i) { return i % 2 == 0 ? 0.5f : 0.45f; };
  for (int i = 0; i < seg; ++i) {
    float a0 = 2 * kPi * i / seg, a1 = 2 * kPi * (i + 1) / seg;
    float r = radius(i);
    // The four corners share the normal at the middle angle, which shades each tread block flat
    // instead of rounding it.
    float am = (a0 + a1) / 2;
    float ny = std::cos(am), nz = std::sin(am);
    uint32_t v0 = b.vertex(-0.5f, std::cos(a0) * r, std::sin(a0) * r, 0, ny, nz, 0, float(i) / seg);
    uint32_t v1 = b.vertex(0.5f, std::cos(a0) * r, std::sin(a0) * r, 0, ny, nz, 1, float(i) / seg);
    uint32_t v2 = b.vertex(0.5f, std::cos(a1) * r, std::sin(a1) * r, 0, ny, nz, 1, float(i + 1) / seg);
    uint32_t v3 = b.vertex(-0.5f, std::cos(a1) * r, std::sin(a1) * r, 0, ny, nz, 0, float(i + 1) / seg);
    b.quad(v0, v3, v2, v1);
    // Step between this segment and the next one (the lug's flank).
    float rn = radius(i + 1);
    float tn = a1 + kPi / 2;
    // The flank faces along the rim, forwards when stepping down from a lug and backwards when
    // stepping up to one. The quad below needs no such test, because swapping the larger and
    // smaller radius reverses its winding too.
    float fy = std::cos(tn) * (r > rn ? 1.f : -1.f), fz = std::sin(tn) * (r > rn ? 1.f : -1.f);
    uint32_t s0 = b.vertex(-0.5f, std::cos(a1) * r, std::sin(a1) * r, 0, fy, fz, 0, 0);
    uint32_t s1 = b.vertex(0.5f, std::cos(a1) * r, std::sin(a1) * r, 0, fy, fz, 1, 0);
    uint32_t s2 = b.vertex(0.5f, std::cos(a1) * rn, std::sin(a1) * rn, 0, fy, fz, 1, 1);
    uint32_t s3 = b.vertex(-0.5f, std::cos(a1) * rn, std::sin(a1) * rn, 0, fy, fz, 0, 1);
    b.quad(s0, s3, s2, s1);
  }
  // Side walls (flat discs at x = +-0.5, out to the groove radius).
  for (int side = 0; side < 2; ++side) {
    float x = side ? 0.5f : -0.5f, nx = side ? 1.f : -1.f;
    uint32_t centre = b.vertex(x, 0, 0, nx, 0, 0, 0.5f, 0.5f);
    for (int i = 0; i <= seg; ++i) {
      float a = 2 * kPi * i / seg;
      float r = 0.45f;
      b.vertex(x, std::cos(a) * r, std::sin(a) * r, nx, 0, 0, 0.5f + std::cos(a) * 0.5f, 0.5f + std::sin(a) * 0.5f);
    }
    for (int i = 0; i < seg; ++i) {
      if (side) b.tri(centre, centre + 1 + i, centre + 2 + i);
      else b.tri(centre, centre + 2 + i, centre + 1 + i);
    }
  }
  return std::move(b.m);
}

// Sphere of the given radius, optionally stretched into a capsule: the upper
// half is lifted by halfLength and the lower half lowered by it.
MeshData sphereLike(float r, float halfLength, int seg, int rings) {
  Builder b;
  // The ring count must be even so that this ring falls exactly on the equator, where a capsule is
  // split.
  int half = rings / 2;
  for (int j = 0; j <= rings + (halfLength > 0 ? 1 : 0); ++j) {
    // For a capsule, ring `half` is duplicated so the middle band is a cylinder.
    int jj = (halfLength > 0 && j > half) ? j - 1 : j;
    float phi = kPi * jj / rings;  // 0 at the top
    float ny = std::cos(phi), sr = std::sin(phi);
    // The two copies of the equator ring get opposite offsets, and the band between them becomes
    // the straight side. With r and halfLength both 0.25 the capsule reaches from -0.5 to 0.5.
    float offset = (halfLength > 0) ? ((j <= half) ? halfLength : -halfLength) : 0;
    for (int i = 0; i <= seg; ++i) {
      float a = 2 * kPi * i / seg;
      float nx = sr * std::cos(a), nz = sr * std::sin(a);
      b.vertex(nx * r, ny * r + offset, nz * r, nx, ny, nz, float(i) / seg, float(j) / (rings + 1));
    }
  }
  int rows = rings + (halfLength > 0 ? 1 : 0);
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < seg; ++i) {
      uint32_t a = j * (seg + 1) + i, c = a + seg + 1;
      b.quad(a, a + 1, c + 1, c);
    }
  return std::move(b.m);
}

MeshData plane() {
  Builder b;
  b.vertex(-0.5f, 0, -0.5f, 0, 1, 0, 0, 0);
  b.vertex(-0.5f, 0, 0.5f, 0, 1, 0, 0, 1);
  b.vertex(0.5f, 0, 0.5f, 0, 1, 0, 1, 1);
  b.vertex(0.5f, 0, -0.5f, 0, 1, 0, 1, 0);
  b.quad(0, 1, 2, 3);
  return std::move(b.m);
}

MeshData terrain() {
  Builder b;
  const int n = 48;
  const float e = 1.0f / n;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      float x = -0.5f + float(i) / n, z = -0.5f + float(j) / n;
      float h = terrainHeight(x, z);
      // Normal from central differences (in local units, before scaling).
      float dx = (terrainHeight(x + e, z) - terrainHeight(x - e, z)) / (2 * e);
      float dz = (terrainHeight(x, z + e) - terrainHeight(x, z - e)) / (2 * e);
      float len = std::sqrt(dx * dx + 1 + dz * dz);
      b.vertex(x, h, z, -dx / len, 1 / len, -dz / len, float(i) / n, float(j) / n);
    }
  // Tile by tile (kTerrainTiles across), so that a tile is one range of indices.
  const int cells = n / kTerrainTiles;
  for (int tj = 0; tj < kTerrainTiles; ++tj)
    for (int ti = 0; ti < kTerrainTiles; ++ti)
      for (int j = tj * cells; j < (tj + 1) * cells; ++j)
        for (int i = ti * cells; i < (ti + 1) * cells; ++i) {
          uint32_t a = j * (n + 1) + i, c = a + n + 1;
          b.quad(a, c, c + 1, a + 1);
        }
  return std::move(b.m);
}

}  // namespace

float terrainHeight(float x, float z) {
  // Distance from the centre measured as a square, so the flat middle is a square too. Up to 0.3
  // the height is 0; at 0.4, t is 0.5 and half of the hill height shows; from 0.5 on it shows in
  // full. The smoothstep starts and ends with zero slope, so there is no crease at either border.
  float edge = std::max(std::fabs(x), std::fabs(z));
  float t = std::clamp((edge - 0.3f) / 0.2f, 0.0f, 1.0f);
  float rise = t * t * (3 - 2 * t);
  // The waves add up to between 0.1 and 1, so the rim stays above the flat middle.
  float hills = 0.55f + 0.25f * std::sin(x * 17.0f + 1.3f) * std::cos(z * 13.0f - 0.4f) + 0.2f * std::sin((x + z) * 29.0f);
  return std::clamp(rise * hills, 0.0f, 1.0f);
}

// Must name the kinds for which buildMesh uses the detail index.
bool hasCoarserDetail(MeshKind kind) {
  return kind == MeshKind::Cylinder || kind == MeshKind::Cone || kind == MeshKind::Sphere || kind == MeshKind::Capsule;
}

MeshData buildMesh(MeshKind kind, int detail) {
  // Out-of-range details are clamped, so 5 gives the coarsest mesh and -1 the full one.
  const int d = std::clamp(detail, 0, kMeshDetails - 1);
  static constexpr int around[kMeshDetails] = {24, 12, 8};  // segments around Y
  static constexpr int sphereRings[kMeshDetails] = {16, 8, 6};
  static constexpr int capsuleAround[kMeshDetails] = {20, 12, 8}, capsuleRings[kMeshDetails] = {12, 8, 6};
  switch (kind) {
    case MeshKind::Box: return box();
    case MeshKind::Cylinder: return cylinderLike(0.5f, 0.5f, around[d]);
    case MeshKind::Wheel: return wheel();
    case MeshKind::Sphere: return sphereLike(0.5f, 0, around[d], sphereRings[d]);
    case MeshKind::Capsule: return sphereLike(0.25f, 0.25f, capsuleAround[d], capsuleRings[d]);
    case MeshKind::Cone: return cylinderLike(0.5f, 0.0f, around[d]);
    case MeshKind::Plane: return plane();
    case MeshKind::Terrain: return terrain();
    case MeshKind::Count: break;
  }
  // Reached for Count or a value outside the enum; the caller gets a mesh with no vertices.
  return {};
}

// Same order as MeshKind, since names and values are converted by index.
static const char* const kMeshNames[] = {"box", "cylinder", "wheel", "sphere", "capsule", "cone", "plane", "terrain"};

const char* meshKindName(MeshKind kind) {
  auto i = static_cast<size_t>(kind);
  return i < std::size(kMeshNames) ? kMeshNames[i] : "?";
}

std::optional<MeshKind> parseMeshKind(std::string_view name) {
  for (size_t i = 0; i < std::size(kMeshNames); ++i)
    if (name == kMeshNames[i]) return static_cast<MeshKind>(i);
  return std::nullopt;
}

std::string meshKindList() {
  std::string s;
  for (auto* n : kMeshNames) s += (s.empty() ? "" : ", ") + std::string(n);
  return s;
}

}  // namespace eng
