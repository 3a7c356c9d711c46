// Draws the UI's DrawList over the 3D scene: rounded rectangles, images with
// horizontal, vertical or radial fill, icons and text. Reference units
// (1280 x 720) are scaled uniformly to the window and centred (Letterbox).
// Pressed and disabled looks arrive as the colours the UI layer sets.
//
// Icons: glyphs of DejaVu Sans where it has one (stars, check, cross, gear,
// home, arrows as solid triangles, play, restart, music); the rest (lock,
// coin, pause, sound, faces, steering wheel, hand, tractor, plough, eye)
// are built from rounded shapes. DrawRect::rotation is in degrees,
// counter-clockwise on screen.
#pragma once
#include <string>
#include <vector>

#include "engine/platform/GlApi.h"

#include "engine/core/Math.h"
#include "engine/render/GlShader.h"
#include "engine/render/TextCache.h"
#include "engine/ui/UiDrawList.h"

namespace eng {

class UiRenderer {
 public:
  UiRenderer() = default;
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  bool init();
  const std::string& error() const { return error_; }
  void draw(const DrawList& list, int width, int height);
  TextCache& text() { return text_; }
  int lastDrawCalls() const { return drawCalls_; }
  // How many times the UI's vertices were uploaded so far (a frame like the last uploads none).
  int uploads() const { return uploads_; }

 private:
  struct Vertex {
    float pos[2], local[2], uv[2], color[4], shape[4], fill[4];
  };
  // One rounded shape: centre and half size in pixels; rot clockwise radians.
  void shape(Vec2 centre, Vec2 half, float radius, float ring, const Vec4& color, float rot = 0,
             FillMethod fill = FillMethod::None, float amount = 1);
  void textured(GLuint tex, Vec2 centre, Vec2 half, const Vec4& color, float rot = 0, FillMethod fill = FillMethod::None,
                float amount = 1);
  // widthScale narrows (or widens) the glyph about its centre.
  void glyph(const char* utf8, Vec2 centre, float height, const Vec4& color, float rot = 0, float widthScale = 1);
  void icon(const DrawRect& r, Vec2 centre, float size, float rot);
  void text(const DrawText& t);
  void quad(Vec2 centre, Vec2 half, float rot, const Vertex& proto);
  // An upright piece of a shape, pixels (x0, y0) to (x1, y1).
  void piece(const Vertex& proto, Vec2 centre, float x0, float y0, float x1, float y1);
  // Which program the next vertices need: shapes and text without a fill
  // have lean ones; anything with a fill takes the full one.
  enum class Program { Shape, Flat, Opaque, Text, Full };
  void need(Program p, GLuint tex);
  // Ends the run of vertices that share a program and texture: one draw.
  void flush();
  // Uploads the frame's vertices (unless they are the last frame's) and draws the runs.
  void submit();
  struct Command {
    Program program;
    GLuint texture;
    size_t first, count;
  };
  std::vector<Command> commands_;
  std::vector<Vertex> uploaded_;  // what the buffer holds
  size_t runStart_ = 0;
  GLuint lastTex_ = 0;
  int uploads_ = 0;

  std::string error_;
  bool ready_ = false;
  GlShader shader_, shapeShader_, flatShader_, textShader_;
  Program program_ = Program::Shape;
  const GlShader* bound_ = nullptr;
  bool blendOff_ = false;
  GLuint vao_ = 0, vbo_ = 0, white_ = 0;
  GLuint boundTex_ = 0;
  std::vector<Vertex> verts_;
  TextCache text_;
  float scale_ = 1;
  Vec2 screen_{1, 1};
  Vec2 offset_{0, 0};
  int drawCalls_ = 0;
};

}  // namespace eng
