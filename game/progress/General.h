// General: the holder of the state that crosses scene loads within one run.
// Its component does nothing; the statics start at zero and are never saved.
#pragma once
#include <algorithm>
#include <cstdint>

#include "engine/core/Component.h"

namespace eng {
class PrefStore;
}

class General : public eng::Component {
 public:
  static int CurrentLevel;         // level index 0..24 to build in "GamePlay"
  static int dayNightSkyBoxIndex;  // 0 day, 1 night
  static bool isLookTrolly;        // the tractor's arrow points at the standing trolley

  // The first-run values of the preference store, in the order saved games expect.
  static void FirstRunInitialisation(eng::PrefStore& prefs);
};

namespace furrow {
// Level index helpers: 0-14 off-road ("Env" 0), 15-24 city ("Env" 1).
inline int environmentOfLevel(int level) { return level >= 15 ? 1 : 0; }
inline int levelNumberShown(int level) { return level <= 14 ? level + 1 : level - 14; }
inline int levelVariant(int level) { return level % 10; }
inline constexpr int kLevelCount = 25;
inline constexpr int kTractorCount = 4;
// A coin balance plus an amount (negative spends), held at the int range
// instead of wrapping round to a balance of the other sign.
inline int32_t addCoins(int32_t balance, int64_t amount) {
  return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(balance) + amount, INT32_MIN, INT32_MAX));
}
}  // namespace furrow
