// The level objects' component types: fields and operations by the names
// the scene files use.
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Scrollbar.h"
#include "game/GameTypes.h"
#include "game/mechanics/BtnsController.h"
#include "game/mechanics/ChangeControls.h"
#include "game/mechanics/DirectionArrow.h"
#include "game/mechanics/GroundArrow.h"
#include "game/mechanics/DrawGimzo.h"
#include "game/mechanics/FieldAreaProgress.h"
#include "game/mechanics/GearIndicator.h"
#include "game/mechanics/GearSlider.h"
#include "game/mechanics/HANDBREAK.h"
#include "game/mechanics/LevelFail.h"
#include "game/mechanics/DrivingOnly.h"
#include "game/mechanics/LevelMount.h"
#include "game/mechanics/Manager.h"
#include "game/mechanics/Parking.h"
#include "game/mechanics/PatchTrigger.h"
#include "game/mechanics/PoseFollower.h"
#include "game/mechanics/TrailerAttachScr.h"
#include "game/mechanics/TaskGuide.h"
#include "engine/ui/Text.h"
#include "game/mechanics/TrolleyCoupling.h"
#include "game/mechanics/Traffic.h"
#include "game/mechanics/TrolleyStand.h"
#include "game/mechanics/destroy_me.h"

namespace furrow {

// Each add() ties a component class to its name string, field() binds data members through member
// pointers and op() binds methods that can be called by name. The strings are independent of the
// C++ identifiers: the compiler catches a renamed member here, but not a changed string that data
// still refers to. State kept private, such as Manager's once-only flag, is not bound.
void registerMechanicsTypes(eng::TypeRegistry& t) {
  // Field work.
  t.add<Manager>("Manager")
      .field("SeederMat", &Manager::SeederMat)
      .field("totalPatches", &Manager::totalPatches)
      .field("patchesDone", &Manager::patchesDone)
      .field("patches", &Manager::patches)
      .field("areaCompleted", &Manager::areaCompleted)
      .field("pBar", &Manager::pBar);
  // A static belongs to no single Manager, so it is registered on the registry itself under a full
  // dotted name. Its address is passed because the Ref is filled in only when Manager::start runs.
  t.addStatic("Manager.instance", &Manager::instance);
  // Has nothing to set: a patch works from the touching object's tag, its own children and
  // Manager::instance.
  t.add<PatchTrigger>("PatchTrigger");
  t.add<FieldAreaProgress>("FieldAreaProgress");
  t.add<BtnsController>("BtnsController")
      .field("btnUp", &BtnsController::btnUp)
      .field("btnDown", &BtnsController::btnDown)
      .field("machineDownStatus", &BtnsController::machineDownStatus)
      .field("machines", &BtnsController::machines)
      .op("MachineUpDown", &BtnsController::MachineUpDown)
      .op("EnableParticles", &BtnsController::EnableParticles)
      .op("DisableParticles", &BtnsController::DisableParticles);

  // Trolley transport and parking.
  t.add<TrailerAttachScr>("TrailerAttachScr").op("Func", &TrailerAttachScr::Func);
  t.add<DirectionArrow>("DirectionArrow")
      .field("target", &DirectionArrow::target)
      .field("finalDest_OffRoad", &DirectionArrow::finalDest_OffRoad)
      .field("finalDest_City", &DirectionArrow::finalDest_City);
  // maxTurn is in degrees and is clamped to 0 to 180 when used, so 250 acts as 180; ahead and
  // aside are used as given. With both flags set, followTask switches the renderer after
  // afterHitch does, so its choice stands.
  t.add<GroundArrow>("GroundArrow")
      .field("ahead", &GroundArrow::ahead)
      .field("aside", &GroundArrow::aside)
      .field("maxTurn", &GroundArrow::maxTurn)
      .field("followTask", &GroundArrow::followTask)
      .field("afterHitch", &GroundArrow::afterHitch);
  // time is bound as well as parkTime, so a stay can begin partly counted: with time 2 and
  // parkTime 5, three more seconds inside reach the goal.
  t.add<Parking>("Parking")
      .field("parkingBar", &Parking::parkingBar)
      .field("time", &Parking::time)
      .field("parkTime", &Parking::parkTime)
      .field("parkFlag", &Parking::parkFlag);

  t.add<TaskGuide>("TaskGuide")
      .field("taskText", &TaskGuide::taskText)
      .field("distanceText", &TaskGuide::distanceText)
      .field("distancePill", &TaskGuide::distancePill)
      .field("panel", &TaskGuide::panel)
      .field("speedPanel", &TaskGuide::speedPanel)
      .field("speedText", &TaskGuide::speedText)
      .field("gearText", &TaskGuide::gearText)
      .field("marker", &TaskGuide::marker)
      .field("farmer", &TaskGuide::farmer)
      .field("doorButton", &TaskGuide::doorButton)
      .field("covers", &TaskGuide::covers)
      .field("outlineWidth", &TaskGuide::outlineWidth);
  t.add<TrolleyCoupling>("TrolleyCoupling")
      .field("loads", &TrolleyCoupling::loads)
      .field("loadDelay", &TrolleyCoupling::loadDelay)
      .field("spills", &TrolleyCoupling::spills);
  // The offsets are not bound because awake() derives them from target, which must therefore be
  // set before awake() runs.
  t.add<PoseFollower>("PoseFollower").field("target", &PoseFollower::target);

  // Hazards and traffic.
  t.add<LevelFail>("LevelFail");
  t.add<destroy_me>("destroy_me");
  t.add<TrolleyStand>("TrolleyStand");
  t.add<Traffic>("Traffic");

  // Driving controls.
  t.add<GearSlider>("GearSlider")
      .field("sb", &GearSlider::sb)
      .field("D", &GearSlider::D)
      .field("R", &GearSlider::R)
      .field("P", &GearSlider::P)
      .op("ValueChanged", &GearSlider::ValueChanged)
      .op("off_all", &GearSlider::off_all);
  // The default of 1 makes an indicator forward unless told otherwise, so a reverse one needs a
  // negative value here.
  t.add<GearIndicator>("GearIndicator").field("gear", &GearIndicator::gear);
  // The two operations belong together: pointer_down leaves the body kinematic until pointer_up
  // clears it.
  t.add<HANDBREAK>("HANDBREAK").op("pointer_down", &HANDBREAK::pointer_down).op("pointer_up", &HANDBREAK::pointer_up);
  t.add<ChangeControls>("ChangeControls")
      .field("controlChanger", &ChangeControls::controlChanger)
      .field("arrows", &ChangeControls::arrows)
      .field("steering", &ChangeControls::steering)
      .op("ChangeControlsBtn", &ChangeControls::ChangeControlsBtn);
  // Registered apart from the fields above because all ChangeControls objects share this one
  // static value.
  t.addStatic("ChangeControls.controlType", &ChangeControls::controlType);
  t.add<DrawGimzo>("DrawGimzo").field("size", &DrawGimzo::size).field("colors", &DrawGimzo::colors);

  // Level parts brought onto the tractor, the standing trolley or a canvas.
  t.add<DrivingOnly>("DrivingOnly").field("controls", &DrivingOnly::controls);

  // vehicle defaults to -1, so a mount that sets only onto falls through to the path lookup. Zero
  // is not neutral: it selects the first entry of tractorArr.
  t.add<LevelMount>("LevelMount")
      .field("vehicle", &LevelMount::vehicle)
      .field("selectedVehicle", &LevelMount::selectedVehicle)
      .field("standingTrolley", &LevelMount::standingTrolley)
      .field("onto", &LevelMount::onto);
}

}  // namespace furrow
