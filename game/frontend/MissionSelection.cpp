/*
 * Carries the player's choices from the menu into the level. The day or night handlers set the sky
 * index in General, ModeSelected stores the mode and opens its level list, and LevelSelected
 * stores the level and starts the routine that loads GamePlay. Two kinds of unlock live in the
 * preference store: a level lock is open at 0, while a video record is granted at 1. start()
 * replays both onto the buttons, and the reward handlers apply the same changes while the screen
 * is live.
 */
#include "game/frontend/MissionSelection.h"

#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "game/frontend/ConnectivityProbe.h"
#include "game/frontend/Links.h"
#include "game/frontend/SceneHelpers.h"
#include "game/progress/EnableRespectivePanel.h"
#include "game/progress/General.h"
#include "game/progress/PrefKeys.h"
#include "game/progress/SceneObjects.h"
#include "game/services/AdsManager.h"
#include "game/services/Analytics.h"

using namespace furrow;

eng::Ref<MissionSelection> MissionSelection::instance;
int MissionSelection::num = 0;

MissionSelection::MissionSelection() : connectivityUrl(links::kConnectivityCheck) {}

void MissionSelection::onEnable() {
  ChallengePanel->setActive(false);
  DayNightPanel->setActive(false);
  canvasToScreenSpaceCamera(rt());
  EnableRespectivePanel::menuPanelNum = 3;
}

void MissionSelection::start() {
  instance = eng::Ref<MissionSelection>(this, "MissionSelection.instance");
  // Records count from 1 and array entries from 0, so record 5 opens entry 4. An entry missing
  // from an array throws in at() and ends start() before lockPass() runs.
  for (int k = 1; k <= 23; ++k) {
    if (rt().prefs().getInt(keys::videoUnlock(k)) != 1) continue;
    if (k != 2 && k != 3) rt().log().write("rewardedddd....");
    openVideoEntry(k - 1);
  }
  lockPass();
  at(Buttons, 0, "Buttons")->child(0).setActive(true);
}

void MissionSelection::update() {
  if (rt().input().backPressed()) {
    playClick(rt());
    // The component is disabled along with its panel, so reactivating the panel alone does not
    // bring the screen back; it must be enabled too, as openPanel does.
    setEnabled(false);
    object().setActive(false);
    openPanel(*SelectionPanel, "Garrage");
    canvasToScreenSpaceCamera(rt());
  }
  // Read again each frame, so coins granted by a reward show without any notification.
  TotalEarning->text = std::to_string(rt().prefs().getInt(keys::TotalScore));
}

// Changes only the scene. The caller must also have stored the video record, or the entry is not
// opened at the next start().
void MissionSelection::openVideoEntry(int i) {
  at(RewardBtns, i, "RewardBtns")->setActive(false);
  at(Levels, i, "Levels")->requireComponent<eng::Button>("button").setEnabled(true);
  at(Lock, i, "Lock")->setActive(false);
}

// Only opens levels: one with a nonzero lock keeps the state it has. Each open level needs an
// entry in rewardedBtns, because at() throws on a shorter array.
void MissionSelection::lockPass() {
  for (int n = 0; n < static_cast<int>(Buttons.size()); ++n) {
    Unlocking(n);
    if (rt().prefs().getInt(keys::levelLock(n)) == 0) at(rewardedBtns, n, "rewardedBtns")->setActive(false);
  }
}

void MissionSelection::Unlocking(int n) {
  if (rt().prefs().getInt(keys::levelLock(n)) != 0) return;
  eng::Object& b = *at(Buttons, n, "Buttons");
  b.requireComponent<eng::Button>("button").setEnabled(true);
  b.child(2).setActive(false);
}

void MissionSelection::DayNight() {
  DayNightPanel->setActive(true);
  ChallengePanel->setActive(false);
}

void MissionSelection::challengeDay() {
  ChallengePanel->setActive(true);
  DayNightPanel->setActive(false);
  General::dayNightSkyBoxIndex = 0;
}

void MissionSelection::challengeNight() {
  ChallengePanel->setActive(true);
  DayNightPanel->setActive(false);
  General::dayNightSkyBoxIndex = 1;
}

// mode serves as both the stored environment and the index into panels: 1 stores Env 1, opens
// panels[1] and later selects the city prefab.
void MissionSelection::ModeSelected(int mode) {
  playClick(rt());
  ChallengePanel->setActive(false);
  Night_ModePanel->setActive(false);
  rt().prefs().setInt(keys::Env, mode);
  at(panels, mode, "panels")->setActive(true);
  Analytics::logEvent("Mode Selection", "Home", static_cast<int64_t>(rt().prefs().getInt(keys::Env)));
}

void MissionSelection::PanelBack() {
  playClick(rt());
  for (auto& p : panels) p->setActive(false);
  askInterstitial();
}

void MissionSelection::LevelSelected(int level) {
  playClick(rt());
  for (int i = 0; i < static_cast<int>(Buttons.size()); ++i) Buttons[static_cast<size_t>(i)]->child(0).setActive(i == level);
  // Set before the load starts, because the read-ahead system takes the level number from here
  // when GamePlay begins loading.
  General::CurrentLevel = level;
  playClick(rt());
  startRoutine(AsynchronousLoad("GamePlay"), "AsynchronousLoad");
  loadingScreen->setActive(true);
  setEnabled(false);
  askInterstitial();
  Analytics::logEvent("Level Selection", "Level No.", static_cast<int64_t>(level));
}

void MissionSelection::Back() {
  playClick(rt());
  SelectionPanel->setActive(true);
  object().setActive(false);
  screenOn(*SelectionPanel, "Garrage").setEnabled(true);
  setEnabled(false);
  canvasToScreenSpaceCamera(rt());
}

void MissionSelection::CrossVehicles() { canvasToScreenSpaceCamera(rt()); }

// Pairs with onrewardComplete, which opens the level recorded here. The pair ShowConsoliRewarded
// and OnRewardedCompleted uses the static num instead, so the two selections do not overwrite each
// other.
void MissionSelection::videounlockbtn(int n) { numlock = n; }

void MissionSelection::ShowConsoliRewarded(int n) { num = n; }

void MissionSelection::onrewardComplete() {
  rt().prefs().setInt(keys::levelLock(numlock), 0);
  at(Buttons, numlock, "Buttons")->requireComponent<eng::Button>("button").setEnabled(true);
  at(rewardedBtns, numlock, "rewardedBtns")->setActive(false);
  at(lockbtn, numlock, "lockbtn")->setActive(false);
}

// Clears the stored lock first, since lockPass() decides from the store which buttons to open.
void MissionSelection::OnRewardedCompleted() {
  rt().prefs().setInt(keys::levelLock(num), 0);
  lockPass();
}

void MissionSelection::onRewardedVideoCompleted() { OnRewardedCompleted(); }

eng::Routine MissionSelection::AsynchronousLoad(std::string scene) {
  // This wait lets LevelSelected finish its remaining steps, such as showing the loading screen,
  // before the load begins.
  co_await eng::waitNextFrame();
  std::shared_ptr<eng::AsyncLoad> op = rt().loadSceneAsync(scene);
  // Activation is held back until the progress reads exactly 0.9f in the loop below.
  op->allowSceneActivation = false;
  while (!op->isDone()) {
    loadingBar->fillAmount = loadingBar->fillAmount + op->progress();
    if (op->progress() == 0.9f) op->allowSceneActivation = true;
    co_await eng::waitNextFrame();
  }
}

// Calls action once, after the probe is done. No time limit is set here, so the wait lasts as long
// as the probe does.
eng::Routine MissionSelection::checkInternetConnection(std::function<void(bool)> action) {
  std::shared_ptr<ConnectivityProbe> probe = ConnectivityProbe::start(connectivityUrl);
  while (!probe->done()) co_await eng::waitNextFrame();
  action(probe->ok());
}
