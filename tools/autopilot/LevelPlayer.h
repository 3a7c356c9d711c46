// LevelPlayer: plays one level of "GamePlay" the way a player does, through
// the same inputs: the farmer's stick to walk him to the tractor's door, the
// door button, the objective's OK button, the shared driving input to back
// onto the trolley, the implement button, passes over the field, the way to
// the parking zone and a stop inside it. It reads the level from its own
// objects (patches under the field's Manager, the hitch volume and the
// trolley's "AttachTrigger", the Parking zone, obstacles, traffic) and never
// moves an object or reports an outcome itself.
//
// Call tick() before every frame; outcome() turns Won or Lost when the
// level's success or failure panel shows.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "kits/autopilot/CoveragePlanner.h"
#include "kits/autopilot/FarmerPilot.h"
#include "kits/autopilot/GridPlanner.h"
#include "kits/autopilot/TractorPilot.h"

namespace eng {
class Runtime;
class Object;
}  // namespace eng

namespace autopilot {

class LevelPlayer {
 public:
  enum class Outcome { Playing, Won, Lost };
  enum class Phase {
    Setup,
    WalkToDoor,
    Board,
    Objective,
    Survey,
    ToTrolley,
    BackOnto,
    Lower,
    Cover,
    Cleanup,
    ToPark,
    Park,
    Over
  };

  LevelPlayer(eng::Runtime& rt, int level);
  ~LevelPlayer();

  void tick();
  Outcome outcome() const { return outcome_; }
  Phase phase() const { return phase_; }
  static const char* phaseName(Phase p);
  // What the autopilot saw go wrong, for the report ("" while all is well).
  const std::string& trouble() const { return trouble_; }
  // Each phase change with its game time, for --demo and the logs.
  std::vector<std::string> journal;

 private:
  void go(Phase p);
  // One step of each phase (tick calls the one of the current phase).
  void setup();
  void walkToDoor(double inPhase);
  void board(double inPhase);
  void objective(double inPhase);
  void survey();
  void drive(double inPhase);  // ToTrolley, Cover, Cleanup and ToPark
  void backOnto(double inPhase);
  void lower(double inPhase);
  void park(double inPhase);
  void fail(const std::string& why);  // the autopilot gives up (the level is lost)
  bool clickButtonOn(eng::Object* o);
  eng::Object* tractor() const;
  kit::VehicleController* vehicle() const;
  // Plans a way for the tractor from where it is to `goal` (rear axle),
  // round the obstacles. Empty when there is none.
  kit::Path wayTo(kit::Vec2 goal, float speed, bool includeTraffic = false);
  void buildGrid(bool includeTraffic);
  void surveyImplement();
  void planCoverage();
  bool planCleanup();
  bool planTrolley();
  void planPark();
  void watchTraffic();
  bool trafficAhead() const;
  bool watchStuck(float dt);
  std::string failureCause() const;

  eng::Runtime& rt_;
  int level_;
  Outcome outcome_ = Outcome::Playing;
  Phase phase_ = Phase::Setup;
  double phaseStart_ = 0, levelStart_ = 0;
  size_t logFrom_ = 0, logSeen_ = 0;
  std::string trouble_;

  std::unique_ptr<kit::TractorPilot> pilot_;
  std::unique_ptr<kit::FarmerPilot> walker_;
  std::unique_ptr<kit::GridPlanner> grid_;
  kit::Vec2 gridLo_{0, 0}, gridHi_{0, 0};

  // What the level holds.
  bool hasField_ = false, hasHitch_ = false, hasPark_ = false;
  eng::Object* hitchVolume_ = nullptr;  // on the tractor
  eng::Object* attachPoint_ = nullptr;  // on the standing trolley
  eng::Object* parkZone_ = nullptr;
  kit::FieldRect field_;
  float patchSize_ = 1;
  kit::Vec2 implOffset_{0, -2};  // implement centre from the rear axle (x right, y forward)
  float implWidth_ = 2;
  bool towing_ = false;

  // Driving bookkeeping.
  kit::Vec2 hitchGoal_{0, 0}, hitchAxis_{0, 1};
  int cleanupRounds_ = 0;
  float stuckFor_ = 0, waitFor_ = 0;
  int replans_ = 0;
  bool backingOut_ = false;
  kit::Path resumePath_;
  struct Car {
    eng::Object* object = nullptr;
    kit::Vec2 last{0, 0}, velocity{0, 0};
  };
  std::vector<Car> traffic_;
  Phase resumePhase_ = Phase::Over;
};

}  // namespace autopilot
