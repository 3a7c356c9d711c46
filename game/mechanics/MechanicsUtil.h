// Small steps the level objects share: the selected tractor, the object a
// collision comes from, and the game controller's reports. Each throws
// eng::MissingObject naming what is absent, so the calling step stops there
// and the fault goes to the log.
#pragma once
#include <string>

namespace eng {
class Object;
class Runtime;
}  // namespace eng

namespace furrow::mech {

// The selected tractor index ("SelectedVehicle").
int selectedVehicle(eng::Runtime& rt);
// The object a collision reports: the object of the other collider's rigid
// body when it has one, else the collider's own object. A tractor whose
// colliders sit on children therefore collides as its tagged root object.
eng::Object& collidingObject(eng::Object& colliderObject);
// UIScript.instance.SuccessFunction() / FailFunction().
void reportSuccess();
void reportFailure();
// The parent of o, or a MissingObject naming what it is the parent of.
eng::Object& parentOf(eng::Object& o, const char* what);

}  // namespace furrow::mech
