#include "game/level/LevelBridge.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderSettings.h"

namespace furrow {

void applySkybox(eng::Runtime& rt, const SkyboxMaterial& sky) { eng::RenderSettings::of(rt).setSkybox(sky); }

namespace {
eng::Rigidbody& bodyOf(eng::Object& o) { return eng::require(o.getComponent<eng::Rigidbody>(), "rigid body on " + o.path()); }
}  // namespace

void setKinematic(eng::Object& body, bool kinematic) { bodyOf(body).setKinematic(kinematic); }

bool isKinematic(eng::Object& body) { return bodyOf(body).isKinematic; }

void setDrivingCameraTarget(eng::Object& cam, eng::Object& tractor) {
  (void)cam;
  (void)tractor;
}

}  // namespace furrow
