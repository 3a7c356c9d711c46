#include "game/level/LevelBridge.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderSettings.h"
#include "kits/vehicle/DrivingCamera.h"
#include "kits/vehicle/VehicleController.h"

namespace furrow {

void applySkybox(eng::Runtime& rt, const SkyboxMaterial& sky) { eng::RenderSettings::of(rt).setSkybox(sky); }

namespace {
eng::Rigidbody& bodyOf(eng::Object& o) { return eng::require(o.getComponent<eng::Rigidbody>(), "rigid body on " + o.path()); }
}  // namespace

void setKinematic(eng::Object& body, bool kinematic) { bodyOf(body).setKinematic(kinematic); }

bool isKinematic(eng::Object& body) { return bodyOf(body).isKinematic; }

void setDrivingCameraTarget(eng::Object& cam, eng::Object& tractor) {
  kit::DrivingCamera& camera = eng::require(cam.getComponent<kit::DrivingCamera>(), "driving camera on " + cam.path());
  kit::VehicleController& vehicle =
      eng::require(tractor.getComponent<kit::VehicleController>(), "vehicle controller on " + tractor.path());
  camera.target = eng::Ref<kit::VehicleController>(&vehicle, tractor.path());
}

}  // namespace furrow
