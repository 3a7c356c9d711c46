#include "game/mechanics/Traffic.h"

#include "engine/core/Object.h"
#include "kits/path/PathFollower.h"

namespace {
kit::PathFollower& follower(eng::Object& o) {
  return o.requireComponent<kit::PathFollower>("path follower");
}
}  // namespace

void Traffic::onTriggerEnter(eng::Object& other) {
  if (other.name != "Cube") follower(object()).pause(0);
}

void Traffic::onTriggerExit(eng::Object& other) {
  if (other.name != "Cube") follower(object()).resume();
}
