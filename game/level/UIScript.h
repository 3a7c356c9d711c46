// UIScript: the gameplay scene's controller. When created it turns the scene
// into the level chosen in the menu (sky, environment copy, level root,
// trolley variant, farmer and tractor on their start markers); it shows the
// level banner, types the objective out once the farmer has boarded, points
// the tractor's arrow at the standing trolley, takes the success and failure
// reports of the level objects, and owns the pause, settings, rating and
// leave buttons with the asynchronous loader behind the loading bar.
//
// Sections of UIScript.cpp: setup (creation, banner, first frame, objective,
// arrow), outcome (success, failure, rating, next level), pause and leaving
// (pause, settings, leave buttons, loaders).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/level/LevelBridge.h"

namespace eng {
class AudioSource;
class Text;
class Image;
class AsyncLoad;
}  // namespace eng

class UIScript : public eng::Component {
 public:
  static eng::Ref<UIScript> instance;  // set when the controller is created, never cleared

  std::vector<eng::Ref<eng::Object>> arrowOfTractor;  // one guidance arrow per tractor index
  eng::Ref<eng::AudioSource> tictic;                  // tick of the typed objective (first frame)
  float letterPause = 0.04f;                          // seconds after each typed character
  std::string message;                                // the objective still to be typed (first frame)
  eng::Ref<eng::Text> textComp;                       // receives the typed characters (first frame)
  eng::Ref<eng::Object> walking_object;               // shown only in environment 0
  eng::Ref<eng::Object> objective;
  eng::Ref<eng::Object> dia_pause;
  eng::Ref<eng::Object> dia_success;
  eng::Ref<eng::Object> dia_failed;
  eng::Ref<eng::Object> dia_settings;
  eng::Ref<eng::Object> btn_okay;         // carries the objective's OK button
  eng::Ref<eng::Object> LevelsParent;     // child i: level i's own objects
  eng::Ref<eng::Object> posParent;        // child i: level i's tractor start marker
  eng::Ref<eng::Object> farmerPOSParent;  // child i: level i's farmer start marker
  eng::Ref<eng::Object> environment_1;    // template of the off-road environment
  eng::Ref<eng::Object> environment_2;    // template of the city environment
  eng::Ref<eng::Object> farmer;
  eng::Ref<eng::Object> rateUsPopup;
  eng::Ref<eng::Object> rateGroup;
  std::vector<eng::Ref<eng::Object>> stars;
  std::vector<eng::Ref<eng::Object>> emojis;  // element r - 1 for rating r
  eng::Ref<eng::Text> objText;
  eng::Ref<eng::Text> scoreText;
  eng::Ref<eng::Text> rateUsResponse;
  std::vector<eng::Ref<eng::Object>> levels;      // rebuilt at creation from LevelsParent
  std::vector<eng::Ref<eng::Object>> POS;         // rebuilt at creation from posParent
  std::vector<eng::Ref<eng::Object>> posFarmer;   // rebuilt at creation from farmerPOSParent
  std::vector<eng::Ref<eng::Object>> tractorArr;  // every tractor, by "SelectedVehicle"
  eng::Ref<eng::Object> levelTextInGamePlay;      // the level banner, carrying a text
  int score = 0;                                  // coins this level pays (first frame)
  bool doubleRewardPaid = false;                  // the win's doubled coins (reward 23) are paid
  std::vector<std::string> objTextArray;          // objective per level index
  std::vector<int> scoreArray;                    // reward per level index, coins
  eng::Ref<eng::Text> TotalEarning;
  eng::Ref<eng::Text> TotalEarningpaused;
  eng::Ref<eng::Text> TotalEarningsetting;
  eng::Ref<eng::Object> loadingScreenBG;
  eng::Ref<eng::Image> loadingBar;
  float t1y = 0.53f;  // metres added to the marker's height for tractor 2
  float t2y = 0.41f;  // metres added to the marker's height for tractor 3
  furrow::SkyboxMaterial daySkyBox;
  furrow::SkyboxMaterial nightSkyBox;
  // The handle kept by LoadLevelWithRealProgressBar.
  std::shared_ptr<eng::AsyncLoad> async;

  // Engine-driven entry points.
  void awake() override;     // creation-time setup
  void onEnable() override;  // level banner
  void start() override;     // first-frame preparation
  void update() override;    // tractor arrow

  // Level setup.
  void ShowObjective();
  void BtnOk();
  void ChangeSkyBox();
  void MakeStatic();
  void levelTxtOff();
  eng::Routine TypeText();

  // Level outcome.
  void SuccessFunction();
  void FailFunction();
  void Dia_Success();
  void Dia_Failed();
  void ShowRatePopup();
  void Stars(int num);
  void RateUs();
  void NoThanks();
  void Btn_Next();

  // Pause, settings and leaving.
  void Btn_Paused();
  void PauseFunction();
  void Btn_Resume();
  void Btn_Settings();
  void Settings_Back();
  void Btn_Restart();
  void Btn_MainMenu();
  void BtnLevels();
  void VehicleSelection();
  eng::Routine AsynchronousLoad(std::string scene);
  void LoadTheLevel(int a);
  eng::Routine LoadLevelWithRealProgressBar(int a);
  // Starts AsynchronousLoad(scene) on this controller (the console's way in).
  void StartAsynchronousLoad(std::string scene);

 private:
  // The standing trolley the arrow last pointed at: the scene has exactly one
  // object with its tag, so it is looked up again only once this one is gone,
  // switched off or no longer tagged (not by a search of the scene a frame).
  eng::Ref<eng::Object> lookedAtTrolley_;
};
