// The audio backend on SDL2_mixer. It opens the default device (44.1 kHz,
// 16-bit stereo; the device may choose another rate) and hooks the shared
// Mixer in as SDL_mixer's music player, so the device's thread pulls the
// mix. When no device opens (no driver, no /dev/snd) it writes one line to
// the log and behaves exactly like NullBackend. Only one instance can hold
// the device at a time; a second one runs silent.
#pragma once
#include "engine/audio/AudioBackend.h"
#include "engine/audio/ClipSynth.h"

namespace eng {

class SdlMixerBackend : public AudioBackend {
 public:
  // When the device opens: at once, or at the second update() (the game's
  // window opens it after its first frame: a sound server's connection
  // takes a while and the first frame needs no sound). Until it opens the
  // backend runs silent, its voices moved by update() as without a device.
  enum class Open { Now, AfterFirstFrame };
  // The built-in clips, each made when first played.
  explicit SdlMixerBackend(LogFn log, std::string clipCache = {}, Open when = Open::Now);
  SdlMixerBackend(LogFn log, std::vector<AudioClip> clips);
  ~SdlMixerBackend() override;

  const char* name() const override { return open_ ? "sdl_mixer" : "sdl_mixer (silent)"; }
  bool audible() const override { return open_; }
  void update(double realSeconds) override;
  // The device's output rate and channels; 0 when silent.
  int deviceRate() const { return rate_; }
  int deviceChannels() const { return channels_; }

 private:
  void openDevice(const LogFn& log);
  static void feed(void* self, unsigned char* stream, int len);
  bool open_ = false;
  int rate_ = 0, channels_ = 0;
  LogFn pendingLog_;  // set while the device is still to be opened
  bool pending_ = false;
  int updates_ = 0;
};

}  // namespace eng
