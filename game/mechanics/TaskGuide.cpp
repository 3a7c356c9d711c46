#include "game/mechanics/TaskGuide.h"

#include <algorithm>
#include <cmath>

#include "engine/core/PrefStore.h"
#include "engine/physics/Collider.h"
#include "engine/core/Runtime.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/level/LevelIndex.h"
#include "game/level/UIScript.h"
#include "game/mechanics/BtnsController.h"
#include "game/mechanics/Manager.h"
#include "game/mechanics/Parking.h"
#include "game/mechanics/PatchTrigger.h"
#include "game/progress/PrefKeys.h"
#include "kits/vehicle/VehicleController.h"

using eng::Vec2;
using eng::Vec3;

namespace {

constexpr float kMarkerFrom = 12.0f;  // m: nearer than this the target is plain to see
constexpr float kFewLeft = 3.0f;      // patches: this many left (or a tenth) and the nearest is shown

Vec2 flat(Vec3 v) { return Vec2(v.x, v.z); }

// The tractor's implement, as the player calls it.
std::string implementOf(eng::Object& tractor) {
  for (auto& c : tractor.children()) {
    if (!c->activeSelf() || !PatchTrigger::isImplementTag(c->tag())) continue;
    if (c->tag() == "Plougher") return "plough";
    if (c->tag() == "Seeder") return "seeder";
    if (c->tag() == "Sprayer") return "sprayer";
    return "harvester";
  }
  return "implement";
}

}  // namespace

std::string TaskGuide::taskFor(Phase p, const std::string& implement, eng::Input::Device device) {
  using Device = eng::Input::Device;
  switch (p) {
    case Phase::Walk: return "Walk to the tractor";
    case Phase::GetIn:
      // The door button's label, the key or the pad button that works it.
      if (device == Device::Touch) return "Tap GET IN";
      return device == Device::Gamepad ? "GET IN (X button)" : "GET IN (E)";
    case Phase::ToTrolley: return "Back up to the trolley";
    case Phase::ToZone: return "Take the load to the parking zone";
    case Phase::InZone: return "Stay in the zone";
    case Phase::ToField: return "Drive to the field";
    case Phase::LowerImplement:
      if (device == Device::Touch) return "Lower the " + implement + " (tap LOWER)";
      return "Lower the " + implement + (device == Device::Gamepad ? " (Y button)" : " (Q)");
    case Phase::WorkField: return "Work the field";
    case Phase::Done: return "Well done!";
    case Phase::None: break;
  }
  return "";
}

void TaskGuide::update() {
  decide();
  drawOutline();
  show();
}

void TaskGuide::decide() {
  phase_ = Phase::None;
  distance_ = -1;
  if (!UIScript::instance.alive()) return;
  auto& tractors = UIScript::instance->tractorArr;
  const int v = rt().prefs().getInt(furrow::keys::SelectedVehicle);
  if (v < 0 || static_cast<size_t>(v) >= tractors.size() || !tractors[static_cast<size_t>(v)].alive()) return;
  eng::Object& tractor = tractors[static_cast<size_t>(v)].get();

  // On foot: to the nearer of the door's two volumes.
  if (farmer.alive() && farmer->activeInHierarchy()) {
    if (doorButton.alive() && doorButton->activeInHierarchy()) {
      phase_ = Phase::GetIn;
      return;
    }
    phase_ = Phase::Walk;
    const Vec3 at = farmer->position();
    float best = 1e9f;
    for (eng::Object* door : rt().findAllWithTag("DoorTrigger")) {
      if (!door->activeInHierarchy()) continue;
      float d = glm::length(flat(door->position() - at));
      if (d < best) best = d, target_ = door->position();
    }
    if (best < 1e9f) distance_ = best;
    return;
  }
  if (tractor.childCount() > 0 && !tractor.child(0).activeInHierarchy()) return;  // boarding still under way

  // Haulage: the trolley, then the zone.
  if (Parking* zone = rt().findObjectOfType<Parking>()) {
    eng::Object* point = rt().findWithTag("AttachTrigger");
    if (point && point->activeInHierarchy()) {
      phase_ = Phase::ToTrolley;
      target_ = point->position();
      Vec3 from = tractor.childCount() > 4 ? tractor.child(4).position() : tractor.position();
      distance_ = glm::length(flat(target_ - from));
      return;
    }
    if (zone->time >= zone->parkTime) {
      phase_ = Phase::Done;
      return;
    }
    target_ = zone->object().position();
    phase_ = zone->parkFlag ? Phase::InZone : Phase::ToZone;
    if (!zone->parkFlag) distance_ = glm::length(flat(target_ - tractor.position()));
    return;
  }

  // Farming: the field, then the work.
  Manager* field = Manager::instance.raw();
  if (!field || !field->object().activeInHierarchy()) return;
  if (field->areaCompleted) {
    phase_ = Phase::Done;
    return;
  }
  if (!fieldKnown_ && !field->patches.empty()) {
    fieldMin_ = Vec2(1e9f), fieldMax_ = Vec2(-1e9f);
    for (auto& p : field->patches) {
      if (!p.alive()) continue;
      // A patch is scaled to its size on the ground.
      Vec2 c = flat(p->position()), half = flat(p->localScale()) * 0.5f;
      fieldMin_ = glm::min(fieldMin_, c - half);
      fieldMax_ = glm::max(fieldMax_, c + half);
    }
    fieldKnown_ = fieldMin_.x <= fieldMax_.x;
  }
  if (!fieldKnown_) return;
  const Vec2 at = flat(tractor.position());
  const Vec2 nearest = glm::clamp(at, fieldMin_, fieldMax_);
  const float away = glm::length(at - nearest);
  BtnsController* buttons = rt().findObjectOfType<BtnsController>();
  const bool lowered = buttons && buttons->machineDownStatus;
  if (away > 4.0f) {
    phase_ = Phase::ToField;
    distance_ = away;
    target_ = Vec3(nearest.x, 0, nearest.y);
  } else {
    phase_ = lowered || field->patchesDone > 0 ? Phase::WorkField : Phase::LowerImplement;
    target_ = Vec3((fieldMin_.x + fieldMax_.x) / 2, 0, (fieldMin_.y + fieldMax_.y) / 2);
  }
  // The last few patches are hard to see among the worked ones: the
  // nearest one left becomes the target, with its distance, on the field
  // and off it (after a turn beyond its edge).
  const float left = field->totalPatches - field->patchesDone;
  if (phase_ != Phase::LowerImplement && field->patchesDone > 0 && left > 0 &&
      left <= std::max(kFewLeft, field->totalPatches * 0.1f)) {
    float best = 1e9f;
    for (auto& p : field->patches) {
      auto* trigger = p.alive() ? p->getComponent<eng::BoxCollider>() : nullptr;
      if (!trigger || !trigger->enabled()) continue;  // worked: its trigger is off
      float d = glm::length(flat(p->position()) - at);
      if (d < best) best = d, target_ = p->position();
    }
    if (best < 1e9f) distance_ = best;
  }
}

// Four bright strips round the field, just above the ground.
void TaskGuide::drawOutline() {
  if (outlined_ || !fieldKnown_) return;
  outlined_ = true;
  eng::Object& root = rt().createObject("FieldOutline");
  const Vec2 lo = fieldMin_ - Vec2(outlineWidth / 2), hi = fieldMax_ + Vec2(outlineWidth / 2);
  const Vec2 mid = (lo + hi) / 2.0f, size = hi - lo;
  struct Strip {
    Vec2 centre, size;
  };
  const Strip strips[] = {{{mid.x, lo.y}, {size.x + outlineWidth, outlineWidth}},
                          {{mid.x, hi.y}, {size.x + outlineWidth, outlineWidth}},
                          {{lo.x, mid.y}, {outlineWidth, size.y}},
                          {{hi.x, mid.y}, {outlineWidth, size.y}}};
  const float y = Manager::instance.alive() ? Manager::instance->object().position().y : 0.0f;
  for (int i = 0; i < 4; ++i) {
    eng::Object& s = rt().createObject("Edge" + std::to_string(i), &root);
    s.setPosition(Vec3(strips[i].centre.x, y + 0.03f, strips[i].centre.y));
    s.setLocalScale(Vec3(strips[i].size.x, 0.02f, strips[i].size.y));
    auto& r = s.addComponent<eng::MeshRenderer>();
    r.mesh = eng::MeshKind::Box;
    r.material.color = eng::Vec4(1.0f, 0.86f, 0.3f, 1.0f);
    r.material.emissive = 0.8f;
  }
}

void TaskGuide::show() {
  // The task's words.
  std::string implement = "implement";
  if (UIScript::instance.alive()) {
    const int v = rt().prefs().getInt(furrow::keys::SelectedVehicle);
    auto& tractors = UIScript::instance->tractorArr;
    if (v >= 0 && static_cast<size_t>(v) < tractors.size() && tractors[static_cast<size_t>(v)].alive())
      implement = implementOf(tractors[static_cast<size_t>(v)].get());
  }
  task_ = taskFor(phase_, implement, rt().input().device);
  if (phase_ == Phase::WorkField && Manager::instance.alive() && Manager::instance->totalPatches > 0) {
    int pct = static_cast<int>(std::floor(100.0f * Manager::instance->patchesDone / Manager::instance->totalPatches));
    task_ += ": " + std::to_string(std::min(pct, 100)) + " %";
  }
  bool covered = false;
  for (auto& c : covers) covered |= c.alive() && c->activeInHierarchy();
  const bool any = phase_ != Phase::None && !covered;
  if (panel.alive() && panel->activeSelf() != any) panel->setActive(any);
  if (taskText.alive()) taskText->text = task_;
  if (distanceText.alive())
    distanceText->text = distance_ >= 0 ? std::to_string(static_cast<int>(std::lround(distance_))) + " m" : "";
  if (distancePill.alive() && distancePill->activeSelf() != (distance_ >= 0)) distancePill->setActive(distance_ >= 0);
  // Without the pill the task sits in the middle of the panel.
  if (auto* rect = taskText.alive() ? taskText->object().getComponent<eng::RectTransform>() : nullptr) {
    if (!taskPlaced_) taskPlaced_ = true, taskOffset_ = rect->offset;
    rect->offset = distance_ >= 0 ? taskOffset_ : eng::Vec2(0, taskOffset_.y);
  }

  // The pillar stands at the target while there is a way to go.
  if (marker.alive()) {
    const bool shown = any && distance_ > kMarkerFrom;
    if (marker->activeSelf() != shown) marker->setActive(shown);
    if (shown) marker->setPosition(Vec3(target_.x, 0, target_.z));
  }

  // The speedometer and gear, while driving.
  kit::VehicleController* car = nullptr;
  if (UIScript::instance.alive()) {
    const int v = rt().prefs().getInt(furrow::keys::SelectedVehicle);
    auto& tractors = UIScript::instance->tractorArr;
    if (v >= 0 && static_cast<size_t>(v) < tractors.size() && tractors[static_cast<size_t>(v)].alive())
      car = tractors[static_cast<size_t>(v)]->getComponent<kit::VehicleController>();
  }
  const bool driving = car && !(farmer.alive() && farmer->activeInHierarchy()) && car->object().childCount() > 0 &&
                       car->object().child(0).activeInHierarchy() && !covered;
  if (speedPanel.alive() && speedPanel->activeSelf() != driving) speedPanel->setActive(driving);
  if (driving) {
    if (speedText.alive())
      speedText->text = std::to_string(static_cast<int>(std::lround(std::abs(car->speedKmh())))) + " km/h";
    // R while reverse is asked for: the reverse gear, or the back key (S,
    // the back pedal) in D once it has stopped the tractor and backs it up
    // (while it still brakes a forward run the badge stays D).
    const bool backing = car->gear < 0 || (car->throttle < 0 && car->forwardSpeed() < 0.5f);
    if (gearText.alive()) gearText->text = backing ? "R" : "D";
  }
}
