/*
 * Pauses the object's path follower when something enters its trigger and resumes it on an exit,
 * using the other car's waiting list to avoid a mutual stop.
 */
#include "game/mechanics/Traffic.h"

#include <algorithm>

#include "kits/path/PathFollower.h"

namespace {
kit::PathFollower& follower(eng::Object& o) { return o.requireComponent<kit::PathFollower>("path follower"); }
}  // namespace

bool Traffic::waitingFor(const eng::Object& o) const {
  return std::any_of(waitingFor_.begin(), waitingFor_.end(), [&](const eng::Ref<eng::Object>& r) { return r.raw() == &o; });
}

void Traffic::onTriggerEnter(eng::Object& other) {
  if (other.name == "Cube") return;
  // Returning before the pause also leaves waitingFor_ untouched, so this car never counts as
  // waiting for the other.
  if (const Traffic* car = other.getComponent<Traffic>(); car && car->waitingFor(object())) return;
  kit::PathFollower& f = follower(object());
  f.pause(0);
  waitingFor_.emplace_back(&other);
}

void Traffic::onTriggerExit(eng::Object& other) {
  if (other.name == "Cube") return;
  follower(object()).resume();
  waitingFor_.clear();
}
