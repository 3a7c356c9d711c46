/*
 * Gives the level objects one way to read the selection, resolve a collider to its body's object
 * and reach the controller through UIScript::instance.
 */
#include "game/mechanics/MechanicsUtil.h"

#include "engine/core/Object.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/level/UIScript.h"
#include "game/progress/PrefKeys.h"

namespace furrow::mech {

// Reads the store on every call, so a caller that needs the same tractor throughout must keep the
// result.
int selectedVehicle(eng::Runtime& rt) { return rt.prefs().getInt(keys::SelectedVehicle); }

eng::Object& collidingObject(eng::Object& colliderObject) {
  if (auto* c = colliderObject.getComponent<eng::Collider>())
    if (auto* rb = c->attachedRigidbody()) return rb->object();
  return colliderObject;
}

void reportSuccess() { UIScript::instance->SuccessFunction(); }
void reportFailure() { UIScript::instance->FailFunction(); }

eng::Object& parentOf(eng::Object& o, const char* what) {
  return eng::require(o.parent(), std::string("parent of ") + what + " " + o.path());
}

}  // namespace furrow::mech
