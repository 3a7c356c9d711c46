/*
 * Moves volumes between the bars, the live audio and the preference store, with the fill amounts
 * as the source during play.
 */
#include "game/frontend/VolumeBars.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "game/progress/PrefKeys.h"

namespace furrow {

void applyAndStoreVolumes(eng::Runtime& rt, eng::Image& soundB, eng::Image& musicB, eng::AudioSource& music) {
  eng::AudioListener::setVolume(rt, soundB.fillAmount);
  music.volume = musicB.fillAmount;
  rt.prefs().setFloat(keys::Volume, soundB.fillAmount);
  rt.prefs().setFloat(keys::Music, musicB.fillAmount);
}

// Must run before the first applyAndStoreVolumes, which would otherwise overwrite the saved
// volumes with the scene's fill amounts.
void loadVolumes(eng::Runtime& rt, eng::Image& soundB, eng::Image& musicB) {
  soundB.fillAmount = rt.prefs().getFloat(keys::Volume);
  musicB.fillAmount = rt.prefs().getFloat(keys::Music);
}

}  // namespace furrow
