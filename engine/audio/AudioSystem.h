// AudioSystem: the runtime's sound. Owns the backend (SDL2_mixer, or null
// when headless), the listener volume and the global audio pause, and at the
// end of every frame applies the sources' field changes to what is playing
// and moves the mixer's clock on. The runtime owns it:
//   rt.addSystem(AudioSystem::create(rt));   ...   rt.system<AudioSystem>()
// It lives as long as the runtime, so the pause and the listener volume
// last across scene loads.
#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Ref.h"
#include "engine/core/System.h"

namespace eng {

class AudioSource;
class Runtime;

class AudioSystem : public System {
 public:
  explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
  // Auto: SdlMixerBackend for a window platform, NullBackend when headless.
  // Sdl also works headless (with SDL_AUDIODRIVER=disk a run's sound can be
  // captured). The SDL backend reports a missing device in rt's log.
  enum class Backend { Auto, Null, Sdl };
  static std::unique_ptr<AudioSystem> create(Runtime& rt, Backend kind = Backend::Auto);

  AudioBackend& backend() { return *backend_; }
  Mixer& mixer() { return backend_->mixer(); }
  const Mixer& mixer() const { return backend_->mixer(); }

  // The listener volume, 0..1, multiplies every source, the music included.
  float listenerVolume() const { return mixer().masterVolume(); }
  void setListenerVolume(float v) { mixer().setMasterVolume(v); }
  // The global pause: while on nothing is heard; playing sources hold their
  // place and carry on when it goes off. Sources started meanwhile wait too.
  bool paused() const { return mixer().paused(); }
  void setPaused(bool on) { mixer().setPaused(on); }

  // Sources that have a sound under way (held by the pause included), in
  // the order they first played.
  std::vector<AudioSource*> playingSources() const;

  void frameEnd(Runtime& rt) override;

  // Kept by AudioSource.
  void attach(AudioSource& s);
  void detach(AudioSource& s);

 private:
  std::unique_ptr<AudioBackend> backend_;
  std::vector<Ref<AudioSource>> sources_;
};

}  // namespace eng
