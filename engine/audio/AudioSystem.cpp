/*
 * Chooses the backend and keeps the playing sounds in step with their sources. A source joins
 * sources_ through attach and leaves through detach, or when its reference is found dead. At the
 * end of a frame, frameEnd copies each source's fields to its voice and then lets the backend move
 * on by real time.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <filesystem>

#include "engine/audio/AudioSource.h"
#include "engine/audio/NullBackend.h"
#include "engine/audio/SdlMixerBackend.h"
#include "engine/core/Runtime.h"

namespace eng {

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
  if (!backend_) backend_ = std::make_unique<NullBackend>();
}

std::unique_ptr<AudioSystem> AudioSystem::create(Runtime& rt, Backend kind) {
  // The game's window opens the device after its first frame; asked for by
  // name, the device opens at once.
  const auto open = kind == Backend::Auto ? SdlMixerBackend::Open::AfterFirstFrame : SdlMixerBackend::Open::Now;
  // Has to come after the choice of open, which depends on the kind that was asked for; from here
  // on Auto has become Null or Sdl.
  if (kind == Backend::Auto) kind = rt.platform().headless() ? Backend::Null : Backend::Sdl;
  // Synthesised clips are kept in the data folder, so later runs read them.
  std::string cache;
  if (!rt.config().dataDir.empty()) cache = (std::filesystem::path(rt.config().dataDir) / "cache" / "clips").string();
  if (kind == Backend::Null) return std::make_unique<AudioSystem>(std::make_unique<NullBackend>(cache));
  // The backend's log callback keeps this pointer, so the runtime's log must outlive the backend.
  Log* log = &rt.log();
  return std::make_unique<AudioSystem>(
      std::make_unique<SdlMixerBackend>([log](const std::string& s) { log->write(s); }, cache, open));
}

void AudioSystem::attach(AudioSource& s) {
  for (auto& r : sources_)
    if (r.raw() == &s) return;
  sources_.emplace_back(&s);
}

void AudioSystem::detach(AudioSource& s) {
  std::erase_if(sources_, [&](const Ref<AudioSource>& r) { return !r.alive() || r.raw() == &s; });
}

std::vector<AudioSource*> AudioSystem::playingSources() const {
  std::vector<AudioSource*> out;
  for (auto& r : sources_)
    if (AudioSource* s = r.raw(); s && s->isPlaying()) out.push_back(s);
  return out;
}

void AudioSystem::frameEnd(Runtime& rt) {
  Mixer& m = mixer();
  // Dead references go first, so the loop below can dereference each one without a check.
  std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r.alive(); });
  for (auto& r : sources_) {
    AudioSource& s = *r.raw();
    if (!s.voice()) continue;
    if (!m.setParams(s.voice(), s.params())) s.voiceEnded();  // the clip ran out
  }
  backend_->update(rt.realDeltaTime());
}

}  // namespace eng
