// Models made by content/models/make_models.py and stored as glTF 2.0
// binaries (.glb). Loading bakes each node's transform into its vertices
// and merges the triangles of one material into one part, so a model is a
// handful of parts drawn like the procedural meshes (instanced, batched).
// Material names carry the look: "paint..." takes the mesh renderer's
// colour times its own, "glass..." is see-through, "lamp..." (or an
// emissive material) glows.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Meshes.h"

namespace eng {

struct ModelPart {
  MeshData mesh;
  Vec4 color{1, 1, 1, 1};
  bool paint = false;  // multiplied by the instance's colour
  float emissive = 0;  // 0..1 as in Material
};

struct ModelData {
  std::vector<ModelPart> parts;
  Vec3 lo{0.0f}, hi{0.0f};  // bounds of all parts
  size_t triangles() const;
};

// A content model name: "models/tractor_sprout" names
// <content>/models/tractor_sprout.glb. Letters, digits, '_', '-' and '/'
// between non-empty segments only, so a name cannot leave the content folder.
bool isValidModelName(std::string_view name);

// A small number for a model name, the same for the whole run (names are
// few: one per model file). -1 for an invalid name.
int modelId(std::string_view name);
// The name of an id from modelId; empty for an unknown id.
const std::string& modelName(int id);

// Coarser versions of a model for when it is small on screen: beside
// <name>.glb, <name>_lod1.glb and then <name>_lod2.glb (each optional; the
// first one missing ends the list). A level is drawn once the full model's
// bounding sphere has a radius under kModelDetailRadius[level - 1] pixels,
// so a field of wheat seen from its edge draws its far tufts with a few
// triangles each.
constexpr int kModelDetails = 3;
constexpr float kModelDetailRadius[kModelDetails - 1] = {36.0f, 20.0f};
// The file of a model's level of detail: "models/tree" and 1 give "models/tree_lod1".
std::string modelDetailName(const std::string& name, int detail);

// Loads a glTF file, binary (.glb) or text. False with a reason in error.
bool loadModel(const std::string& path, ModelData& out, std::string& error);

}  // namespace eng
