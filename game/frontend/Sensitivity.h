// The sound and music bars of a settings panel that has no main menu beside
// it (the level's settings dialog): the same steps and per-frame work as the
// main menu's bars, without back key, coin text or first-run values.
#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/ui/Image.h"

class Sensitivity : public eng::Component {
 public:
  eng::Ref<eng::Image> soundB;       // fill amount = listener volume, 0..1
  eng::Ref<eng::Image> musicB;       // fill amount = music volume, 0..1
  eng::Ref<eng::AudioSource> music;  // looked up on the first frame ("AudioSource")

  void start() override;
  void update() override;

  void IncSound();
  void DecSound();
  void IncMusic();
  void DecMusic();
};
