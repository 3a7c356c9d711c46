/*
 * Ties a scene component to one voice in the AudioSystem's mixer. Both play and onEnable start the
 * sound through startAt, which attaches the source, stops its earlier voice and keeps the new id
 * in voice_, where 0 means none. When the source is disabled, onDisable stops the voice and may
 * leave its position in resumeAt_ for the next onEnable.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"

namespace eng {

AudioSystem* AudioSource::system() const { return rt().system<AudioSystem>(); }

float AudioSource::pitchForRpm(float rpm01) {
  // std::clamp would let NaN through; an infinite speed also counts as idle here.
  if (!std::isfinite(rpm01)) rpm01 = 0;
  // Gives 0.75 at 0, 1.3 at 0.5 and 1.85 at 1.
  return 0.75f + 1.1f * std::clamp(rpm01, 0.0f, 1.0f);  // idle putter to a busy drone
}

void AudioSource::startAt(double at) {
  AudioSystem* sys = system();
  if (!sys) {
    // Shared by all sources, so the line is logged once per process.
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
      rt().log().write("AudioSource.Play: " + object().path() + ": the runtime has no AudioSystem; nothing is heard");
    return;
  }
  sys->attach(*this);
  Mixer& m = sys->mixer();
  if (voice_) m.stop(voice_);
  voice_ = m.play(clip, params(), at);
  if (voice_ == 0 && !m.hasClip(clip) && !warnedClip_) {
    warnedClip_ = true;
    rt().log().write("AudioSource.Play: " + object().path() + ": no clip named '" + clip + "'");
  }
}

void AudioSource::play() {
  if (!isActiveAndEnabled()) {
    rt().log().write("AudioSource.Play: " + object().path() + " is disabled or inactive; not played");
    return;
  }
  resumeAt_ = -1;
  startAt(0);
}

void AudioSource::stop() {
  resumeAt_ = -1;
  if (!voice_) return;
  if (AudioSystem* sys = system()) sys->mixer().stop(voice_);
  voice_ = 0;
}

bool AudioSource::isPlaying() const {
  if (!voice_) return false;
  AudioSystem* sys = system();
  return sys && sys->mixer().playing(voice_);
}

double AudioSource::time() const {
  if (!voice_) return 0;
  AudioSystem* sys = system();
  if (!sys) return 0;
  auto v = sys->mixer().voice(voice_);
  return v ? v->position : 0.0;
}

void AudioSource::awake() {
  if (AudioSystem* sys = system()) sys->attach(*this);
}

void AudioSource::onEnable() {
  if (!playOnAwake) return;
  double at = loop && resumeAt_ >= 0 ? resumeAt_ : 0.0;
  resumeAt_ = -1;
  startAt(at);
}

void AudioSource::onDisable() {
  resumeAt_ = -1;
  if (!voice_) return;
  if (AudioSystem* sys = system()) {
    auto v = sys->mixer().voice(voice_);
    // Must be read before the voice is stopped below.
    if (v && loop && playOnAwake) resumeAt_ = v->position;
    sys->mixer().stop(voice_);
  }
  voice_ = 0;
}

void AudioSource::onDestroy() {
  stop();
  if (AudioSystem* sys = system()) sys->detach(*this);
}

}  // namespace eng
