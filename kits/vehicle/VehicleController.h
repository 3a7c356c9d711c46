// A wheeled vehicle on Bullet's raycast vehicle, tuned by default as a farm
// tractor: up to about 25 km/h forward and 10 km/h in reverse, a tight
// turning circle, a low centre of mass and soft tyres so it neither flips
// nor jitters on flat ground and gentle hills.
//
// The vehicle needs a Rigidbody on its object (with colliders for the
// body) and wheel objects among its children: their rest positions are the
// wheel centres; they are turned and spun to follow the wheels. Front
// wheels steer; rear wheels drive (all wheels with allWheelDrive).
// While the Rigidbody is kinematic (handbrake, hitching, level setup) the
// vehicle does nothing. A trailer is a VehicleController with no engine
// (engineForce 0) and playerControlled off.
#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class btRaycastVehicle;
class btVehicleRaycaster;
class btRigidBody;

namespace eng {
class Rigidbody;
}

namespace kit {

class VehicleController : public eng::Component {
 public:
  VehicleController();
  ~VehicleController() override;

  // ---- set in the scene
  bool playerControlled = true;                    // takes VehicleInput; otherwise game code sets the commands below
  std::vector<eng::Ref<eng::Object>> frontWheels;  // steered
  std::vector<eng::Ref<eng::Object>> rearWheels;   // driven
  float frontWheelRadius = 0.45f;                  // m
  float rearWheelRadius = 0.7f;                    // m
  bool allWheelDrive = false;
  float maxSpeed = 25.0f;          // km/h forward
  float maxReverseSpeed = 10.0f;   // km/h
  float engineForce = 9000.0f;     // N at the driven wheels, all together
  float brakeForce = 20000.0f;     // N at full brake, all wheels together (at least brakeDecel x mass)
  float brakeDecel = 6.5f;         // m/s^2 the full brake asks of the tyres, whatever the vehicle weighs
  float coastBrake = 0.08f;        // share of brakeForce applied with no throttle (rolling resistance)
  float engineBrake = 2.6f;        // m/s^2 of engine braking with the throttle released (powered vehicles)
  float maxSteerAngle = 34.0f;     // degrees, at standstill
  float highSpeedSteer = 0.5f;     // share of maxSteerAngle left at maxSpeed
  float steerSpeed = 120.0f;       // degrees per second the wheels turn
  float suspensionRest = 0.2f;     // m of travel above the rest position
  float suspensionStiffness = 30;  // per kg of the body: N/m per kg
  float suspensionDamping = 4.0f;  // relaxation; compression damping is 1.5 times this
  float tyreGrip = 1.1f;           // friction slip of the tyres
  float rollInfluence = 0.08f;     // 0..1: how much side forces roll the body
  // Field work: while `working` (game code sets it, e.g. while an implement
  // is down) the vehicle keeps to workingSpeed either way and pulls with
  // workingPull of its engine force, so it gathers speed gently; driven in
  // faster, it slows to that speed as with the throttle let go.
  float workingSpeed = 10.0f;  // km/h
  float workingPull = 0.5f;    // share of engineForce
  bool working = false;
  // A trailer brakes with the vehicle that tows it (overrun brakes), so a
  // hard stop is not pushed on by the load behind.
  eng::Ref<VehicleController> towedBy;

  // ---- commands (from VehicleInput when playerControlled)
  float throttle = 0;  // -1..1
  float steer = 0;     // -1..1, positive to the right
  float brake = 0;     // 0..1
  int gear = 1;        // 1 forward, -1 reverse

  void setGear(int g) { gear = g < 0 ? -1 : 1; }
  void GearForward() { setGear(1); }
  void GearReverse() { setGear(-1); }

  // The fastest the vehicle drives now, km/h, forward (1) or back (-1).
  float speedLimit(int dir) const;

  // Signed speed along the vehicle's forward axis, m/s and km/h.
  float forwardSpeed() const;
  float speedKmh() const { return forwardSpeed() * 3.6f; }
  // Wheels touching the ground after the last step.
  int wheelsOnGround() const;
  // Share of the full brake applied at the last step, 0..1 (engine braking included).
  float brakeShare() const { return brakeShare_; }
  // True while a trailer towed by this vehicle drove during the last half second.
  bool towing() const;
  // Steering angle of the front wheels, degrees (positive to the right).
  float steerAngle() const { return steerAngle_; }
  eng::Rigidbody* body() const;
  // True while the vehicle drives (its body is in the world and dynamic).
  bool live() const;

  void onEnable() override;
  void onDisable() override;
  void fixedUpdate() override;
  void update() override;

 private:
  struct Wheel {
    eng::Ref<eng::Object> visual;
    eng::Vec3 restLocal{0, 0, 0};  // centre at rest, in the vehicle's frame
    eng::Quat baseLocal{1, 0, 0, 0};
    bool front = false;
    float radius = 0.5f;
    float spin = 0;  // radians
  };
  bool ensureVehicle();
  void dropVehicle();
  void placeWheels();

  std::vector<Wheel> wheels_;
  bool wheelsCaptured_ = false;
  btRigidBody* chassis_ = nullptr;
  std::unique_ptr<btVehicleRaycaster> raycaster_;
  std::unique_ptr<btRaycastVehicle> vehicle_;
  float steerAngle_ = 0;
  float brakeShare_ = 0;
  double trailerSeen_ = -1;  // game time a towed trailer last drove
};

}  // namespace kit
