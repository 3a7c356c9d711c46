/*
 * Takes the player from walking to driving. On foot, an arrow is turned towards the selected
 * tractor each frame, and the DoorTrigger volume shows or hides the door button. EnterVehicle dims
 * the screen and schedules Step1, which puts the farmer away; Step2, called through BlackPanel,
 * then brings up the driving camera, canvas and tractor. Both static instances, this one and
 * UIScript's, must be set by then.
 */
#include "game/level/TractorEntry.h"

#include "engine/animation/Animator.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "game/level/LevelBridge.h"
#include "game/level/LevelIndex.h"
#include "game/level/UIScript.h"
#include "game/progress/General.h"
#include "game/progress/PrefKeys.h"
#include "game/progress/SceneObjects.h"

eng::Ref<TractorEntry> TractorEntry::instance;

namespace {
void hideAll(std::vector<eng::Ref<eng::Object>>& points) {
  for (auto& p : points)
    if (p.alive()) p->setActive(false);
}
}  // namespace

void TractorEntry::start() {
  instance = eng::Ref<TractorEntry>(this, "TractorEntry.instance");
  num = rt().prefs().getInt(furrow::keys::SelectedVehicle);
  hideAll(personPoint);
  // A missing point is tolerated: with three points and num 3, none is shown and start() still
  // completes.
  if (num >= 0 && static_cast<size_t>(num) < personPoint.size() && personPoint[static_cast<size_t>(num)].alive())
    personPoint[static_cast<size_t>(num)]->setActive(true);
}

void TractorEntry::update() {
  if (!isLookTractor || !arrowOfPlayer.alive()) return;
  // Unlike the person points, a missing tractor entry throws here.
  arrowOfPlayer->lookAt(furrow::at(tractorArr, num, "tractorArr")->position());
}

void TractorEntry::onTriggerEnter(eng::Object& other) {
  if (other.tag() == "DoorTrigger") doorBtn->setActive(true);
}

void TractorEntry::onTriggerExit(eng::Object& other) {
  if (other.tag() == "DoorTrigger") doorBtn->setActive(false);
}

void TractorEntry::EnterVehicle() {
  if (arrowOfPlayer.alive()) arrowOfPlayer->setActive(false);
  isLookTractor = false;
  General::isLookTrolly = true;
  doorBtn->setActive(false);
  dimAnim->setActive(true);
  hideAll(personPoint);
  invoke("Step1", 0.25);
}

void TractorEntry::Step1() {
  farmer->setActive(false);
  farmerCam->setActive(false);
  // Scaled to nothing rather than deactivated, so the canvas object stays active.
  farmerCanvas->setLocalScale(eng::Vec3(0, 0, 0));
}

void TractorEntry::Step2() {
  dimAnim->setActive(false);
  // The driving camera follows the tractor stored now, taken from the level's controller.
  int v = rt().prefs().getInt(furrow::keys::SelectedVehicle);
  // The target is set before the camera is switched on, so a missing component stops the step with
  // the driving view still off.
  furrow::setDrivingCameraTarget(drivingCam.get(),
                                 furrow::at(UIScript::instance->tractorArr, v, "UIScript.tractorArr").get());
  drivingCam->setActive(true);
  drivingCanvas->setActive(true);
  eng::Object& tractor = furrow::at(tractorArr, num, "tractorArr").get();
  tractor.child(0).setActive(true);
  // The body becomes dynamic so that physics can move the tractor.
  furrow::setKinematic(tractor, false);
  // With the trigger off, it can no longer bring the door button back while driving.
  furrow::findObject(rt(), "DoorTrigger").setActive(false);
  UIScript::instance->ShowObjective();
}

// Step2 has no timer in TractorEntry; it runs when this op is called.
void BlackPanel::CallEnterFunction() { TractorEntry::instance->Step2(); }

void movingControl::run() { object().requireComponent<eng::Animator>("animator").setBool("run", true); }
void movingControl::idle() { object().requireComponent<eng::Animator>("animator").setBool("idle", true); }
void movingControl::walk() { object().requireComponent<eng::Animator>("animator").setBool("walk", true); }
