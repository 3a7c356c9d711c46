// Puts a level list's scrollbar at its start when the list opens. The first
// activation of its lifetime also holds it there for 0.1 s against the list
// settling; later activations set it once.
#pragma once
#include "engine/core/Component.h"
#include "engine/ui/Scrollbar.h"

class LevelsScrollbar : public eng::Component {
 public:
  eng::Ref<eng::Scrollbar> sb;

  void onEnable() override;
  void update() override;
  void abc();

  bool holding() const { return !flag; }

 private:
  friend struct LevelsScrollbarFields;
  bool flag = false;
};
