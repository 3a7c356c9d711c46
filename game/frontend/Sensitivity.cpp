/*
 * Fills the bars from the store on the first frame, then applies and stores them on each update,
 * so the button handlers need only change a fill amount.
 */
#include "game/frontend/Sensitivity.h"

#include "engine/core/Runtime.h"
#include "game/frontend/VolumeBars.h"
#include "game/progress/SceneObjects.h"

using namespace furrow;

void Sensitivity::start() {
  // Must be set before the first update(), which dereferences it.
  music = eng::Ref<eng::AudioSource>(&musicSource(rt()), "music");
  loadVolumes(rt(), *soundB, *musicB);
}

void Sensitivity::update() { applyAndStoreVolumes(rt(), *soundB, *musicB, *music); }

void Sensitivity::IncSound() {
  playClick(rt());
  volumeUp(*soundB);
}
void Sensitivity::DecSound() {
  playClick(rt());
  volumeDown(*soundB);
}
void Sensitivity::IncMusic() {
  playClick(rt());
  volumeUp(*musicB);
}
void Sensitivity::DecMusic() {
  playClick(rt());
  volumeDown(*musicB);
}
