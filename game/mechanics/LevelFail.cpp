/*
 * Counts load contacts per surface and clears the count before reporting the failure, so a ninth
 * contact starts a new run at 1.
 */
#include "game/mechanics/LevelFail.h"

#include "engine/core/Runtime.h"
#include "game/mechanics/MechanicsUtil.h"

bool LevelFail::isSurfaceTag(std::string_view t) {
  return t == "ground" || t == "road" || t == "offroad_area" || t == "mountains";
}

void LevelFail::onCollisionEnter(eng::Object& other) {
  if (!isSurfaceTag(object().tag()) || furrow::mech::collidingObject(other).tag() != "TransportItem") return;
  rt().log().write("Item");
  count += 1;
  if (count >= 8) {
    count = 0;
    furrow::mech::reportFailure();
  }
}
