// Where the game's sound goes. Two implementations with the same behaviour:
//   SdlMixerBackend  plays through SDL2_mixer; without a sound device it
//                    logs one line and carries on silently, like NullBackend
//   NullBackend      no device; voices move on with the frame clock, so
//                    tests can check what would be heard
// Both hold the synthesised clips and share the software Mixer, which keeps
// the state: playing voices, their volume, pitch, loop and position, the
// listener volume and the global pause.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"

namespace eng {

class AudioBackend {
 public:
  using LogFn = std::function<void(const std::string&)>;

  virtual ~AudioBackend() = default;
  AudioBackend(const AudioBackend&) = delete;
  AudioBackend& operator=(const AudioBackend&) = delete;

  virtual const char* name() const = 0;
  // True while a sound device pulls the mix.
  virtual bool audible() const = 0;
  // Once a frame, with the real seconds since the previous call. Without a
  // device this is what moves the voices on.
  virtual void update(double realSeconds) = 0;

  Mixer& mixer() { return mixer_; }
  const Mixer& mixer() const { return mixer_; }

 protected:
  // The game's built-in clips, each made when first played: read from
  // clipCache (a folder, may be empty) when an earlier run kept it there,
  // else synthesised (and kept there).
  explicit AudioBackend(std::string clipCache = {});
  explicit AudioBackend(std::vector<AudioClip> clips);
  // Moves the voices on by wall-clock time when no device does it.
  void advanceByClock(double realSeconds);

  Mixer mixer_;

 private:
  double pendingFrames_ = 0;
};

}  // namespace eng
