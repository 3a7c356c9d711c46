// Moves its object along a path of waypoints (objects, read live, or fixed
// points) at a set speed, turning to face the way it goes. Traffic uses it:
// pause() without a time limit stops the follower where it is and resume()
// carries on from there towards the same waypoint.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace kit {

class PathFollower : public eng::Component {
 public:
  std::vector<eng::Ref<eng::Object>> waypoints;  // followed when set
  std::vector<eng::Vec3> points;                 // world positions (m), used when waypoints is empty
  float speed = 5.0f;                            // m/s
  bool loop = true;                              // after the last waypoint, on to the first; otherwise stop there
  bool faceDirection = true;                     // turn the object towards where it goes
  float turnSpeed = 180.0f;                      // degrees per second

  // Stops moving; seconds <= 0 means until resume(), otherwise resumes by
  // itself after that much game time.
  void pause(float seconds = 0);
  void resume();
  void Pause() { pause(0); }
  void PauseFor(int seconds) { pause(static_cast<float>(seconds)); }
  void Resume() { resume(); }

  bool paused() const { return paused_; }
  bool finished() const { return finished_; }
  int targetIndex() const { return index_; }  // the waypoint it is heading for
  int pointCount() const;
  eng::Vec3 pointAt(int i) const;

  void update() override;

 private:
  int index_ = 0;
  bool paused_ = false;
  bool finished_ = false;
  float pauseLeft_ = 0;  // s; 0 while paused with no limit
};

}  // namespace kit
