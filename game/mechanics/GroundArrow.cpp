#include "game/mechanics/GroundArrow.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/render/MeshRenderer.h"
#include "game/mechanics/TaskGuide.h"

namespace {
// The direction on the ground plane, or zero when it points straight up or down.
eng::Vec3 flat(const eng::Vec3& v) {
  eng::Vec3 f(v.x, 0, v.z);
  float len = glm::length(f);
  return len > 1e-4f ? f / len : eng::Vec3(0);
}
// Angle about +Y (radians) that turns +Z onto the flat direction d.
float yawOf(const eng::Vec3& d) { return std::atan2(d.x, d.z); }
}  // namespace

void GroundArrow::onEnable() { place(); }

void GroundArrow::lateUpdate() { place(); }

void GroundArrow::place() {
  eng::Object* arrow = object().parent();
  if (!arrow) return;
  eng::Vec3 dir = flat(arrow->forward());
  const TaskGuide* guide = afterHitch || followTask ? rt().findObjectOfType<TaskGuide>() : nullptr;
  if (guide) {
    using Phase = TaskGuide::Phase;
    const Phase p = guide->phase();
    auto* look = getComponent<eng::MeshRenderer>();
    if (afterHitch && look) look->setEnabled(!(p == Phase::Walk || p == Phase::GetIn || p == Phase::ToTrolley));
    if (followTask) {
      const bool farming = p == Phase::ToField || p == Phase::LowerImplement || p == Phase::WorkField || p == Phase::Done;
      const bool way = (p == Phase::ToField || p == Phase::WorkField) && guide->distance() >= 0;
      if (farming && way) dir = flat(guide->target() - arrow->position());
      if (look) look->setEnabled(!farming || (way && dir != eng::Vec3(0)));
    }
  }
  if (dir == eng::Vec3(0)) return;
  // The carrier's heading: the arrow object's parent (the tractor or the
  // farmer), else the arrow's own direction.
  eng::Vec3 heading = arrow->parent() ? flat(arrow->parent()->forward()) : dir;
  if (heading == eng::Vec3(0)) heading = dir;
  constexpr float kPi = 3.14159265f;
  float turn = yawOf(dir) - yawOf(heading);
  turn = std::remainder(turn, 2 * kPi);  // (-pi, pi]
  const float limit = glm::radians(std::clamp(maxTurn, 0.0f, 180.0f));
  const float placed = std::clamp(turn, -limit, limit);
  // Ahead at full distance, easing in to `aside` by a quarter turn.
  const float side = std::min(std::fabs(placed) / (kPi / 2), 1.0f);
  const float radius = ahead + (aside - ahead) * side * side * (3 - 2 * side);
  const float at = yawOf(heading) + placed;
  const eng::Vec3 spot(std::sin(at), 0, std::cos(at));
  object().setPosition(arrow->position() + spot * radius);
  object().setRotation(glm::angleAxis(yawOf(dir), eng::Vec3(0, 1, 0)));
}
