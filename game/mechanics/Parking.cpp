#include "game/mechanics/Parking.h"

#include "engine/core/Runtime.h"
#include "engine/ui/Image.h"
#include "game/mechanics/MechanicsUtil.h"

bool Parking::qualifies(const eng::Object& o) { return o.name == "Body(Clone)" || o.tag() == "tractor"; }

void Parking::onTriggerEnter(eng::Object& other) {
  rt().log().write(other.name);
  rt().log().write(other.tag());
  if (!qualifies(other)) return;
  parkFlag = true;
  furrow::mech::parentOf(parkingBar.get(), "the parking bar").setActive(true);
}

void Parking::onTriggerStay(eng::Object& other) {
  if (!qualifies(other)) return;
  parkFlag = true;
  if (time >= parkTime && !lvlCompleteFlag) {
    lvlCompleteFlag = true;
    furrow::mech::reportSuccess();
  }
}

void Parking::onTriggerExit(eng::Object& other) {
  if (!qualifies(other)) return;
  parkFlag = false;
  furrow::mech::parentOf(parkingBar.get(), "the parking bar").setActive(false);
}

void Parking::update() {
  if (!parkFlag) return;
  time += static_cast<float>(rt().deltaTime());
  eng::Image& bar = parkingBar->requireComponent<eng::Image>("image");
  // A zone with no stay to make (parkTime 0 or less) shows a full bar rather
  // than the NaN or infinity of the division.
  bar.fillAmount = parkTime > 0 ? time / parkTime : 1.0f;
}
