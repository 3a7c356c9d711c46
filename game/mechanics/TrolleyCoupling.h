// TrolleyCoupling: on a transport level's root. On its first frame it joins
// each tractor's trolley body (child 5) to the tractor with a ball joint at
// the hitch (child 4), unless the body already has a joint, so that once
// hitching releases the body it follows the tractor. When the selected
// tractor's trolley body comes into play, the level's loose load (the
// `loads` group of "TransportItem" bodies, laid out relative to the trolley
// bed) is put onto it after `loadDelay` seconds. From then on the load can
// fall: a hard turn at speed, a bump taken fast or a collision throws items
// over the trolley's rail (SpillWatch decides when), and on the ground they
// count towards the dropped-load failure like any item that falls.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/mechanics/SpillWatch.h"

class TrolleyCoupling : public eng::Component {
 public:
  eng::Ref<eng::Object> loads;      // inactive group of loose load items
  float loadDelay = 0.6f;           // s after the trolley body appears
  bool spills = true;               // loose load can fall off (see above)
  furrow::SpillLimits spillLimits;  // when it does

  void start() override;
  void update() override;
  void fixedUpdate() override;

  // Items that have gone over the rail so far.
  int spilled() const { return spilled_; }

 private:
  void spill(eng::Object& body, const furrow::Spill& s);
  double seenAt_ = -1;
  bool loaded_ = false;
  furrow::SpillWatch watch_;
  int spilled_ = 0;
};
