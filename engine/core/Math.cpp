#include "engine/core/Math.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace eng {

namespace {
float wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  if (a >= 359.9995f || a == 0) a = 0;  // also turns -0 into 0 (printed as "-0")
  return a;
}
}  // namespace

Quat quatFromEuler(const Vec3& d) {
  Vec3 r = glm::radians(d);
  Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

Vec3 eulerFromQuat(const Quat& qin) {
  // R = Ry * Rx * Rz. With m = rotation matrix (column-major, m[col][row]):
  // m[2][1] = -sin(x), m[2][0] = sin(y)cos(x), m[2][2] = cos(y)cos(x),
  // m[0][1] = cos(x)sin(z), m[1][1] = cos(x)cos(z).
  glm::mat3 m = glm::mat3_cast(glm::normalize(qin));
  float sx = -m[2][1];
  sx = std::fmax(-1.0f, std::fmin(1.0f, sx));
  float x = std::asin(sx), y, z;
  if (std::fabs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold the roll into the heading.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

Quat lookRotation(const Vec3& dirIn, const Vec3& up) {
  float len = glm::length(dirIn);
  if (len < 1e-6f) return Quat(1, 0, 0, 0);
  Vec3 f = dirIn / len;
  // Local +X. Only a direction (numerically) along up needs another helper
  // axis: a wider fallback cone would flip the roll of directions just off
  // the vertical (up came out below the horizon when looking steeply up).
  Vec3 x = glm::cross(glm::normalize(up), f);
  if (glm::length(x) < 1e-5f) x = glm::cross(std::fabs(f.z) < 0.9f ? Vec3(0, 0, 1) : Vec3(1, 0, 0), f);
  x = glm::normalize(x);
  Vec3 y = glm::cross(f, x);
  glm::mat3 m(x, y, f);  // columns: local X, Y, Z in world
  return glm::normalize(glm::quat_cast(m));
}

}  // namespace eng
