// The farmer's camera: follows its target from behind and above, looking at
// it, catching up smoothly; starts right there when it becomes active.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace kit {

class FollowCamera : public eng::Component {
 public:
  eng::Ref<eng::Object> target;
  float distance = 4.0f;    // m behind
  float height = 2.2f;      // m above
  float lookHeight = 1.2f;  // m above the target's origin
  float sharpness = 5.0f;   // 1/s

  void onEnable() override { snap_ = true; }
  void lateUpdate() override;

 private:
  eng::Vec3 heading_{0, 0, 1};
  bool snap_ = true;
};

}  // namespace kit
