// Procedural meshes the renderer builds once at start-up. Every mesh fits the
// unit cube centred on the origin (the object's scale gives its size), with
// +Y up, so a box of scale (2, 1, 4) is 2 m wide, 1 m tall and 4 m long.
//   box       unit cube
//   cylinder  radius 0.5, height 1 along Y
//   wheel     tyre with tread lugs, radius 0.5, width 1 along X (the axle)
//   sphere    radius 0.5
//   capsule   radius 0.25, height 1 along Y
//   cone      base radius 0.5 at y = -0.5, tip at y = +0.5
//   plane     1 x 1 in XZ at y = 0, facing +Y
//   terrain   1 x 1 in XZ, flat in the middle, gentle hills towards the rim
//             rising to at most y = 1 (see terrainHeight)
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class MeshKind { Box, Cylinder, Wheel, Sphere, Capsule, Cone, Plane, Terrain, Count };

struct MeshVertex {
  float pos[3];
  float normal[3];
  float uv[2];
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
};

// Round meshes (cylinder, cone, sphere, capsule) also come in coarser
// versions for things far away: detail 0 is the full mesh, 1 and 2 have
// about half and a third of the segments. Other kinds ignore the detail.
constexpr int kMeshDetails = 3;
// The terrain's indices run tile by tile: kTerrainTiles x kTerrainTiles
// tiles (rows of tiles along z), each an equal range of the index buffer.
constexpr int kTerrainTiles = 12;
bool hasCoarserDetail(MeshKind kind);
MeshData buildMesh(MeshKind kind, int detail = 0);
const char* meshKindName(MeshKind kind);
std::optional<MeshKind> parseMeshKind(std::string_view name);
// "box, cylinder, ..." for error messages.
std::string meshKindList();

// Height of the terrain patch at local (x, z) in [-0.5, 0.5], in [0, 1]: 0
// inside the middle of the patch (where the fields and roads lie), rising
// in gentle hills towards the rim. Multiply by the object's y scale.
float terrainHeight(float x, float z);

}  // namespace eng
