// The main menu panel of "Menu": first-run values, the top banner, the way
// to the garage, the settings panel with the sound and music bars, three
// outbound links, the quit confirmation and the coin balance.
#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class Main_Menu : public eng::Component {
 public:
  static eng::Ref<Main_Menu> instance;  // published on every activation

  eng::Ref<eng::Object> SelectionPanel;  // the garage panel, carries Garrage
  eng::Ref<eng::Object> quitPanel;
  eng::Ref<eng::Object> settingsPanel;
  eng::Ref<eng::Text> TotalEarning;  // coin balance
  eng::Ref<eng::Image> soundB;       // fill amount = listener volume, 0..1
  eng::Ref<eng::Image> musicB;       // fill amount = music volume, 0..1
  eng::Ref<eng::AudioSource> music;  // looked up on the first frame ("AudioSource")

  void onEnable() override;
  void start() override;
  void update() override;

  void Play();
  void Garragebtn();
  void Settings();
  void BackFromSettings();
  void IncSound();
  void DecSound();
  void IncMusic();
  void DecMusic();
  void Exit();
  void Quit_Yes();
  void Quit_No();
  void More();
  void Privacy();
  void RateUs();
  void FirstTime();

 private:
  void leaveForGarage();
};
