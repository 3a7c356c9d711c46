// DrawGimzo: a marker for scene editing (a solid sphere of radius `size` in
// the colour `colors`, drawn by editing tools at the object's position). It
// draws and does nothing in the game.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class DrawGimzo : public eng::Component {
 public:
  float size = 1;                // m, the sphere's radius
  eng::Vec4 colors{1, 1, 1, 1};  // red, green, blue; drawn fully opaque
};
