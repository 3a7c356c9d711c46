// Scene builders shared by the vehicle tests and the physics benchmarks: a
// flat ground, a tractor (2.5 t, 2 m wheelbase, big rear wheels), a
// two-wheeled trolley on a ball hitch and loose load boxes in its bed.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/Content.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/HeadlessPlatform.h"
#include "tests/support/EngineRuntime.h"
#include "kits/vehicle/VehicleController.h"
#include "kits/vehicle/VehicleInput.h"
#include "kits/vehicle/VehicleTypes.h"

namespace rig {

using eng::Object;
using eng::Vec3;

inline std::unique_ptr<eng::Runtime> makeRuntime() {
  auto rt = furrow::test::makeEngineRuntime();
  eng::registerPhysicsTypes(rt->types());
  eng::addPhysicsConsoleCommands(rt->console());
  kit::registerVehicleTypes(rt->types());
  kit::addVehicleConsoleCommands(rt->console());
  rt->addSystem(std::make_unique<eng::PhysicsSystem>());
  kit::VehicleInput::reset();
  return rt;
}

// A static box; a slope when tilted about X (degrees).
inline Object& ground(eng::Runtime& rt, Vec3 size = Vec3(2000, 1, 2000), Vec3 center = Vec3(0, -0.5f, 0), float tiltDeg = 0,
                      const std::string& name = "Ground") {
  Object& g = rt.createObject(name);
  g.setTag("ground");
  g.setPosition(center);
  g.setEulerAngles(Vec3(tiltDeg, 0, 0));
  g.addComponent<eng::BoxCollider>().size = size;
  return g;
}

inline Object& boxChild(eng::Runtime& rt, Object& parent, const std::string& name, Vec3 local, Vec3 size) {
  Object& o = rt.createObject(name, &parent);
  o.setLocalPosition(local);
  o.addComponent<eng::BoxCollider>().size = size;
  return o;
}

// Built inactive so that every field is in place before the lifecycle runs.
inline kit::VehicleController& tractor(eng::Runtime& rt, Vec3 pos = Vec3(0, 0.75f, 0), float headingDeg = 0) {
  Object& t = rt.createObject("Tractor");
  t.setTag("tractor");
  t.setActive(false);
  t.setPosition(pos);
  t.setEulerAngles(Vec3(0, headingDeg, 0));
  auto& rb = t.addComponent<eng::Rigidbody>();
  rb.mass = 2500;
  rb.centerOfMass = Vec3(0, -0.3f, 0.1f);
  rb.angularDrag = 0.1f;
  boxChild(rt, t, "Body", Vec3(0, 0.35f, 0.3f), Vec3(1.1f, 0.8f, 2.8f));
  boxChild(rt, t, "Cab", Vec3(0, 1.25f, -0.4f), Vec3(1.2f, 1.2f, 1.1f));
  auto& v = t.addComponent<kit::VehicleController>();
  auto wheel = [&](const std::string& n, Vec3 p) -> eng::Ref<Object> {
    Object& w = rt.createObject(n, &t);
    w.setLocalPosition(p);
    return eng::Ref<Object>(&w);
  };
  // Rear wheels (r 0.7) at the origin's height; front wheels (r 0.45) lower.
  v.frontWheels = {wheel("WheelFL", Vec3(0.8f, -0.25f, 1.1f)), wheel("WheelFR", Vec3(-0.8f, -0.25f, 1.1f))};
  v.rearWheels = {wheel("WheelRL", Vec3(0.85f, 0, -0.9f)), wheel("WheelRR", Vec3(-0.85f, 0, -0.9f))};
  t.setActive(true);
  return v;
}

struct Trolley {
  Object* object = nullptr;
  kit::VehicleController* wheels = nullptr;
  std::vector<Object*> loads;
};

// A trolley hitched behind the tractor with `loads` boxes (0.4 m, 20 kg) in its bed.
inline Trolley trolley(eng::Runtime& rt, kit::VehicleController& tractor, int loads) {
  Object& t = tractor.object();
  Trolley out;
  // The hitch is 1.9 m behind the tractor's origin; the trolley's drawbar
  // reaches 2.4 m ahead of its axle.
  Vec3 hitch = t.transformPoint(Vec3(0, -0.2f, -1.9f));
  Object& tr = rt.createObject("Body(Clone)");
  out.object = &tr;
  tr.setActive(false);
  tr.setRotation(t.rotation());
  tr.setPosition(hitch - t.rotation() * Vec3(0, 0.1f, 2.4f));
  auto& rb = tr.addComponent<eng::Rigidbody>();
  rb.mass = 600;
  rb.centerOfMass = Vec3(0, 0.1f, 0);
  boxChild(rt, tr, "Floor", Vec3(0, 0.3f, 0), Vec3(1.9f, 0.1f, 3.0f));
  boxChild(rt, tr, "RailL", Vec3(0.9f, 0.75f, 0), Vec3(0.1f, 0.9f, 3.0f));
  boxChild(rt, tr, "RailR", Vec3(-0.9f, 0.75f, 0), Vec3(0.1f, 0.9f, 3.0f));
  boxChild(rt, tr, "RailF", Vec3(0, 0.75f, 1.45f), Vec3(1.9f, 0.9f, 0.1f));
  boxChild(rt, tr, "RailB", Vec3(0, 0.75f, -1.45f), Vec3(1.9f, 0.9f, 0.1f));
  boxChild(rt, tr, "Drawbar", Vec3(0, 0.1f, 2.0f), Vec3(0.15f, 0.1f, 0.8f));
  auto& v = tr.addComponent<kit::VehicleController>();
  v.playerControlled = false;
  v.engineForce = 0;
  v.brakeForce = 3000;
  v.coastBrake = 0.02f;
  v.rearWheelRadius = 0.45f;
  auto wheel = [&](const std::string& n, Vec3 p) -> eng::Ref<Object> {
    Object& w = rt.createObject(n, &tr);
    w.setLocalPosition(p);
    return eng::Ref<Object>(&w);
  };
  v.rearWheels = {wheel("WheelL", Vec3(1.1f, 0, 0)), wheel("WheelR", Vec3(-1.1f, 0, 0))};
  out.wheels = &v;
  auto& joint = tr.addComponent<eng::BallJoint>();
  joint.connectedBody = tractor.object().getComponent<eng::Rigidbody>();
  joint.anchor = Vec3(0, 0.1f, 2.4f);
  tr.setActive(true);
  // Loads: a 3 x 5 grid, stacked in layers.
  for (int i = 0; i < loads; ++i) {
    int layer = i / 15, k = i % 15, row = k / 3, col = k % 3;
    Object& box = rt.createObject("Load" + std::to_string(i));
    box.setTag("TransportItem");
    box.setActive(false);
    box.setRotation(tr.rotation());
    box.setPosition(tr.transformPoint(Vec3((col - 1) * 0.55f, 0.56f + layer * 0.42f, (row - 2) * 0.55f)));
    box.addComponent<eng::Rigidbody>().mass = 20;
    box.addComponent<eng::BoxCollider>().size = Vec3(0.4f, 0.4f, 0.4f);
    box.setActive(true);
    out.loads.push_back(&box);
  }
  return out;
}

}  // namespace rig
