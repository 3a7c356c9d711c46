// A view into the scene. Of the active cameras, the one with the highest
// depth renders (the first one found on a tie). It looks along its object's
// forward axis (+Z) with its object's up.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/FrameScene.h"

namespace eng {

class Camera : public Component {
 public:
  float fov = 60;                         // vertical field of view, degrees
  float nearPlane = 0.3f;                 // metres
  float farPlane = 1000;                  // metres
  int depth = 0;                          // higher wins
  ClearMode clear = ClearMode::Skybox;    // content: "skybox", "color", "nothing"
  Vec4 background{0.1f, 0.1f, 0.12f, 1};  // used by "color"
};

}  // namespace eng
