// The scene's own sky, set when the scene loads (its component's creation).
// A sky the game sets through RenderSettings::setSkybox wins over it.
#pragma once
#include "engine/core/Component.h"
#include "engine/render/Skybox.h"

namespace eng {

class SceneSky : public Component {
 public:
  Skybox skybox = Skybox::day();
  void awake() override;
};

}  // namespace eng
