/*
 * Turns elapsed time into a 0 to 1 position and hands it to the subclass through applyAt.
 */
#include "kits/tween/Tween.h"

#include <cmath>

#include "engine/core/Runtime.h"

namespace kit {

void Tween::Play() {
  elapsed_ = 0;
  playing_ = true;
  position_ = 0;
  // Applied at once, because update() writes nothing during the delay.
  applyAt(0);
}

void Tween::update() {
  if (!playing_) return;
  elapsed_ += ignoreTimeScale ? rt().realDeltaTime() : rt().deltaTime();
  double t = elapsed_ - delay;
  if (t < 0) return;
  double u = duration > 0 ? t / duration : 1.0;
  switch (style) {
    case TweenStyle::Once:
      if (u >= 1) {
        u = 1;
        playing_ = false;
      }
      break;
    case TweenStyle::Loop:
      if (duration <= 0) {
        u = 1;
        playing_ = false;
      } else {
        u = std::fmod(u, 1.0);
      }
      break;
    case TweenStyle::PingPong:
      if (duration <= 0) {
        u = 1;
        playing_ = false;
      } else {
        u = std::fmod(u, 2.0);
        // The second half runs backwards: 1.3 becomes 0.7.
        if (u > 1) u = 2 - u;
      }
      break;
  }
  float f = static_cast<float>(u);
  // Smoothstep keeps 0, 0.5 and 1 in place and flattens both ends.
  if (smooth) f = f * f * (3 - 2 * f);
  position_ = f;
  applyAt(f);
}

}  // namespace kit
