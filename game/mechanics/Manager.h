// Manager: the field of one farming level. Its patches are the direct
// children of its object; each worked patch adds one to patchesDone and
// moves the field-progress bar. When at least 99 % of the patches are
// worked (single precision: done >= total / 100 * 99) the level is won,
// reported once.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"

namespace eng {
class Image;
}

class Manager : public eng::Component {
 public:
  static eng::Ref<Manager> instance;  // the live field, set on its first frame

  eng::Material SeederMat;                     // the look of a seeded patch
  float totalPatches = 0;                      // patches in the field (first frame)
  float patchesDone = 0;                       // patches worked so far
  std::vector<eng::Ref<eng::Object>> patches;  // the field's patches, in child order (first frame)
  bool areaCompleted = false;                  // true once the field is complete
  eng::Ref<eng::Image> pBar;                   // the field-progress bar; its parent is the panel

  void start() override;   // field start
  void update() override;  // completion test

  // Patches needed to complete a field of `total` patches, by the game's rule.
  static bool complete(float done, float total);

 private:
  bool flag = false;  // the success report is made once
};
