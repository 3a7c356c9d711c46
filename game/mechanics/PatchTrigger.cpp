/*
 * Handles an implement's touch in one pass: the patch disables its own collider, changes its look,
 * then updates the count and bar on the shared Manager. Spraying and harvesting also enable the
 * child tweens, which a delayed callback later switches off.
 */
#include "game/mechanics/PatchTrigger.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "game/mechanics/Manager.h"
#include "kits/tween/ScaleTween.h"

void PatchTrigger::retireTweens() {
  bool growing = false;
  for (size_t i = 0; i < 4 && i < object().childCount(); ++i)
    if (auto* tween = object().child(i).getComponent<kit::ScaleTween>()) {
      if (tween->playing()) growing = true;
      else tween->setEnabled(false);
    }
  // Tweens still playing at this check get another one 0.1 s later, repeated until none is left
  // playing.
  if (growing)
    invokeAfter(
        0.1, [this] { retireTweens(); }, eng::TimeKind::Game, "PatchTrigger.retireTweens");
}

bool PatchTrigger::isImplementTag(std::string_view t) {
  return t == "Plougher" || t == "Seeder" || t == "Sprayer" || t == "Harvester";
}

void PatchTrigger::onTriggerEnter(eng::Object& other) {
  const std::string& tag = other.tag();
  if (!isImplementTag(tag)) return;
  eng::Object& patch = object();
  patch.requireComponent<eng::BoxCollider>("box collider").setEnabled(false);
  eng::MeshRenderer& renderer = patch.requireComponent<eng::MeshRenderer>("mesh renderer");
  renderer.setEnabled(true);
  if (tag == "Seeder") {
    patch.setEulerAngles(eng::Vec3(0, 90, 0));
    renderer.material = Manager::instance->SeederMat;
  } else if (tag == "Sprayer" || tag == "Harvester") {
    double longest = 0;
    for (size_t i = 0; i < 4; ++i) {
      eng::Object& c = patch.child(i);
      kit::ScaleTween& tween = c.requireComponent<kit::ScaleTween>("scale tween");
      tween.setEnabled(true);
      // The slowest child sets the wait: a delay of 0.2 and a duration of 0.5 give 0.7, so the
      // first check comes at 0.75 s.
      longest = std::max(longest, static_cast<double>(tween.delay + tween.duration));
    }
    // A grown plant keeps its scale; its finished tween then leaves the
    // frame's update list, so a worked patch costs nothing per frame.
    invokeAfter(
        longest + 0.05, [this] { retireTweens(); }, eng::TimeKind::Game, "PatchTrigger.retireTweens");
  }
  Manager& field = Manager::instance.get();
  field.patchesDone += 1;
  // Both counts are floats, so the fraction survives: 30 of 120 patches fill the bar to 0.25.
  field.pBar->fillAmount = field.patchesDone / field.totalPatches;
}
