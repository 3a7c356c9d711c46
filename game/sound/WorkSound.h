// WorkSound: the implement's working sound. Sits with a looping AudioSource
// (clip "work") and plays it while the level's implement is down (the
// BtnsController of the level being played reports machineDownStatus),
// stopped while it is up or the level has no implement buttons.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class BtnsController;
namespace eng {
class AudioSource;
}

class WorkSound : public eng::Component {
 public:
  // The implement buttons it listens to (null when the level has none).
  BtnsController* buttons() const { return buttons_.raw(); }

  void start() override;
  void update() override;
  void onDisable() override;

 private:
  eng::Ref<BtnsController> buttons_;
  eng::Ref<eng::AudioSource> source_;
  double nextLookup_ = 0;  // real seconds
};
