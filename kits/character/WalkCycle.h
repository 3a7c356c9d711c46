// Swings a figure's arms and legs from how fast its object really moves:
// standing, it breathes and its arms hang; walking, legs and arms swing in
// step with the ground covered (a stride of `stride` m a cycle), so the feet
// keep pace with the speed and stop when a wall stops him; running, the
// swing is wider, the body leans into it and bobs more. Works for any
// mover (the farmer's controller, a path follower): the speed is the
// object's own change of position over the frame, smoothed.
//
// The rig is child objects the prefab points at: legs (thighs) pivot at
// the hips and their shins at the knees, arms at the shoulders and their
// forearms at the elbows (the models hang down -y), `upper` (torso, head,
// arms) pivots at the hips to lean, `figure` holds it all to bob. A knee
// bends most while its leg swings through under the body (more running),
// never backwards; elbows stay a little bent walking and near a right angle
// running. Any part left unset is skipped.
//
// ClimbIn() plays the step up into a cab within a quarter of a second (the
// game hides him then): he turns to the nearest active object tagged
// `climbTowardsTag` (its parent, the vehicle, when it has one), puts the
// near foot up on the step with the knee bent and reaches for the rails,
// then pushes up on that leg and in towards the cab, the other leg trailing.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace kit {

class WalkCycle : public eng::Component {
 public:
  enum class Gait { Idle, Walk, Run };

  eng::Ref<eng::Object> figure;  // bobs (local y)
  eng::Ref<eng::Object> upper;   // leans (about local x)
  eng::Ref<eng::Object> legL, legR, armL, armR;
  eng::Ref<eng::Object> shinL, shinR, forearmL, forearmR;  // at the knees and elbows
  float stride = 1.4f;                                     // m covered in one full cycle (two steps) at walking pace
  float runStride = 2.3f;                                  // m in one cycle at running pace
  float walkSpeed = 1.5f;                                  // m/s where the walking swing is full
  float runSpeed = 3.8f;                                   // m/s where the running swing is full
  float idleBelow = 0.15f;                                 // m/s: slower than this he stands
  float runAbove = 2.6f;                                   // m/s: faster than this he runs
  float walkSwing = 26.0f;                                 // degrees each way, legs, at walking pace
  float runSwing = 48.0f;                                  // degrees each way, legs, running
  float walkKnee = 55.0f;                                  // degrees: the most a knee bends in a walking step
  float runKnee = 100.0f;                                  // degrees, running
  float climbTime = 0.25f;                                 // s from ClimbIn until he stands on the step, leaning in
  std::string climbTowardsTag;                             // what ClimbIn turns him towards

  void ClimbIn();

  Gait gait() const { return gait_; }
  float speed() const { return speed_; }  // m/s, smoothed
  bool climbing() const { return climbing_; }

  void onEnable() override;
  void lateUpdate() override;

 private:
  void pose(float legSwing, float armSwing, float lean, float bob);
  void bend(float kneeL, float kneeR, float elbowL, float elbowR);
  void climbPose(float t);

  eng::Vec3 last_{0.0f};
  bool haveLast_ = false;
  float speed_ = 0;
  float phase_ = 0;   // cycles
  float breath_ = 0;  // seconds, for the idle sway
  Gait gait_ = Gait::Idle;
  bool climbing_ = false;
  float climbTime_ = 0;
  eng::Vec3 figureRest_{0.0f};
  bool haveRest_ = false;
};

}  // namespace kit
