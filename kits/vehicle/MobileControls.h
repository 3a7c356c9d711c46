// The on-screen driving controls. One global scheme for the whole run of the
// program: 0 = touch buttons (left, right, throttle and brake pedals), 1 = a
// steering wheel dragged left and right (with the same pedals). setScheme()
// shows the buttons group or the wheel group of every live MobileControls; a
// switch lets go of the steering, never of a held pedal. UI bindings call the
// operations below; they feed VehicleInput.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kit {

class MobileControls : public eng::Component {
 public:
  static constexpr int kTouchButtons = 0;
  static constexpr int kSteeringWheel = 1;

  eng::Ref<eng::Object> buttonsGroup;  // shown with the touch buttons
  eng::Ref<eng::Object> wheelGroup;    // shown with the steering wheel
  float wheelMaxAngle = 135.0f;        // degrees of wheel turn for full steering

  // The scheme in use; any value other than 0 or 1 is refused (returns false).
  static bool setScheme(int scheme);
  static int scheme();

  void SetScheme(int s) { setScheme(s); }
  void SteerLeftDown();
  void SteerLeftUp();
  void SteerRightDown();
  void SteerRightUp();
  void ThrottleDown();
  void ThrottleUp();
  void BrakeDown();
  void BrakeUp();
  // The wheel's turn in degrees, positive to the right; 0 when let go.
  void WheelAngle(int degrees);
  void GearForward();
  void GearReverse();

  void onEnable() override;
  void onDisable() override;

 private:
  void apply();
};

}  // namespace kit
