// Draws one procedural mesh at its object's transform. A disabled renderer
// (or one on an inactive object) draws nothing.
#pragma once
#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Meshes.h"

namespace eng {

class MeshRenderer : public Component {
 public:
  MeshKind mesh = MeshKind::Box;  // content: "box", "cylinder", "wheel", ...
  Material material;
};

}  // namespace eng
