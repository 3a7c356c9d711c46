// What an Animator plays, as read from content: bool parameters, states with
// short property clips (tracks of keyframes) and timed events, and the
// transitions between states chosen by the parameters.
//
//   "controller": {
//     "parameters": ["enablePanel", {"name": "disablePanel", "value": false}],
//     "entry": "Hidden",                       (default: the first state)
//     "states": [
//       {"name": "Hidden", "tracks": [{"property": "alpha", "keys": [[0, 0]]}]},
//       {"name": "Show", "duration": 0.4, "tracks": [
//          {"property": "alpha", "keys": [[0, 0], [0.4, 1]]},
//          {"property": "scale", "target": "Box", "curve": "smooth", "keys": [[0, 0.8], [0.4, 1]]}],
//        "events": [{"time": 0.4, "component": "Splash", "op": "Shown"}]},
//       ...],
//     "transitions": [
//       {"from": "Hidden", "to": "Show", "when": {"enablePanel": true}},
//       {"from": "*", "to": "Hide", "when": {"disablePanel": true}},
//       {"from": "Flash", "to": "Idle", "afterEnd": true}]}
//
// Track properties: "alpha" (the CanvasGroup of the target, added when
// missing: fades every image and text below it), "position" (the anchored
// offset of a RectTransform, otherwise the local position), "scale" (local
// scale; a single number is uniform), "rotation" (local Euler angles,
// degrees) and "active" (0 or 1, held until the next key; for children).
// "target" is a path of child names below the animator's object; empty means
// the object itself. Keys are [time in seconds, value]; values between keys
// are linear, or eased with "curve": "smooth". A state lasts `duration`
// seconds (default: its last key or event); a state with "loop": true starts
// over, otherwise it holds its last pose. Events call a registered operation
// on the animator's own object, on the named component or, without one, on
// every component whose type has that operation, once each time the state
// is played (once per cycle when it loops).
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Codec.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace eng {

struct AnimKey {
  float time = 0;  // seconds from the start of the state
  Vec3 value{0, 0, 0};
};

enum class AnimProperty { Alpha, Position, Scale, Rotation, Active };

struct AnimTrack {
  AnimProperty property = AnimProperty::Alpha;
  std::string target;  // child path below the animator's object; empty: itself
  bool smooth = false;
  std::vector<AnimKey> keys;  // sorted by time, at least one
  Vec3 sample(float t) const;
};

struct AnimEvent {
  float time = 0;         // seconds from the start of the state
  std::string component;  // empty: every component of the object with the operation
  std::string op;
  ArgKind arg = ArgKind::None;
  int intArg = 0;
  std::string strArg;
};

struct AnimState {
  std::string name;
  float duration = 0;  // seconds
  bool loop = false;
  std::vector<AnimTrack> tracks;
  std::vector<AnimEvent> events;  // sorted by time
};

struct AnimTransition {
  int from = -1;  // state index; -1: from any state
  int to = 0;
  std::vector<std::pair<int, bool>> when;  // parameter index, value it needs
  bool afterEnd = false;                   // only once the current state has played to its end
};

struct AnimController {
  std::vector<std::pair<std::string, bool>> parameters;  // name, start value
  std::vector<AnimState> states;
  std::vector<AnimTransition> transitions;
  int entry = 0;
  int parameterIndex(const std::string& name) const;
  int stateIndex(const std::string& name) const;
};

template <>
struct Codec<AnimController> {
  static void read(const nlohmann::json& j, AnimController& v, LoadCtx& ctx);
  static std::string write(const AnimController& v);
  static void parse(const std::string&, AnimController&, Runtime&) {
    throw FieldError("an animator's controller cannot be set from the console");
  }
  static void remap(AnimController&, const RefRemap&) {}
};

}  // namespace eng
