#include "game/mechanics/TrolleyCoupling.h"

#include "engine/core/Runtime.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "game/level/LevelIndex.h"
#include "game/level/UIScript.h"
#include "game/mechanics/MechanicsUtil.h"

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
