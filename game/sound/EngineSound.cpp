/*
 * Resolves the audio source and the selected vehicle once in start, then has update start, stop
 * and pitch the sound from that vehicle's state. Without a usable vehicle, vehicle_ stays empty
 * and update keeps the source silent.
 */
#include "game/sound/EngineSound.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "game/progress/PrefKeys.h"
#include "kits/vehicle/VehicleController.h"

void EngineSound::start() {
  source_ = eng::Ref<eng::AudioSource>(getComponent<eng::AudioSource>(), "engine sound on " + object().path());
  int v = rt().prefs().getInt(furrow::keys::SelectedVehicle);
  // The sign is tested before the cast, which would turn -1 into a huge index.
  if (v >= 0 && static_cast<size_t>(v) < vehicles.size())
    if (eng::Object* o = vehicles[static_cast<size_t>(v)].raw())
      vehicle_ =
          eng::Ref<kit::VehicleController>(o->getComponent<kit::VehicleController>(), "vehicle controller of " + o->path());
}

float EngineSound::revsOf(const kit::VehicleController& v, float throttleRevs) {
  float top = v.gear < 0 ? v.maxReverseSpeed : v.maxSpeed;
  // The threshold avoids dividing by a zero top speed.
  float speed = top > 0.1f ? std::abs(v.speedKmh()) / top : 0.0f;
  float pushed = std::abs(v.throttle) * throttleRevs;
  // The larger share wins: with throttleRevs 0.35, full throttle at standstill gives 0.35, and at
  // half of top speed 0.5.
  return std::clamp(std::max(speed, pushed), 0.0f, 1.0f);
}

void EngineSound::update() {
  if (!source_.alive()) return;
  eng::AudioSource& s = *source_;
  kit::VehicleController* v = vehicle_.raw();
  // Someone is in the tractor once its driver (the tractor's first child) shows.
  bool running = v && v->isActiveAndEnabled() && v->object().childCount() > 0 && v->object().child(0).activeSelf();
  if (!running) {
    if (s.isPlaying()) s.stop();
    return;
  }
  s.pitch = eng::AudioSource::pitchForRpm(revsOf(*v, throttleRevs));
  if (!s.isPlaying()) s.play();
}

void EngineSound::onDisable() {
  if (source_.alive() && source_->isPlaying()) source_->stop();
}
