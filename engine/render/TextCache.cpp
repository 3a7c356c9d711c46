/*
 * Turns strings into GL textures with SDL2_ttf and keeps fonts, textures and measured widths in
 * maps, so a repeated request does no rendering. A request builds a key from whatever changes the
 * picture, looks it up, and on a miss opens the font, renders, uploads and stores the result.
 * endFrame advances the frame counter that requests stamp on entries and sweeps out the idle ones.
 * Making and freeing textures needs a current GL context.
 */
#include "engine/render/TextCache.h"

#include <algorithm>

#include <SDL.h>
#include <SDL_ttf.h>

namespace eng {

TextCache::TextCache(std::string regularPath, std::string boldPath)
    : regular_(std::move(regularPath)), bold_(std::move(boldPath)) {
  ttfUp_ = TTF_Init() == 0;
  if (!ttfUp_) error_ = std::string("TTF_Init: ") + TTF_GetError();
}

// Fonts must be closed before TTF_Quit shuts down the library they belong to. glDeleteTextures
// ignores the name 0 of entries that failed to render.
TextCache::~TextCache() {
  for (auto& [k, e] : entries_) glDeleteTextures(1, &e.texture);
  for (auto& [k, f] : fonts_)
    if (f) TTF_CloseFont(f);
  if (ttfUp_) TTF_Quit();
}

TTF_Font* TextCache::font(int pixelSize, bool bold) {
  if (!ttfUp_) return nullptr;
  pixelSize = std::clamp(pixelSize, 4, 400);
  auto key = std::make_pair(pixelSize, bold);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont((bold ? bold_ : regular_).c_str(), pixelSize);
  if (!f) error_ = std::string("cannot open font ") + (bold ? bold_ : regular_) + ": " + TTF_GetError();
  fonts_[key] = f;  // a failure is remembered too, so it is not retried every frame
  return f;
}

bool TextCache::fontsAvailable() { return font(16, false) && font(16, true); }

int TextCache::measure(const std::string& utf8, int pixelSize, bool bold) {
  if (utf8.empty()) return 0;
  std::string key = std::to_string(pixelSize) + (bold ? "b|" : "r|") + utf8;
  auto it = widths_.find(key);
  if (it != widths_.end()) return it->second;
  TTF_Font* f = font(pixelSize, bold);
  int w = 0, h = 0;
  if (!f || TTF_SizeUTF8(f, utf8.c_str(), &w, &h) != 0) w = 0;
  if (widths_.size() > 4096) widths_.clear();  // labels that change every frame (timers) must not pile up
  widths_.emplace(std::move(key), w);
  return w;
}

int TextCache::lineHeight(int pixelSize, bool bold) {
  TTF_Font* f = font(pixelSize, bold);
  return f ? TTF_FontLineSkip(f) : 0;
}

const TextCache::Entry* TextCache::get(const std::string& utf8, int pixelSize, bool bold, int wrapWidth, Align align) {
  if (utf8.empty()) return nullptr;
  std::string key = std::to_string(pixelSize) + (bold ? "b" : "r") + std::to_string(wrapWidth) + "/" +
                    std::to_string(static_cast<int>(align)) + "|" + utf8;
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    it->second.lastUsed = frame_;
    return it->second.texture ? &it->second : nullptr;
  }
  TTF_Font* f = font(pixelSize, bold);
  if (!f) return nullptr;
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = nullptr;
  if (wrapWidth > 0) {
    TTF_SetFontWrappedAlign(f, align == Align::Center  ? TTF_WRAPPED_ALIGN_CENTER
                               : align == Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                       : TTF_WRAPPED_ALIGN_LEFT);
    s = TTF_RenderUTF8_Blended_Wrapped(f, utf8.c_str(), white, static_cast<Uint32>(wrapWidth));
  } else {
    s = TTF_RenderUTF8_Blended(f, utf8.c_str(), white);
  }
  ++renders_;
  Entry e;
  e.lastUsed = frame_;
  // When rendering or conversion fails, the entry is still stored with texture 0, so get returns
  // null without trying again until the entry idles out.
  if (s) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (rgba) {
      glGenTextures(1, &e.texture);
      glBindTexture(GL_TEXTURE_2D, e.texture);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      // SDL may pad its rows, so the row length comes from the pitch: at 4 bytes a pixel, 256
      // bytes are 64 pixels. It goes back to 0 below so later uploads are not skewed.
      glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
      // Only level 0 exists and GL's default minifying filter needs mipmaps, so one without them
      // must be set.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      e.width = rgba->w;
      e.height = rgba->h;
      SDL_FreeSurface(rgba);
    }
  }
  auto [pos, inserted] = entries_.emplace(std::move(key), e);
  // Map elements stay put when the table grows, so the pointer lasts until endFrame drops the
  // entry.
  return pos->second.texture ? &pos->second : nullptr;
}

void TextCache::endFrame(unsigned maxIdleFrames) {
  ++frame_;
  // With a limit of 300, an entry last used at frame 10 survives the sweep at 300 (290 idle) and
  // goes at 360.
  if (frame_ % 60 != 0) return;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame_ - it->second.lastUsed > maxIdleFrames) {
      if (it->second.texture) glDeleteTextures(1, &it->second.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace eng
