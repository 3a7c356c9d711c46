// A canvas: the root of one layer of user interface. Its rect is the whole
// reference screen (1280x720); canvases are drawn by sortOrder (higher on
// top), then in scene order (later on top). A canvas below another canvas is
// laid out as an ordinary element of the outer one.
#pragma once
#include "engine/core/Component.h"

namespace eng {

class Canvas : public Component {
 public:
  enum RenderMode { Overlay = 0, ScreenSpaceCamera = 1, World = 2 };
  // 0 overlay, 1 screen-space camera, 2 world. All three are drawn as a
  // screen layer; the mode is kept for the game, which switches it.
  int renderMode = Overlay;
  int sortOrder = 0;

  // The UI system keeps the list of active canvases from these, so a frame
  // never searches the scene for them.
  void onEnable() override;
  void onDisable() override;
};

}  // namespace eng
