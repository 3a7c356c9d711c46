#include "game/frontend/RewardManager.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "game/frontend/Garrage.h"
#include "game/frontend/MissionSelection.h"
#include "game/level/UIScript.h"
#include "game/progress/General.h"
#include "game/progress/PrefKeys.h"

using namespace furrow;

eng::Ref<RewardManager> RewardManager::Instance;

namespace {

// Which video-unlock record ("button" + k) a reward ID writes; 0 for none.
int videoRecordOf(int id) {
  if (id >= 2 && id <= 22) return id - 1;
  if (id == 26) return 22;
  if (id == 27) return 23;
  return 0;
}

// The log line written before the record's write, if any.
const char* lineBefore(int id) {
  switch (id) {
    case 2: return "Level2 unlock";
    case 6: return "mode2!!!";
    case 9: return "case9";
    case 10: return "mode3!!!";
    case 13: return "case9";
    case 14: return "mode4!!!";
    default: return nullptr;
  }
}

void hideGarageRewardButtons() {
  if (!Garrage::Instance.alive()) return;
  Garrage& g = *Garrage::Instance;
  g.UnlockTractorReward->object().setActive(false);
  g.UnlockTractorReward2->object().setActive(false);
  g.UnlockTractorReward3->object().setActive(false);
}

}  // namespace

void RewardManager::awake() { Instance = eng::Ref<RewardManager>(this, "RewardManager.Instance"); }

void RewardManager::OnEndRewardedAds() {
  eng::PrefStore& prefs = rt().prefs();
  const int id = _ID;
  if (id == 0) {
    prefs.setInt(keys::TotalScore, addCoins(prefs.getInt(keys::TotalScore), 500));
    coinText->text = std::to_string(prefs.getInt(keys::TotalScore));
    return;
  }
  if (id == 1 || id == 24 || id == 25) {
    if (id == 1) rt().log().write("Tractor1 Unlocked");
    prefs.setInt(keys::tractorPrice(id == 1 ? 1 : id == 24 ? 2 : 3), 0);
    hideGarageRewardButtons();
    return;
  }
  if (id == 23) {
    // The amount comes from the level being played: without it nothing is written.
    if (!UIScript::instance.alive()) return;
    UIScript& ui = *UIScript::instance;
    // Once a win: the doubled coins are paid once, then the offer is gone.
    if (ui.doubleRewardPaid) return;
    ui.doubleRewardPaid = true;
    prefs.setInt(keys::TotalScore, addCoins(prefs.getInt(keys::TotalScore), 2 * static_cast<int64_t>(ui.score)));
    ui.TotalEarning->text = std::to_string(prefs.getInt(keys::TotalScore));
    // The reward row shows what the win paid in all: the level's coins and twice them again.
    ui.scoreText->text = std::to_string(3 * static_cast<int64_t>(ui.score));
    if (offeredBy.alive()) offeredBy->setActive(false);
    return;
  }
  const int k = videoRecordOf(id);
  if (k == 0) return;  // outside 0-27
  if (const char* line = lineBefore(id)) rt().log().write(line);
  prefs.setInt(keys::videoUnlock(k), 1);
  if (id == 2) rt().log().write("Saved!!!");
  if (MissionSelection::instance.alive()) MissionSelection::instance->openVideoEntry(k - 1);
}

void IdSetter::GetId() {
  if (!RewardManager::Instance.alive()) return;
  RewardManager::Instance->_ID = ID;
  RewardManager::Instance->offeredBy = eng::Ref<eng::Object>(&object(), "RewardManager.offeredBy");
}
