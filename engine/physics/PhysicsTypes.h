// Registration of the physics components and console commands.
#pragma once

namespace eng {

class TypeRegistry;
class Console;

// Rigidbody, BoxCollider, SphereCollider, CapsuleCollider, HingeJoint, BallJoint.
void registerPhysicsTypes(TypeRegistry& types);
// `physics` (bodies, colliders, triggers, step cost) and `velocity PATH`.
void addPhysicsConsoleCommands(Console& console);

}  // namespace eng
