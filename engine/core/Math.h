// Vector types and the transform conventions of the whole game.
// Right-handed world: +Y is up, an object's forward axis is its local +Z and
// its right-hand side is local -X. Euler angles are in degrees; a rotation
// (x, y, z) applies z first, then x, then y (R = Ry * Rx * Rz), so y is the
// heading; a positive heading turns +Z towards +X. docs/axes.md has more.
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

Quat quatFromEuler(const Vec3& degrees);
Vec3 eulerFromQuat(const Quat& q);  // degrees, each in [0, 360)
// Rotation whose +Z points along dir with +Y kept as close to up as possible.
Quat lookRotation(const Vec3& dir, const Vec3& up = Vec3(0, 1, 0));

}  // namespace eng
