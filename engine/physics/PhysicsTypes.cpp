/*
 * Describes the physics components to the type registry by field name and member pointer, and adds
 * two read-only console commands. Collider and joint types pass through shared templates that
 * register the common fields first, then hand the builder back for the fields of one shape or
 * joint. The commands look up their target when they run, so they report the state at that moment,
 * and they raise ConsoleError when the system, the component or the right arguments are absent.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace eng {

namespace {
// Takes and returns the builder by value so that the caller can chain further fields; T stays the
// concrete collider, which keeps the builder's type. A field added here appears on all three
// collider types.
template <class T>
TypeBuilder<T> colliderFields(TypeBuilder<T> b) {
  return b.field("center", &T::center)
      .field("isTrigger", &T::isTrigger)
      .field("friction", &T::friction)
      .field("restitution", &T::restitution);
}
template <class T>
TypeBuilder<T> jointFields(TypeBuilder<T> b) {
  // These names are the keys the registry receives, separate from the C++ members: renaming a
  // member leaves the key alone unless the string is edited too.
  return b.field("connectedBody", &T::connectedBody)
      .field("anchor", &T::anchor)
      .field("enableCollision", &T::enableCollision);
}
}  // namespace

void registerPhysicsTypes(TypeRegistry& types) {
  types.add<Rigidbody>("Rigidbody")
      .field("mass", &Rigidbody::mass)
      .field("isKinematic", &Rigidbody::isKinematic)
      .field("useGravity", &Rigidbody::useGravity)
      .field("drag", &Rigidbody::drag)
      .field("angularDrag", &Rigidbody::angularDrag)
      .field("centerOfMass", &Rigidbody::centerOfMass)
      .field("freezeRotation", &Rigidbody::freezeRotation)
      .op("SetKinematic", &Rigidbody::SetKinematic);
  colliderFields(types.add<BoxCollider>("BoxCollider")).field("size", &BoxCollider::size);
  colliderFields(types.add<SphereCollider>("SphereCollider")).field("radius", &SphereCollider::radius);
  colliderFields(types.add<CapsuleCollider>("CapsuleCollider"))
      .field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .field("direction", &CapsuleCollider::direction);
  jointFields(types.add<HingeJoint>("HingeJoint")).field("axis", &HingeJoint::axis);
  // A ball joint has no axis to register, so the shared joint fields are its whole set.
  jointFields(types.add<BallJoint>("BallJoint"));
}

void addPhysicsConsoleCommands(Console& console) {
  console.add("physics", "physics (bodies, colliders, triggers, contact pairs, step cost)",
              [](Runtime& rt, const Console::Args& args, std::ostream& out) {
                PhysicsSystem* sys = rt.system<PhysicsSystem>();
                // The lookup gives null when the runtime was set up without physics, so this test
                // must precede the stats call.
                if (!sys) throw ConsoleError("this runtime has no physics system");
                if (!args.empty()) throw ConsoleError("usage: physics");
                PhysicsStats s = sys->stats();
                out << "bodies " << s.bodies << '\n';
                out << "colliders " << s.colliders << '\n';
                out << "triggers " << s.triggers << '\n';
                out << "contact pairs " << s.contactPairs << '\n';
                out << "steps " << s.steps << '\n';
                out << "step us " << formatFloat(s.lastStepUs) << " average " << formatFloat(s.averageStepUs) << '\n';
              });
  console.add("velocity", "velocity PATH (m/s of the object's Rigidbody)",
              [](Runtime& rt, const Console::Args& args, std::ostream& out) {
                if (args.size() != 1) throw ConsoleError("usage: velocity PATH");
                Object& o = rt.console().object(args[0]);
                auto* rb = o.getComponent<Rigidbody>();
                if (!rb) throw ConsoleError(o.path() + " has no Rigidbody");
                Vec3 v = rb->velocity();
                out << "velocity " << formatFloat(v.x) << ' ' << formatFloat(v.y) << ' ' << formatFloat(v.z) << '\n';
                // 1 m/s is 3.6 km/h, so a velocity of (3, 0, 4) prints speed 5 m/s and 18 km/h.
                out << "speed " << formatFloat(glm::length(v)) << " m/s " << formatFloat(glm::length(v) * 3.6) << " km/h\n";
                out << (rb->isKinematic ? "kinematic" : "dynamic") << (rb->inWorld() ? "" : " (not in the world)") << '\n';
              });
}

}  // namespace eng
