// EngineSound: the selected tractor's engine. Sits with a looping AudioSource
// (clip "engine") and plays it while somebody is in the tractor (from
// boarding on, when the tractor's driver, its first child, shows), stopped
// before boarding and after the level. The pitch follows the engine speed:
// the share of top speed in the current gear, or more while the throttle is
// open, through AudioSource::pitchForRpm.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class AudioSource;
}
namespace kit {
class VehicleController;
}

class EngineSound : public eng::Component {
 public:
  std::vector<eng::Ref<eng::Object>> vehicles;  // one per "SelectedVehicle" index
  float throttleRevs = 0.35f;                   // 0..1, engine speed at full throttle standing still

  // 0 (idle) .. 1 (full revs) for the tractor now.
  static float revsOf(const kit::VehicleController& v, float throttleRevs);
  kit::VehicleController* vehicle() const { return vehicle_.raw(); }

  void start() override;
  void update() override;
  void onDisable() override;

 private:
  eng::Ref<kit::VehicleController> vehicle_;
  eng::Ref<eng::AudioSource> source_;
};
