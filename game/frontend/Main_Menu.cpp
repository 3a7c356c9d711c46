/*
 * Drives the main menu panel. The volume buttons only move the fill of the two bars; update
 * applies and stores what the bars show every frame, so the bars are the working values. start has
 * to load them before the first update, or that update would store whatever fill they came with.
 * Both ways to the garage share leaveForGarage.
 */
#include "game/frontend/Main_Menu.h"

#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "game/frontend/SceneHelpers.h"
#include "game/frontend/Links.h"
#include "game/frontend/VolumeBars.h"
#include "game/progress/EnableRespectivePanel.h"
#include "game/progress/General.h"
#include "game/progress/PrefKeys.h"
#include "game/progress/SceneObjects.h"
#include "game/services/AdsManager.h"
#include "game/services/Analytics.h"
#include "game/services/BrowserNotice.h"

using namespace furrow;

eng::Ref<Main_Menu> Main_Menu::instance;

void Main_Menu::onEnable() {
  if (rt().prefs().getInt(keys::FirstTime) != 1) FirstTime();
  askTopBanner();
  instance = eng::Ref<Main_Menu>(this, "Main_Menu.instance");
  canvasToScreenSpaceCamera(rt());
  EnableRespectivePanel::menuPanelNum = 1;
}

void Main_Menu::start() {
  // Tested here too, so that first-run values are in place before the volumes are loaded.
  if (rt().prefs().getInt(keys::FirstTime) != 1) FirstTime();
  music = eng::Ref<eng::AudioSource>(&musicSource(rt()), "music");
  loadVolumes(rt(), *soundB, *musicB);
}

void Main_Menu::update() {
  if (rt().input().backPressed()) {
    playClick(rt());
    // Settings closes as the quit question opens, so the two are not left up together.
    settingsPanel->setActive(false);
    quitPanel->setActive(true);
  }
  applyAndStoreVolumes(rt(), *soundB, *musicB, *music);
  TotalEarning->text = std::to_string(rt().prefs().getInt(keys::TotalScore));
}

void Main_Menu::FirstTime() { General::FirstRunInitialisation(rt().prefs()); }

// Closes this panel before opening the garage, and asks for the interstitial last, once the garage
// is up.
void Main_Menu::leaveForGarage() {
  EnableRespectivePanel::menuPanelNum = 2;
  playClick(rt());
  object().setActive(false);
  setEnabled(false);
  openPanel(*SelectionPanel, "Garrage");
  canvasToScreenSpaceCamera(rt());
  askInterstitial();
}

void Main_Menu::Play() {
  leaveForGarage();
  // The event is all that sets Play apart from Garragebtn.
  Analytics::logEvent("Star_btn_click", "Home", std::string("Start_Button"));
}

void Main_Menu::Garragebtn() { leaveForGarage(); }

void Main_Menu::Settings() {
  playClick(rt());
  settingsPanel->setActive(true);
}

void Main_Menu::BackFromSettings() {
  playClick(rt());
  settingsPanel->setActive(false);
}

void Main_Menu::IncSound() {
  playClick(rt());
  volumeUp(*soundB);
}
void Main_Menu::DecSound() {
  playClick(rt());
  volumeDown(*soundB);
}
void Main_Menu::IncMusic() {
  playClick(rt());
  volumeUp(*musicB);
}
void Main_Menu::DecMusic() {
  playClick(rt());
  volumeDown(*musicB);
}

void Main_Menu::Exit() {
  playClick(rt());
  quitPanel->setActive(true);
}

void Main_Menu::Quit_Yes() {
  playClick(rt());
  // Reached only through the confirmation panel's answer; Exit merely opens that panel.
  rt().requestQuit();
}

void Main_Menu::Quit_No() {
  playClick(rt());
  quitPanel->setActive(false);
}

void Main_Menu::More() {
  playClick(rt());
  openOutsideAddress(rt(), links::kDeveloperPage);
}

void Main_Menu::Privacy() {
  playClick(rt());
  openOutsideAddress(rt(), links::kPrivacyPage);
}

void Main_Menu::RateUs() {
  playClick(rt());
  openOutsideAddress(rt(), links::kStorePage);
}
