#include "kits/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Runtime.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "kits/vehicle/VehicleInput.h"

namespace kit {

using eng::Vec3;

namespace {

// Wheel rays hit solid things only (never triggers) and never the vehicle itself.
class Raycaster : public btVehicleRaycaster {
 public:
  Raycaster(eng::PhysicsSystem& sys, eng::Rigidbody& self) : sys_(sys), self_(self) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    btVector3 d = to - from;
    float len = d.length();
    eng::RaycastHit hit;
    if (len <= 0 || !sys_.raycast(eng::toVec3(from), eng::toVec3(d), len, &hit, &self_)) return nullptr;
    result.m_hitPointInWorld = eng::toBt(hit.point);
    result.m_hitNormalInWorld = eng::toBt(hit.normal);
    result.m_distFraction = hit.distance / len;
    return hit.collider ? static_cast<void*>(hit.collider) : static_cast<void*>(this);
  }

 private:
  eng::PhysicsSystem& sys_;
  eng::Rigidbody& self_;
};

float deg2rad(float d) { return d * 3.14159265f / 180.0f; }

}  // namespace

VehicleController::VehicleController() = default;
VehicleController::~VehicleController() = default;

eng::Rigidbody* VehicleController::body() const { return getComponent<eng::Rigidbody>(); }

bool VehicleController::live() const {
  eng::Rigidbody* rb = body();
  return rb && rb->inWorld() && !rb->isKinematic;
}

float VehicleController::forwardSpeed() const {
  eng::Rigidbody* rb = body();
  if (!rb) return 0;
  return glm::dot(rb->velocity(), object().forward());
}

int VehicleController::wheelsOnGround() const {
  if (!vehicle_) return 0;
  int n = 0;
  for (int i = 0; i < vehicle_->getNumWheels(); ++i) n += vehicle_->getWheelInfo(i).m_raycastInfo.m_isInContact;
  return n;
}

bool VehicleController::towing() const { return trailerSeen_ >= 0 && rt().time() - trailerSeen_ < 0.5; }

void VehicleController::onEnable() {
  if (!wheelsCaptured_) {
    // Rest poses are taken once: later the visuals move with the suspension.
    wheelsCaptured_ = true;
    auto capture = [this](const std::vector<eng::Ref<eng::Object>>& list, bool front) {
      for (auto& r : list) {
        eng::Object* o = r.raw();
        if (!o) continue;
        Wheel w;
        w.visual = r;
        w.restLocal = object().inverseTransformPoint(o->position()) * object().localScale();
        w.baseLocal = glm::inverse(object().rotation()) * o->rotation();
        w.front = front;
        w.radius = front ? frontWheelRadius : rearWheelRadius;
        wheels_.push_back(w);
      }
    };
    capture(frontWheels, true);
    capture(rearWheels, false);
  }
}

void VehicleController::onDisable() { dropVehicle(); }

void VehicleController::dropVehicle() {
  vehicle_.reset();
  raycaster_.reset();
  chassis_ = nullptr;
}

bool VehicleController::ensureVehicle() {
  eng::Rigidbody* rb = body();
  btRigidBody* b = rb ? rb->bulletBody() : nullptr;
  if (!b) {
    dropVehicle();
    return false;
  }
  if (b == chassis_ && vehicle_) return true;
  dropVehicle();
  eng::PhysicsSystem* sys = rb->system();
  if (!sys) return false;
  chassis_ = b;
  raycaster_ = std::make_unique<Raycaster>(*sys, *rb);
  btRaycastVehicle::btVehicleTuning tuning;
  vehicle_ = std::make_unique<btRaycastVehicle>(tuning, b, raycaster_.get());
  // Right, up, forward axes of the vehicle's frame: X, Y, Z (forward is +Z).
  vehicle_->setCoordinateSystem(0, 1, 2);
  const Vec3 com = rb->centerOfMass;
  float mass = std::max(rb->mass, 1.0f);
  for (Wheel& w : wheels_) {
    w.radius = w.front ? frontWheelRadius : rearWheelRadius;
    btVector3 connection = eng::toBt(w.restLocal - com + Vec3(0, suspensionRest, 0));
    btWheelInfo& info =
        vehicle_->addWheel(connection, btVector3(0, -1, 0), btVector3(-1, 0, 0), suspensionRest, w.radius, tuning, w.front);
    info.m_suspensionStiffness = suspensionStiffness;
    info.m_wheelsDampingRelaxation = suspensionDamping;
    info.m_wheelsDampingCompression = suspensionDamping * 1.5f;
    info.m_frictionSlip = tyreGrip;
    info.m_rollInfluence = rollInfluence;
    info.m_maxSuspensionTravelCm = suspensionRest * 100.0f * 2.0f;
    info.m_maxSuspensionForce = mass * 9.81f * 4.0f;
  }
  return true;
}

float VehicleController::speedLimit(int dir) const {
  const float most = dir < 0 ? maxReverseSpeed : maxSpeed;
  return working && workingSpeed > 0 ? std::min(most, workingSpeed) : most;
}

void VehicleController::fixedUpdate() {
  if (playerControlled) {
    DriveCommand c = VehicleInput::sample(rt().input());
    throttle = c.throttle;
    steer = c.steer;
    brake = c.brake;
    gear = VehicleInput::gear();
  }
  if (!ensureVehicle()) return;
  eng::Rigidbody& rb = *body();
  if (rb.isKinematic) return;  // held: the vehicle does nothing

  const float dt = static_cast<float>(rt().fixedDeltaTime());
  const float v = forwardSpeed();
  const float cmd = std::clamp(throttle, -1.0f, 1.0f) * (gear < 0 ? -1.0f : 1.0f);
  const float fullBrake = std::max(brakeForce, std::max(rb.mass, 1.0f) * brakeDecel);  // N
  const bool powered = engineForce > 0;
  float drive = 0, braking = std::clamp(brake, 0.0f, 1.0f);
  const float engineBraking = powered ? std::max(rb.mass, 1.0f) * engineBrake / fullBrake : 0.0f;
  if (cmd != 0 && braking < 0.5f) {
    const float dir = cmd > 0 ? 1.0f : -1.0f;
    if (v * dir < -0.5f) {
      braking = std::max(braking, std::abs(cmd));  // moving the other way: brake first
    } else {
      const float limit = speedLimit(dir > 0 ? 1 : -1) / 3.6f;
      const float share = std::clamp(1.0f - std::abs(v) / limit, 0.0f, 1.0f);
      const float pull = working ? std::clamp(workingPull, 0.0f, 1.0f) : 1.0f;
      // Full force until close to the limit, then fading out: steady at the limit.
      // A light brake takes its share off the engine's pull.
      drive = cmd * engineForce * pull * std::min(1.0f, share * 4.0f) * (1.0f - braking * 2.0f);
      // Over the limit (the implement lowered at speed): the engine holds it
      // back, fully from half a metre a second over.
      const float over = std::abs(v) - limit;
      if (over > 0) braking = std::max(braking, engineBraking * std::min(1.0f, over / 0.5f));
    }
  } else if (cmd == 0) {
    braking = std::max(braking, coastBrake);
    // Engine braking: the released throttle slows the vehicle steadily to a stop.
    braking = std::max(braking, engineBraking);
  }
  // A brake held at half or more cuts the engine: the vehicle stops and stays
  // stopped even with the throttle held.
  // A powered vehicle standing with no throttle holds itself (no creeping down a slope).
  if (powered && drive == 0 && std::abs(v) < 0.05f) braking = std::max(braking, 0.5f);
  // A trailer brakes as hard as what tows it.
  if (towedBy.alive()) {
    VehicleController& tower = towedBy.get();
    braking = std::max(braking, tower.brakeShare());
    tower.trailerSeen_ = rt().time();
  }
  brakeShare_ = std::clamp(braking, 0.0f, 1.0f);

  // Steering: fewer degrees at speed; the wheels turn at a limited rate.
  // The player's sensitivity scales both, never past the full lock.
  const float sensitivity = playerControlled ? VehicleInput::steerSensitivity() : 1.0f;
  const float speedShare = std::clamp(std::abs(v) / (maxSpeed / 3.6f), 0.0f, 1.0f);
  const float maxAngle =
      std::min(maxSteerAngle, maxSteerAngle * (1.0f - (1.0f - highSpeedSteer) * speedShare) * sensitivity);
  const float target = std::clamp(steer, -1.0f, 1.0f) * maxAngle;
  const float stepAngle = steerSpeed * sensitivity * dt;
  steerAngle_ += std::clamp(target - steerAngle_, -stepAngle, stepAngle);

  int driven = 0;
  for (const Wheel& w : wheels_) driven += allWheelDrive || !w.front;
  const float perWheelBrake = brakeShare_ * fullBrake * dt / std::max<size_t>(1, wheels_.size());
  for (size_t i = 0; i < wheels_.size(); ++i) {
    const Wheel& w = wheels_[i];
    int idx = static_cast<int>(i);
    bool isDriven = allWheelDrive || !w.front;
    vehicle_->applyEngineForce(isDriven && driven ? drive / driven : 0.0f, idx);
    vehicle_->setBrake(perWheelBrake, idx);
    // Bullet turns +Z towards +X for a positive angle; our right is -X.
    vehicle_->setSteeringValue(w.front ? -deg2rad(steerAngle_) : 0.0f, idx);
  }
  if (drive != 0 || std::abs(steer) > 0) chassis_->activate(true);
  vehicle_->updateAction(&rb.system()->world(), dt);
}

void VehicleController::update() { placeWheels(); }

void VehicleController::placeWheels() {
  if (!vehicle_ || !chassis_) return;
  const float dt = static_cast<float>(rt().deltaTime());
  const eng::Quat bodyRot = object().rotation();
  const float v = forwardSpeed();
  for (size_t i = 0; i < wheels_.size(); ++i) {
    Wheel& w = wheels_[i];
    eng::Object* o = w.visual.raw();
    if (!o) continue;
    int idx = static_cast<int>(i);
    btWheelInfo& info = vehicle_->getWheelInfo(idx);
    // Bullet clears the contact flag while it recomputes the transform.
    bool contact = info.m_raycastInfo.m_isInContact;
    vehicle_->updateWheelTransform(idx, false);
    info.m_raycastInfo.m_isInContact = contact;
    w.spin = std::fmod(w.spin + v * dt / w.radius, 6.2831853f);
    eng::Quat steerRot = glm::angleAxis(w.front ? -deg2rad(steerAngle_) : 0.0f, Vec3(0, 1, 0));
    eng::Quat spinRot = glm::angleAxis(w.spin, Vec3(1, 0, 0));
    o->setPosition(eng::toVec3(info.m_worldTransform.getOrigin()));
    o->setRotation(bodyRot * steerRot * spinRot * w.baseLocal);
  }
}

}  // namespace kit
