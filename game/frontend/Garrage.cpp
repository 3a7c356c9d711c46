/*
 * Runs the garage from one index, count. The arrows and Select_Sniper change count and switch the
 * display model at once; update then derives the rest each frame from count and the store:
 * specification panel, price, and whether the tractor is owned. Buy and Next rely on what the last
 * update left behind, currCarPrice and the state of buyBtn. Purchases are therefore only written
 * to the store, and the panel catches up on the next frame.
 */
#include "game/frontend/Garrage.h"

#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "kits/tween/PositionTween.h"
#include "game/frontend/SceneHelpers.h"
#include "game/progress/EnableRespectivePanel.h"
#include "game/progress/General.h"
#include "game/progress/PrefKeys.h"
#include "game/progress/SceneObjects.h"
#include "game/services/Analytics.h"

using namespace furrow;

eng::Ref<Garrage> Garrage::Instance;

// Tractor 0 is the stored selection until Next confirms another.
void Garrage::awake() { rt().prefs().setInt(keys::SelectedVehicle, 0); }

void Garrage::start() {
  Instance = eng::Ref<Garrage>(this, "Garrage.Instance");
  rt().log().write("Garrage ready on " + object().path());
}

void Garrage::onEnable() {
  canvasToScreenSpaceCamera(rt());
  EnableRespectivePanel::menuPanelNum = 2;
  // count and the model are reset together because update never switches models itself.
  count = 0;
  ActiveVehicles(0);
  // activeInHierarchy in update also depends on the parents, so no tractor counts as shown while
  // this folder is off.
  TractorsFolder->setActive(true);
}

void Garrage::update() {
  eng::PrefStore& prefs = rt().prefs();
  // 1. The reward button of the tractor on display, while its price stands.
  int shown = -1;
  // Goes by the visible model, not by count. While Buy has hidden the models for the cash dialog,
  // shown stays -1 and the reward buttons keep their state.
  for (int k = 0; k < 4; ++k)
    if (at(tractors, k, "tractors")->activeInHierarchy()) {
      shown = k;
      break;
    }
  if (shown >= 0) {
    // Button k - 1 belongs to tractor k, and tractor 0 has none. With tractor 2 shown and its
    // price not 0, only UnlockTractorReward2 is on.
    eng::Ref<eng::Button>* buttons[3] = {&UnlockTractorReward, &UnlockTractorReward2, &UnlockTractorReward3};
    for (int k = 1; k <= 3; ++k)
      (*buttons[k - 1])->object().setActive(k == shown && prefs.getInt(keys::tractorPrice(k)) != 0);
  }
  // 2. Back key.
  if (rt().input().backPressed()) {
    // There is no return after closing, so the remaining steps still run once this frame.
    playClick(rt());
    setEnabled(false);
    HideAllVehicles();
    object().setActive(false);
    openPanel(*MainMenuPanel, "Main_Menu");
    canvasToScreenSpaceCamera(rt());
  }
  // 3-4. Balance and prices.
  TotalEarning->text = std::to_string(prefs.getInt(keys::TotalScore));
  // Guarantees slots 0 to 3 for the writes below; a longer list keeps its own prices from index 4
  // on.
  if (prices.size() < 4) prices.resize(4, 0);
  prices[0] = 0;
  for (int k = 1; k <= 3; ++k) prices[static_cast<size_t>(k)] = prefs.getInt(keys::tractorPrice(k));
  // 5. The details panel (specs) of the tractor on display.
  const int n = static_cast<int>(tractors.size());
  for (int i = 0; i < n; ++i) at(specs, i, "specs")->setActive(i == count);
  // 6. Index wrap.
  if (count < 0) count = n - 1;
  // The arrows wrap by themselves; this covers a count set in other ways. With four tractors and
  // four prices, -1 becomes 3 and 4 becomes 0, but 6 is left alone and throws below.
  if (count == n) count = 0;
  // 7-8. Price label and buttons.
  if (count < 0 || static_cast<size_t>(count) >= prices.size())
    throw eng::MissingObject("prices[" + std::to_string(count) + "]");
  currCarPrice = prices[static_cast<size_t>(count)];
  // Owned means free, or the tractor's key holds its own index: tractor 2 needs the value 2, not
  // 1. Buy writes it in that form.
  bool available = currCarPrice == 0 || prefs.getInt(keys::unlockedTractor(count)) == count;
  if (!available) {
    price->text = std::to_string(currCarPrice);
    buyBtn->setActive(true);
    lockPic->setActive(true);
    nextBtn->setActive(false);
  } else {
    price->text = "Owned";
    buyBtn->setActive(false);
    lockPic->setActive(false);
    nextBtn->setActive(true);
  }
}

// An index that matches no tractor hides them all.
void Garrage::ActiveVehicles(int j) {
  for (int i = 0; i < static_cast<int>(tractors.size()); ++i) at(tractors, i, "tractors")->setActive(i == j);
}

void Garrage::HideAllVehicles() {
  for (int i = 0; i < static_cast<int>(tractors.size()); ++i) at(tractors, i, "tractors")->setActive(false);
}

void Garrage::LeftArrow() {
  playClick(rt());
  --count;
  if (count < 0) count = static_cast<int>(tractors.size()) - 1;
  ActiveVehicles(count);
  rt().log().write("Counttleft" + std::to_string(count));
}

void Garrage::RightArrow() {
  playClick(rt());
  ++count;
  if (count >= static_cast<int>(tractors.size())) count = 0;
  ActiveVehicles(count);
  rt().log().write("CounttRight" + std::to_string(count));
}

void Garrage::Select_Sniper(int c) {
  playClick(rt());
  count = c;
  ActiveVehicles(c);
}

void Garrage::Buy() {
  playClick(rt());
  eng::PrefStore& prefs = rt().prefs();
  int balance = prefs.getInt(keys::TotalScore);
  // A saved price below zero is not a price: buying at it would pay the
  // player (and wrap the balance). Nothing is bought or charged.
  if (currCarPrice < 0) {
    rt().log().write("Garrage: tractor " + std::to_string(count) + " has an invalid price " + std::to_string(currCarPrice) +
                     "; not bought");
    return;
  }
  // An exact balance is enough: 300 coins buy a tractor at 300 and leave 0.
  if (balance < currCarPrice) {
    HideAllVehicles();
    cashDialog->setActive(true);
    return;
  }
  prefs.setInt(keys::TotalScore, balance - currCarPrice);
  prefs.setInt(keys::unlockedTractor(count), count);
}

void Garrage::Ok() {
  playClick(rt());
  cashDialog->setActive(false);
  // Brings back the model that Buy hid behind the dialog.
  ActiveVehicles(count);
}

void Garrage::Next() {
  eng::PrefStore& prefs = rt().prefs();
  // A hidden buy button stands for ownership, as update last set it. For a locked tractor the
  // panel stays open, and the log and event below carry the selection stored earlier.
  if (!buyBtn->activeSelf()) {
    playClick(rt());
    EnableRespectivePanel::menuPanelNum = 3;
    object().setActive(false);
    setEnabled(false);
    HideAllVehicles();
    // Stored before the mission panel opens, so the choice is in place by then.
    prefs.setInt(keys::SelectedVehicle, count);
    openPanel(*MissionSelectionPanel, "MissionSelection");
  }
  canvasToScreenSpaceCamera(rt());
  int selected = prefs.getInt(keys::SelectedVehicle);
  rt().log().write("Vehicle: " + std::to_string(selected));
  // Reported counting from 1: tractor 0 is sent as 1.
  Analytics::logEvent("Character_btn_click", "Character_Selection", static_cast<int64_t>(selected) + 1);
}

void Garrage::Back() {
  playClick(rt());
  object().setActive(false);
  openPanel(*MainMenuPanel, "Main_Menu");
  setEnabled(false);
  HideAllVehicles();
  canvasToScreenSpaceCamera(rt());
}

void Garrage::OnDisableTween() {
  // The first position tween of the interface kit on an active object, in scene order.
  if (auto* tween = rt().findObjectOfType<kit::PositionTween>()) rt().destroy(*tween);
}
