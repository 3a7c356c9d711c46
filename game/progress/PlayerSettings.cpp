/*
 * Reads, stores and applies the player's settings, with SettingSteps deciding which numbers are
 * allowed. Reading tests that a key exists, then its kind, then its value, and writes nothing
 * back, so a bad value stays in the store until storeSettings replaces it. Storing does not apply
 * and applying does not store, so a lasting change with immediate effect needs both.
 */
#include "game/progress/PlayerSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Codec.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/render/RenderSettings.h"
#include "game/progress/PrefKeys.h"
#include "kits/character/FollowCamera.h"
#include "kits/vehicle/DrivingCamera.h"
#include "kits/vehicle/VehicleInput.h"

namespace furrow {

float SettingSteps::clamp(float v) const {
  v = std::clamp(v, min, max);
  // Steps are counted from min, not from zero. With the camera's 0.75 to 1.5 by 0.25, 1.1 lies 1.4
  // steps up, rounds to 1 and gives 1.0. The outer clamp holds a last step that would round past
  // max.
  return std::clamp(min + std::round((v - min) / step) * step, min, max);
}

// Snapping first makes the move start on a step: steering 1.1 becomes 1.0, and one step up gives
// 1.25.
float SettingSteps::stepped(float v, int steps) const { return clamp(clamp(v) + static_cast<float>(steps) * step); }

namespace {

bool storedAsFloat(const eng::PrefStore& prefs, const char* key) {
  for (const auto& e : prefs.dump())
    if (e.key == key) return e.isFloat;
  // A missing key also gives false, so callers test hasKey first.
  return false;
}

float readStep(eng::Runtime& rt, const char* key, const SettingSteps& steps) {
  eng::PrefStore& prefs = rt.prefs();
  if (!prefs.hasKey(key)) return steps.normal;
  if (!storedAsFloat(prefs, key)) {
    rt.log().write(std::string("Settings: ") + key + " holds an int, not a float: ignored, " +
                   eng::formatFloat(steps.normal) + " used");
    return steps.normal;
  }
  const float v = prefs.getFloat(key);
  // Must come before the clamp: NaN fails both of its comparisons and would pass through
  // unchanged.
  if (!std::isfinite(v)) {
    rt.log().write(std::string("Settings: ") + key + " holds no number: ignored, " + eng::formatFloat(steps.normal) +
                   " used");
    return steps.normal;
  }
  const float held = steps.clamp(v);
  // The tolerance keeps tiny float rounding from being logged as a bad value.
  if (std::fabs(held - v) > 1e-4f)
    rt.log().write(std::string("Settings: ") + key + " " + eng::formatFloat(v) + " is out of " +
                   eng::formatFloat(steps.min) + ".." + eng::formatFloat(steps.max) +
                   " or between steps: " + eng::formatFloat(held) + " used");
  return held;
}

}  // namespace

PlayerSettings readSettings(eng::Runtime& rt) {
  PlayerSettings s;
  s.steering = readStep(rt, keys::SteeringSensitivity, kSteeringSteps);
  s.cameraDistance = readStep(rt, keys::CameraDistance, kCameraSteps);
  s.renderScale = readStep(rt, keys::RenderScale, kRenderScaleSteps);
  eng::PrefStore& prefs = rt.prefs();
  if (prefs.hasKey(keys::Shadows)) {
    const int v = prefs.getInt(keys::Shadows);
    // A float is refused even when getInt yields 0 or 1; shadows then keeps its default of true.
    if (storedAsFloat(prefs, keys::Shadows) || (v != 0 && v != 1))
      rt.log().write(
          std::string("Settings: ") + keys::Shadows + " holds " +
          (storedAsFloat(prefs, keys::Shadows) ? eng::formatFloat(prefs.getFloat(keys::Shadows)) : std::to_string(v)) +
          ", not 0 or 1: ignored, shadows on");
    else s.shadows = v == 1;
  }
  return s;
}

void storeSettings(eng::Runtime& rt, const PlayerSettings& s) {
  eng::PrefStore& prefs = rt.prefs();
  prefs.setFloat(keys::SteeringSensitivity, kSteeringSteps.clamp(s.steering));
  prefs.setFloat(keys::CameraDistance, kCameraSteps.clamp(s.cameraDistance));
  prefs.setFloat(keys::RenderScale, kRenderScaleSteps.clamp(s.renderScale));
  prefs.setInt(keys::Shadows, s.shadows ? 1 : 0);
}

void applySettings(eng::Runtime& rt, const PlayerSettings& s) {
  kit::VehicleInput::setSteerSensitivity(kSteeringSteps.clamp(s.steering));
  kit::DrivingCamera::setZoom(kCameraSteps.clamp(s.cameraDistance));
  kit::FollowCamera::setZoom(kCameraSteps.clamp(s.cameraDistance));
  // Without render settings the steering and camera values still take effect.
  if (auto* render = eng::RenderSettings::find(rt)) {
    render->setRenderScale(kRenderScaleSteps.clamp(s.renderScale));
    render->setShadows(s.shadows);
  }
}

void applyStoredSettings(eng::Runtime& rt) { applySettings(rt, readSettings(rt)); }

}  // namespace furrow
