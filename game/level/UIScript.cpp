/*
 * Carries one level from its setup through objective, pause and outcome to the load of the next
 * scene. awake reads the chosen level, vehicle and environment from General and the saved
 * preferences and places everything; start then fetches the reward and the objective text, which
 * ShowObjective needs. The outcome and pause panels freeze the game with time scale 0 and a paused
 * audio listener, so work that must go on under them uses real time or waits by frames. Methods
 * run through invoke are named by string, so renaming one means changing its string too.
 */
#include "game/level/UIScript.h"

#include <climits>
#include <cstdint>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Content.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/level/LevelIndex.h"
#include "game/progress/EnableRespectivePanel.h"
#include "game/progress/General.h"
#include "game/progress/PrefKeys.h"
#include "game/progress/SceneObjects.h"
#include "game/services/AdsManager.h"
#include "game/services/Analytics.h"
#include "game/services/StorePage.h"
#include "game/services/BrowserNotice.h"

eng::Ref<UIScript> UIScript::instance;

using furrow::at;
namespace keys = furrow::keys;

namespace {

// Takes the direct children in scene order, so position i in the result is child i. The callers
// index these lists by level, which makes the order under each parent part of the level data.
std::vector<eng::Ref<eng::Object>> childrenOf(eng::Object& parent) {
  std::vector<eng::Ref<eng::Object>> out;
  out.reserve(parent.childCount());
  for (size_t i = 0; i < parent.childCount(); ++i) {
    eng::Object& c = parent.child(i);
    out.emplace_back(&c, c.path());
  }
  return out;
}

// Byte length of the UTF-8 sequence that starts with lead.
size_t utf8Length(unsigned char lead) {
  // The high bits of the lead byte give the length: 0xC3 masked with 0xE0 is 0xC0, so that
  // character takes 2 bytes.
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;  // a stray byte counts as one character
}

}  // namespace

// ============================================================ setup

void UIScript::awake() {
  eng::PrefStore& prefs = rt().prefs();
  TotalEarningpaused->text = std::to_string(prefs.getInt(keys::TotalScore));
  TotalEarningsetting->text = std::to_string(prefs.getInt(keys::TotalScore));
  ChangeSkyBox();
  rt().setTimeScale(1);
  instance = eng::Ref<UIScript>(this, "UIScript.instance");
  walking_object->setActive(false);
  // Assigned on every creation, so other values given to these two fields earlier are lost. They
  // must be set before the tractor is placed below.
  t1y = 0.53f;
  t2y = 0.41f;

  int env = prefs.getInt(keys::Env);
  eng::Object& tmpl = env != 0 ? environment_2.get() : environment_1.get();
  // Placed at the template's own world pose; only the environment in use is
  // built, once, into the copy (the template itself stays unbuilt).
  rt().content().instantiateDeferred(tmpl);
  walking_object->setActive(env == 0);

  const int level = General::CurrentLevel;
  levels = childrenOf(LevelsParent.get());
  // Each level root is a deferred instance of its level file: only the
  // chosen one is built, the others stay empty and switched off.
  eng::Object& levelRoot = at(levels, level, "levels").get();
  rt().content().buildDeferred(levelRoot);
  levelRoot.setActive(true);

  eng::Object& trolley = eng::require(rt().findWithTag("static_trolly"), "object tagged 'static_trolly'");
  trolley.child(static_cast<size_t>(furrow::variantChild(level, 0))).setActive(true);

  int v = prefs.getInt(keys::SelectedVehicle);
  // Child 6 of the tractor holds its level variants, so reordering a tractor's children would
  // switch on the wrong object.
  at(tractorArr, v, "tractorArr")->child(6).child(static_cast<size_t>(furrow::variantChild(level, 4))).setActive(true);

  POS = childrenOf(posParent.get());
  posFarmer = childrenOf(farmerPOSParent.get());

  eng::Object& farmerMark = at(posFarmer, level, "posFarmer").get();
  farmer->setEulerAngles(farmerMark.eulerAngles());
  farmer->setPosition(farmerMark.position());

  v = prefs.getInt(keys::SelectedVehicle);
  eng::Object& mark = at(POS, level, "POS").get();
  // The tractor copies the marker's local position, while the farmer above is placed in world
  // space. The tractor lands on its marker only if its parent and posParent share the same frame.
  eng::Vec3 m = mark.localPosition();
  // With a marker at height 1.0, tractors 0 and 1 stand at 1.0, tractor 2 at 1.53 and tractor 3 at
  // 1.41. An index above 3 would get the marker's rotation but keep its own position.
  if (v == 0 || v == 1) at(tractorArr, v, "tractorArr")->setLocalPosition(m);
  else if (v == 2) at(tractorArr, v, "tractorArr")->setLocalPosition(eng::Vec3(m.x, m.y + t1y, m.z));
  else if (v == 3) at(tractorArr, v, "tractorArr")->setLocalPosition(eng::Vec3(m.x, m.y + t2y, m.z));
  eng::Object& tractor = at(tractorArr, v, "tractorArr").get();
  tractor.setEulerAngles(mark.eulerAngles());
  tractor.setActive(true);

  // Until this runs the tractor is left as the scene has it; MakeStatic then makes it kinematic,
  // so forces no longer move it.
  invoke("MakeStatic", 0.5);
}

void UIScript::onEnable() {
  const int level = General::CurrentLevel;
  eng::Text& banner = levelTextInGamePlay->requireComponent<eng::Text>("text");
  // Numbering starts again with the second group: index 14 shows 15, index 15 shows 1 and index 24
  // shows 10. Outside 0 to 24 the banner keeps its scene text.
  if (level >= 0 && level <= 14) banner.text = "LEVEL NO. " + std::to_string(level + 1);
  else if (level >= 15 && level <= 24) banner.text = "LEVEL NO. " + std::to_string(level - 14);
  levelTextInGamePlay->setActive(true);
  invoke("levelTxtOff", 1.2);
}

void UIScript::start() {
  eng::AudioListener::setPause(rt(), false);
  loadingScreenBG->setActive(false);
  const int level = General::CurrentLevel;
  score = at(scoreArray, level, "scoreArray");
  objText->text = at(objTextArray, level, "objTextArray");
  // The label is both the source and the target of the typing: its text is saved in message and
  // then cleared, so that TypeText can append to an empty label.
  textComp = objText;
  message = textComp->text;
  textComp->text = "";
  tictic = eng::Ref<eng::AudioSource>(getComponent<eng::AudioSource>(), "tick sound on " + object().path());
  // Locked until TypeText has typed the last character, so the objective can't be dismissed
  // halfway.
  btn_okay->requireComponent<eng::Button>("button").interactable = false;
}

void UIScript::update() {
  // Only the selected tractor's arrow is switched or turned; the arrows of the other tractors keep
  // their state.
  eng::Object& arrow = at(arrowOfTractor, rt().prefs().getInt(keys::SelectedVehicle), "arrowOfTractor").get();
  if (!General::isLookTrolly) {
    arrow.setActive(false);
    return;
  }
  arrow.setActive(true);
  eng::Object* trolley = lookedAtTrolley_.raw();
  if (!trolley || !trolley->activeInHierarchy() || trolley->tag() != "static_trolly") {
    trolley = &eng::require(rt().findWithTag("static_trolly"), "object tagged 'static_trolly'");
    lookedAtTrolley_ = eng::Ref<eng::Object>(trolley, "standing trolley");
  }
  arrow.lookAt(trolley->position());
}

// An index other than 0 or 1 leaves the current sky in place and is still logged.
void UIScript::ChangeSkyBox() {
  const int index = General::dayNightSkyBoxIndex;
  if (index == 0) furrow::applySkybox(rt(), daySkyBox);
  else if (index == 1) furrow::applySkybox(rt(), nightSkyBox);
  rt().log().write("Val =" + std::to_string(index));
}

void UIScript::MakeStatic() {
  furrow::setKinematic(at(tractorArr, rt().prefs().getInt(keys::SelectedVehicle), "tractorArr").get(), true);
}

void UIScript::levelTxtOff() { levelTextInGamePlay->setActive(false); }

// Needs start to have run, since message and textComp are filled there. TypeText appends without
// clearing, so this is meant for one call per level.
void UIScript::ShowObjective() {
  startRoutine(TypeText(), "TypeText");
  objective->setActive(true);
}

eng::Routine UIScript::TypeText() {
  // The objective as it is now; later changes to message do not reach this run.
  const std::string text = message;
  size_t i = 0;
  while (i < text.size()) {
    size_t n = utf8Length(static_cast<unsigned char>(text[i]));
    // Text that ends inside a sequence is cut to what is left: a 2-byte lead as the last byte
    // gives n = 1, so i ends exactly at the text's size.
    if (i + n > text.size()) n = text.size() - i;
    // Characters beyond the basic plane are two 16-bit units: two ticks, and
    // the character appears whole with the second.
    int units = n == 4 ? 2 : 1;
    for (int u = 0; u < units; ++u) {
      if (u == units - 1) textComp->text += text.substr(i, n);
      tictic->play();
      co_await eng::waitSeconds(letterPause);
    }
    i += n;
  }
  btn_okay->requireComponent<eng::Button>("button").interactable = true;
}

void UIScript::BtnOk() {
  furrow::playClick(rt());
  rt().setTimeScale(1);
  objective->setActive(false);
  furrow::musicSource(rt()).setEnabled(true);
}

// ============================================================ outcome

void UIScript::SuccessFunction() {
  // The reward is shown in the label at once, but the coins are added only when Dia_Success runs a
  // second later.
  invoke("Dia_Success", 1.0);
  scoreText->text = std::to_string(score);
}

void UIScript::FailFunction() { invoke("Dia_Failed", 0.5); }

void UIScript::Dia_Success() {
  eng::PrefStore& prefs = rt().prefs();
  const int level = General::CurrentLevel;
  eng::AudioListener::setPause(rt(), true);
  // Real time is needed because the time scale drops to 0 below, and a delay in game time would
  // then not elapse.
  invoke("ShowRatePopup", 1.25, eng::TimeKind::Real);
  // 0 opens the next level. This lock is kept apart from UnlockedLevels, which Btn_Next raises.
  if (level <= 24) prefs.setInt(keys::levelLock(level + 1), 0);
  if (level >= 0 && level <= 24) prefs.setInt(keys::levelWon(level), 1);  // the level grid's won mark
  rt().log().write("Lvl Comp pref : " + std::to_string(prefs.getInt(keys::levelLock(level))));
  dia_success->setActive(true);
  // Each call pays the score again, so a win must get here once.
  prefs.setInt(keys::TotalScore, furrow::addCoins(prefs.getInt(keys::TotalScore), score));
  TotalEarning->text = std::to_string(prefs.getInt(keys::TotalScore));
  rt().setTimeScale(0);
  furrow::askInterstitial();
  furrow::Analytics::logEvent("Level Complete", "Level No. ", static_cast<int64_t>(level));
  furrow::Analytics::logEvent(furrow::Analytics::kLevelUp, furrow::Analytics::kLevelParam, static_cast<int64_t>(level));
  if (level >= 1 && level <= 6) furrow::Analytics::logEvent("Level_" + std::to_string(level) + "_Complete");
}

void UIScript::Dia_Failed() {
  rt().setTimeScale(0);
  eng::AudioListener::setPause(rt(), true);
  dia_failed->setActive(true);
  furrow::askInterstitial();
  furrow::Analytics::logEvent("Level_Failed", "Level_No ", static_cast<int64_t>(General::CurrentLevel));
}

void UIScript::ShowRatePopup() {
  // Asks only after levels with an even index (0, 2, 4 and so on), and no longer once Stars has
  // stored GameRated.
  if (General::CurrentLevel % 2 != 0 || rt().prefs().getInt(keys::GameRated) != 0) return;
  rateUsPopup->setActive(true);
}

void UIScript::Stars(int num) {
  eng::PrefStore& prefs = rt().prefs();
  for (size_t i = 0; i < stars.size(); ++i) {
    prefs.setInt(keys::GameRated, 1);
    if (static_cast<int>(i) < num) stars[i]->setActive(true);
  }
  // num must be at least 1, as a rating of 1 uses element 0.
  at(emojis, num - 1, "emojis")->setActive(true);
  prefs.setInt(keys::GameRated, 1);
  rateGroup->setActive(false);
  rateUsResponse->text = "Thank You!";
  // With 4 or more the popup closes after 0.5 s and the store page opens at 1.2 s; a lower rating
  // only closes the popup. Both delays are real time because the game is still frozen under the
  // success panel.
  if (num >= 4) {
    invoke("RateUs", 1.2, eng::TimeKind::Real);
    invoke("NoThanks", 0.5, eng::TimeKind::Real);
  } else {
    invoke("NoThanks", 1.25, eng::TimeKind::Real);
  }
}

void UIScript::RateUs() { furrow::openOutsideAddress(rt(), furrow::storePageAddress()); }

void UIScript::NoThanks() { rateUsPopup->setActive(false); }

void UIScript::Btn_Next() {
  furrow::playClick(rt());
  rt().setTimeScale(1);
  eng::PrefStore& prefs = rt().prefs();
  const int level = General::CurrentLevel;
  const int unlocked = prefs.getInt(keys::UnlockedLevels);
  General::CurrentLevel = level + 1;
  // The count only rises and stops at 15. Finishing level 3 with 3 unlocked stores 4, replaying
  // level 1 with 5 unlocked changes nothing, and level 16 with 15 unlocked stores 15 again.
  if (level >= unlocked) prefs.setInt(keys::UnlockedLevels, level + 1 >= 15 ? 15 : level + 1);
  // 15 and 25 are the indices just past the two level groups, so the player goes back to the menu
  // there. Otherwise the same scene is loaded again and its awake reads the raised CurrentLevel.
  if (General::CurrentLevel == 15 || General::CurrentLevel == 25) {
    EnableRespectivePanel::menuPanelNum = 3;
    StartAsynchronousLoad("Menu");
  } else {
    rt().loadScene("GamePlay");
  }
  loadingScreenBG->setActive(true);
  eng::AudioListener::setPause(rt(), false);
  rt().log().write(std::to_string(General::CurrentLevel));
}

// ============================================================ pause and leaving

void UIScript::Btn_Paused() {
  furrow::playClick(rt());
  eng::AudioListener::setPause(rt(), true);
  furrow::musicSource(rt()).setEnabled(false);
  PauseFunction();
  furrow::askInterstitial();
}

// Covers just the clock and the panel; sound, music and the ad request belong to Btn_Paused.
void UIScript::PauseFunction() {
  rt().setTimeScale(0);
  dia_pause->setActive(true);
}

void UIScript::Btn_Resume() {
  // Btn_Resume has to undo everything Btn_Paused and PauseFunction stop: listener, music, clock
  // and panel. Anything new stopped there needs its counterpart here.
  eng::AudioListener::setPause(rt(), false);
  furrow::playClick(rt());
  furrow::musicSource(rt()).setEnabled(true);
  rt().setTimeScale(1);
  dia_pause->setActive(false);
}

void UIScript::Btn_Settings() {
  furrow::playClick(rt());
  dia_settings->setActive(true);
}

void UIScript::Settings_Back() {
  furrow::playClick(rt());
  dia_settings->setActive(false);
}

void UIScript::Btn_Restart() {
  furrow::playClick(rt());
  rt().setTimeScale(1);
  StartAsynchronousLoad("GamePlay");
  loadingScreenBG->setActive(true);
  eng::AudioListener::setPause(rt(), false);
}

void UIScript::Btn_MainMenu() {
  furrow::playClick(rt());
  // A static, so the value outlives this scene and is still set when the menu loads.
  EnableRespectivePanel::menuPanelNum = 1;
  rt().setTimeScale(1);
  StartAsynchronousLoad("Menu");
  loadingScreenBG->setActive(true);
  eng::AudioListener::setPause(rt(), false);
  furrow::askInterstitial();
}

void UIScript::BtnLevels() {
  furrow::playClick(rt());
  EnableRespectivePanel::menuPanelNum = 3;
  StartAsynchronousLoad("Menu");
  loadingScreenBG->setActive(true);
  eng::AudioListener::setPause(rt(), false);
}

void UIScript::VehicleSelection() {
  furrow::playClick(rt());
  EnableRespectivePanel::menuPanelNum = 2;
  StartAsynchronousLoad("Menu");
  loadingScreenBG->setActive(true);
  eng::AudioListener::setPause(rt(), false);
}

void UIScript::StartAsynchronousLoad(std::string scene) {
  startRoutine(AsynchronousLoad(std::move(scene)), "AsynchronousLoad");
}

// scene is taken by value because the routine outlives the call that starts it; a reference could
// dangle after the first wait.
eng::Routine UIScript::AsynchronousLoad(std::string scene) {
  co_await eng::waitNextFrame();
  std::shared_ptr<eng::AsyncLoad> load = rt().loadSceneAsync(scene);
  load->allowSceneActivation = false;
  while (!load->isDone()) {
    loadingBar->fillAmount = loadingBar->fillAmount + load->progress();
    // Activation is held back until the load reports 0.9. The comparison is exact, so it relies on
    // the loader reporting that very float.
    if (load->progress() == 0.9f) load->allowSceneActivation = true;
    // Waiting by frames rather than seconds keeps the loop independent of the time scale.
    co_await eng::waitNextFrame();
  }
}

void UIScript::LoadTheLevel(int a) {
  loadingScreenBG->setActive(true);
  startRoutine(LoadLevelWithRealProgressBar(a), "LoadLevelWithRealProgressBar");
}

eng::Routine UIScript::LoadLevelWithRealProgressBar(int a) {
  // Kept in a member, so the handle outlives this short routine. The load activates by itself and
  // the loading bar is not moved here.
  async = rt().loadSceneAsync(a);
  async->allowSceneActivation = true;
  co_await eng::waitNextFrame();
}
