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
#include <memory>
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
  // One built-in clip by name, synthesised the first time it is asked for in
  // this process (thread-safe) and shared after that; null for another name.
  static std::shared_ptr<const AudioClip> shared(const std::string& name);
  // The same, kept in cacheDir (when not empty) as NAME.clip: a clip written
  // there by this build of the synthesiser is read back instead of made
  // again; a missing, short or foreign file is made and written anew.
  static std::shared_ptr<const AudioClip> shared(const std::string& name, const std::string& cacheDir);
  // The synthesiser's identity in cached files (changes with its source).
  static const char* version();

  static AudioClip click();
  static AudioClip tick();
  static AudioClip engine();
  static AudioClip work();
  static AudioClip music();
  static AudioClip coin();
  static AudioClip fail();
};

}  // namespace eng
