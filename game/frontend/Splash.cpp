/*
 * Picks the privacy notice or the loading animation from one stored flag, then moves on through
 * delayed calls named by string.
 */
#include "game/frontend/Splash.h"

#include "engine/animation/Animator.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "game/frontend/Links.h"
#include "game/progress/PrefKeys.h"
#include "game/progress/SceneObjects.h"
#include "game/services/BrowserNotice.h"

using namespace furrow;

void Splash::awake() {
  setPlayerpref();
  if (rt().prefs().getInt(keys::PrivacyOnce) == 0) {
    invoke("EnablePrivacy", 0.2);
  } else {
    loadingAnim->setActive(true);
    invoke("LoadMenu", 1.0);
  }
}

void Splash::setPlayerpref() {
  // Writes 0 only when the key is absent, so an earlier acceptance survives later launches.
  if (!rt().prefs().hasKey(keys::PrivacyOnce)) rt().prefs().setInt(keys::PrivacyOnce, 0);
}

void Splash::EnablePrivacy() { privacyPanel->requireComponent<eng::Animator>("animator").setBool("enablePanel", true); }

void Splash::Close() {
  privacyPanel->requireComponent<eng::Animator>("animator").setBool("disablePanel", true);
  playClick(rt());
  invoke("LoadMenu", time);
  loadingAnim->setActive(true);
  // Stored only on acceptance, so quitting with the notice open brings it back at the next launch.
  rt().prefs().setInt(keys::PrivacyOnce, 1);
}

void Splash::LoadMenu() { rt().loadScene("Menu"); }

void Splash::OpenPrivacyPolicy() {
  playClick(rt());
  openOutsideAddress(rt(), links::kPrivacyPage);
}
