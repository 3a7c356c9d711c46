// The rows of a settings panel beside the volumes: the control scheme,
// steering sensitivity, camera distance, and the graphics quality (render
// scale, shadows). Each press changes one setting by a step, stores it and
// puts it to work at once (game/progress/PlayerSettings.h); the value
// texts show what is in force. The control scheme is the level's own
// (ChangeControls.controlType): switched here it is switched everywhere,
// the level's control button included, for the run of the program.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/progress/PlayerSettings.h"

namespace eng {
class Text;
}

class GameSettings : public eng::Component {
 public:
  eng::Ref<eng::Text> controlsValue;  // "BUTTONS" or "WHEEL"
  eng::Ref<eng::Text> steeringValue;  // "100 %"
  eng::Ref<eng::Text> cameraValue;    // "100 %"
  eng::Ref<eng::Text> qualityValue;   // the render scale, "100 %"
  eng::Ref<eng::Text> shadowsValue;   // "ON" or "OFF"

  void onEnable() override;

  void ControlsToggle();
  void SteeringDown();
  void SteeringUp();
  void CameraDown();
  void CameraUp();
  void QualityDown();
  void QualityUp();
  void ShadowsToggle();

  const furrow::PlayerSettings& settings() const { return settings_; }

 private:
  void change();  // store, apply, show
  void show();
  furrow::PlayerSettings settings_;
};
