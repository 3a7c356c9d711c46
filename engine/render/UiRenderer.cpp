/*
 * Turns a list of rectangles, icons and texts into triangles and draws them in as few GL calls as
 * their order allows. draw sets the scale, offset and GL state, then walks the list; each item
 * becomes quads appended to verts_. Before adding vertices, a helper calls need, which closes the
 * current run through flush when the program or texture changes. Runs are only recorded as
 * commands until submit uploads the vertices once and draws them in list order, so later items lie
 * on top. init must succeed first, otherwise draw does nothing.
 */
#include "engine/render/UiRenderer.h"

#include <cmath>
#include <cstring>

#include "engine/platform/Letterbox.h"
#include "engine/render/Shaders.h"

namespace eng {

namespace {
constexpr float kDeg = 3.14159265f / 180.0f;
Vec4 shade(const Vec4& c, float k) { return Vec4(Vec3(c) * k, c.a); }
Vec2 rotate(Vec2 v, float rot) {
  float c = std::cos(rot), s = std::sin(rot);
  return Vec2(v.x * c - v.y * s, v.x * s + v.y * c);  // clockwise on a y-down screen
}
}  // namespace

// init sets ready_ last, so without it none of these objects were made. The GL context must still
// be current here.
UiRenderer::~UiRenderer() {
  if (!ready_) return;
  glDeleteVertexArrays(1, &vao_);
  glDeleteBuffers(1, &vbo_);
  glDeleteTextures(1, &white_);
}

bool UiRenderer::init() {
  if (ready_) return true;
  for (auto [sh, src] : {std::pair{&shader_, &kUiShader},
                         {&shapeShader_, &kUiShapeShader},
                         {&textShader_, &kUiTextShader},
                         {&flatShader_, &kUiFlatShader}}) {
    if (!sh->build(src->name, src->vertex, src->fragment)) {
      error_ = sh->error();
      return false;
    }
  }
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const GLsizei stride = sizeof(Vertex);
  // Sizes and offsets must agree with Vertex and with the attribute locations in the shaders. The
  // sizes add up to 18 floats, a stride of 72 bytes, with offsets 0, 8, 16, 24, 40 and 56.
  const int sizes[6] = {2, 2, 2, 4, 4, 4};
  const size_t offs[6] = {offsetof(Vertex, pos),   offsetof(Vertex, local), offsetof(Vertex, uv),
                          offsetof(Vertex, color), offsetof(Vertex, shape), offsetof(Vertex, fill)};
  for (GLuint a = 0; a < 6; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offs[a]));
  }
  glBindVertexArray(0);
  // A single white pixel, which flush puts in for runs recorded before the frame has asked for a
  // texture.
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  const uint8_t px[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  ready_ = true;
  return true;
}

void UiRenderer::quad(Vec2 centre, Vec2 half, float rot, const Vertex& proto) {
  const Vec2 corners[6] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  // One pixel of margin so the antialiased edge is not cut off.
  Vec2 grown = half + Vec2(1.0f);
  for (auto& k : corners) {
    Vertex v = proto;
    Vec2 local = k * grown;
    Vec2 p = centre + rotate(local, rot);
    v.pos[0] = p.x;
    v.pos[1] = p.y;
    v.local[0] = local.x;
    v.local[1] = local.y;
    // Dividing by half, not grown, keeps 0..1 on the true edge and lets the margin run past it:
    // with half 10 the corner is at 11, giving 11 / 10 * 0.5 + 0.5 = 1.05.
    Vec2 uv = (local / half) * 0.5f + 0.5f;
    v.uv[0] = uv.x;
    v.uv[1] = uv.y;
    verts_.push_back(v);
  }
}

void UiRenderer::shape(Vec2 centre, Vec2 half, float radius, float ring, const Vec4& color, float rot, FillMethod fill,
                       float amount) {
  if (half.x <= 0 || half.y <= 0 || color.a <= 0) return;
  Vertex v{};
  std::memcpy(v.color, &color[0], sizeof v.color);
  const float shp[4] = {half.x, half.y, radius, ring};
  std::memcpy(v.shape, shp, sizeof shp);
  v.fill[0] = static_cast<float>(fill);
  v.fill[1] = std::clamp(amount, 0.0f, 1.0f);
  v.fill[2] = 0;
  // A large solid upright shape: its inside, where the edge's distance
  // cannot lower the coverage, is drawn flat; only the rim and the rounded
  // corners work out the distance. The pieces tile the shape without
  // overlapping, so a translucent colour blends once.
  const float r = std::max(1.0f, std::min(radius, std::min(half.x, half.y)));
  // The tiling works only for an upright, unfilled, solid shape with sides long enough to leave an
  // inside. The half sizes multiply to a quarter of the area, so the limit is 4096 pixels: 64 x 64
  // gives 32 * 32 = 1024 and still takes the single quad below.
  if (rot == 0 && ring <= 0 && fill == FillMethod::None && half.x > r + 2 && half.y > r + 2 && half.x * half.y > 1024) {
    const float L = centre.x - half.x, R = centre.x + half.x, T = centre.y - half.y, B = centre.y + half.y;
    need(color.a >= 1 ? Program::Opaque : Program::Flat, 0);  // an opaque inside needs no blending
    // With half 100 x 40, radius 8 and the centre at 0, the middle covers x -92..92 and y -39..39,
    // and the side strips cover x -99..-92 and 92..99 at y -32..32.
    piece(v, centre, L + r, T + 1, R - r, B - 1);
    piece(v, centre, L + 1, T + r, L + r, B - r);
    piece(v, centre, R - r, T + r, R - 1, B - r);
    need(Program::Shape, 0);
    // Four corners, then four edge strips 2 pixels thick that straddle the true edge, one pixel in
    // and one out, so the soft edge has room. In the same example the top left corner covers x
    // -101..-92 and y -41..-32.
    piece(v, centre, L - 1, T - 1, L + r, T + r);
    piece(v, centre, R - r, T - 1, R + 1, T + r);
    piece(v, centre, L - 1, B - r, L + r, B + 1);
    piece(v, centre, R - r, B - r, R + 1, B + 1);
    piece(v, centre, L + r, T - 1, R - r, T + 1);
    piece(v, centre, L + r, B - 1, R - r, B + 1);
    piece(v, centre, L - 1, T + r, L + 1, B - r);
    piece(v, centre, R - 1, T + r, R + 1, B - r);
    return;
  }
  need(fill == FillMethod::None ? Program::Shape : Program::Full, 0);
  quad(centre, half, rot, v);
}

void UiRenderer::piece(const Vertex& proto, Vec2 centre, float x0, float y0, float x1, float y1) {
  // A sharp-cornered shape has r = 1, so its inner side strips run from L + 1 to L + 1 and are
  // dropped here.
  if (x1 <= x0 || y1 <= y0) return;
  const Vec2 corners[6] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
  for (auto& p : corners) {
    Vertex q = proto;
    q.pos[0] = p.x;
    q.pos[1] = p.y;
    q.local[0] = p.x - centre.x;
    q.local[1] = p.y - centre.y;
    verts_.push_back(q);
  }
}

void UiRenderer::textured(GLuint tex, Vec2 centre, Vec2 half, const Vec4& color, float rot, FillMethod fill, float amount) {
  need(fill == FillMethod::None ? Program::Text : Program::Full, tex);
  Vertex v{};
  std::memcpy(v.color, &color[0], sizeof v.color);
  v.shape[0] = half.x;
  v.shape[1] = half.y;
  v.fill[0] = static_cast<float>(fill);
  v.fill[1] = std::clamp(amount, 0.0f, 1.0f);
  v.fill[2] = 1;
  // Textured quads are not grown: the texture's edge is the quad's edge.
  const Vec2 corners[6] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  for (auto& k : corners) {
    Vertex q = v;
    Vec2 local = k * half;
    Vec2 p = centre + rotate(local, rot);
    q.pos[0] = p.x;
    q.pos[1] = p.y;
    q.local[0] = local.x;
    q.local[1] = local.y;
    q.uv[0] = k.x * 0.5f + 0.5f;
    q.uv[1] = k.y * 0.5f + 0.5f;
    verts_.push_back(q);
  }
}

void UiRenderer::glyph(const char* utf8, Vec2 centre, float height, const Vec4& color, float rot, float widthScale) {
  // The font's pixel size is its line height roughly; glyphs fill about 80 % of it.
  int px = static_cast<int>(std::lround(height * 1.15f));
  // Colour, rotation and widthScale are not part of the request, so one cached picture of a glyph
  // serves them all and the quad applies them.
  const TextCache::Entry* e = text_.get(utf8, px, false);
  if (!e) return;
  textured(e->texture, centre, Vec2(e->width * widthScale, e->height) * 0.5f, color, rot);
}

// sh takes half sizes, as shape does, so a half width of 0.5 spans the whole icon; y grows
// downwards. at moves a part's centre around the icon's, while extra turns the part about its own
// centre. Parts blend in call order, so details must come after the body they lie on.
void UiRenderer::icon(const DrawRect& r, Vec2 c, float s, float rot) {
  const Vec4& col = r.color;
  const Vec4 dark = Vec4(0.12f, 0.08f, 0.05f, col.a);
  // Offsets in units of the icon's size, rotated with the icon.
  auto at = [&](float x, float y) { return c + rotate(Vec2(x, y) * s, rot); };
  auto sh = [&](float x, float y, float hw, float hh, float rad, float ring, const Vec4& k, float extra = 0,
                FillMethod f = FillMethod::None,
                float amount = 1) { shape(at(x, y), Vec2(hw, hh) * s, rad * s, ring * s, k, rot + extra, f, amount); };
  auto gl = [&](const char* g, float x, float y, float h, const Vec4& k, float extra = 0) {
    glyph(g, at(x, y), h * s, k, rot + extra);
  };
  auto eyes = [&] {
    sh(-0.15f, -0.1f, 0.06f, 0.07f, 0.06f, 0, dark);
    sh(0.15f, -0.1f, 0.06f, 0.07f, 0.06f, 0, dark);
  };
  switch (r.icon) {
    case Icon::None: break;
    case Icon::Star: gl("\xE2\x98\x85", 0, 0, 1.0f, col); break;       // ★
    case Icon::StarEmpty: gl("\xE2\x98\x86", 0, 0, 1.0f, col); break;  // ☆
    case Icon::Check: gl("\xE2\x9C\x93", 0, 0, 0.9f, col); break;      // ✓
    case Icon::Cross: gl("\xE2\x9C\x97", 0, 0, 0.9f, col); break;      // ✗
    case Icon::Settings:
    case Icon::Gear: gl("\xE2\x9A\x99", 0, 0, 1.0f, col); break;     // ⚙
    case Icon::Home: gl("\xE2\x8C\x82", 0, 0, 1.0f, col); break;     // ⌂
    case Icon::Restart: gl("\xE2\x86\xBB", 0, 0, 1.0f, col); break;  // ↻
    case Icon::Play:
    case Icon::ArrowRight: gl("\xE2\x96\xB6", 0, 0, 0.9f, col); break;  // ▶
    case Icon::ArrowLeft: gl("\xE2\x97\x80", 0, 0, 0.9f, col); break;   // ◀
    case Icon::ArrowUp: gl("\xE2\x96\xB2", 0, 0, 0.9f, col); break;     // ▲
    case Icon::ArrowDown: gl("\xE2\x96\xBC", 0, 0, 0.9f, col); break;   // ▼
    case Icon::Music: gl("\xE2\x99\xAB", 0, 0, 1.0f, col); break;       // ♫
    case Icon::Lock:
      sh(0, -0.14f, 0.2f, 0.22f, 0.2f, 0.075f, col);
      sh(0, 0.15f, 0.32f, 0.24f, 0.06f, 0, col);
      sh(0, 0.12f, 0.055f, 0.08f, 0.05f, 0, shade(col, 0.35f));
      break;
    case Icon::Coin:
      sh(0, 0, 0.45f, 0.45f, 0.45f, 0, col);
      sh(0, 0, 0.34f, 0.34f, 0.34f, 0.05f, shade(col, 0.72f));
      sh(0, 0, 0.07f, 0.18f, 0.05f, 0, shade(col, 0.72f));
      break;
    case Icon::Pause:
      sh(-0.16f, 0, 0.09f, 0.36f, 0.03f, 0, col);
      sh(0.16f, 0, 0.09f, 0.36f, 0.03f, 0, col);
      break;
    case Icon::Sound:
      sh(-0.3f, 0, 0.09f, 0.13f, 0.02f, 0, col);
      gl("\xE2\x97\x80", -0.14f, 0, 0.62f, col);
      // A radial fill of 1/3 keeps 120 degrees of the ring as a sound wave, and the extra turn of
      // 30 degrees sets which way it faces. The two arcs share a centre and differ only in radius.
      sh(-0.02f, 0, 0.22f, 0.22f, 0.22f, 0.055f, col, 30 * kDeg, FillMethod::Radial, 1.0f / 3);
      sh(-0.02f, 0, 0.38f, 0.38f, 0.38f, 0.055f, col, 30 * kDeg, FillMethod::Radial, 1.0f / 3);
      break;
    case Icon::FaceHappy:
    case Icon::FaceLove:
      sh(0, 0, 0.45f, 0.45f, 0.45f, 0, col);
      if (r.icon == Icon::FaceLove) {
        gl("\xE2\x99\xA5", -0.16f, -0.1f, 0.26f, Vec4(0.85f, 0.1f, 0.15f, col.a));
        gl("\xE2\x99\xA5", 0.16f, -0.1f, 0.26f, Vec4(0.85f, 0.1f, 0.15f, col.a));
      } else {
        eyes();
      }
      sh(0, 0.02f, 0.26f, 0.26f, 0.26f, 0.055f, dark, 90 * kDeg, FillMethod::Radial, 0.5f);
      break;
    case Icon::FaceOk:
      sh(0, 0, 0.45f, 0.45f, 0.45f, 0, col);
      eyes();
      sh(0, 0.02f, 0.24f, 0.24f, 0.24f, 0.055f, dark, 120 * kDeg, FillMethod::Radial, 1.0f / 3);
      break;
    case Icon::FaceMeh:
      sh(0, 0, 0.45f, 0.45f, 0.45f, 0, col);
      eyes();
      sh(0, 0.19f, 0.17f, 0.035f, 0.035f, 0, dark);
      break;
    case Icon::FaceSad:
      sh(0, 0, 0.45f, 0.45f, 0.45f, 0, col);
      eyes();
      // The ring's centre sits low, at 0.4, so its top at 0.4 - 0.22 = 0.18 forms the mouth, about
      // level with the flat one of FaceMeh at 0.19.
      sh(0, 0.4f, 0.22f, 0.22f, 0.22f, 0.055f, dark, -60 * kDeg, FillMethod::Radial, 1.0f / 3);
      break;
    case Icon::SteeringWheel:
      sh(0, 0, 0.46f, 0.46f, 0.46f, 0.09f, col);
      sh(0, 0, 0.12f, 0.12f, 0.12f, 0, col);
      // Each spoke spans 0.26 - 0.17 = 0.09 to 0.43 from the centre, starting inside the hub
      // (radius 0.12) and ending inside the rim (0.46), so no gap shows.
      sh(-0.26f, 0, 0.17f, 0.045f, 0.02f, 0, col);
      sh(0.26f, 0, 0.17f, 0.045f, 0.02f, 0, col);
      sh(0, 0.26f, 0.045f, 0.17f, 0.02f, 0, col);
      break;
    case Icon::Hand:
      sh(0, 0.14f, 0.22f, 0.22f, 0.08f, 0, col);
      // Finger centres fall at -0.165, -0.055, 0.055 and 0.165; each finger is 0.09 wide, which
      // leaves gaps of 0.02.
      for (int i = 0; i < 4; ++i) sh(-0.165f + 0.11f * i, -0.15f, 0.045f, 0.2f, 0.045f, 0, col);
      sh(-0.3f, 0.06f, 0.045f, 0.15f, 0.045f, 0, col, -40 * kDeg);
      break;
    case Icon::Tractor:
      sh(0.06f, 0.0f, 0.32f, 0.12f, 0.03f, 0, col);
      sh(-0.12f, -0.24f, 0.14f, 0.15f, 0.03f, 0.05f, col);
      sh(0.2f, -0.22f, 0.03f, 0.1f, 0.01f, 0, col);
      sh(-0.2f, 0.2f, 0.23f, 0.23f, 0.23f, 0.1f, col);
      sh(0.28f, 0.27f, 0.15f, 0.15f, 0.15f, 0.07f, col);
      break;
    case Icon::Plough:
      sh(0, -0.22f, 0.42f, 0.05f, 0.03f, 0, col, -8 * kDeg);
      for (int i = 0; i < 3; ++i) {
        sh(-0.26f + 0.26f * i, -0.1f, 0.03f, 0.12f, 0.01f, 0, col);
        gl("\xE2\x96\xBC", -0.26f + 0.26f * i, 0.12f, 0.34f, col);
      }
      break;
    case Icon::Eye:
      sh(0, 0, 0.44f, 0.24f, 0.24f, 0.06f, col);
      sh(0, 0, 0.13f, 0.13f, 0.13f, 0, col);
      break;
    case Icon::Heading: {
      // An arrowhead: a narrow triangle on a dark rim with a notch cut into
      // its base, so its tip stands out from its corners at any angle (a
      // plain triangle turned 45 degrees reads as pointing either way).
      const Vec4 rim = Vec4(0.08f, 0.08f, 0.08f, col.a * 0.85f);
      glyph("\xE2\x96\xB2", at(0, 0), 1.2f * s, rim, rot, 0.72f);
      glyph("\xE2\x96\xB2", at(0, 0), 1.0f * s, col, rot, 0.62f);
      glyph("\xE2\x96\xB2", at(0, 0.4f), 0.3f * s, rim, rot, 1.0f);
      break;
    }
  }
}

void UiRenderer::text(const DrawText& t) {
  if (t.text.empty() || t.color.a <= 0) return;
  int px = std::max(4, static_cast<int>(std::lround(t.fontSize * scale_)));
  float boxW = t.size.x * scale_, boxH = t.size.y * scale_;
  Vec2 topLeft = t.pos * scale_ + offset_;
  auto align = t.align == DrawText::Align::Center  ? TextCache::Align::Center
               : t.align == DrawText::Align::Right ? TextCache::Align::Right
                                                   : TextCache::Align::Left;
  // Wrapping is asked for only when the text holds a line break or is wider than its box. The wrap
  // width is part of the cache key, so a label that fits keeps its one picture when the box width
  // changes.
  int wrap = 0;
  if (boxW >= 1 && (t.text.find('\n') != std::string::npos || text_.measure(t.text, px, t.bold) > boxW))
    wrap = static_cast<int>(boxW);
  const TextCache::Entry* e = text_.get(t.text, px, t.bold, wrap, align);
  if (!e) return;
  float w = static_cast<float>(e->width), h = static_cast<float>(e->height);
  float x = topLeft.x;
  // Even a wrapped picture can be narrower than the box, so it still has to be placed: 240 pixels
  // in a box of 300 move by 30 to be centred and by 60 to be right-aligned.
  if (t.align == DrawText::Align::Center) x += (boxW - w) * 0.5f;
  else if (t.align == DrawText::Align::Right) x += boxW - w;
  float y = topLeft.y + (boxH - h) * 0.5f;
  // Whole pixels keep the glyphs sharp.
  Vec2 centre(std::round(x) + w * 0.5f, std::round(y) + h * 0.5f);
  textured(e->texture, centre, Vec2(w, h) * 0.5f, t.color);
}

// Must be called before the vertices it is meant for are added, since a change closes the run of
// those already there. A tex of 0 means the caller needs no particular texture.
void UiRenderer::need(Program p, GLuint tex) {
  // Untextured shapes draw with any texture bound (the full program samples
  // only where it is told to), so they do not break a run of text.
  bool texChange = tex != 0 && tex != boundTex_;
  if (p == program_ && !texChange) return;
  flush();
  program_ = p;
  if (tex != 0) boundTex_ = tex;
}

void UiRenderer::flush() {
  // The run so far becomes one draw of the frame's buffer; all are drawn
  // at the end (submit), after one upload of the whole frame's vertices.
  const size_t count = verts_.size() - runStart_;
  if (count == 0) return;
  commands_.push_back({program_, boundTex_ ? boundTex_ : white_, runStart_, count});
  runStart_ = verts_.size();
}

void UiRenderer::submit() {
  if (commands_.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // A frame's UI is mostly the last one's (a menu standing, a HUD whose
  // figures did not change): its vertices are sent again only when they differ.
  const size_t bytes = verts_.size() * sizeof(Vertex);
  // Vertex holds nothing but floats and has no padding, so comparing bytes is enough to find a
  // difference.
  if (verts_.size() != uploaded_.size() || std::memcmp(verts_.data(), uploaded_.data(), bytes) != 0) {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), verts_.data(), GL_STREAM_DRAW);
    uploaded_ = verts_;
    ++uploads_;
  }
  for (const Command& c : commands_) {
    // Flat and Opaque share a shader and differ only in blending, which is switched below.
    const GlShader& sh = c.program == Program::Shape                                  ? shapeShader_
                         : c.program == Program::Flat || c.program == Program::Opaque ? flatShader_
                         : c.program == Program::Text                                 ? textShader_
                                                                                      : shader_;
    if (bound_ != &sh) {
      sh.use();
      glUniform2f(sh.uniform("uScreen"), screen_.x, screen_.y);
      glUniform1i(sh.uniform("uTex"), 0);
      bound_ = &sh;
    }
    if ((c.program == Program::Opaque) != blendOff_) {
      blendOff_ = c.program == Program::Opaque;
      if (blendOff_) glDisable(GL_BLEND);
      else glEnable(GL_BLEND);
    }
    if (c.texture != lastTex_) {
      glBindTexture(GL_TEXTURE_2D, c.texture);
      lastTex_ = c.texture;
    }
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(c.first), static_cast<GLsizei>(c.count));
    ++drawCalls_;
  }
}

void UiRenderer::draw(const DrawList& list, int width, int height) {
  drawCalls_ = 0;
  if (!ready_ || width <= 0 || height <= 0) return;
  Letterbox box = Letterbox::fit(static_cast<float>(width), static_cast<float>(height));
  scale_ = box.scale;
  offset_ = box.offset;
  if (!list.items.empty()) {
    glViewport(0, 0, width, height);
    // The UI is laid out in the 1280 x 720 frame and kept inside it: a window
    // or a phone wider or taller than 16:9 shows bars there, not the parts of
    // the frame's backgrounds made to run past its edges (the menu's hills).
    const int left = static_cast<int>(std::floor(box.offset.x));
    const int top = static_cast<int>(std::floor(box.offset.y));
    const int right = static_cast<int>(std::ceil(box.offset.x + Letterbox::kRefWidth * box.scale));
    const int bottom = static_cast<int>(std::ceil(box.offset.y + Letterbox::kRefHeight * box.scale));
    glEnable(GL_SCISSOR_TEST);
    // glScissor counts from the bottom of the window, hence height - bottom. Rounding outwards
    // keeps the pixels of a fractional edge. In a 1280 x 800 window with scale 1 and a y offset of
    // 40, the box starts at 800 - 760 = 40 and is 720 high.
    glScissor(left, height - bottom, right - left, bottom - top);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that it builds up as coverage: 0.5 over an opaque 1 gives 0.5 +
    // 0.5 * 1 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    screen_ = Vec2(static_cast<float>(width), static_cast<float>(height));
    // The remembered GL state starts afresh each frame, because other drawing may have changed the
    // real one since. blendOff_ must match the blending enabled just above.
    bound_ = nullptr;
    blendOff_ = false;
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    boundTex_ = 0;
    lastTex_ = 0;
    program_ = Program::Shape;
    verts_.clear();
    commands_.clear();
    runStart_ = 0;
    for (const DrawItem& item : list.items) {
      if (item.kind == DrawItem::Kind::Text) {
        text(item.text);
        continue;
      }
      const DrawRect& r = item.rect;
      Vec2 half = r.size * 0.5f * scale_;
      Vec2 centre = (r.pos + r.size * 0.5f) * scale_ + offset_;
      // An unrotated item gives -0.0, which compares equal to 0, so shape can still tile it.
      float rot = -r.rotation * kDeg;  // counter-clockwise in the list, clockwise here
      if (r.icon != Icon::None) icon(r, centre, std::min(half.x, half.y) * 2, rot);
      else shape(centre, half, r.radius * scale_, 0, r.color, rot, r.fill, r.fillAmount);
    }
    flush();
    submit();
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
  }
  // Runs for an empty list as well, so unused text still ages. It must follow submit, because the
  // recorded commands name textures that it may free.
  text_.endFrame();
}

}  // namespace eng
