/*
 * Lets SDL_mixer's music hook pull sound from the shared mixer on the audio thread. Until a device
 * is open, and for good if opening fails, update moves the voices by the frame clock instead, so
 * playback state goes on either way.
 */
#include "engine/audio/SdlMixerBackend.h"

#include <atomic>

#include <SDL.h>
#include <SDL_mixer.h>

namespace eng {
namespace {
// SDL_mixer has one device per process, so one backend at a time may hold it.
std::atomic<bool> deviceTaken{false};
}

SdlMixerBackend::SdlMixerBackend(LogFn log, std::string clipCache, Open when) : AudioBackend(std::move(clipCache)) {
  if (when == Open::Now) {
    openDevice(log);
  } else {
    pending_ = true;
    pendingLog_ = std::move(log);
  }
}

SdlMixerBackend::SdlMixerBackend(LogFn log, std::vector<AudioClip> clips) : AudioBackend(std::move(clips)) {
  openDevice(log);
}

void SdlMixerBackend::openDevice(const LogFn& log) {
  auto say = [&](const std::string& why) {
    if (log) log("audio: " + why + "; the game goes on without sound");
  };
  // exchange returns the previous value, so only one of two competing backends gets past; every
  // later failure path gives the flag back.
  if (deviceTaken.exchange(true)) {
    say("the sound device is already in use by another audio backend");
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    say(std::string("no audio driver (") + SDL_GetError() + ")");
    deviceTaken = false;
    return;
  }
  if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0) {
    say(std::string("no sound device (") + Mix_GetError() + ")");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    deviceTaken = false;
    return;
  }
  int freq = 0, ch = 0;
  Uint16 fmt = 0;
  // Only the frequency was allowed to differ from the request, so the actual values are read back
  // before use.
  if (Mix_QuerySpec(&freq, &fmt, &ch) == 0 || fmt != AUDIO_S16SYS || ch < 1 || freq <= 0) {
    say("the sound device opened in an unusable format");
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    deviceTaken = false;
    return;
  }
  rate_ = freq;
  channels_ = ch;
  mixer_.setOutputRate(freq);
  open_ = true;
  // Hooked last, because feed may run at once on another thread and reads channels_ and the
  // mixer's rate.
  Mix_HookMusic(&SdlMixerBackend::feed, this);
}

SdlMixerBackend::~SdlMixerBackend() {
  if (!open_) return;
  Mix_HookMusic(nullptr, nullptr);  // waits for a running callback to finish
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  deviceTaken = false;
}

void SdlMixerBackend::update(double realSeconds) {
  if (!open_) advanceByClock(realSeconds);  // the device's clock drives the voices otherwise
  // A deferred open happens in the second update, after that update's clock step.
  if (pending_ && ++updates_ >= 2) {
    pending_ = false;
    openDevice(pendingLog_);
    pendingLog_ = nullptr;
  }
}

void SdlMixerBackend::feed(void* self, unsigned char* stream, int len) {
  auto* b = static_cast<SdlMixerBackend*>(self);
  // len is in bytes: with two channels a frame takes 4, so 4096 bytes are 1024 frames.
  const int frameBytes = b->channels_ * static_cast<int>(sizeof(int16_t));
  b->mixer_.render(reinterpret_cast<int16_t*>(stream), len / frameBytes, b->channels_);
}

}  // namespace eng
