/*
 * Fills the mixer with clips and turns elapsed seconds into whole mixer frames.
 */
#include "engine/audio/AudioBackend.h"

#include <cmath>

#include "engine/audio/ClipSynth.h"

namespace eng {

AudioBackend::AudioBackend(std::string clipCache) {
  for (const std::string& n : ClipSynth::names())
    mixer_.addLazyClip(n, [n, clipCache] { return ClipSynth::shared(n, clipCache); });
}

AudioBackend::AudioBackend(std::vector<AudioClip> clips) {
  for (auto& c : clips) mixer_.addClip(std::move(c));
}

void AudioBackend::advanceByClock(double realSeconds) {
  // Written as a negation so that NaN is rejected too.
  if (!(realSeconds > 0) || !std::isfinite(realSeconds)) return;
  pendingFrames_ += realSeconds * mixer_.outputRate();
  const double whole = std::floor(pendingFrames_);
  // The fraction waits for the next call: 4.41 frames advance 4 and keep 0.41.
  pendingFrames_ -= whole;
  mixer_.advance(static_cast<int64_t>(whole));
}

}  // namespace eng
