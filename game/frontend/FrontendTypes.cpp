// The front end's component types: the splash, the menu screens and the
// reward dispatcher, with every field and operation by the game's names.
#include "engine/core/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/frontend/Garrage.h"
#include "game/frontend/KeyShortcut.h"
#include "game/frontend/LevelRecord.h"
#include "game/frontend/LevelsScrollbar.h"
#include "game/frontend/Main_Menu.h"
#include "game/frontend/MissionSelection.h"
#include "game/frontend/RewardManager.h"
#include "game/frontend/RewardedVideoButton.h"
#include "game/frontend/GameSettings.h"
#include "game/frontend/Sensitivity.h"
#include "game/frontend/Sound.h"
#include "game/frontend/Splash.h"
#include "game/frontend/Turntable.h"
#include "game/frontend/auto_disable.h"
#include "game/services/RewardHook.h"

// Private fields, registered for content files and the console.
struct GarrageFields {
  // The access check on a private member happens where its pointer is formed, so the pointer is
  // taken inside this struct, which Garrage names as a friend; the registration function below can
  // then use it without being a friend itself. The struct has to stay outside namespace furrow,
  // because the friend declaration in the global class Garrage means the global GarrageFields.
  static constexpr auto count = &Garrage::count;
  // Garrage::update assigns this afresh from prices, so a value written from outside lasts only
  // until the next frame's update, and a Buy in between would charge it.
  static constexpr auto currCarPrice = &Garrage::currCarPrice;
};
// Same arrangement for LevelsScrollbar, which has its own friend declaration for this name.
struct LevelsScrollbarFields {
  static constexpr auto flag = &LevelsScrollbar::flag;
};

namespace furrow {

// Each add call ties a C++ type to a name and returns a builder, on which field and op calls chain
// a string to a member pointer. The strings are separate from the C++ identifiers: renaming a
// member forces a change to the pointer here but leaves the string, and so the name that content
// uses, as it was. Public members are named directly; private ones go through the structs above.
void registerFrontendTypes(eng::TypeRegistry& t) {
  t.add<Splash>("Splash")
      .field("time", &Splash::time)
      .field("privacyPanel", &Splash::privacyPanel)
      .field("loadingAnim", &Splash::loadingAnim)
      .op("Close", &Splash::Close)
      .op("EnablePrivacy", &Splash::EnablePrivacy)
      .op("LoadMenu", &Splash::LoadMenu)
      .op("setPlayerpref", &Splash::setPlayerpref)
      .op("OpenPrivacyPolicy", &Splash::OpenPrivacyPolicy);

  // leaveForGarage is private and has no entry; the ops Play and Garragebtn both lead to it. The
  // op FirstTime runs the first-run initialisation outright, without the test of the saved
  // FirstTime value that onEnable and start make before calling it. A music source set through the
  // field is replaced when start looks up the shared one.
  t.add<Main_Menu>("Main_Menu")
      .field("SelectionPanel", &Main_Menu::SelectionPanel)
      .field("quitPanel", &Main_Menu::quitPanel)
      .field("settingsPanel", &Main_Menu::settingsPanel)
      .field("TotalEarning", &Main_Menu::TotalEarning)
      .field("soundB", &Main_Menu::soundB)
      .field("musicB", &Main_Menu::musicB)
      .field("music", &Main_Menu::music)
      .op("Play", &Main_Menu::Play)
      .op("Garragebtn", &Main_Menu::Garragebtn)
      .op("Settings", &Main_Menu::Settings)
      .op("BackFromSettings", &Main_Menu::BackFromSettings)
      .op("IncSound", &Main_Menu::IncSound)
      .op("DecSound", &Main_Menu::DecSound)
      .op("IncMusic", &Main_Menu::IncMusic)
      .op("DecMusic", &Main_Menu::DecMusic)
      .op("Exit", &Main_Menu::Exit)
      .op("Quit_Yes", &Main_Menu::Quit_Yes)
      .op("Quit_No", &Main_Menu::Quit_No)
      .op("More", &Main_Menu::More)
      .op("Privacy", &Main_Menu::Privacy)
      .op("RateUs", &Main_Menu::RateUs)
      .op("FirstTime", &Main_Menu::FirstTime);
  // Statics belong to the class and not to one component, so they are registered apart from the
  // field chain, under a name qualified by the type. This one is reassigned on every activation of
  // a Main_Menu.
  t.addStatic("Main_Menu.instance", &Main_Menu::instance);

  // The volume names repeat those of Main_Menu, but the entries point at Sensitivity's own
  // members, so a change to one type's list does not carry over to the other.
  t.add<Sensitivity>("Sensitivity")
      .field("soundB", &Sensitivity::soundB)
      .field("musicB", &Sensitivity::musicB)
      .field("music", &Sensitivity::music)
      .op("IncSound", &Sensitivity::IncSound)
      .op("DecSound", &Sensitivity::DecSound)
      .op("IncMusic", &Sensitivity::IncMusic)
      .op("DecMusic", &Sensitivity::DecMusic);

  // Only the five value texts are fields. The settings themselves sit in the private settings_,
  // which onEnable fills from the store, so they are changed through the ops and not by writing a
  // field.
  t.add<GameSettings>("GameSettings")
      .field("controlsValue", &GameSettings::controlsValue)
      .field("steeringValue", &GameSettings::steeringValue)
      .field("cameraValue", &GameSettings::cameraValue)
      .field("qualityValue", &GameSettings::qualityValue)
      .field("shadowsValue", &GameSettings::shadowsValue)
      .op("ControlsToggle", &GameSettings::ControlsToggle)
      .op("SteeringDown", &GameSettings::SteeringDown)
      .op("SteeringUp", &GameSettings::SteeringUp)
      .op("CameraDown", &GameSettings::CameraDown)
      .op("CameraUp", &GameSettings::CameraUp)
      .op("QualityDown", &GameSettings::QualityDown)
      .op("QualityUp", &GameSettings::QualityUp)
      .op("ShadowsToggle", &GameSettings::ShadowsToggle);

  t.add<Sound>("Sound")
      .field("obj", &Sound::obj)
      .op("OnPressed", &Sound::OnPressed)
      .op("OnReleased", &Sound::OnReleased)
      .op("break_pointer", &Sound::break_pointer);

  // The keys field holds eng::Key values, which content spells as names: the Codec<Key> in
  // KeyShortcut.h turns "enter" into Key::Enter and rejects a name it does not know. Trigger is
  // the registered form of work, without its bool result.
  t.add<KeyShortcut>("KeyShortcut").field("keys", &KeyShortcut::keys).op("Trigger", &KeyShortcut::Trigger);

  t.add<Turntable>("Turntable").field("degreesPerSecond", &Turntable::degreesPerSecond);
  t.add<auto_disable>("auto_disable").field("time", &auto_disable::time).op("disable_panel", &auto_disable::disable_panel);

  // The builder is kept in a variable here because one more op is added through ms.info() after
  // the chain ends.
  auto ms = t.add<MissionSelection>("MissionSelection");
  // Several names differ by little and stand for separate members: rewardedBtns and RewardBtns, or
  // onrewardComplete, OnRewardedCompleted and onRewardedVideoCompleted. Check the exact spelling
  // before binding to one.
  ms.field("SelectionPanel", &MissionSelection::SelectionPanel)
      .field("loadingScreen", &MissionSelection::loadingScreen)
      .field("loadingBar", &MissionSelection::loadingBar)
      .field("TotalEarning", &MissionSelection::TotalEarning)
      .field("panels", &MissionSelection::panels)
      .field("Buttons", &MissionSelection::Buttons)
      .field("rewardedBtns", &MissionSelection::rewardedBtns)
      .field("lockbtn", &MissionSelection::lockbtn)
      .field("numlock", &MissionSelection::numlock)
      .field("RewardBtns", &MissionSelection::RewardBtns)
      .field("Levels", &MissionSelection::Levels)
      .field("Lock", &MissionSelection::Lock)
      .field("ChallengePanel", &MissionSelection::ChallengePanel)
      .field("DayNightPanel", &MissionSelection::DayNightPanel)
      .field("Night_ModePanel", &MissionSelection::Night_ModePanel)
      .field("connectivityUrl", &MissionSelection::connectivityUrl)
      .op("DayNight", &MissionSelection::DayNight)
      .op("challengeDay", &MissionSelection::challengeDay)
      .op("challengeNight", &MissionSelection::challengeNight)
      .op("ModeSelected", &MissionSelection::ModeSelected)
      .op("PanelBack", &MissionSelection::PanelBack)
      .op("LevelSelected", &MissionSelection::LevelSelected)
      .op("Back", &MissionSelection::Back)
      .op("CrossVehicles", &MissionSelection::CrossVehicles)
      .op("CrossMode", &MissionSelection::CrossMode)
      .op("CrossOffroadLevels", &MissionSelection::CrossOffroadLevels)
      .op("CrossCityLevels", &MissionSelection::CrossCityLevels)
      .op("Play", &MissionSelection::Play)
      .op("rewardbtn_pressed", &MissionSelection::rewardbtn_pressed)
      .op("videounlockbtn", &MissionSelection::videounlockbtn)
      .op("ShowConsoliRewarded", &MissionSelection::ShowConsoliRewarded)
      .op("onrewardComplete", &MissionSelection::onrewardComplete)
      .op("OnRewardedCompleted", &MissionSelection::OnRewardedCompleted)
      .op("onRewardedVideoCompleted", &MissionSelection::onRewardedVideoCompleted)
      .op("Unlocking", &MissionSelection::Unlocking);
  // A binding or the console starts the loading routine by name. The
  // connectivity check takes a callback, so only code can start it.
  ms.info().ops["AsynchronousLoad"] =
      eng::OpInfo{"AsynchronousLoad", eng::ArgKind::String, [](eng::Component& c, int, const std::string& scene) {
                    // The entry is stored among MissionSelection's own ops, which is what entitles
                    // this unchecked cast; copying the lambda to another type's table would break
                    // it. The unnamed int goes unused since the op is declared to take a string.
                    auto& m = static_cast<MissionSelection&>(c);
                    // What AsynchronousLoad returns is handed to startRoutine on the same
                    // component, under the routine's name. That extra step is why this op needs a
                    // lambda where the others pass a plain member pointer.
                    m.startRoutine(m.AsynchronousLoad(scene), "AsynchronousLoad");
                  }};
  t.addStatic("MissionSelection.instance", &MissionSelection::instance);
  // A static too, so one value is shared by all MissionSelection components.
  t.addStatic("MissionSelection.num", &MissionSelection::num);

  // LevelRecord reads level only in onEnable, so a new value written while the button is showing
  // does not move the mark until the next activation.
  t.add<LevelRecord>("LevelRecord").field("level", &LevelRecord::level).field("wonMark", &LevelRecord::wonMark);

  // onEnable passes the string "abc" to invoke, so keep that spelling and this op's name alike.
  // Running the op by hand sets flag and ends the hold on the scrollbar early.
  t.add<LevelsScrollbar>("LevelsScrollbar")
      .field("sb", &LevelsScrollbar::sb)
      .field("flag", LevelsScrollbarFields::flag)
      .op("abc", &LevelsScrollbar::abc);

  // Writing count alone switches the specification panel and the price at the next update, but not
  // the display model, which changes through ActiveVehicles. Entries 0 to 3 of prices are likewise
  // overwritten on each update.
  t.add<Garrage>("Garrage")
      .field("MissionSelectionPanel", &Garrage::MissionSelectionPanel)
      .field("MainMenuPanel", &Garrage::MainMenuPanel)
      .field("count", GarrageFields::count)
      .field("TractorsFolder", &Garrage::TractorsFolder)
      .field("tractors", &Garrage::tractors)
      .field("specs", &Garrage::specs)
      .field("prices", &Garrage::prices)
      .field("nextBtn", &Garrage::nextBtn)
      .field("buyBtn", &Garrage::buyBtn)
      .field("lockPic", &Garrage::lockPic)
      .field("currCarPrice", GarrageFields::currCarPrice)
      .field("price", &Garrage::price)
      .field("TotalEarning", &Garrage::TotalEarning)
      .field("cashDialog", &Garrage::cashDialog)
      .field("UnlockTractorReward", &Garrage::UnlockTractorReward)
      .field("UnlockTractorReward2", &Garrage::UnlockTractorReward2)
      .field("UnlockTractorReward3", &Garrage::UnlockTractorReward3)
      .op("LeftArrow", &Garrage::LeftArrow)
      .op("RightArrow", &Garrage::RightArrow)
      .op("Select_Sniper", &Garrage::Select_Sniper)
      .op("Buy", &Garrage::Buy)
      .op("Ok", &Garrage::Ok)
      .op("Next", &Garrage::Next)
      .op("Back", &Garrage::Back)
      .op("OnDisableTween", &Garrage::OnDisableTween)
      .op("ActiveVehicles", &Garrage::ActiveVehicles)
      .op("HideAllVehicles", &Garrage::HideAllVehicles);
  // Assigned in Garrage::start, not on each activation as Main_Menu.instance is.
  t.addStatic("Garrage.Instance", &Garrage::Instance);

  t.add<RewardManager>("RewardManager")
      .field("_ID", &RewardManager::_ID)
      .field("coinText", &RewardManager::coinText)
      .op("OnEndRewardedAds", &RewardManager::OnEndRewardedAds);
  // The lambda below captures nothing and reads this static at the moment of the grant, so no
  // manager has to exist yet when the types are registered.
  t.addStatic("RewardManager.Instance", &RewardManager::Instance);
  // A rewarded video watched to its end is granted by the dispatcher created last.
  setRewardGranted([] { RewardManager::Instance->OnEndRewardedAds(); });
  t.add<RewardedVideoButton>("RewardedVideoButton").op("ShowVideo", &RewardedVideoButton::ShowVideo);
  // ID here and _ID on RewardManager are separate fields.
  t.add<IdSetter>("IdSetter").field("ID", &IdSetter::ID).op("GetId", &IdSetter::GetId);
}

}  // namespace furrow
