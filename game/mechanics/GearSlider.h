// GearSlider: the two-position gear lever. A value up to 0.25 shows the
// drive indicator, 0.75 and above the reverse indicator; a value in the
// middle band snaps to the side opposite the last snap (0.75 after drive,
// 0.25 after reverse), and the snap is handled at once through the slider's
// own notification. The park indicator is only ever hidden.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class Scrollbar;
}

class GearSlider : public eng::Component {
 public:
  eng::Ref<eng::Scrollbar> sb;  // the lever: 0 drive end, 1 reverse end
  eng::Ref<eng::Object> D;      // drive indicator
  eng::Ref<eng::Object> R;      // reverse indicator
  eng::Ref<eng::Object> P;      // park indicator, only ever hidden

  void start() override { ValueChanged(); }
  void onEnable() override;
  void ValueChanged();
  void off_all();

  bool snapsToReverse() const { return once; }

 private:
  bool once = false;  // the next middle-band value snaps to reverse
};
