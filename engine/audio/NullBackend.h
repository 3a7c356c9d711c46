// The audio backend without a device: the same voices and state as the SDL
// backend, moved on by the frame clock (update). Used headless and in tests.
#pragma once
#include "engine/audio/AudioBackend.h"
#include "engine/audio/ClipSynth.h"

namespace eng {

class NullBackend : public AudioBackend {
 public:
  explicit NullBackend(std::string clipCache = {});  // the built-in clips, each made when first played
  explicit NullBackend(std::vector<AudioClip> clips);
  const char* name() const override { return "null"; }
  bool audible() const override { return false; }
  void update(double realSeconds) override { advanceByClock(realSeconds); }
};

}  // namespace eng
