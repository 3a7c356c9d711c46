// GroundArrow: lays a guidance arrow's visible part flat on the ground
// around the vehicle (or the farmer) that carries the arrow. Its object is a
// child of the arrow object, whose forward axis game code turns towards the
// target every frame; the arrow then lies `ahead` metres out in that
// direction when the target is ahead, closer (`aside`) when it is to the
// side, and never further round than `maxTurn` degrees from the carrier's
// heading: a target behind puts the arrow beside the carrier, pointing back,
// instead of under the chase camera. It points along the ground whatever the
// target's height, so it never tilts into the sky or the ground.
//
// With `followTask`, in a farming level it shows the way the level's
// TaskGuide gives instead (to the field, then to the last patches left),
// and its renderer is off while there is no way to show (working the field
// with plenty left): a trolley parked in a field level is no target.
//
// With `afterHitch` (the way to a haulage level's destination) it shows only
// once the task is to take the load there: while the farmer walks to the
// tractor and the tractor backs up to the trolley, the trolley's arrow is
// the one way shown.
#pragma once
#include "engine/core/Component.h"

class GroundArrow : public eng::Component {
 public:
  float ahead = 7.5f;       // m from the carrier's middle when the target is straight ahead
  float aside = 4.5f;       // m from it when the target is to the side or behind
  float maxTurn = 100.0f;   // degrees: furthest round from the carrier's heading the arrow lies
  bool followTask = false;  // in a farming level, point where the task guide leads
  bool afterHitch = false;  // drawn only once the trolley is hitched (the task guide says so)

  void onEnable() override;    // in place from the first frame it is shown
  void lateUpdate() override;  // after the arrow object has been turned

 private:
  void place();
};
