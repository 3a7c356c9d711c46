/*
 * Polls the buttons on each update and starts or stops the AudioSource only when its playing state
 * disagrees with the implement's.
 */
#include "game/sound/WorkSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Runtime.h"
#include "game/mechanics/BtnsController.h"

namespace {
constexpr double kLookupEvery = 0.5;  // real seconds between looks for the level's buttons
}

void WorkSound::start() {
  source_ = eng::Ref<eng::AudioSource>(getComponent<eng::AudioSource>(), "work sound on " + object().path());
}

void WorkSound::update() {
  if (!source_.alive()) return;
  BtnsController* b = buttons_.raw();
  // Missing or inactive buttons lead to a new search, throttled by nextLookup_; until one
  // succeeds, working stays false and the sound is stopped.
  if ((!b || !b->isActiveAndEnabled()) && rt().realTime() >= nextLookup_) {
    nextLookup_ = rt().realTime() + kLookupEvery;
    b = rt().findObjectOfType<BtnsController>();
    buttons_ = b ? eng::Ref<BtnsController>(b, "implement buttons") : eng::Ref<BtnsController>();
  }
  bool working = b && b->isActiveAndEnabled() && b->machineDownStatus;
  eng::AudioSource& s = *source_;
  if (working && !s.isPlaying()) s.play();
  else if (!working && s.isPlaying()) s.stop();
}

void WorkSound::onDisable() {
  if (source_.alive() && source_->isPlaying()) source_->stop();
}
