// TaskGuide: keeps the player told what to do next, on foot and driving. On
// the level's canvas it writes the current task in a few words and the
// distance in metres to its target, moves a tall light pillar (`marker`) to
// the target so it shows from afar, draws the field's outline on the ground
// once, and shows the speedometer with the gear while driving.
//
// The task follows the level's state, read from the objects that own it:
// the farmer walking to the tractor's door ("GET IN (E)" once the door
// button shows; a player on a touch screen is told to tap GET IN), then in a farming level driving to the field and working
// it (lowering the implement first, unless patches are already being worked:
// a raised implement works them too; with a few patches left the nearest of
// them is the target), in a haulage level backing up to the
// trolley, taking the load to the parking zone and staying there.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Input.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {
class Text;
}

class TaskGuide : public eng::Component {
 public:
  enum class Phase { None, Walk, GetIn, ToTrolley, ToZone, InZone, ToField, LowerImplement, WorkField, Done };

  eng::Ref<eng::Text> taskText;        // the task
  eng::Ref<eng::Text> distanceText;    // "42 m", empty when there is no way to go
  eng::Ref<eng::Object> distancePill;  // what the distance is written on: shown only with a distance
  eng::Ref<eng::Object> panel;         // shown while there is a task and no other panel covers the play
  eng::Ref<eng::Object> speedPanel;    // shown while driving
  eng::Ref<eng::Text> speedText;       // "12 km/h"
  eng::Ref<eng::Text> gearText;        // "D" or "R"
  eng::Ref<eng::Object> marker;        // the light pillar at the target
  eng::Ref<eng::Object> farmer;
  eng::Ref<eng::Object> doorButton;
  std::vector<eng::Ref<eng::Object>> covers;  // panels that hide the task while they show
  float outlineWidth = 0.25f;                 // m, the field outline's strips

  void update() override;

  Phase phase() const { return phase_; }
  const std::string& task() const { return task_; }
  float distance() const { return distance_; }  // m to the target; < 0 when none
  eng::Vec3 target() const { return target_; }

  // The task's words for a phase (the implement named by the level's kind),
  // a control named as it is on the device the player uses: the key, the
  // on-screen button's label or the pad's button.
  static std::string taskFor(Phase p, const std::string& implement,
                             eng::Input::Device device = eng::Input::Device::KeyboardMouse);

 private:
  void decide();
  void drawOutline();
  void show();
  Phase phase_ = Phase::None;
  std::string task_;
  float distance_ = -1;
  eng::Vec3 target_{0, 0, 0};
  bool outlined_ = false;
  bool taskPlaced_ = false;     // taskOffset_ read from the task text's rect
  eng::Vec2 taskOffset_{0, 0};  // where the content puts the task text beside the pill
  bool fieldKnown_ = false;
  eng::Vec2 fieldMin_{0, 0}, fieldMax_{0, 0};  // world x, z
};
