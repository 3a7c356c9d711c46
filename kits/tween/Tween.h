// Base of the tween kit's components: a value driven from `from` to `to`
// over `duration` seconds after `delay` seconds, starting over each time the
// component becomes active (enabled on an active object). The start value is
// set at once, so nothing shows its end pose during the delay. Styles: once
// (then holds `to`), loop (jumps back to `from`) and ping-pong (back and
// forth). Destroying the component stops it where it is.
#pragma once
#include <string>

#include "engine/core/Codec.h"
#include "engine/core/Component.h"

namespace kit {

enum class TweenStyle { Once, Loop, PingPong };

class Tween : public eng::Component {
 public:
  float duration = 1;  // seconds of one run from `from` to `to`
  float delay = 0;     // seconds before the first run
  TweenStyle style = TweenStyle::Once;
  bool smooth = false;           // ease in and out instead of a constant speed
  bool ignoreTimeScale = false;  // count real time (runs while the game is paused)

  // Starts over from the beginning, delay included.
  void Play();
  bool playing() const { return playing_; }
  // Where the value is between from (0) and to (1), after easing.
  float position() const { return position_; }

  void onEnable() override { Play(); }
  void update() override;

 protected:
  virtual void applyAt(float u) = 0;

 private:
  double elapsed_ = 0;
  float position_ = 0;
  bool playing_ = false;
};

}  // namespace kit

namespace eng {

template <>
struct Codec<kit::TweenStyle> {
  using TweenStyle = kit::TweenStyle;
  static TweenStyle fromString(const std::string& s) {
    if (s == "once") return TweenStyle::Once;
    if (s == "loop") return TweenStyle::Loop;
    if (s == "pingpong") return TweenStyle::PingPong;
    throw FieldError("unknown tween style '" + s + "' (one of: once, loop, pingpong)");
  }
  static void read(const nlohmann::json& j, TweenStyle& v, LoadCtx&) {
    if (!j.is_string()) throw FieldError("expected once, loop or pingpong, got " + j.dump());
    v = fromString(j.get<std::string>());
  }
  static std::string write(const TweenStyle& v) {
    return v == TweenStyle::Loop ? "loop" : v == TweenStyle::PingPong ? "pingpong" : "once";
  }
  static void parse(const std::string& s, TweenStyle& v, Runtime&) { v = fromString(s); }
  static void remap(TweenStyle&, const RefRemap&) {}
};

}  // namespace eng
