// A sound held in memory: mono float samples in -1..1 at its own sample rate.
// The game's clips are synthesised at start-up (ClipSynth); none come from files.
#pragma once
#include <string>
#include <vector>

namespace eng {

struct AudioClip {
  std::string name;
  int sampleRate = 22050;      // samples per second
  std::vector<float> samples;  // mono, -1..1
  double seconds() const { return sampleRate > 0 ? double(samples.size()) / sampleRate : 0.0; }
};

}  // namespace eng
