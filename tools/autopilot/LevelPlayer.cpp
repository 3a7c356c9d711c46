#include "tools/autopilot/LevelPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "game/level/TractorEntry.h"
#include "game/level/UIScript.h"
#include "game/mechanics/BtnsController.h"
#include "game/mechanics/Manager.h"
#include "game/mechanics/Parking.h"
#include "game/mechanics/PatchTrigger.h"
#include "game/mechanics/TrailerAttachScr.h"
#include "game/mechanics/Traffic.h"
#include "game/mechanics/destroy_me.h"
#include "game/progress/PrefKeys.h"
#include "kits/autopilot/SceneObstacles.h"
#include "kits/character/FarmerController.h"
#include "kits/path/PathFollower.h"
#include "kits/vehicle/VehicleController.h"
#include "kits/vehicle/VehicleInput.h"

namespace autopilot {

using kit::flat;
using kit::Vec2;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Turns are planned this much wider than the tightest the tractor can make.
constexpr float kTurnMargin = 1.6f;

bool isUnder(const eng::Object* o, const eng::Object* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

// The first live, active object with a component of type T.
template <class T>
T* firstActive(eng::Runtime& rt) {
  return rt.findObjectOfType<T>(false);
}

// The centre of an object's colliders (its position when it has none).
Vec2 centreOf(const eng::Object& o) {
  kit::Footprint f;
  if (kit::colliderFootprint(o, f)) return f.center;
  return flat(o.position());
}

}  // namespace

LevelPlayer::LevelPlayer(eng::Runtime& rt, int level) : rt_(rt), level_(level) {
  logFrom_ = logSeen_ = rt.log().all().size();
  levelStart_ = rt.time();
}

// What the game's log says about a failure: load contacts with the ground
// ("Item", one line each) or else a fatal obstacle or traffic.
std::string LevelPlayer::failureCause() const {
  const auto& lines = rt_.log().all();
  int items = 0;
  for (size_t i = logFrom_; i < lines.size(); ++i) items += lines[i] == "Item";
  if (items >= 8) return std::to_string(items) + " load contacts with the ground";
  return "an obstacle or traffic was hit (" + std::to_string(items) + " load contacts)";
}

LevelPlayer::~LevelPlayer() { kit::VehicleInput::releaseHold(); }

const char* LevelPlayer::phaseName(Phase p) {
  switch (p) {
    case Phase::Setup: return "setup";
    case Phase::WalkToDoor: return "walking to the door";
    case Phase::Board: return "boarding";
    case Phase::Objective: return "reading the objective";
    case Phase::Survey: return "surveying the level";
    case Phase::ToTrolley: return "driving to the trolley";
    case Phase::BackOnto: return "backing onto the trolley";
    case Phase::Lower: return "lowering the implement";
    case Phase::Cover: return "working the field";
    case Phase::Cleanup: return "working the patches left";
    case Phase::ToPark: return "driving to the parking zone";
    case Phase::Park: return "parking";
    case Phase::Over: return "over";
  }
  return "?";
}

void LevelPlayer::go(Phase p) {
  phase_ = p;
  phaseStart_ = rt_.time();
  stuckFor_ = 0;
  char line[160];
  std::snprintf(line, sizeof line, "%7.1f s  %s", rt_.time() - levelStart_, phaseName(p));
  journal.push_back(line);
}

void LevelPlayer::fail(const std::string& why) {
  if (trouble_.empty()) trouble_ = std::string(phaseName(phase_)) + ": " + why;
  outcome_ = Outcome::Lost;
  if (pilot_) pilot_->stop();
  go(Phase::Over);
}

eng::Object* LevelPlayer::tractor() const {
  UIScript* ui = UIScript::instance.raw();
  if (!ui) return nullptr;
  int v = rt_.prefs().getInt(furrow::keys::SelectedVehicle);
  if (v < 0 || v >= static_cast<int>(ui->tractorArr.size())) return nullptr;
  return ui->tractorArr[v].raw();
}

kit::VehicleController* LevelPlayer::vehicle() const {
  eng::Object* t = tractor();
  return t ? t->getComponent<kit::VehicleController>() : nullptr;
}

// A press of the button on o (or the first button under it), as the
// console's `click` makes it: only while it is shown and interactable.
bool LevelPlayer::clickButtonOn(eng::Object* o) {
  if (!o || !o->activeInHierarchy()) return false;
  eng::Button* b = o->getComponent<eng::Button>();
  if (!b) b = o->getComponentInChildren<eng::Button>();
  if (!b || !b->isActiveAndEnabled() || !b->effectiveInteractable()) return false;
  b->click();
  rt_.applyPendingSceneChange();
  return true;
}

// ---------------------------------------------------------------- planning

void LevelPlayer::buildGrid(bool includeTraffic) {
  eng::Object* t = tractor();
  kit::VehicleController* v = vehicle();
  if (!t || !v) return;
  // The ground under the rear axle, found the way the wheels find it.
  float groundY = t->position().y - v->rearWheelRadius;
  if (auto* phys = rt_.system<eng::PhysicsSystem>()) {
    eng::RaycastHit hit;
    kit::Vec2 at = pilot_->pose().pos;
    if (phys->raycast(eng::Vec3(at.x, t->position().y + 2.0f, at.y), eng::Vec3(0, -1, 0), 10.0f, &hit,
                      t->getComponent<eng::Rigidbody>()))
      groundY = hit.point.y;
  }
  kit::ObstacleQuery q;
  q.groundY = groundY;
  eng::Object* farmer = TractorEntry::instance ? &TractorEntry::instance->object() : nullptr;
  q.skip = [&](const eng::Object& o) {
    if (&o == t || &o == farmer || o.tag() == "TransportItem") return true;
    if (!includeTraffic && o.getComponent<Traffic>()) return true;
    return false;
  };
  std::vector<kit::Obstacle> obs = kit::sceneObstacles(rt_, q);
  // The area: everything the level asks the tractor to reach, and a margin.
  Vec2 lo = pilot_->pose().pos, hi = lo;
  auto grow = [&](Vec2 p) { lo = glm::min(lo, p), hi = glm::max(hi, p); };
  if (hasField_) {
    for (float s : {-1.0f, 1.0f})
      for (float w : {-1.0f, 1.0f}) grow(field_.at(s * field_.halfLength, w * field_.halfWidth));
  }
  if (attachPoint_) grow(flat(attachPoint_->position()));
  if (parkZone_) grow(centreOf(*parkZone_));
  lo -= Vec2(45), hi += Vec2(45);
  gridLo_ = lo, gridHi_ = hi;
  grid_ = std::make_unique<kit::GridPlanner>(lo, hi, 0.5f);
  float halfWidth = 1.3f + (towing_ ? 0.4f : 0.0f);
  for (auto& o : obs) {
    // Standing clear of what ends the level.
    bool fatal = o.object && (o.object->getComponent<destroy_me>() ||
                              (o.object->parent() && o.object->parent()->getComponent<destroy_me>()));
    grid_->block(o.footprint, halfWidth + (fatal ? 1.0f : 0.3f));
  }
  // The tractor's own spot is never blocked for it.
  grid_->clearDisc(pilot_->pose().pos, 1.0f);
}

kit::Path LevelPlayer::wayTo(Vec2 goal, float speed, bool includeTraffic) {
  buildGrid(includeTraffic);
  kit::Path p;
  if (!grid_) return p;
  kit::Pose2 pose = pilot_->pose();
  Vec2 from = pose.pos;
  if (towing_) {
    // A trolley in tow: pull straight out first rather than turn where it stands.
    Vec2 out = pose.pos + pose.heading * 10.0f;
    if (grid_->lineFree(pose.pos, out)) {
      p.add(pose.pos, 5);
      p.lineTo(out, 5);
      from = out;
    }
  }
  std::vector<Vec2> way = grid_->plan(from, goal);
  if (way.empty()) return kit::Path{};
  p.append(kit::pathThrough(way, speed, std::min(speed, 5.0f)));
  return p;
}

void LevelPlayer::surveyImplement() {
  eng::Object* t = tractor();
  if (!t) return;
  std::vector<eng::Vec3> local;
  std::function<void(const eng::Object&)> walk = [&](const eng::Object& o) {
    if (PatchTrigger::isImplementTag(o.tag())) {
      kit::Footprint f;
      float y0, y1;
      if (kit::colliderFootprint(o, f, &y0, &y1)) {
        Vec2 ax = f.axis, ay = kit::rightOf(f.axis);
        for (float a : {-1.0f, 1.0f})
          for (float b : {-1.0f, 1.0f}) {
            Vec2 c = f.center + ax * (a * f.halfSize.x) + ay * (b * f.halfSize.y);
            local.push_back(t->inverseTransformPoint(eng::Vec3(c.x, y0, c.y)));
          }
      }
    }
    for (auto& ch : o.children()) walk(*ch);
  };
  walk(*t);
  if (local.empty()) return;
  float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
  for (auto& p : local) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
  implWidth_ = std::max(0.5f, x1 - x0);
  // Local x is the tractor's left (its right is -X); offsets here are to the right.
  Vec2 rear = pilot_->pose().pos;
  Vec2 c = flat(t->transformPoint(eng::Vec3((x0 + x1) / 2, 0, (z0 + z1) / 2)));
  Vec2 h = pilot_->pose().heading;
  implOffset_ = Vec2(glm::dot(c - rear, kit::rightOf(h)), glm::dot(c - rear, h));
}

void LevelPlayer::planCoverage() {
  kit::CoverageOptions o;
  // A patch is worked by any touch: passes may be as far apart as the
  // implement is wide plus most of a patch; keep a margin for steering.
  o.swath = std::max(0.8f, implWidth_ * 0.9f + patchSize_ * 0.5f);
  o.turnRadius = std::max(pilot_->minTurnRadius() * kTurnMargin, 4.0f);
  o.implementOffset = implOffset_;
  o.overrun = patchSize_ * 0.5f + 0.5f;
  o.workSpeed = towing_ ? 7.0f : 10.0f;
  o.turnSpeed = 7.0f;
  kit::Path cover = kit::coveragePath(field_, o, pilot_->pose());
  if (cover.empty()) return fail("no passes for the field");
  // Come onto the first pass straight, from a run-up before it.
  Vec2 first = cover.points.front().p;
  Vec2 dir = kit::unitOr(cover.points[std::min<size_t>(3, cover.size() - 1)].p - first, field_.axis);
  Vec2 runUp = first - dir * (o.turnRadius * 2 + 4);
  kit::Path p = wayTo(runUp, 10);
  if (p.empty()) p.add(pilot_->pose().pos, 8);
  p.lineTo(first, 7);
  p.append(cover);
  pilot_->follow(p);
}

bool LevelPlayer::planCleanup() {
  Manager* m = Manager::instance.raw();
  if (!m) return false;
  std::vector<Vec2> left;
  for (auto& r : m->patches) {
    eng::Object* patch = r.raw();
    if (!patch) continue;
    auto* c = patch->getComponent<eng::Collider>();
    if (c && c->enabled()) left.push_back(flat(patch->position()));
  }
  if (left.empty()) return false;
  kit::Pose2 pose = pilot_->pose();
  // The nearest patch left, driven over along the field's axis in the way
  // the tractor faces most.
  std::sort(left.begin(), left.end(),
            [&](Vec2 a, Vec2 b) { return glm::distance(a, pose.pos) < glm::distance(b, pose.pos); });
  Vec2 target = left.front();
  Vec2 dir = glm::dot(field_.axis, pose.heading) >= 0 ? field_.axis : -field_.axis;
  Vec2 ref = target - kit::rightOf(dir) * implOffset_.x - dir * implOffset_.y;
  float r = std::max(pilot_->minTurnRadius() * kTurnMargin, 4.0f);
  Vec2 runUp = ref - dir * (2 * r + 6);
  kit::Path p = wayTo(runUp, 8);
  if (p.empty()) p.add(pose.pos, 6);
  p.lineTo(ref, 6, true);
  p.lineTo(ref + dir * 4.0f, 6, true);
  pilot_->follow(p);
  return true;
}

bool LevelPlayer::planTrolley() {
  if (!attachPoint_ || !hitchVolume_) return false;
  eng::Object* t = tractor();
  Vec2 q = centreOf(*attachPoint_);
  eng::Object* trolley = rt_.findWithTag("static_trolly");
  Vec2 c = trolley ? centreOf(*trolley) : q;
  Vec2 u = kit::unitOr(q - c, trolley ? kit::unitOr(flat(trolley->forward()), Vec2(0, 1)) : Vec2(0, 1));
  hitchAxis_ = u;
  // Where the hitch volume sits behind the rear axle.
  kit::Pose2 pose = pilot_->pose();
  Vec2 hv = centreOf(*hitchVolume_);
  float hz = glm::dot(hv - pose.pos, pose.heading);
  (void)t;
  // Rear axle at the hitch: the tractor faces away from the trolley with its
  // hitch volume on the attach point.
  hitchGoal_ = q - u * hz;
  float r = std::max(pilot_->minTurnRadius() * kTurnMargin, 4.0f);
  Vec2 stage = hitchGoal_ + u * 9.0f;
  // Swing in from the side the tractor comes from: straight across the
  // trolley's line, a quarter turn onto it, on to the stage point.
  Vec2 v = kit::rightOf(u);
  if (glm::dot(pose.pos - stage, v) < 0) v = -v;
  buildGrid(false);
  for (int attempt = 0; attempt < 2; ++attempt, v = -v) {
    Vec2 entry = stage - u * r + v * r;
    Vec2 pre = entry + v * 6.0f;
    bool clear = grid_ && !grid_->blocked(entry) && !grid_->blocked(pre) && !grid_->blocked(stage);
    {
      char line[300];
      std::snprintf(line, sizeof line,
                    "          hitch point (%.1f, %.1f), rear axle goal (%.1f, %.1f), swing in from (%.1f, %.1f)%s", q.x,
                    q.y, hitchGoal_.x, hitchGoal_.y, pre.x, pre.y, clear ? "" : ": blocked");
      journal.push_back(line);
    }
    if (!clear) continue;
    kit::Path p = wayTo(pre, 10);
    if (p.empty()) continue;
    p.lineTo(entry, 5);
    // Quarter turn round k from entry (heading -v) to stage (heading u).
    Vec2 k = stage + v * r;
    for (int i = 1; i <= 16; ++i) {
      float a = 1.5707963f * i / 16.0f;
      p.add(k - v * (r * std::sin(a)) - u * (r * std::cos(a)), 5);
    }
    p.lineTo(stage + u * 3.0f, 5);
    pilot_->follow(p);
    return true;
  }
  return false;
}

void LevelPlayer::planPark() {
  Vec2 goal = centreOf(*parkZone_);
  kit::Path p = wayTo(goal, towing_ ? 8.0f : 12.0f);
  if (p.empty()) return fail("no way to the parking zone");
  pilot_->follow(p);
}

void LevelPlayer::watchTraffic() {
  if (traffic_.empty()) {
    rt_.forEachObject([&](eng::Object& o) {
      if (o.getComponent<Traffic>()) traffic_.push_back({&o, flat(o.position()), Vec2(0)});
    });
    if (traffic_.empty()) traffic_.push_back({nullptr, Vec2(0), Vec2(0)});  // looked: none
  }
  for (auto& t : traffic_) {
    if (!t.object) continue;
    Vec2 at = flat(t.object->position());
    // Smoothed velocity, m/s.
    t.velocity = glm::mix(t.velocity, (at - t.last) / kFrame, 0.2f);
    t.last = at;
  }
}

// A moving car whose next seconds sweep across the stretch of path the
// tractor is about to drive: wait before that stretch rather than on it.
bool LevelPlayer::trafficAhead() const {
  if (!pilot_ || pilot_->path().empty() || pilot_->reversing()) return false;
  const kit::Path& path = pilot_->path();
  kit::Pose2 pose = pilot_->pose();
  for (const auto& t : traffic_) {
    if (!t.object || !t.object->activeInHierarchy()) continue;
    if (glm::length(t.velocity) < 0.3f) continue;  // standing: it is in the obstacles
    if (glm::distance(t.last, pose.pos) > 60) continue;
    // The car's sweep over the next 6 s, as a rectangle along its way.
    kit::Footprint sweep;
    Vec2 dir = glm::normalize(t.velocity);
    float len = glm::length(t.velocity) * 6.0f;
    sweep.axis = dir;
    sweep.center = t.last + dir * (len / 2);
    sweep.halfSize = Vec2(len / 2 + 3.5f, 3.5f);
    // Already in its way: drive on and clear it.
    float ext = towing_ ? 7.0f : 3.0f;
    if (sweep.contains(pose.pos, 0.5f) || sweep.contains(pose.pos - pose.heading * ext, 0.5f)) continue;
    float run = 0;
    for (size_t i = pilot_->segment(); i + 1 < path.size() && run < 12; ++i) {
      run += glm::distance(path.points[i].p, path.points[i + 1].p);
      if (sweep.contains(path.points[i + 1].p, 1.0f)) return true;
    }
  }
  return false;
}

// True when the tractor has not moved for a while although it means to.
bool LevelPlayer::watchStuck(float dt) {
  if (!pilot_->following() || rt_.time() - phaseStart_ < 2) {
    stuckFor_ = 0;
    return false;
  }
  if (std::abs(pilot_->speedKmh()) < 0.4f) stuckFor_ += dt;
  else stuckFor_ = 0;
  return stuckFor_ > 4;
}

// ---------------------------------------------------------------- the play

void LevelPlayer::tick() {
  if (outcome_ != Outcome::Playing) return;
  UIScript* ui = UIScript::instance.raw();
  if (ui) {
    if (ui->dia_success && ui->dia_success->activeInHierarchy()) {
      outcome_ = Outcome::Won;
      if (pilot_) pilot_->stop();
      go(Phase::Over);
      return;
    }
    if (ui->dia_failed && ui->dia_failed->activeInHierarchy()) {
      if (trouble_.empty()) trouble_ = std::string("failure panel while ") + phaseName(phase_) + ": " + failureCause();
      outcome_ = Outcome::Lost;
      if (pilot_) pilot_->stop();
      go(Phase::Over);
      return;
    }
  }
  // Load contacts with the ground, as the game logs them, go to the journal.
  {
    const auto& lines = rt_.log().all();
    for (; logSeen_ < lines.size(); ++logSeen_)
      if (logSeen_ >= logFrom_ && lines[logSeen_] == "Item") {
        char line[160];
        std::snprintf(line, sizeof line, "%7.1f s  a load touched the ground (%.1f km/h)", rt_.time() - levelStart_,
                      pilot_ ? pilot_->speedKmh() : 0.0f);
        journal.push_back(line);
      }
  }
  const double inPhase = rt_.time() - phaseStart_;
  switch (phase_) {
    case Phase::Setup: return setup();
    case Phase::WalkToDoor: return walkToDoor(inPhase);
    case Phase::Board: return board(inPhase);
    case Phase::Objective: return objective(inPhase);
    case Phase::Survey: return survey();
    case Phase::ToTrolley:
    case Phase::Cover:
    case Phase::Cleanup:
    case Phase::ToPark: return drive(inPhase);
    case Phase::BackOnto: return backOnto(inPhase);
    case Phase::Lower: return lower(inPhase);
    case Phase::Park: return park(inPhase);
    case Phase::Over: return;
  }
}

// The farmer's pilot and the tractor's, and the farmer's way to the door.
void LevelPlayer::setup() {
  UIScript* ui = UIScript::instance.raw();
  if (!ui || !TractorEntry::instance || rt_.time() < 0.7) return;
  kit::VehicleController* v = vehicle();
  if (!v) return fail("the selected tractor has no VehicleController");
  pilot_ = std::make_unique<kit::TractorPilot>(*v);
  eng::Object& farmer = TractorEntry::instance->object();
  auto* fc = farmer.getComponent<kit::FarmerController>();
  if (!fc) fc = farmer.getComponentInChildren<kit::FarmerController>();
  if (!fc) return fail("the farmer has no FarmerController");
  walker_ = std::make_unique<kit::FarmerPilot>(*fc);
  eng::Object* door = rt_.findWithTag("DoorTrigger");
  if (!door) return fail("no active DoorTrigger");
  Vec2 goal = centreOf(*door);
  // The farmer's own ways: everything solid but himself.
  kit::ObstacleQuery q;
  q.groundY = farmer.position().y;
  q.maxHeight = 2.0f;
  q.skip = [&](const eng::Object& o) { return &o == &farmer; };
  auto obs = kit::sceneObstacles(rt_, q);
  Vec2 from = walker_->position();
  Vec2 lo = glm::min(from, goal) - Vec2(20), hi = glm::max(from, goal) + Vec2(20);
  kit::GridPlanner g(lo, hi, 0.25f);
  for (auto& o : obs) g.block(o.footprint, 0.4f);
  g.clearDisc(from, 0.4f);
  auto way = g.plan(from, goal);
  if (way.empty()) way = {from, goal};
  if (glm::distance(way.back(), goal) > 0.05f) way.push_back(goal);
  walker_->walk(way, 0.2f);
  go(Phase::WalkToDoor);
}

// The farmer walks to the door and presses its button.
void LevelPlayer::walkToDoor(double inPhase) {
  if (clickButtonOn(TractorEntry::instance ? TractorEntry::instance->doorBtn.raw() : nullptr)) {
    walker_->release();
    go(Phase::Board);
    return;
  }
  walker_->update();
  if (inPhase > 90) fail("the door button never showed");
}

// Aboard: the objective's OK button, once it can be pressed.
void LevelPlayer::board(double inPhase) {
  UIScript* ui = UIScript::instance.raw();
  if (ui && clickButtonOn(ui->btn_okay.raw())) {
    go(Phase::Objective);
    return;
  }
  if (inPhase > 60) fail("the objective's OK button never became usable");
}

// The objective panel closes.
void LevelPlayer::objective(double inPhase) {
  UIScript* ui = UIScript::instance.raw();
  if (ui && (!ui->objective || !ui->objective->activeInHierarchy())) {
    go(Phase::Survey);
    return;
  }
  if (inPhase > 60) fail("the objective's OK button never became usable");
}

// What the level holds (field, trolley, parking zone), and where to go first.
void LevelPlayer::survey() {
  eng::Object* t = tractor();
  Manager* m = Manager::instance.raw();
  hasField_ = m && m->object().activeInHierarchy() && !m->patches.empty();
  if (hasField_) {
    std::vector<Vec2> pts;
    for (auto& r : m->patches)
      if (eng::Object* p = r.raw()) {
        pts.push_back(flat(p->position()));
        if (pts.size() == 1)
          if (auto* b = p->getComponent<eng::BoxCollider>()) {
            eng::Vec3 s = b->size * p->localScale();
            patchSize_ = std::max(0.2f, std::max(std::abs(s.x), std::abs(s.z)));
          }
      }
    field_ = kit::fitField(pts, patchSize_ / 2);
  }
  hitchVolume_ = attachPoint_ = nullptr;
  if (auto* h = firstActive<TrailerAttachScr>(rt_)) {
    eng::Object* attach = rt_.findWithTag("AttachTrigger");
    eng::Object* volume = &h->object();
    if (attach && isUnder(attach, t) && !isUnder(volume, t)) std::swap(attach, volume);
    if (attach) hitchVolume_ = volume, attachPoint_ = attach;
  }
  hasHitch_ = hitchVolume_ && attachPoint_;
  Parking* pk = firstActive<Parking>(rt_);
  parkZone_ = pk ? &pk->object() : nullptr;
  hasPark_ = parkZone_ != nullptr;
  surveyImplement();
  {
    char line[200];
    std::snprintf(
        line, sizeof line,
        "          field %s (%.0f x %.0f m, patch %.1f m), implement %.1f m wide at %.1f m, trolley %s, parking %s",
        hasField_ ? "yes" : "no", field_.halfLength * 2, field_.halfWidth * 2, patchSize_, implWidth_, implOffset_.y,
        hasHitch_ ? "yes" : "no", hasPark_ ? "yes" : "no");
    journal.push_back(line);
  }
  if (hasHitch_) {
    if (!planTrolley()) return fail("no way to the trolley");
    go(Phase::ToTrolley);
  } else if (hasField_) {
    go(Phase::Lower);
  } else if (hasPark_) {
    planPark();
    if (outcome_ == Outcome::Playing) go(Phase::ToPark);
  } else {
    fail("the level has no field, trolley or parking zone");
  }
}

// The driving phases (to the trolley, the passes over the field, the
// clean-up of patches left, to the parking zone): the path is followed,
// waiting for traffic, backing out and trying again when stuck; on arrival
// each phase goes on its own way.
void LevelPlayer::drive(double inPhase) {
  watchTraffic();
  if (trafficAhead()) {
    pilot_->stop();
    waitFor_ += kFrame;
    if (waitFor_ > 30) fail("traffic never cleared the way");
    resumePhase_ = phase_;
    return;
  }
  if (waitFor_ > 0 && !pilot_->following()) {
    // Take the path up again where it was left.
    pilot_->follow(kit::Path(pilot_->path()), false, true, pilot_->segment());
  }
  waitFor_ = 0;
  if (watchStuck(kFrame)) {
    if (++replans_ > 6) {
      kit::Pose2 at = pilot_->pose();
      char where[64];
      std::snprintf(where, sizeof where, "stuck at (%.1f, %.1f)", at.pos.x, at.pos.y);
      return fail(where);
    }
    // Back up a few metres and try again from there.
    kit::Pose2 p = pilot_->pose();
    resumePath_ = pilot_->path();
    kit::Path back;
    back.add(p.pos, 3);
    back.lineTo(p.pos - p.heading * 4.0f, 3);
    pilot_->follow(back, true);
    resumePhase_ = phase_;
    backingOut_ = true;
    stuckFor_ = 0;
    return;
  }
  auto out = pilot_->update(kFrame);
  if (backingOut_) {
    if (!out.done) return;
    backingOut_ = false;
    phaseStart_ = rt_.time();
    if (phase_ == Phase::ToTrolley) {
      if (!planTrolley()) fail("no way to the trolley");
    } else if (phase_ == Phase::ToPark) {
      planPark();
    } else if (phase_ == Phase::Cleanup) {
      if (!planCleanup()) go(Phase::Cover);
    } else {
      pilot_->follow(resumePath_);  // pursuit finds its place again
    }
    return;
  }
  if (!out.done) {
    if (inPhase > 900) fail("took too long");
    return;
  }
  if (!pilot_->stopped()) return;
  if (phase_ == Phase::ToTrolley) {
    kit::Path back;
    kit::Pose2 p = pilot_->pose();
    back.add(p.pos, 3);
    back.lineTo(hitchGoal_ - hitchAxis_ * 2.0f, 3);
    pilot_->limits.maxSpeed = 3;
    pilot_->follow(back, true);
    go(Phase::BackOnto);
  } else if (phase_ == Phase::Cover || phase_ == Phase::Cleanup) {
    if (Manager* m = Manager::instance.raw(); m && m->areaCompleted) return;  // the panel follows
    if (++cleanupRounds_ > 40) return fail("patches left after the passes and 40 more tries");
    if (!planCleanup()) return;
    go(Phase::Cleanup);
  } else {
    go(Phase::Park);
  }
}

// Backing the tractor onto the trolley's hitch, then off to the field or the parking zone.
void LevelPlayer::backOnto(double inPhase) {
  eng::Object* t = tractor();
  bool hitched = !hitchVolume_->activeInHierarchy() || (t && t->childCount() > 5 && t->child(5).activeSelf());
  if (hitched) {
    pilot_->stop();
    if (!towing_) {
      towing_ = true;
      phaseStart_ = rt_.time();
    }
    // The tractor is held for half a second while the trolley settles,
    // and the load is put on it a moment later: let it come to rest.
    if (rt_.time() - phaseStart_ < 2.5) return;
    pilot_->limits = kit::PilotLimits{};
    pilot_->limits.maxSpeed = 9;
    pilot_->limits.maxLateralAccel = 0.6f;
    pilot_->limits.steerRate = 1.0f;
    pilot_->limits.stopDecel = 0.6f;
    pilot_->limits.maxThrottle = 0.45f;
    pilot_->limits.lookaheadMin = 5.0f;
    if (hasField_) {
      go(Phase::Lower);
    } else if (hasPark_) {
      planPark();
      if (outcome_ == Outcome::Playing) go(Phase::ToPark);
    } else {
      go(Phase::Park);
    }
    return;
  }
  auto out = pilot_->update(kFrame);
  if (out.done || inPhase > 40) {
    if (++replans_ > 4) return fail("backed up but the trolley would not hitch");
    pilot_->limits = kit::PilotLimits{};
    if (!planTrolley()) return fail("no way to the trolley");
    go(Phase::ToTrolley);
  }
}

// The implement lowered, and the passes over the field planned.
void LevelPlayer::lower(double inPhase) {
  auto* bc = firstActive<BtnsController>(rt_);
  if (bc && !bc->machineDownStatus) {
    if (!clickButtonOn(bc->btnDown.raw())) {
      if (inPhase > 5) fail("the implement button never showed");
      return;
    }
  }
  surveyImplement();
  planCoverage();
  if (outcome_ == Outcome::Playing) go(Phase::Cover);
}

// Standing in the parking zone until the level ends.
void LevelPlayer::park(double inPhase) {
  pilot_->stop();
  if (inPhase > 5 && parkZone_) {
    auto* pk = parkZone_->getComponent<Parking>();
    if (pk && !pk->parkFlag) {
      // Not inside: drive on to its centre again.
      if (++replans_ > 6) return fail("could not stop inside the parking zone");
      planPark();
      go(Phase::ToPark);
    }
  }
  if (inPhase > 300) fail("parked but the level did not end");
}

}  // namespace autopilot
