/*
 * Forwards the global volume and pause to the runtime's AudioSystem, which is looked up on each
 * call, so no state is kept here that could disagree with the mixer.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"

namespace eng {

float AudioListener::volume(const Runtime& rt) {
  auto* s = rt.system<AudioSystem>();
  return s ? s->listenerVolume() : 1.0f;
}

void AudioListener::setVolume(Runtime& rt, float v) {
  if (auto* s = rt.system<AudioSystem>()) s->setListenerVolume(v);
}

bool AudioListener::pause(const Runtime& rt) {
  auto* s = rt.system<AudioSystem>();
  return s && s->paused();
}

void AudioListener::setPause(Runtime& rt, bool on) {
  if (auto* s = rt.system<AudioSystem>()) s->setPaused(on);
}

}  // namespace eng
