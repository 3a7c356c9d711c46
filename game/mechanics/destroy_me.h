// destroy_me: a fatal obstacle. Every collision with the object tagged
// "Player" (the tractor) fails the level; the obstacle stays.
#pragma once
#include "engine/core/Component.h"

class destroy_me : public eng::Component {
 public:
  void onCollisionEnter(eng::Object& other) override;
};
