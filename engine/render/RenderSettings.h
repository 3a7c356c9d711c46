// The scene-wide look: the current skybox (with its sun, ambient light and
// fog). Lives as a System so that it exists headless too, where game code
// still sets the sky; the RenderSystem reads it when it draws.
//
// The app adds one at start-up in both modes:
//   rt.addSystem(std::make_unique<eng::RenderSettings>());
// Scenes may carry a SceneSky component with their own sky; a skybox set by
// the game (setSkybox) wins over the scene's own until the next scene load.
#pragma once
#include "engine/core/System.h"
#include "engine/render/Skybox.h"

namespace eng {

class Runtime;

class RenderSettings : public System {
 public:
  // The runtime's settings; throws MissingObject when the app added none.
  static RenderSettings& of(Runtime& rt);
  static RenderSettings* find(Runtime& rt);

  const Skybox& skybox() const { return skybox_; }
  // What the game sets (day or night play).
  void setSkybox(const Skybox& s);
  // What the scene file asks for; ignored once the game set a skybox since the scene loaded.
  void setSceneSkybox(const Skybox& s);
  bool skyboxSetByGame() const { return setByGame_; }
  // Counts every change, for tests and for caching.
  unsigned version() const { return version_; }

  void sceneUnloading(Runtime&) override;

 private:
  Skybox skybox_ = Skybox::day();
  bool setByGame_ = false;
  unsigned version_ = 0;
};

}  // namespace eng
