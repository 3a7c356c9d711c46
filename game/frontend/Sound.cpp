/*
 * Looks up the audio source at each press and release, so obj must carry one.
 */
#include "game/frontend/Sound.h"

#include "engine/audio/AudioSource.h"

void Sound::OnPressed() { obj->requireComponent<eng::AudioSource>("audio source").play(); }

void Sound::OnReleased() { obj->requireComponent<eng::AudioSource>("audio source").stop(); }

void Sound::break_pointer() {}
