#include "game/mechanics/TrolleyCoupling.h"

#include "engine/core/Runtime.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include <cmath>

#include "game/level/LevelIndex.h"
#include "game/level/UIScript.h"
#include "game/mechanics/MechanicsUtil.h"
#include "kits/vehicle/VehicleController.h"

void TrolleyCoupling::start() {
  for (auto& ref : UIScript::instance->tractorArr) {
    eng::Object& tractor = ref.get();
    if (tractor.childCount() < 6) continue;
    eng::Object& body = tractor.child(5);
    if (body.getComponent<eng::Joint>() || !body.getComponent<eng::Rigidbody>()) continue;
    auto* tractorBody = tractor.getComponent<eng::Rigidbody>();
    if (!tractorBody) continue;
    // Added while the trolley body is inactive: the joint is made when hitching shows it.
    auto& joint = body.addComponent<eng::BallJoint>();
    joint.connectedBody = eng::Ref<eng::Rigidbody>(tractorBody, tractor.path());
    joint.anchor = body.inverseTransformPoint(tractor.child(4).position()) + eng::Vec3(0, 0.4f, 0);
    // The trolley brakes with its tractor.
    auto* wheels = body.getComponent<kit::VehicleController>();
    auto* engine = tractor.getComponent<kit::VehicleController>();
    if (wheels && engine && !wheels->towedBy.alive())
      wheels->towedBy = eng::Ref<kit::VehicleController>(engine, tractor.path());
  }
}

void TrolleyCoupling::update() {
  if (loaded_ || !loads.alive()) return;
  eng::Object& tractor = furrow::at(UIScript::instance->tractorArr, furrow::mech::selectedVehicle(rt()), "tractorArr").get();
  eng::Object& body = tractor.child(5);
  if (!body.activeInHierarchy()) return;
  if (seenAt_ < 0) seenAt_ = rt().time();
  if (rt().time() - seenAt_ < loadDelay) return;
  loaded_ = true;
  eng::Object& group = loads.get();
  group.setPosition(body.position());
  group.setRotation(body.rotation());
  group.setActive(true);
}

void TrolleyCoupling::fixedUpdate() {
  if (!loaded_ || !spills || !loads.alive()) return;
  eng::Object& tractor = furrow::at(UIScript::instance->tractorArr, furrow::mech::selectedVehicle(rt()), "tractorArr").get();
  eng::Object& body = tractor.child(5);
  auto* rb = body.getComponent<eng::Rigidbody>();
  if (!body.activeInHierarchy() || !rb || !rb->inWorld() || rb->isKinematic) {
    watch_.reset();
    return;
  }
  watch_.limits = spillLimits;
  furrow::Spill s = watch_.step(rb->velocity(), body.forward(), body.right(), static_cast<float>(rt().fixedDeltaTime()));
  if (s.items > 0) spill(body, s);
}

// Throws the items highest in the bed (the loosest) over the rail: just
// outside it, moving with the trolley and away from it.
void TrolleyCoupling::spill(eng::Object& body, const furrow::Spill& s) {
  auto* rb = body.getComponent<eng::Rigidbody>();
  for (int n = 0; n < s.items; ++n) {
    eng::Object* pick = nullptr;
    float best = -1e9f;
    for (auto& item : loads.get().children()) {
      if (!item->activeInHierarchy()) continue;
      eng::Vec3 at = body.inverseTransformPoint(item->position());
      // Still aboard: over the bed and above its floor.
      if (std::abs(at.x) > 1.1f || std::abs(at.z) > 1.9f || at.y < 0.5f || at.y > 2.5f) continue;
      // Over the side the load is thrown to first, then the highest.
      float score = at.y + (s.side != 0 ? 0.5f * s.side * -at.x : 0.0f);
      if (score > best) best = score, pick = item.get();
    }
    if (!pick) return;
    eng::Vec3 at = body.inverseTransformPoint(pick->position());
    // The right-hand side is local -X.
    float side = s.side != 0 ? s.side : (at.x <= 0 ? 1.0f : -1.0f);
    pick->setPosition(body.transformPoint(eng::Vec3(-side * 1.75f, 1.3f, at.z)));
    if (auto* itemBody = pick->getComponent<eng::Rigidbody>())
      itemBody->setVelocity(rb->velocity() + body.right() * (side * 2.0f) + eng::Vec3(0, 1.0f, 0));
    ++spilled_;
  }
}
