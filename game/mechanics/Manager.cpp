#include "game/mechanics/Manager.h"

#include "engine/ui/Image.h"
#include "game/mechanics/MechanicsUtil.h"

eng::Ref<Manager> Manager::instance;

bool Manager::complete(float done, float total) {
  // In this order, in single precision: a field of 100 patches needs 99,
  // one of 101 needs 100, one of fewer than 100 needs every patch.
  const float needed = (total / 100.0f) * 99.0f;
  return done >= needed;
}

void Manager::start() {
  instance = eng::Ref<Manager>(this, "Manager.instance");
  patchesDone = 0;
  areaCompleted = false;
  patches.clear();
  patches.reserve(object().childCount());
  for (size_t i = 0; i < object().childCount(); ++i) {
    eng::Object& p = object().child(i);
    patches.emplace_back(&p, p.path());
  }
  totalPatches = static_cast<float>(patches.size());
}

void Manager::update() {
  if (flag || !complete(patchesDone, totalPatches)) return;
  flag = true;
  areaCompleted = true;
  furrow::mech::reportSuccess();
}
