/*
 * Works the settings rows from one copy, settings_. Activation reads it from the store and fills
 * the texts; a press alters one field of it and goes through change(). The control scheme stands
 * apart: it lives in the static ChangeControls::controlType and never passes through settings_ or
 * storeSettings.
 */
#include "game/frontend/GameSettings.h"

#include <cmath>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/ui/Text.h"
#include "game/mechanics/ChangeControls.h"
#include "game/progress/SceneObjects.h"
#include "kits/vehicle/MobileControls.h"

using namespace furrow;

namespace {
// Rounds instead of cutting off: 0.849 gives "85 %", where a bare cast would give 84.
std::string percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100.0f))) + " %"; }
}  // namespace

void GameSettings::onEnable() {
  settings_ = readSettings(rt());
  show();
}

void GameSettings::show() {
  controlsValue->text = ChangeControls::controlType == 1 ? "WHEEL" : "BUTTONS";
  steeringValue->text = percent(settings_.steering);
  cameraValue->text = percent(settings_.cameraDistance);
  qualityValue->text = percent(settings_.renderScale);
  shadowsValue->text = settings_.shadows ? "ON" : "OFF";
}

// Hands on the whole copy, not just the changed field, so settings_ must already hold current
// values; onEnable's read provides them.
void GameSettings::change() {
  storeSettings(rt(), settings_);
  applySettings(rt(), settings_);
  show();
}

void GameSettings::ControlsToggle() {
  playClick(rt());
  // Flipped first, since the kit, the sync and show() below all work from the new value. Anything
  // other than 1 becomes 1.
  ChangeControls::controlType = ChangeControls::controlType == 1 ? 0 : 1;
  kit::MobileControls::setScheme(ChangeControls::controlType);
  // The level's control button shows the other scheme's icon now.
  rt().forEachObject([](eng::Object& o) {
    // Components whose controlChanger is gone are passed over.
    if (auto* c = o.getComponent<ChangeControls>(); c && c->controlChanger.alive()) c->sync();
  });
  show();
}

void GameSettings::SteeringDown() {
  playClick(rt());
  settings_.steering = kSteeringSteps.stepped(settings_.steering, -1);
  change();
}
void GameSettings::SteeringUp() {
  playClick(rt());
  settings_.steering = kSteeringSteps.stepped(settings_.steering, 1);
  change();
}
void GameSettings::CameraDown() {
  playClick(rt());
  settings_.cameraDistance = kCameraSteps.stepped(settings_.cameraDistance, -1);
  change();
}
void GameSettings::CameraUp() {
  playClick(rt());
  settings_.cameraDistance = kCameraSteps.stepped(settings_.cameraDistance, 1);
  change();
}
void GameSettings::QualityDown() {
  playClick(rt());
  settings_.renderScale = kRenderScaleSteps.stepped(settings_.renderScale, -1);
  change();
}
void GameSettings::QualityUp() {
  playClick(rt());
  settings_.renderScale = kRenderScaleSteps.stepped(settings_.renderScale, 1);
  change();
}
void GameSettings::ShadowsToggle() {
  playClick(rt());
  settings_.shadows = !settings_.shadows;
  change();
}
