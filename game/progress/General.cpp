/*
 * Defines the run-wide statics and fills a preference store with starting values, overwriting
 * whatever those keys held.
 */
#include "game/progress/General.h"

#include "engine/core/PrefStore.h"
#include "game/progress/PrefKeys.h"

int General::CurrentLevel = 0;
int General::dayNightSkyBoxIndex = 0;
bool General::isLookTrolly = false;

void General::FirstRunInitialisation(eng::PrefStore& prefs) {
  using namespace furrow;
  prefs.setInt(keys::FirstTime, 1);
  prefs.setFloat(keys::Volume, 1.0f);
  prefs.setFloat(keys::Music, 1.0f);
  prefs.setInt(keys::TractorPrice1, 18000);
  prefs.setInt(keys::TractorPrice2, 27000);
  prefs.setInt(keys::TractorPrice3, 50000);
  for (int n = 0; n < kLevelCount; ++n) prefs.setInt(keys::levelLock(n), 1);
  // Must follow the loop, which sets every level's lock to 1; these are the first levels of the
  // two environments.
  prefs.setInt(keys::levelLock(0), 0);
  prefs.setInt(keys::levelLock(15), 0);
}
