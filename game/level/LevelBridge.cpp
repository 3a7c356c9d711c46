#include "game/level/LevelBridge.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/render/RenderSettings.h"

namespace furrow {

void applySkybox(eng::Runtime& rt, const SkyboxMaterial& sky) { eng::RenderSettings::of(rt).setSkybox(sky); }

void setKinematic(eng::Object& body, bool kinematic) {
  (void)kinematic;
  throw eng::MissingObject("rigid body on " + body.path());
}

bool isKinematic(eng::Object& body) { throw eng::MissingObject("rigid body on " + body.path()); }

void setDrivingCameraTarget(eng::Object& cam, eng::Object& tractor) {
  (void)cam;
  (void)tractor;
}

}  // namespace furrow
