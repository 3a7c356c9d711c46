// Value types both house-ads services and the advertising manager share:
// positions, banner sizes, the screen orientation, the application state and
// how a full-screen ad ended.
#pragma once
#include <string>

namespace furrow::house {

// Positions of the primary service (the numbers scene content uses).
enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };
const char* adPositionName(AdPosition p);

// A banner size in pixels; adaptive sizes are computed for the screen width.
struct AdSize {
  std::string name;
  int width = 0;
  int height = 0;
  static AdSize Banner();           // 320 x 50
  static AdSize MediumRectangle();  // 300 x 250
  static AdSize SmartBanner();      // full width x 50
  // Anchored adaptive banner for the current (landscape) orientation: the
  // given width up to kMaxAdaptiveWidth, 7 % of that high (50 to 90).
  static constexpr int kMaxAdaptiveWidth = 728;
  static AdSize AnchoredAdaptive(int width);
  static int fullWidth();  // the screen width in pixels
  bool operator==(const AdSize& o) const { return name == o.name && width == o.width && height == o.height; }
  std::string toString() const;  // "Banner 320x50"
};

enum class ScreenOrientation { LandscapeLeft, LandscapeRight, Portrait };
enum class AppState { Foreground, Background };

// How a full-screen ad left the screen: watched to its end, or closed or
// skipped before it (the names the secondary service reports).
enum class ShowCompletionState { COMPLETED, SKIPPED, UNKNOWN };

}  // namespace furrow::house
