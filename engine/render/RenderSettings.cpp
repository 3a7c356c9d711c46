/*
 * Keeps the current sky and the drawing quality, with a flag that decides whether a scene's sky
 * may replace the present one.
 */
#include "engine/render/RenderSettings.h"

#include <algorithm>

#include "engine/core/Runtime.h"

namespace eng {

RenderSettings* RenderSettings::find(Runtime& rt) { return rt.system<RenderSettings>(); }

RenderSettings& RenderSettings::of(Runtime& rt) {
  return require(find(rt), "RenderSettings system (the app adds it at start-up)");
}

void RenderSettings::setSkybox(const Skybox& s) {
  skybox_ = s;
  setByGame_ = true;
  ++version_;
}

void RenderSettings::setSceneSkybox(const Skybox& s) {
  if (setByGame_) return;
  skybox_ = s;
  ++version_;
}

void RenderSettings::setRenderScale(float s) {
  // NaN is unequal to itself, so this test drops it before the clamp.
  if (s == s) renderScale_ = std::clamp(s, kMinRenderScale, 1.0f);
}

void RenderSettings::sceneUnloading(Runtime&) {
  skybox_ = Skybox::day();
  setByGame_ = false;
  ++version_;
}

}  // namespace eng
