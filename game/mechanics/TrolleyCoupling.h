// TrolleyCoupling: on a transport level's root. On its first frame it joins
// each tractor's trolley body (child 5) to the tractor with a ball joint at
// the hitch (child 4), unless the body already has a joint, so that once
// hitching releases the body it follows the tractor. When the selected
// tractor's trolley body comes into play, the level's loose load (the
// `loads` group of "TransportItem" bodies, laid out relative to the trolley
// bed) is put onto it after `loadDelay` seconds.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class TrolleyCoupling : public eng::Component {
 public:
  eng::Ref<eng::Object> loads;  // inactive group of loose load items
  float loadDelay = 0.6f;       // s after the trolley body appears

  void start() override;
  void update() override;

 private:
  double seenAt_ = -1;
  bool loaded_ = false;
};
