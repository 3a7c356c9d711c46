// Traffic: on a vehicle or character moved along a path by a path follower.
// Anything entering its trigger volume (except objects named "Cube") stops
// the follower with no time limit; anything leaving (except "Cube") lets it
// go on. Nothing counts what is inside: the first to leave resumes it.
#pragma once
#include "engine/core/Component.h"

class Traffic : public eng::Component {
 public:
  void onTriggerEnter(eng::Object& other) override;
  void onTriggerExit(eng::Object& other) override;
};
