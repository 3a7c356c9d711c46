// Draws one procedural mesh, or a model, at its object's transform. A
// disabled renderer (or one on an inactive object) draws nothing. With
// `model` set ("models/tractor_sprout": content/models/tractor_sprout.glb)
// the model is drawn; the mesh is what is drawn while it cannot be loaded.
// The model's paint takes the material's colour.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Meshes.h"
#include "engine/render/Model.h"

namespace eng {

class MeshRenderer : public Component {
 public:
  MeshKind mesh = MeshKind::Box;  // content: "box", "cylinder", "wheel", ...
  Material material;
  std::string model;        // content: "model"; empty draws the mesh
  bool castShadows = true;  // content: "castShadows"; false for low, many things (crops)

  // The model's id for the renderer (modelId), looked up once per name.
  int modelSlot() {
    if (model.empty()) return -1;
    if (model != slotName_) {
      slotName_ = model;
      slot_ = modelId(model);
    }
    return slot_;
  }

 private:
  std::string slotName_;
  int slot_ = -1;
};

}  // namespace eng
