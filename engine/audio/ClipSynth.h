// Synthesises the game's sound clips at start-up, so the game ships no audio
// files. Every clip is mono at ClipSynth::kRate:
//   click   short UI click (30 ms)
//   tick    typewriter tick for typed text (25 ms)
//   engine  tractor engine hum, loops seamlessly; its pitch follows the rpm
//           through AudioSource::pitch (see AudioSource::pitchForRpm)
//   work    implement working noise (rumble and rattle), loops
//   music   a light looping tune, 16 bars at 112 bpm (about 34 s)
//   coin    success jingle
//   fail    failure sting
#pragma once
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace eng {

class ClipSynth {
 public:
  static constexpr int kRate = 22050;
  // All of the game's clips, in the order listed above, synthesised now.
  static std::vector<AudioClip> all();
  // The same, synthesised once per process (thread-safe); backends copy it.
  static const std::vector<AudioClip>& cached();
  // The names of the built-in clips, in the same order.
  static const std::vector<std::string>& names();

  static AudioClip click();
  static AudioClip tick();
  static AudioClip engine();
  static AudioClip work();
  static AudioClip music();
  static AudioClip coin();
  static AudioClip fail();
};

}  // namespace eng
