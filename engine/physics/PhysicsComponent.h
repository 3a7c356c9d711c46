// What a rigid body, a collider and a joint share: their tie to the physics
// system that takes them in, which may be gone before they are (a runtime's
// systems go before its last objects).
#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {

class PhysicsSystem;

class PhysicsComponent : public Component {
 public:
  // The physics system this was tied to, while it lives; else null.
  PhysicsSystem* system() const { return sysLife_ && sysLife_->alive ? sys_ : nullptr; }

 protected:
  // Ties this to the runtime's physics system and returns it; null (and
  // nothing tied) when the runtime has none.
  PhysicsSystem* tieToSystem();
  // The live system that holds a record of this, else null.
  PhysicsSystem* holder() const { return rec_ ? system() : nullptr; }

  friend class PhysicsSystem;
  PhysicsSystem* sys_ = nullptr;
  std::shared_ptr<LifeToken> sysLife_;
  void* rec_ = nullptr;  // the system's record of this (a physics_detail::BodyRec, ColliderRec or JointRec)
};

}  // namespace eng
