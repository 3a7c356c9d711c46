// A level button's record of play: its mark that the level has been won,
// shown from the level's won key ("levelWon" + index, written when the
// level is won) each time the button shows. A level opened by a rewarded
// video, or by winning the one before, is open but not won.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class LevelRecord : public eng::Component {
 public:
  int level = 0;                  // the level index 0-24 this button starts
  eng::Ref<eng::Object> wonMark;  // shown once the level has been won

  void onEnable() override;
};
