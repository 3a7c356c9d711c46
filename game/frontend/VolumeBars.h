// The two volume bars shared by the main menu and the in-level settings:
// each bar's fill amount is the live volume. The steps are 32-bit float
// arithmetic on the fill amount, which clamps to 0..1 when it is set, so
// five decreases from a full bar leave about 3e-8 and a sixth gives 0.
#pragma once
#include "engine/ui/Image.h"

namespace eng {
class Runtime;
class AudioSource;
}  // namespace eng

namespace furrow {

inline constexpr float kVolumeStep = 0.2f;

inline void volumeUp(eng::Image& bar) {
  float f = bar.fillAmount;
  if (f < 1.0f) bar.fillAmount = f + kVolumeStep;
}
inline void volumeDown(eng::Image& bar) {
  float f = bar.fillAmount;
  if (f > 0.0f) bar.fillAmount = f - kVolumeStep;
}

// The per-frame work of both screens: the sound bar is the listener volume,
// the music bar the music source's volume; both are stored under "Volume"
// and "Music" (an unchanged value costs the store nothing).
void applyAndStoreVolumes(eng::Runtime& rt, eng::Image& soundB, eng::Image& musicB, eng::AudioSource& music);
// The bars from the stored volumes (first frame).
void loadVolumes(eng::Runtime& rt, eng::Image& soundB, eng::Image& musicB);

}  // namespace furrow
