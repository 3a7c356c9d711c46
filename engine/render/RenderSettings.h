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
  // Counts every change of the sky, for tests and for caching.
  unsigned version() const { return version_; }

  // The graphics quality the player chose; kept across scene loads. The
  // share of the window's pixels, along each side, that the 3D scene is
  // drawn at (kMinRenderScale..1; set clamps it, NaN leaves it): less is
  // faster on a slow device. The UI is always drawn at the window's size.
  static constexpr float kMinRenderScale = 0.25f;
  void setRenderScale(float s);
  float renderScale() const { return renderScale_; }
  // Whether the sun casts shadows by day.
  void setShadows(bool on) { shadows_ = on; }
  bool shadows() const { return shadows_; }

  void sceneUnloading(Runtime&) override;

 private:
  Skybox skybox_ = Skybox::day();
  bool setByGame_ = false;
  unsigned version_ = 0;
  float renderScale_ = 1.0f;
  bool shadows_ = true;
};

}  // namespace eng
