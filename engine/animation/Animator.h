// The Animator: plays the states of its controller (see AnimController.h) on
// its own object and children, switching states when its bool parameters
// match a transition, and calling the timed events of the state it plays.
//
// Each frame (in update): the first transition whose source is the current
// state (or any state), whose target is another state and whose conditions
// hold is taken; then the state's time advances by the frame's game time (or
// real time with unscaledTime) and its tracks are applied; then its events
// whose time has come are called, in time order, each once per play. When an
// event's operation switches the animator's object off or destroys it, the
// remaining events wait for the next play.
//
// With autoPlay (the default) the entry state starts over, from its first
// pose, each time the animator becomes active: a fade on a panel replays each
// time the panel is shown. Without it the animator resumes where it was.
// Parameters keep their values while the object is inactive.
#pragma once
#include <string>
#include <vector>

#include "engine/animation/AnimController.h"
#include "engine/core/Component.h"

namespace eng {

class Animator : public Component {
 public:
  AnimController controller;
  bool autoPlay = true;
  bool unscaledTime = false;

  // An unknown parameter name is written to the log and ignored.
  void setBool(const std::string& name, bool value);
  bool getBool(const std::string& name) const;
  bool hasParameter(const std::string& name) const { return controller.parameterIndex(name) >= 0; }

  // Starts a state now, from its beginning; false when there is no such state.
  bool play(const std::string& state);
  // The state playing ("" before the first play) and its time in seconds.
  std::string stateName() const;
  double stateTime() const { return time_; }

  void awake() override;
  void onEnable() override;
  void update() override;

 private:
  void ensureParameters();
  void enter(int state);
  void apply();
  bool takeTransition();
  void fireEvents();
  Object* target(const std::string& path);

  std::vector<bool> values_;
  int state_ = -1;
  double time_ = 0;
  std::vector<bool> fired_;
  bool everPlayed_ = false;
  std::vector<std::string> warned_;  // missing targets already reported
};

}  // namespace eng
