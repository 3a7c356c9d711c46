#include "kits/autopilot/FarmerPilot.h"

#include <cmath>

#include "engine/core/Object.h"
#include "kits/character/FarmerController.h"

namespace kit {

void FarmerPilot::walk(std::vector<Vec2> waypoints, float arriveRadius) {
  way_ = std::move(waypoints);
  next_ = 0;
  radius_ = arriveRadius;
}

Vec2 FarmerPilot::position() const { return flat(f_.object().position()); }

void FarmerPilot::release() { f_.StickRelease(); }

bool FarmerPilot::update() {
  Vec2 at = position();
  while (next_ < way_.size() && glm::distance(at, way_[next_]) < (next_ + 1 == way_.size() ? radius_ : 0.6f)) ++next_;
  if (next_ >= way_.size()) {
    f_.StickRelease();
    return true;
  }
  Vec2 dir = unitOr(way_[next_] - at, Vec2(0, 1));
  // The stick's frame: the view's flat forward and its right, else the world's.
  Vec2 fwd(0, 1);
  if (eng::Object* v = f_.view.raw()) fwd = unitOr(flat(v->forward()), fwd);
  Vec2 right = rightOf(fwd);
  float y = glm::dot(dir, fwd), x = glm::dot(dir, right);
  // Slow down on the last half metre so he does not walk past.
  float dist = glm::distance(at, way_.back());
  float mag = next_ + 1 == way_.size() && dist < 0.5f ? std::max(0.3f, dist / 0.5f) : 1.0f;
  f_.StickX(static_cast<int>(std::lround(x * 100 * mag)));
  f_.StickY(static_cast<int>(std::lround(y * 100 * mag)));
  return false;
}

}  // namespace kit
