// Text for the UI: strings rendered with SDL2_ttf (DejaVu Sans) into GL
// textures and kept, so a HUD label is rendered once and then reused for as
// long as it is drawn. Entries not drawn for a few seconds are dropped.
#pragma once
#include <list>
#include <map>
#include <string>
#include <unordered_map>

#include "engine/platform/GlApi.h"

struct _TTF_Font;

namespace eng {

class TextCache {
 public:
  static constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  explicit TextCache(std::string regularPath = kRegularFont, std::string boldPath = kBoldFont);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  struct Entry {
    GLuint texture = 0;
    int width = 0, height = 0;  // pixels
    unsigned lastUsed = 0;
  };
  enum class Align { Left, Center, Right };
  // The rendered string (white, alpha coverage), or null for an empty text
  // or when the font is missing. wrapWidth > 0 breaks lines at that width.
  const Entry* get(const std::string& utf8, int pixelSize, bool bold, int wrapWidth = 0, Align align = Align::Left);
  // Width in pixels of a one-line text, 0 when it cannot be measured.
  int measure(const std::string& utf8, int pixelSize, bool bold);
  int lineHeight(int pixelSize, bool bold);
  // Ends a frame: entries unused for maxIdleFrames are freed.
  void endFrame(unsigned maxIdleFrames = 300);

  bool fontsAvailable();
  size_t size() const { return entries_.size(); }
  // How many strings were rendered (cache misses) so far.
  size_t renders() const { return renders_; }
  const std::string& error() const { return error_; }

 private:
  _TTF_Font* font(int pixelSize, bool bold);
  std::string regular_, bold_;
  std::map<std::pair<int, bool>, _TTF_Font*> fonts_;
  std::unordered_map<std::string, Entry> entries_;
  std::unordered_map<std::string, int> widths_;
  unsigned frame_ = 1;
  size_t renders_ = 0;
  bool ttfUp_ = false;
  std::string error_;
};

}  // namespace eng
