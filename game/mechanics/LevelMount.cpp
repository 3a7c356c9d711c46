#include "game/mechanics/LevelMount.h"

#include "engine/core/Runtime.h"
#include "game/level/LevelIndex.h"
#include "game/level/UIScript.h"

void LevelMount::start() {
  eng::Object* parent = nullptr;
  if (vehicle >= 0) parent = &furrow::at(UIScript::instance->tractorArr, vehicle, "tractorArr").get();
  else if (standingTrolley) parent = &eng::require(rt().findWithTag("static_trolly"), "object tagged 'static_trolly'");
  else parent = &onto.get();
  object().setParent(parent, false);
}
