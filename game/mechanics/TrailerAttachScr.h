// TrailerAttachScr: the hitch volume. When a collider tagged "AttachTrigger"
// (the standing trolley's hitch point) enters it, the selected tractor shows
// its hitch (child 4), its trolley body (child 5, released into the
// simulation behind the tractor) and its load (child 6); the standing
// trolley goes away, the trolley arrow stops, and the tractor is held still
// for 0.5 s of game time while the trolley settles (Func).
#pragma once
#include "engine/core/Component.h"

class TrailerAttachScr : public eng::Component {
 public:
  void onTriggerEnter(eng::Object& other) override;
  void Func();  // 0.5 s after hitching: this volume goes away, the tractor is free

 private:
  eng::Object& tractor();
};
