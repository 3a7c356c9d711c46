/*
 * Wraps the skybox, rigid body and driving camera in plain functions, so level code such as
 * TractorEntry needs no physics or driving kit headers.
 */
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
// Throws when the object has no rigid body, so isKinematic never reports false merely because the
// body is absent.
eng::Rigidbody& bodyOf(eng::Object& o) { return o.requireComponent<eng::Rigidbody>("rigid body"); }
}  // namespace

void setKinematic(eng::Object& body, bool kinematic) { bodyOf(body).setKinematic(kinematic); }

bool isKinematic(eng::Object& body) { return bodyOf(body).isKinematic; }

// Finds both components before assigning, so a missing one leaves the camera's previous target in
// place.
void setDrivingCameraTarget(eng::Object& cam, eng::Object& tractor) {
  kit::DrivingCamera& camera = cam.requireComponent<kit::DrivingCamera>("driving camera");
  kit::VehicleController& vehicle = tractor.requireComponent<kit::VehicleController>("vehicle controller");
  camera.target = eng::Ref<kit::VehicleController>(&vehicle, tractor.path());
}

}  // namespace furrow
