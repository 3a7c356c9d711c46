// BtnsController: the implement's lower and lift buttons. Each press of
// either toggles the implement between down (lift button shown, working
// effects on) and up (lower button shown, effects off). The effects are the
// children of the selected tractor's implement: 0-2 for a plough or a
// harvester, 0-7 for a sprayer, none for a seeder. While the implement is
// down the tractor that carries it keeps to working speed (its vehicle's
// `working`), as field work is slow.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class BtnsController : public eng::Component {
 public:
  eng::Ref<eng::Object> btnUp;                  // the lift button, shown while the implement is down
  eng::Ref<eng::Object> btnDown;                // the lower button, shown while it is up
  bool machineDownStatus = false;               // true while the implement is down
  std::vector<eng::Ref<eng::Object>> machines;  // the implement of each tractor index

  void MachineUpDown();
  void EnableParticles();
  void DisableParticles();

 private:
  void setEffects(bool on);
  void setWorking(bool on);
};
