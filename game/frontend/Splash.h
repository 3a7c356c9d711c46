// The splash scene's one component: on the first launch it shows the
// privacy notice and waits for the player to accept it; on every later
// launch it shows the loading animation and moves on. Both paths end by
// loading "Menu". Acceptance is kept under "privace_once".
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class Splash : public eng::Component {
 public:
  float time = 2.0f;                   // seconds from accepting the notice to loading "Menu"
  eng::Ref<eng::Object> privacyPanel;  // the notice; its Animator has "enablePanel" and "disablePanel"
  eng::Ref<eng::Object> loadingAnim;   // hidden until the splash moves on

  void awake() override;

  void Close();
  void EnablePrivacy();
  void LoadMenu();
  void setPlayerpref();
  // The notice's link: opens the privacy policy in the browser.
  void OpenPrivacyPolicy();
};
