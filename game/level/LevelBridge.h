// Where level play reaches into the engine and the driving kit: the sky,
// the rigid-body switch and the driving camera's target. Each throws
// eng::MissingObject naming what is absent, so the calling step stops there
// and the fault goes to the log like any other missing object.
#pragma once
#include "engine/render/Skybox.h"

namespace eng {
class Runtime;
class Object;
}  // namespace eng

namespace furrow {

using SkyboxMaterial = eng::Skybox;

// Makes sky the scene's skybox (RenderSettings).
void applySkybox(eng::Runtime& rt, const SkyboxMaterial& sky);
// Switches the rigid body of body between kinematic (held still) and dynamic.
void setKinematic(eng::Object& body, bool kinematic);
// True when the rigid body of body is kinematic.
bool isKinematic(eng::Object& body);
// Hands the driving camera on cam the vehicle controller on tractor to follow.
void setDrivingCameraTarget(eng::Object& cam, eng::Object& tractor);

}  // namespace furrow
