#include "game/frontend/Sound.h"

#include "engine/audio/AudioSource.h"

void Sound::OnPressed() { eng::require(obj->getComponent<eng::AudioSource>(), "audio source on " + obj->path()).play(); }

void Sound::OnReleased() { eng::require(obj->getComponent<eng::AudioSource>(), "audio source on " + obj->path()).stop(); }

void Sound::break_pointer() {}
