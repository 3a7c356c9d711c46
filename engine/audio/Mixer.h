// The software mixer behind both audio backends: clips, playing voices with
// volume, pitch (by resampling) and loop, the master (listener) volume and
// the global pause. The SDL backend lets the sound device pull samples with
// render(); the null backend moves the same voices along with advance(), so
// both keep exactly the same state. Thread-safe: the device's thread renders
// while the game's thread starts and stops voices.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace eng {

using VoiceId = uint32_t;  // 0 is never a voice

struct VoiceParams {
  float volume = 1;  // 0..1, clamped
  float pitch = 1;   // playback speed ratio, clamped to 0.05..4
  bool loop = false;
};

struct VoiceState {
  VoiceId id = 0;
  std::string clip;
  VoiceParams params;
  double position = 0;  // seconds into the clip
};

class Mixer {
 public:
  static constexpr int kMaxVoices = 64;

  explicit Mixer(int outputRate = 44100);

  // Output frames per second (the device's rate, or the nominal rate).
  void setOutputRate(int rate);
  int outputRate() const;

  // Clips. Adding a clip of an existing name replaces it for new voices.
  void addClip(AudioClip clip);
  // A clip made the first time it is played or its length is asked for
  // (make runs on the caller's thread, outside the mixer's lock).
  using ClipMaker = std::function<std::shared_ptr<const AudioClip>()>;
  void addLazyClip(std::string name, ClipMaker make);
  bool hasClip(std::string_view name) const;
  double clipSeconds(std::string_view name) const;  // 0 when unknown
  std::vector<std::string> clipNames() const;

  // Voices. play returns 0 when the clip is unknown. startSeconds is where
  // in the clip it begins (wrapped into the clip for a looping voice).
  // When all kMaxVoices are busy the oldest voice that does not loop (or
  // else the oldest) makes room.
  VoiceId play(std::string_view clip, const VoiceParams& p, double startSeconds = 0);
  void stop(VoiceId id);
  void stopAll();
  bool playing(VoiceId id) const;
  std::optional<VoiceState> voice(VoiceId id) const;
  std::vector<VoiceState> voices() const;
  bool setParams(VoiceId id, const VoiceParams& p);

  // The listener volume (0..1) scales every voice; while paused nothing is
  // heard and no voice moves on, so each resumes where it was.
  void setMasterVolume(float v);
  float masterVolume() const;
  void setPaused(bool on);
  bool paused() const;

  // Mixes `frames` frames of interleaved signed 16-bit output with
  // `channels` channels (every channel gets the same mono mix).
  void render(int16_t* out, int frames, int channels);
  // Moves every voice on by `frames` output frames without producing sound.
  void advance(int64_t frames);

 private:
  struct Voice {
    VoiceId id;
    std::shared_ptr<const AudioClip> clip;
    VoiceParams params;
    double pos;         // in clip samples
    float appliedGain;  // gain reached at the end of the last rendered block
  };
  struct ClipEntry {
    std::string name;
    std::shared_ptr<const AudioClip> clip;  // null until a lazy clip is made
    ClipMaker make;
  };
  const ClipEntry* findEntry(std::string_view name) const;
  std::shared_ptr<const AudioClip> findClip(std::string_view name) const;
  // Makes a lazy clip of that name now, if there is one still to make.
  void ensureMade(std::string_view name);
  static VoiceParams sanitise(const VoiceParams& p);
  double step(const Voice& v) const;
  // Moves v by n output frames; false when a one-shot voice ran out.
  bool move(Voice& v, double frames) const;

  mutable std::mutex m_;
  int rate_;
  std::vector<ClipEntry> clips_;
  std::vector<Voice> voices_;
  std::vector<float> scratch_;
  VoiceId lastId_ = 0;
  float master_ = 1;
  bool paused_ = false;
};

}  // namespace eng
