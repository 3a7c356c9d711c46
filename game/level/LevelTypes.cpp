/*
 * Enters the level's component classes in the engine's type registry, pairing a string name with a
 * pointer to each listed member. Fields expose data members and ops expose methods, so both can be
 * reached by name without the caller knowing the C++ class. The two static instance references are
 * entered separately under dotted names. The compiler checks the member pointers but not the
 * strings, so renaming a member in C++ does not rename it for whatever looks it up by name.
 */
#include "engine/audio/AudioSource.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/level/TractorEntry.h"
#include "game/level/UIScript.h"

namespace furrow {

// Only describes the types and creates no component. A new member that must be reachable by name
// needs its own line here, while members used directly from C++ do not: RewardManager reads and
// sets UIScript's doubleRewardPaid, which is not listed.
void registerLevelTypes(eng::TypeRegistry& t) {
  // The strings equal the member names with one exception: the op "AsynchronousLoad" is bound to
  // StartAsynchronousLoad. Keep that pair as it is when editing the list, since a lookup under the
  // method's own name would not match the registered one.
  t.add<UIScript>("UIScript")
      .field("arrowOfTractor", &UIScript::arrowOfTractor)
      .field("tictic", &UIScript::tictic)
      .field("letterPause", &UIScript::letterPause)
      .field("message", &UIScript::message)
      .field("textComp", &UIScript::textComp)
      .field("walking_object", &UIScript::walking_object)
      .field("objective", &UIScript::objective)
      .field("dia_pause", &UIScript::dia_pause)
      .field("dia_success", &UIScript::dia_success)
      .field("dia_failed", &UIScript::dia_failed)
      .field("dia_settings", &UIScript::dia_settings)
      .field("btn_okay", &UIScript::btn_okay)
      .field("LevelsParent", &UIScript::LevelsParent)
      .field("posParent", &UIScript::posParent)
      .field("farmerPOSParent", &UIScript::farmerPOSParent)
      .field("environment_1", &UIScript::environment_1)
      .field("environment_2", &UIScript::environment_2)
      .field("farmer", &UIScript::farmer)
      .field("rateUsPopup", &UIScript::rateUsPopup)
      .field("rateGroup", &UIScript::rateGroup)
      .field("stars", &UIScript::stars)
      .field("emojis", &UIScript::emojis)
      .field("objText", &UIScript::objText)
      .field("scoreText", &UIScript::scoreText)
      .field("rateUsResponse", &UIScript::rateUsResponse)
      .field("levels", &UIScript::levels)
      .field("POS", &UIScript::POS)
      .field("posFarmer", &UIScript::posFarmer)
      .field("tractorArr", &UIScript::tractorArr)
      .field("levelTextInGamePlay", &UIScript::levelTextInGamePlay)
      .field("score", &UIScript::score)
      .field("objTextArray", &UIScript::objTextArray)
      .field("scoreArray", &UIScript::scoreArray)
      .field("TotalEarning", &UIScript::TotalEarning)
      .field("TotalEarningpaused", &UIScript::TotalEarningpaused)
      .field("TotalEarningsetting", &UIScript::TotalEarningsetting)
      .field("loadingScreenBG", &UIScript::loadingScreenBG)
      .field("loadingBar", &UIScript::loadingBar)
      .field("t1y", &UIScript::t1y)
      .field("t2y", &UIScript::t2y)
      .field("daySkyBox", &UIScript::daySkyBox)
      .field("nightSkyBox", &UIScript::nightSkyBox)
      .op("ShowObjective", &UIScript::ShowObjective)
      .op("BtnOk", &UIScript::BtnOk)
      .op("ChangeSkyBox", &UIScript::ChangeSkyBox)
      .op("MakeStatic", &UIScript::MakeStatic)
      .op("levelTxtOff", &UIScript::levelTxtOff)
      .op("SuccessFunction", &UIScript::SuccessFunction)
      .op("FailFunction", &UIScript::FailFunction)
      .op("Dia_Success", &UIScript::Dia_Success)
      .op("Dia_Failed", &UIScript::Dia_Failed)
      .op("ShowRatePopup", &UIScript::ShowRatePopup)
      .op("Stars", &UIScript::Stars)
      .op("RateUs", &UIScript::RateUs)
      .op("NoThanks", &UIScript::NoThanks)
      .op("Btn_Next", &UIScript::Btn_Next)
      .op("Btn_Paused", &UIScript::Btn_Paused)
      .op("PauseFunction", &UIScript::PauseFunction)
      .op("Btn_Resume", &UIScript::Btn_Resume)
      .op("Btn_Settings", &UIScript::Btn_Settings)
      .op("Settings_Back", &UIScript::Settings_Back)
      .op("Btn_Restart", &UIScript::Btn_Restart)
      .op("Btn_MainMenu", &UIScript::Btn_MainMenu)
      .op("BtnLevels", &UIScript::BtnLevels)
      .op("VehicleSelection", &UIScript::VehicleSelection)
      .op("AsynchronousLoad", &UIScript::StartAsynchronousLoad)
      .op("LoadTheLevel", &UIScript::LoadTheLevel);
  // Passes the address of the static reference rather than its present value.
  t.addStatic("UIScript.instance", &UIScript::instance);

  // num is listed as a field, but TractorEntry::start() replaces it with the stored vehicle
  // selection, so a value set through the registry lasts only until then. tractorArr and
  // personPoint are both indexed by num and must list the tractors in the same order. Step1 is
  // also the name EnterVehicle passes to invoke(), so the string there and the one here should
  // change together.
  t.add<TractorEntry>("TractorEntry")
      .field("arrowOfPlayer", &TractorEntry::arrowOfPlayer)
      .field("isLookTractor", &TractorEntry::isLookTractor)
      .field("doorBtn", &TractorEntry::doorBtn)
      .field("dimAnim", &TractorEntry::dimAnim)
      .field("farmer", &TractorEntry::farmer)
      .field("farmerCam", &TractorEntry::farmerCam)
      .field("farmerCanvas", &TractorEntry::farmerCanvas)
      .field("drivingCam", &TractorEntry::drivingCam)
      .field("drivingCanvas", &TractorEntry::drivingCanvas)
      .field("tractorArr", &TractorEntry::tractorArr)
      .field("personPoint", &TractorEntry::personPoint)
      .field("num", &TractorEntry::num)
      .op("EnterVehicle", &TractorEntry::EnterVehicle)
      .op("Step1", &TractorEntry::Step1)
      .op("Step2", &TractorEntry::Step2);
  // The reference is assigned in TractorEntry::start(), so it has nothing to offer before that.
  t.addStatic("TractorEntry.instance", &TractorEntry::instance);

  // Has no fields because it reaches its target through TractorEntry::instance.
  t.add<BlackPanel>("BlackPanel").op("CallEnterFunction", &BlackPanel::CallEnterFunction);
  // Has no fields either: its ops act on the animator of the object that carries it.
  t.add<movingControl>("movingControl")
      .op("run", &movingControl::run)
      .op("idle", &movingControl::idle)
      .op("walk", &movingControl::walk);
}

}  // namespace furrow
