#include "engine/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/ProceduralTextures.h"
#include "engine/render/Shaders.h"

namespace eng {

namespace {
constexpr int kInstanceFloats = 20;  // model matrix (16) + colour (4)
}  // namespace

namespace {

SceneRenderer::BatchKey keyOf(const FrameInstance& i, int detail) {
  return {i.mesh, i.material.texture, i.material.tiling, i.material.emissive, glm::determinant(glm::mat3(i.world)) < 0,
          detail};
}

// Round meshes: the coarser versions once the radius is this small on screen, pixels.
constexpr float kDetailRadius[kMeshDetails - 1] = {12.0f, 5.0f};
}  // namespace

SceneRenderer::~SceneRenderer() {
  if (!ready_) return;
  for (auto& kind : meshes_)
    for (size_t d = 0; d < kind.size(); ++d) {
      if (d > 0 && kind[d].vao == kind[0].vao) continue;  // shared with the full mesh
      glDeleteVertexArrays(1, &kind[d].vao);
      glDeleteBuffers(1, &kind[d].vbo);
      glDeleteBuffers(1, &kind[d].ibo);
    }
  for (auto& p : modelParts_) {
    glDeleteVertexArrays(1, &p.mesh.vao);
    glDeleteBuffers(1, &p.mesh.vbo);
    glDeleteBuffers(1, &p.mesh.ibo);
  }
  glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
  glDeleteTextures(1, &shadowTex_);
  glDeleteFramebuffers(1, &shadowFbo_);
  glDeleteFramebuffers(1, &shadowStillFbo_);
  glDeleteRenderbuffers(1, &shadowStillDepth_);
  glDeleteBuffers(1, &instanceVbo_);
  glDeleteVertexArrays(1, &skyVao_);
  glDeleteVertexArrays(1, &starVao_);
  glDeleteBuffers(1, &starVbo_);
  glDeleteVertexArrays(1, &particleVao_);
  glDeleteBuffers(1, &particleQuad_);
  glDeleteBuffers(1, &particleVbo_);
}

bool SceneRenderer::LitProgram::build(const char* name, const char* vs, const char* fs) {
  if (!shader.build(name, vs, fs)) return false;
  auto u = [&](const char* n) { return shader.uniform(n); };
  viewProj = u("uViewProj");
  tiling = u("uTiling");
  sunDir = u("uSunDir");
  sunColor = u("uSunColor");
  ambientUp = u("uAmbientUp");
  ambientDown = u("uAmbientDown");
  camPos = u("uCamPos");
  emissive = u("uEmissive");
  fogColor = u("uFogColor");
  fogK = u("uFogK");
  tex = u("uTex");
  lightPos = u("uLightPos");
  lightColor = u("uLightColor");
  lightDir = u("uLightDir");
  shadowMatrix = u("uShadowMatrix");
  shadowMap = u("uShadowMap");
  shadowTexel = u("uShadowTexel");
  return true;
}

SceneRenderer::GpuMesh SceneRenderer::upload(const MeshData& d) {
  GpuMesh m;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ibo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(MeshVertex)), d.vertices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * sizeof(uint32_t)), d.indices.data(),
               GL_STATIC_DRAW);
  m.indexCount = static_cast<GLsizei>(d.indices.size());
  if (!d.vertices.empty()) {
    Vec3 lo(d.vertices[0].pos[0], d.vertices[0].pos[1], d.vertices[0].pos[2]), hi = lo;
    for (auto& v : d.vertices) {
      Vec3 p(v.pos[0], v.pos[1], v.pos[2]);
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    m.centre = (lo + hi) * 0.5f;
    m.halfSize = (hi - lo) * 0.5f;
  }
  // Per-instance attributes; their offsets are set per batch.
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  for (GLuint a = 3; a <= 7; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  return m;
}

bool SceneRenderer::loadModel(int id) {
  if (id < 0) return false;
  if (models_.size() <= static_cast<size_t>(id)) models_.resize(static_cast<size_t>(id) + 1);
  GpuModel& gm = models_[static_cast<size_t>(id)];
  if (gm.state != GpuModel::State::Unloaded) return gm.state == GpuModel::State::Loaded;
  gm.state = GpuModel::State::Failed;
  if (!ready_) return false;
  const std::string& name = modelName(id);
  for (int detail = 0; detail < kModelDetails; ++detail) {
    const std::string file = modelDetailName(name, detail);
    const std::string path = contentDir_ + "/" + file + ".glb";
    // The coarser levels are optional: the first one that is not there ends the list.
    if (detail > 0 && !std::ifstream(path, std::ios::binary)) break;
    ModelData data;
    std::string err;
    if (name.empty() || !eng::loadModel(path, data, err)) {
      if (detail == 0) {
        modelErrors_.push_back("model \"" + name + "\" cannot be loaded (" + (err.empty() ? "bad name" : err) +
                               "); its mesh is drawn instead");
        return false;
      }
      modelErrors_.push_back("model \"" + file + "\" cannot be loaded (" + err + "); the finer level is drawn instead");
      break;
    }
    if (detail == 0) {
      gm.centre = (data.lo + data.hi) * 0.5f;
      gm.radius = 0.5f * glm::length(data.hi - data.lo);
    }
    gm.parts.emplace_back();
    for (size_t k = 0; k < data.parts.size(); ++k) {
      const ModelPart& p = data.parts[k];
      gm.parts.back().push_back(static_cast<int>(modelParts_.size()));
      modelParts_.push_back({upload(p.mesh), p.color, p.paint, p.emissive, id, detail, static_cast<int>(k)});
    }
  }
  gm.state = GpuModel::State::Loaded;
  return true;
}

std::string SceneRenderer::describe(const BatchStat& b) {
  if (b.model >= 0) return modelDetailName(modelName(b.model), b.modelDetail) + " part " + std::to_string(b.part);
  std::string s = meshKindName(b.mesh);
  return b.detail > 0 ? s + " (detail " + std::to_string(b.detail) + ")" : s;
}

void SceneRenderer::bindInstances(const GpuMesh& m, size_t first) {
  // Each instance is five vec4s in instanceVbo_ (the world matrix's columns, then the colour).
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const GLsizei stride = kInstanceFloats * sizeof(float);
  const size_t base = first * kInstanceFloats * sizeof(float);
  for (GLuint a = 0; a < 5; ++a)
    glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + a * 4 * sizeof(float)));
}

void SceneRenderer::bindTexture(TextureKind kind) {
  const size_t k = static_cast<size_t>(kind);
  glBindTexture(GL_TEXTURE_2D, textures_[k]);
  if (textureMade_[k]) return;
  textureMade_[k] = true;
  if (kind == TextureKind::None) {
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  } else {
    auto px = makeTexture(kind);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSize, kTextureSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

bool SceneRenderer::init() {
  if (ready_) return true;
  glGenBuffers(1, &instanceVbo_);
  // The textures' pixels are made when a draw first needs them (bindTexture).
  glGenTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
  textureMade_.fill(false);
  glGenVertexArrays(1, &skyVao_);
  const float quad[8] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
  glGenVertexArrays(1, &particleVao_);
  glGenBuffers(1, &particleQuad_);
  glGenBuffers(1, &particleVbo_);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleQuad_);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
  glVertexAttribDivisor(2, 1);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  ready_ = true;
  return true;
}

// The programs, then the meshes, then the sun's depth map: what a scene
// with a camera needs, made one piece at a time.
bool SceneRenderer::prepareStep() {
  if (!ready_ || prepared_ || failed_) return prepared_;
  const int i = prepareNext_++;
  auto lit = [&](LitProgram& p, const ShaderSource& src) {
    if (!p.build(src.name, src.vertex, src.fragment)) error_ = p.shader.error();
  };
  auto plain = [&](GlShader& sh, const ShaderSource& src) {
    if (!sh.build(src.name, src.vertex, src.fragment)) error_ = sh.error();
  };
  constexpr int kLit = 2 * kLitVariants;  // lit_, then litShadow_
  if (i < kLit) lit(lit_[i / kLitVariants][i % kLitVariants], kLitShaders[i / kLitVariants][i % kLitVariants]);
  else if (i < 2 * kLit)
    lit(litShadow_[(i - kLit) / kLitVariants][(i - kLit) % kLitVariants],
        kLitShadowShaders[(i - kLit) / kLitVariants][(i - kLit) % kLitVariants]);
  else if (i == 2 * kLit) lit(litFog_, kLitVertexFogShader);
  else if (i == 2 * kLit + 1) lit(litShadowFog_, kLitShadowFogShader);
  else if (i == 2 * kLit + 2) plain(shadowDepth_, kShadowDepthShader);
  else if (i < 2 * kLit + 5) plain(sky_[i - 2 * kLit - 3], kSkyShaders[i - 2 * kLit - 3]);
  else if (i == 2 * kLit + 5) plain(particle_, kParticleShader);
  else if (i == 2 * kLit + 6) plain(sun_, kSunShader);
  else if (i == 2 * kLit + 7) buildMeshes();
  else if (i == 2 * kLit + 8) buildShadowMap();
  else lit(litVertex_[i - 2 * kLit - 9], kLitVertexShaders[i - 2 * kLit - 9]);
  if (!error_.empty()) {
    failed_ = true;
    return false;
  }
  prepared_ = prepareNext_ >= kPrepareSteps;
  return prepared_;
}

bool SceneRenderer::prepare() {
  while (!prepared_ && !failed_) prepareStep();
  return prepared_;
}

void SceneRenderer::buildMeshes() {
  for (size_t slot = 0; slot < meshes_.size() * kMeshDetails; ++slot) {
    const size_t k = slot / kMeshDetails;
    const int detail = static_cast<int>(slot % kMeshDetails);
    if (detail > 0 && !hasCoarserDetail(static_cast<MeshKind>(k))) {
      meshes_[k][static_cast<size_t>(detail)] = meshes_[k][0];
      continue;
    }
    const MeshData data = buildMesh(static_cast<MeshKind>(k), detail);
    meshes_[k][static_cast<size_t>(detail)] = upload(data);
    if (static_cast<MeshKind>(k) == MeshKind::Terrain) {
      // Each tile's bounds, from the vertices its range of indices uses.
      const size_t per = data.indices.size() / (kTerrainTiles * kTerrainTiles);
      terrainTiles_.clear();
      for (size_t t = 0; t < static_cast<size_t>(kTerrainTiles) * kTerrainTiles; ++t) {
        Vec3 lo(1e9f), hi(-1e9f);
        for (size_t n = t * per; n < (t + 1) * per; ++n) {
          const MeshVertex& v = data.vertices[data.indices[n]];
          lo = glm::min(lo, Vec3(v.pos[0], v.pos[1], v.pos[2]));
          hi = glm::max(hi, Vec3(v.pos[0], v.pos[1], v.pos[2]));
        }
        terrainTiles_.push_back({(lo + hi) * 0.5f, (hi - lo) * 0.5f});
      }
    }
    // Per-instance attributes; their offsets are set per batch.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (GLuint a = 3; a <= 7; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
  }
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void SceneRenderer::buildShadowMap() {
  // The sun's depth map, compared when sampled (a 2 x 2 filtered comparison per tap).
  GLint previousTex = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTex);
  glGenTextures(1, &shadowTex_);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTex));
  GLint previousFbo = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFbo);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool shadowOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // The map of what stands still, copied into the sun's map each frame
  // before what moves is drawn over it.
  glGenRenderbuffers(1, &shadowStillDepth_);
  glBindRenderbuffer(GL_RENDERBUFFER, shadowStillDepth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, kShadowSize, kShadowSize);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &shadowStillFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowStillFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, shadowStillDepth_);
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  shadowStillOk_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFbo));
  shadowMapOk_ = shadowOk;  // drawn without when not; the map is an extra
}

void SceneRenderer::addBatch(const BatchKey& k, int instances, long triangles) {
  BatchStat b;
  if (k.part >= 0) {
    const GpuPart& p = modelParts_[static_cast<size_t>(k.part)];
    b.model = p.model;
    b.modelDetail = p.detail;
    b.part = p.index;
  }
  b.mesh = k.mesh;
  b.detail = k.detail;
  // The terrain's tiles and a batch split by the sun's map add to one entry.
  for (BatchStat& o : batches_)
    if (o.model == b.model && o.modelDetail == b.modelDetail && o.part == b.part && (b.model >= 0 || o.mesh == b.mesh) &&
        o.detail == b.detail) {
      o.instances += instances;
      o.triangles += triangles;
      return;
    }
  b.instances = instances;
  b.triangles = triangles;
  batches_.push_back(b);
}

void SceneRenderer::draw(const FrameScene& scene, int width, int height) {
  stats_ = {};
  batches_.clear();
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const FrameView& v = scene.view;
  // Under the sky the clear colour is its ground colour: the sky leaves the
  // cells that are all ground colour to it.
  Vec4 bg = scene.hasView && v.clear == ClearMode::Color ? v.background : Vec4(scene.sky.ground, 1);
  if (!scene.hasView) bg = Vec4(0.06f, 0.07f, 0.09f, 1);
  glClearColor(bg.r, bg.g, bg.b, 1);
  glClearDepthf(1.0f);
  // Without a view only the colours are cleared: the UI draws over them
  // and tests no depths. (The sky leaves its cells of plain ground colour
  // to the clear colour, by day and by night.)
  GLbitfield clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
  if (!scene.hasView) clear = GL_COLOR_BUFFER_BIT;
  else if (v.clear == ClearMode::Nothing) clear = GL_DEPTH_BUFFER_BIT;
  glClear(clear);
  if (!ready_ || !scene.hasView || width <= 0 || height <= 0) return;
  if (!prepare()) return;  // a program that does not build: said once (takeError)

  float aspect = float(width) / float(height);
  Mat4 proj = glm::perspective(glm::radians(v.fovY), aspect, v.nearPlane, v.farPlane);
  Vec3 fwd = glm::length(v.forward) > 1e-6f ? glm::normalize(v.forward) : Vec3(0, 0, 1);
  Vec3 up = std::fabs(glm::dot(fwd, glm::normalize(v.up))) > 0.999f ? Vec3(0, 0, 1) : v.up;
  Mat4 view = glm::lookAt(v.position, v.position + fwd, up);
  Mat4 viewProj = proj * view;
  viewProj_ = viewProj;
  viewWidth_ = width;
  viewHeight_ = height;
  pixelsPerUnit_ = 0.5f * static_cast<float>(height) * proj[1][1];

  // The sun: the scene's first directional light, dimmed or brightened by the sky.
  Vec3 sunDir = glm::normalize(scene.sky.sunDirection);
  Vec3 sunColor = scene.sky.sunColor * scene.sky.sunIntensity;
  for (auto& l : scene.lights)
    if (l.type == FrameLight::Type::Directional) {
      if (glm::length(l.direction) > 1e-6f) sunDir = -glm::normalize(l.direction);
      sunColor = l.color * l.intensity * scene.sky.sunIntensity;
      break;
    }

  // Opaque meshes first, front to back; the sky then fills only the pixels
  // they left at the far plane, so its per-pixel work is skipped under them.
  drawMeshes(scene, viewProj, sunDir, sunColor);
  if (v.clear == ClearMode::Skybox) drawSky(scene, viewProj, sunDir, sunColor);
  drawParticles(scene, viewProj);
  glBindVertexArray(0);
}

namespace {
// The star field's hash of a cell, as the stars have always been placed:
// a cell of the sky's sphere (radius kStarCells) holds a star when its hash
// is above kStarShare.
float starHash(Vec3 p) {
  auto fract = [](float x) { return x - std::floor(x); };
  p = Vec3(fract(p.x * 0.3183099f + 0.1f), fract(p.y * 0.3183099f + 0.1f), fract(p.z * 0.3183099f + 0.1f)) * 17.0f;
  return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
constexpr float kStarCells = 180, kStarShare = 0.985f, kStarReach = 0.22f;
}  // namespace

void SceneRenderer::buildStars() {
  // Every cell the upper half of the sphere passes through, column by
  // column; a star shows where its middle lies within its reach of the sphere.
  std::vector<float> data;
  const int n = static_cast<int>(kStarCells);
  auto smooth = [](float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
  };
  for (int ix = -n - 1; ix <= n; ++ix)
    for (int iz = -n - 1; iz <= n; ++iz) {
      auto nearest = [](int i) { return i > 0 ? float(i) : i + 1 < 0 ? float(i + 1) : 0.0f; };
      auto farthest = [](int i) { return std::max(std::fabs(float(i)), std::fabs(float(i + 1))); };
      const float inner = nearest(ix) * nearest(ix) + nearest(iz) * nearest(iz);
      const float outer = farthest(ix) * farthest(ix) + farthest(iz) * farthest(iz);
      const float r2 = kStarCells * kStarCells;
      if (inner > r2) continue;
      const int y0 = std::max(0, static_cast<int>(std::floor(std::sqrt(std::max(0.0f, r2 - outer)))) - 1);
      const int y1 = static_cast<int>(std::floor(std::sqrt(r2 - inner)));
      for (int iy = y0; iy <= y1; ++iy) {
        const Vec3 cell{static_cast<float>(ix), static_cast<float>(iy), static_cast<float>(iz)};
        const float h = starHash(cell);
        if (h <= kStarShare) continue;
        const Vec3 centre =
            cell + 0.5f + (Vec3(starHash(cell + 1.7f), starHash(cell + 3.1f), starHash(cell + 5.3f)) - 0.5f) * 0.6f;
        const float off = glm::length(centre) - kStarCells;
        const Vec3 dir = glm::normalize(centre);
        const float bright = (h - kStarShare) / (1 - kStarShare) * smooth(0.02f, 0.2f, dir.y);
        if (std::fabs(off) >= kStarReach || dir.y <= 0.02f || bright <= 0) continue;
        data.insert(data.end(), {dir.x, dir.y, dir.z, off, bright});
      }
    }
  starCount_ = static_cast<GLsizei>(data.size() / 5);
  glGenVertexArrays(1, &starVao_);
  glGenBuffers(1, &starVbo_);
  glBindVertexArray(starVao_);
  glBindBuffer(GL_ARRAY_BUFFER, starVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
  glVertexAttribDivisor(0, 1);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
  glVertexAttribDivisor(1, 1);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void SceneRenderer::drawSky(const FrameScene& scene, const Mat4& viewProj, const Vec3& sunDir, const Vec3& sunColor) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  const bool night = scene.sky.stars;
  const GlShader& sky = sky_[0];
  sky.use();
  Mat4 inv = glm::inverse(viewProj);
  glUniformMatrix4fv(sky.uniform("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
  glUniform3fv(sky.uniform("uTop"), 1, glm::value_ptr(scene.sky.top));
  glUniform3fv(sky.uniform("uHorizon"), 1, glm::value_ptr(scene.sky.horizon));
  glUniform3fv(sky.uniform("uGround"), 1, glm::value_ptr(scene.sky.ground));
  glUniform3fv(sky.uniform("uSunDir"), 1, glm::value_ptr(sunDir));
  // At night the disc is the moon's, at half the light.
  Vec3 disc = night ? sunColor * 0.5f : sunColor;
  glUniform3fv(sky.uniform("uSunColor"), 1, glm::value_ptr(disc));
  glBindVertexArray(skyVao_);
  glUniform2f(sky.uniform("uGrid"), float(kSkyColumns), float(kSkyRows));
  glDrawArrays(GL_TRIANGLES, 0, kSkyColumns * kSkyRows * 6);
  // The disc, added where it is: it fades below a 255th within 8 degrees.
  Vec3 side = std::fabs(sunDir.y) < 0.99f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
  Vec3 right = glm::normalize(glm::cross(sunDir, side)) * 0.15f, up = glm::normalize(glm::cross(right, sunDir)) * 0.15f;
  sun_.use();
  glUniformMatrix4fv(sun_.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3fv(sun_.uniform("uSunDir"), 1, glm::value_ptr(sunDir));
  glUniform3fv(sun_.uniform("uSunColor"), 1, glm::value_ptr(disc));
  glUniform3fv(sun_.uniform("uSunRight"), 1, glm::value_ptr(right));
  glUniform3fv(sun_.uniform("uSunUp"), 1, glm::value_ptr(up));
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  stats_.drawCalls += 2;
  if (night) {
    if (starCount_ < 0) buildStars();
    // The camera's own axes, at the quads' half size (a 180th of a radian per cell).
    const Vec3 fwd = glm::normalize(scene.view.forward);
    Vec3 camRight = glm::cross(fwd, scene.view.up);
    camRight = glm::length(camRight) < 1e-4f ? Vec3(1, 0, 0) : glm::normalize(camRight);
    const Vec3 camUp = glm::cross(camRight, fwd);
    const float half = kStarReach / kStarCells;
    const GlShader& stars = sky_[1];
    stars.use();
    glUniformMatrix4fv(stars.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(stars.uniform("uRight"), 1, glm::value_ptr(camRight * half));
    glUniform3fv(stars.uniform("uUp"), 1, glm::value_ptr(camUp * half));
    glBindVertexArray(starVao_);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, starCount_);
    ++stats_.drawCalls;
  }
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
}

namespace {
// The view's six planes (inward normals, xyz; w the offset) from its matrix.
std::array<Vec4, 6> frustumPlanes(const Mat4& m) {
  Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]), r1(m[0][1], m[1][1], m[2][1], m[3][1]);
  Vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]), r3(m[0][3], m[1][3], m[2][3], m[3][3]);
  std::array<Vec4, 6> p{r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (auto& q : p) q /= std::max(glm::length(Vec3(q)), 1e-12f);
  return p;
}
}  // namespace

void SceneRenderer::drawMeshes(const FrameScene& scene, const Mat4& viewProj, const Vec3& sunDir, const Vec3& sunColor) {
  const auto& inst = scene.instances;
  if (inst.empty()) return;

  // The frame's models are loaded before any part is pointed at: loading
  // one grows modelParts_, which would move the parts already taken.
  for (const FrameInstance& i : inst)
    if (i.model >= 0) loadModel(i.model);

  // What is drawn: each instance's mesh, or each part of its model.
  const Vec3 eye = scene.view.position;
  items_.clear();
  keys_.clear();
  for (const FrameInstance& i : inst) {
    const bool mirrored = glm::determinant(glm::mat3(i.world)) < 0;
    if (i.model >= 0 && loadModel(i.model)) {
      const GpuModel& gm = models_[static_cast<size_t>(i.model)];
      // Its level of detail: the coarser files once it is small on screen;
      // in the sun's map, once it is small in the map's texels (a tractor's
      // wheel spans some 25 of them), unless the camera's is coarser still.
      size_t detail = 0, shadowDetail = 0;
      if (gm.parts.size() > 1) {
        const float scale =
            std::max({glm::length(Vec3(i.world[0])), glm::length(Vec3(i.world[1])), glm::length(Vec3(i.world[2]))});
        const float dist = glm::length(Vec3(i.world * Vec4(gm.centre, 1.0f)) - eye);
        const float px = gm.radius * scale * pixelsPerUnit_ / std::max(dist, 1e-3f);
        while (detail + 1 < gm.parts.size() && px < kModelDetailRadius[detail]) ++detail;
        const float texels = gm.radius * scale * (kShadowSize / (2 * kShadowReach));
        while (shadowDetail + 1 < gm.parts.size() && texels < kModelDetailRadius[shadowDetail]) ++shadowDetail;
      }
      shadowDetail = std::max(shadowDetail, detail);
      const bool ownCasters = i.castShadows && shadowDetail != detail;
      for (int pass = 0; pass < (ownCasters ? 2 : 1); ++pass) {
        const bool shadowOnly = pass == 1;
        for (int pi : gm.parts[shadowOnly ? shadowDetail : detail]) {
          const GpuPart& part = modelParts_[static_cast<size_t>(pi)];
          Vec4 c = part.paint ? part.color * i.material.color : part.color;
          items_.push_back({i.world, c, &part.mesh, shadowOnly || (i.castShadows && !ownCasters), shadowOnly});
          keys_.push_back({i.mesh, TextureKind::None, Vec2(1.0f), std::max(part.emissive, i.material.emissive), mirrored, 0,
                           pi, c.a < 0.999f});
        }
      }
      continue;
    }
    const GpuMesh* mesh = &meshes_[static_cast<size_t>(i.mesh)][0];
    const float rise = std::fabs(i.world[0].y * mesh->halfSize.x) + std::fabs(i.world[1].y * mesh->halfSize.y) +
                       std::fabs(i.world[2].y * mesh->halfSize.z);
    BatchKey key = keyOf(i, 0);
    key.ground = i.mesh == MeshKind::Terrain || i.mesh == MeshKind::Plane || rise < 0.04f;
    addPieces(i, mesh, key);
  }

  // By day the sun's depth map around what the camera looks at.
  Mat4 shadowMatrix(1.0f);
  const bool sunny = !scene.sky.stars && sunDir.y > 0.05f && std::max(sunColor.r, std::max(sunColor.g, sunColor.b)) > 0.2f;
  const bool shadowed = shadows_ && shadowMapOk_ && sunny && drawShadowMap(scene, sunDir, shadowMatrix);

  // What the view can see: each item's box against the view's planes.
  const auto planes = frustumPlanes(viewProj);
  planes_ = planes;
  gatherLights(scene, planes);
  order_.clear();
  depth_.resize(items_.size());
  int shadowOnly = 0;
  for (uint32_t n = 0; n < items_.size(); ++n) {
    const Item& i = items_[n];
    if (i.shadowOnly) {
      ++shadowOnly;
      continue;
    }
    const GpuMesh& m = *i.mesh;
    Vec3 c = Vec3(i.world * Vec4(m.centre, 1.0f));
    Vec3 ax = Vec3(i.world[0]) * m.halfSize.x, ay = Vec3(i.world[1]) * m.halfSize.y, az = Vec3(i.world[2]) * m.halfSize.z;
    // Scaled down to a line or a point (a plant that has not grown in yet):
    // no pixels to draw, only its vertices to work through.
    constexpr float kFlat = 1e-12f;
    if (int(glm::dot(ax, ax) > kFlat) + int(glm::dot(ay, ay) > kFlat) + int(glm::dot(az, az) > kFlat) < 2) continue;
    bool visible = true;
    for (const Vec4& p : planes) {
      // The box's extent along the plane's normal, so long thin things are kept only where they reach in.
      Vec3 nrm(p);
      float reach = std::fabs(glm::dot(nrm, ax)) + std::fabs(glm::dot(nrm, ay)) + std::fabs(glm::dot(nrm, az));
      if (glm::dot(nrm, c) + p.w < -reach) {
        visible = false;
        break;
      }
    }
    if (!visible) continue;
    Vec3 d = c - eye;
    depth_[n] = glm::dot(d, d);
    BatchKey& key = keys_[n];
    // Only what reaches into the sun's map pays for its lookup; the terrain
    // is sorted out tile by tile when it is drawn.
    key.sunShadow = shadowed && !(key.part < 0 && key.mesh == MeshKind::Terrain) && inShadowMap(c, ax, ay, az);
    // The local lights that reach it; glass and what glows take none (the
    // terrain, tile by tile, when it is drawn).
    key.lights = 0;
    if (!lights_.empty() && !key.blend && key.emissive < 0.999f && !(key.part < 0 && key.mesh == MeshKind::Terrain))
      key.lights = lightsReaching(c, glm::length(ax) + glm::length(ay) + glm::length(az));
    if (key.part < 0 && hasCoarserDetail(key.mesh)) {
      // The radius around the mesh's axis, in pixels at this distance.
      float radius = 0.5f * std::max(glm::length(Vec3(i.world[0])), glm::length(Vec3(i.world[2])));
      float px = radius * pixelsPerUnit_ / std::max(std::sqrt(depth_[n]), 1e-3f);
      int detail = 0;
      while (detail < kMeshDetails - 1 && px < kDetailRadius[detail]) ++detail;
      key.detail = detail;
    }
    // Small beside the fog's scale (the terrain's cells, up to 25 m, take
    // their fog per vertex too): the fog per vertex. Its lights as well
    // where it is untextured and drawn at a coarser level, so that each of
    // its triangles covers a few pixels at most.
    const bool terrain = key.part < 0 && key.mesh == MeshKind::Terrain;
    const bool textured = key.texture != TextureKind::None;
    const bool coarse = key.part >= 0 ? modelParts_[static_cast<size_t>(key.part)].detail > 0 : key.detail > 0;
    key.perVertex = !terrain && 4.0f * (glm::dot(ax, ax) + glm::dot(ay, ay) + glm::dot(az, az)) <= 25.0f * 25.0f &&
                    (textured ? key.lights == 0 : !key.sunShadow && (key.lights == 0 || coarse));
    order_.push_back(n);
  }
  stats_.culled = static_cast<int>(items_.size() - order_.size()) - shadowOnly;
  stats_.instances = static_cast<int>(order_.size());
  if (order_.empty()) return;
  // By batch, and within a batch front to back so hidden pixels fail the
  // depth test early; see-through batches last, back to front.
  std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
    if (keys_[a] < keys_[b]) return true;
    if (keys_[b] < keys_[a]) return false;
    if (keys_[a].blend) return depth_[a] > depth_[b] || (depth_[a] == depth_[b] && a < b);
    return depth_[a] < depth_[b] || (depth_[a] == depth_[b] && a < b);
  });
  orderBatches();
  const auto& keys = keys_;

  // The drawn instances in order.
  uploadInstances(order_);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);

  const Skybox& sky = scene.sky;
  // Exposure: the sky's light from above and the light bounced from the
  // ground fill in the sides away from the sun, and the sun adds less on
  // top of them, so that a painted face shows about its own colour whether
  // it faces the sun or not (and a shadow is lighter, not black).
  Vec3 ambUp = glm::mix(sky.horizon, Vec3(1.0f), 0.5f) * sky.ambient * 1.45f;
  Vec3 ambDown = glm::mix(sky.ground, sky.horizon, 0.5f) * sky.ambient * 1.25f;
  const Vec3 sunLight = sunColor * 0.72f;
  const float fogK = -sky.fogDensity * sky.fogDensity * 1.44269504f;  // log2(e)
  const bool withShadows = shadowed;
  if (withShadows) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glActiveTexture(GL_TEXTURE0);
  }
  // What every program this frame may use shares: the programs with the
  // sun's map only when it is drawn, those with lights only when some shine.
  auto setCommon = [&](LitProgram& p) {
    p.shader.use();
    if (withShadows) {
      glUniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix));
      glUniform1i(p.shadowMap, 1);
      glUniform2f(p.shadowTexel, 1.0f / kShadowSize, 1.0f / kShadowSize);
    }
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(p.sunDir, 1, glm::value_ptr(sunDir));
    glUniform3fv(p.sunColor, 1, glm::value_ptr(sunLight));
    glUniform3fv(p.ambientUp, 1, glm::value_ptr(ambUp));
    glUniform3fv(p.ambientDown, 1, glm::value_ptr(ambDown));
    glUniform3fv(p.camPos, 1, glm::value_ptr(scene.view.position));
    glUniform3fv(p.fogColor, 1, glm::value_ptr(sky.fogColor));
    glUniform1f(p.fogK, fogK);
    glUniform1i(p.tex, 0);
    p.lightsSet = -1;
  };
  const int variants = lights_.empty() ? 1 : kLitVariants;
  for (int t = 0; t < 2; ++t)
    for (int v = 0; v < variants; ++v) {
      setCommon(lit_[t][v]);
      if (withShadows) setCommon(litShadow_[t][v]);
    }
  setCommon(litFog_);
  if (withShadows) setCommon(litShadowFog_);
  for (int v = 0; v < variants; ++v) setCommon(litVertex_[v]);

  const LitProgram* current = nullptr;
  bool blending = false;
  size_t start = 0;
  while (start < order_.size()) {
    const BatchKey& k = keys[order_[start]];
    size_t end = start + 1;
    while (end < order_.size() && keys[order_[end]].sameBatch(k)) ++end;
    const GpuMesh& m = k.part >= 0 ? modelParts_[static_cast<size_t>(k.part)].mesh
                                   : meshes_[static_cast<size_t>(k.mesh)][static_cast<size_t>(k.detail)];
    if (k.blend && !blending) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      blending = true;
    }
    const bool textured = k.texture != TextureKind::None;
    // The terrain's cells (a 48th of its size) are small beside the fog's
    // scale: its fog can be worked out per vertex, where no local light
    // needs the pixels.
    const Mat4& w0 = items_[order_[start]].world;
    const bool vertexFog = k.perVertex || (textured && k.part < 0 && k.mesh == MeshKind::Terrain &&
                                           std::max(glm::length(Vec3(w0[0])), glm::length(Vec3(w0[2]))) / 48.0f <= 25.0f);
    if (k.part < 0 && k.mesh == MeshKind::Terrain && terrainTiles_.size() == kTerrainTiles * kTerrainTiles) {
      if (textured) bindTexture(k.texture);
      glFrontFace(k.mirrored ? GL_CW : GL_CCW);
      drawTerrain(k, start, end, withShadows, vertexFog, current);
      start = end;
      continue;
    }
    bindInstances(m, start);
    if (textured) bindTexture(k.texture);
    glFrontFace(k.mirrored ? GL_CW : GL_CCW);
    if (k.lights) ++stats_.lightDraws;
    auto drawBatch = [&]() {
      glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(end - start));
      ++stats_.drawCalls;
    };
    if (withShadows && k.sunShadow && k.ground && splitShadows_) {
      // Flat ground: the lookup only where something can shadow it.
      ScreenRect within, shade;
      for (size_t n = start; n < end; ++n) {
        const Item& it = items_[order_[n]];
        const Vec3 c = Vec3(it.world * Vec4(m.centre, 1.0f)), ax = Vec3(it.world[0]) * m.halfSize.x,
                   ay = Vec3(it.world[1]) * m.halfSize.y, az = Vec3(it.world[2]) * m.halfSize.z;
        within.add(boxRect(c, ax, ay, az));
        shade.add(shadowRect(c, ax, ay, az));
      }
      const LitProgram& shadowed = programFor(textured, true, vertexFog, k.lights);
      const LitProgram& plain = programFor(textured, false, vertexFog, k.lights);
      drawSplit(shadowed, plain, within, shade, k, current, drawBatch);
    } else {
      const LitProgram& prog = programFor(textured, withShadows && k.sunShadow, vertexFog, k.lights);
      if (current != &prog) {
        prog.shader.use();
        current = &prog;
      }
      glUniform2f(prog.tiling, k.tiling.x, k.tiling.y);
      glUniform1f(prog.emissive, std::clamp(k.emissive, 0.0f, 1.0f));
      drawBatch();
    }
    stats_.triangles += static_cast<long>(m.indexCount / 3) * static_cast<long>(end - start);
    addBatch(k, static_cast<int>(end - start), static_cast<long>(m.indexCount / 3) * static_cast<long>(end - start));
    start = end;
  }
  glFrontFace(GL_CCW);
  if (blending) {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
}

void SceneRenderer::addPieces(const FrameInstance& i, const GpuMesh* mesh, const BatchKey& key) {
  // A long flat piece of ground (a road, a pavement, the city's ground) is
  // cut into pieces of about kPieceLength along its length and width, so that
  // each piece takes only the lamps and the sun's map that reach it: a lamp
  // by the road lights its own stretch, not every pixel of 380 m of road.
  // The cuts fall where the texture starts a new repeat, so the pieces show
  // exactly the whole (the texture's coordinate runs from the -x end across
  // and, on a box's top, from the +z end along; on a plane from the -z end).
  constexpr float kPieceLength = 40;
  const float lx = glm::length(Vec3(i.world[0])), ly = glm::length(Vec3(i.world[1])), lz = glm::length(Vec3(i.world[2]));
  const bool flat = i.mesh == MeshKind::Plane || (i.mesh == MeshKind::Box && ly <= 0.1f);
  if (!groundPieces_ || !flat || std::max(lx, lz) <= 1.5f * kPieceLength) {
    items_.push_back({i.world, i.material.color, mesh, i.castShadows});
    keys_.push_back(key);
    return;
  }
  const bool textured = key.texture != TextureKind::None;
  // The cuts along one axis, in the mesh's units from its -0.5 end: each
  // piece a whole number of texture repeats (the last one what is left).
  auto cuts = [&](float length, float repeats, bool fromFar, std::vector<float>& out) {
    out.assign(1, 0.0f);
    if (length <= 1.5f * kPieceLength) {
      out.push_back(1.0f);
      return;
    }
    const float perRepeat = textured && repeats > 0 ? 1.0f / repeats : kPieceLength / length;
    const float step = std::max(1.0f, std::round(kPieceLength / length / perRepeat)) * perRepeat;
    for (int k = 1; static_cast<float>(k) * step < 1.0f - 0.25f * step; ++k) out.push_back(static_cast<float>(k) * step);
    out.push_back(1.0f);
    if (fromFar)
      for (float& c : out) c = 1.0f - c;
    std::sort(out.begin(), out.end());
  };
  std::vector<float>& cx = pieceCutsX_;
  std::vector<float>& cz = pieceCutsZ_;
  cuts(lx, std::fabs(key.tiling.x), false, cx);
  cuts(lz, std::fabs(key.tiling.y), i.mesh == MeshKind::Box, cz);
  for (size_t a = 0; a + 1 < cx.size(); ++a)
    for (size_t b = 0; b + 1 < cz.size(); ++b) {
      const float x0 = cx[a], x1 = cx[a + 1], z0 = cz[b], z1 = cz[b + 1];
      const Mat4 local =
          glm::scale(glm::translate(Mat4(1.0f), Vec3(-0.5f + 0.5f * (x0 + x1), 0.0f, -0.5f + 0.5f * (z0 + z1))),
                     Vec3(x1 - x0, 1.0f, z1 - z0));
      items_.push_back({i.world * local, i.material.color, mesh, i.castShadows});
      BatchKey k = key;
      k.tiling = Vec2(key.tiling.x * (x1 - x0), key.tiling.y * (z1 - z0));
      keys_.push_back(k);
    }
}

void SceneRenderer::uploadInstances(const std::vector<uint32_t>& items) {
  instanceData_.resize(items.size() * kInstanceFloats);
  for (size_t n = 0; n < items.size(); ++n) {
    const Item& i = items_[items[n]];
    float* dst = &instanceData_[n * kInstanceFloats];
    std::memcpy(dst, glm::value_ptr(i.world), 16 * sizeof(float));
    std::memcpy(dst + 16, glm::value_ptr(i.color), 4 * sizeof(float));
  }
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)), instanceData_.data(),
               GL_STREAM_DRAW);
}

void SceneRenderer::orderBatches() {
  // What stands goes front to back by each batch's nearest instance (the
  // tractor before the barn behind it, so the barn's hidden pixels fail the
  // depth test before they are shaded); the flat ground from the top layer
  // down (a worked patch before the field it lies on); then the terrain and
  // the see-through batches as they are.
  struct Batch {
    size_t start, end;
    int group;  // 0 standing, 1 flat ground, 2 the terrain and what is see-through
    float rank;
  };
  std::vector<Batch> batches;
  for (size_t start = 0; start < order_.size();) {
    const BatchKey& k = keys_[order_[start]];
    size_t end = start + 1;
    while (end < order_.size() && keys_[order_[end]].sameBatch(k)) ++end;
    const bool terrain = k.part < 0 && k.mesh == MeshKind::Terrain;
    Batch b{start, end, k.blend || terrain ? 2 : k.ground ? 1 : 0, 0.0f};
    if (b.group == 0) b.rank = depth_[order_[start]];  // its nearest: the batch runs front to back
    if (b.group == 1) {
      float top = -1e30f;
      for (size_t n = start; n < end; ++n) top = std::max(top, items_[order_[n]].world[3].y);
      b.rank = -top;
    }
    batches.push_back(b);
    start = end;
  }
  std::stable_sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) {
    if (a.group != b.group) return a.group < b.group;
    return a.group < 2 && a.rank < b.rank;
  });
  batchOrder_.clear();
  for (const Batch& b : batches)
    batchOrder_.insert(batchOrder_.end(), order_.begin() + static_cast<long>(b.start),
                       order_.begin() + static_cast<long>(b.end));
  std::swap(order_, batchOrder_);
}

void SceneRenderer::gatherLights(const FrameScene& scene, const std::array<Vec4, 6>& planes) {
  // The nearest lights to the camera whose reach the view can see.
  locals_.clear();
  for (auto& l : scene.lights) {
    if (l.type == FrameLight::Type::Directional || l.intensity <= 0 || l.range <= 0) continue;
    bool seen = true;
    for (const Vec4& p : planes) seen = seen && glm::dot(Vec3(p), l.position) + p.w >= -l.range;
    if (seen) locals_.push_back(&l);
  }
  if (locals_.size() > kMaxLocalLights) {
    auto d2 = [&](const FrameLight* l) {
      return glm::dot(l->position - scene.view.position, l->position - scene.view.position);
    };
    std::partial_sort(locals_.begin(), locals_.begin() + kMaxLocalLights, locals_.end(),
                      [&](auto* a, auto* b) { return d2(a) < d2(b); });
    locals_.resize(kMaxLocalLights);
  }
  stats_.lights = static_cast<int>(locals_.size());

  struct Source {
    Vec3 position, direction, color;  // colour times intensity
    float range, half;                // m; a spot's half angle, radians (above 60 degrees: all round)
    bool spot;
  };
  std::vector<Source> src;
  src.reserve(locals_.size());
  for (const FrameLight* l : locals_) {
    const Vec3 d = glm::length(l->direction) > 1e-6f ? glm::normalize(l->direction) : Vec3(0, -1, 0);
    const float half = glm::radians(std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f);
    src.push_back({l->position, d, l->color * l->intensity, l->range, half, l->type == FrameLight::Type::Spot});
  }
  // A pair of spots side by side aiming the same way (a tractor's
  // headlights) lights as one spot between them with both their light:
  // 30 m ahead the two beams are one anyway, and each pixel works out one
  // light instead of two.
  for (size_t i = 0; i < src.size(); ++i)
    for (size_t j = i + 1; j < src.size(); ++j) {
      Source &a = src[i], &b = src[j];
      if (!a.spot || !b.spot || glm::length(a.position - b.position) > 2.5f || glm::dot(a.direction, b.direction) < 0.998f ||
          std::fabs(a.range - b.range) > 0.05f * a.range || std::fabs(a.half - b.half) > glm::radians(1.0f))
        continue;
      a.position = (a.position + b.position) * 0.5f;
      a.direction = glm::normalize(a.direction + b.direction);
      a.color += b.color;
      src.erase(src.begin() + static_cast<long>(j));
      break;
    }

  lights_.clear();
  for (const Source& s : src) {
    ShaderLight l;
    const bool cone = s.spot && s.half <= glm::radians(60.0f);
    const float cosHalf = std::cos(s.half);
    l.position = s.position;
    l.direction = s.direction;
    // The soft rim: the outer quarter of the cone's cosine; a point light's
    // "cone" (cosine -3, rim 1) takes in every direction.
    const float rim = s.spot ? 1.0f / std::max(0.25f * (1.0f - cosHalf), 1e-4f) : 1.0f;
    const float p[4] = {s.position.x, s.position.y, s.position.z, 1.0f / (s.range * s.range)};
    const float c[4] = {s.color.r, s.color.g, s.color.b, rim};
    const float q[4] = {s.direction.x, s.direction.y, s.direction.z, s.spot ? cosHalf : -3.0f};
    std::memcpy(l.pos, p, sizeof p);
    std::memcpy(l.color, c, sizeof c);
    std::memcpy(l.dir, q, sizeof q);
    if (cone) {
      // The ball round the cone from its tip to its range.
      l.cosHalf = cosHalf;
      l.sinHalf = std::sin(s.half);
      const float side = s.range * std::tan(s.half);
      l.reachCentre = s.position + s.direction * (s.range * 0.5f);
      l.reachRadius = std::sqrt(0.25f * s.range * s.range + side * side);
    } else {
      l.reachCentre = s.position;
      l.reachRadius = s.range;
    }
    lights_.push_back(l);
  }
}

uint8_t SceneRenderer::lightsReaching(const Vec3& c, float radius) const {
  uint8_t mask = 0;
  for (size_t k = 0; k < lights_.size(); ++k) {
    const ShaderLight& l = lights_[k];
    if (glm::length(c - l.reachCentre) >= l.reachRadius + radius) continue;
    if (l.cosHalf > -1) {
      // A spot's cone itself, not only the ball round it: what stands
      // beside or behind the headlights takes none of their light.
      const Vec3 v = c - l.position;
      const float along = glm::dot(v, l.direction), across = glm::length(v - l.direction * along);
      if (along < -radius || across * l.cosHalf - along * l.sinHalf > radius) continue;
    }
    mask = static_cast<uint8_t>(mask | (1u << k));
  }
  return mask;
}

const SceneRenderer::LitProgram& SceneRenderer::programFor(bool textured, bool shadows, bool vertexFog, uint8_t mask) {
  if (textured && mask == 0 && vertexFog) return shadows ? litShadowFog_ : litFog_;
  int count = 0;
  for (uint8_t m = mask; m; m = static_cast<uint8_t>(m & (m - 1))) ++count;
  int v = 0;
  while (kLitLightCounts[v] < count) ++v;
  LitProgram& p = !textured && !shadows && vertexFog ? litVertex_[v]
                  : shadows                          ? litShadow_[textured ? 1 : 0][v]
                                                     : lit_[textured ? 1 : 0][v];
  if (count > 0 && p.lightsSet != mask) {
    // The lights of the mask in its slots, the rest black.
    const int slots = kLitLightCounts[v];
    float pos[kMaxLocalLights * 4] = {}, col[kMaxLocalLights * 4] = {}, dir[kMaxLocalLights * 4] = {};
    int n = 0;
    for (size_t k = 0; k < lights_.size(); ++k) {
      if (!(mask & (1u << k))) continue;
      std::memcpy(pos + n * 4, lights_[k].pos, sizeof lights_[k].pos);
      std::memcpy(col + n * 4, lights_[k].color, sizeof lights_[k].color);
      std::memcpy(dir + n * 4, lights_[k].dir, sizeof lights_[k].dir);
      ++n;
    }
    for (; n < slots; ++n) pos[n * 4 + 3] = 1, dir[n * 4 + 3] = 2;
    p.shader.use();
    glUniform4fv(p.lightPos, slots, pos);
    glUniform4fv(p.lightColor, slots, col);
    glUniform4fv(p.lightDir, slots, dir);
    p.lightsSet = mask;
  }
  return p;
}

bool SceneRenderer::shadowCellsOf(const Vec3& c, const Vec3& ax, const Vec3& ay, const Vec3& az, float pad, int& x0, int& x1,
                                  int& y0, int& y1) const {
  const Vec3 d = c - shadowCentre_;
  const float rx = std::fabs(glm::dot(ax, shadowRight_)) + std::fabs(glm::dot(ay, shadowRight_)) +
                   std::fabs(glm::dot(az, shadowRight_)) + pad;
  const float ry =
      std::fabs(glm::dot(ax, shadowUp_)) + std::fabs(glm::dot(ay, shadowUp_)) + std::fabs(glm::dot(az, shadowUp_)) + pad;
  const float u = glm::dot(d, shadowRight_), v = glm::dot(d, shadowUp_);
  if (std::fabs(u) > kShadowReach + rx || std::fabs(v) > kShadowReach + ry) return false;
  auto cell = [](float m) {
    return std::clamp(static_cast<int>(std::floor((m + kShadowReach) * (kShadowCells / (2 * kShadowReach)))), 0,
                      kShadowCells - 1);
  };
  x0 = cell(u - rx);
  x1 = cell(u + rx);
  y0 = cell(v - ry);
  y1 = cell(v + ry);
  return true;
}

bool SceneRenderer::inShadowMap(const Vec3& c, const Vec3& ax, const Vec3& ay, const Vec3& az) const {
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  if (!shadowCellsOf(c, ax, ay, az, 0.0f, x0, x1, y0, y1)) return false;
  const uint32_t cols = (x1 >= kShadowCells - 1 ? ~0u : (1u << (x1 + 1)) - 1u) & ~((1u << x0) - 1u);
  for (int y = y0; y <= y1; ++y)
    if (shadowCells_[static_cast<size_t>(y)] & cols) return true;
  return false;
}

void SceneRenderer::ScreenRect::add(const ScreenRect& o) {
  if (o.empty()) return;
  if (empty()) {
    *this = o;
    return;
  }
  x0 = std::min(x0, o.x0);
  y0 = std::min(y0, o.y0);
  x1 = std::max(x1, o.x1);
  y1 = std::max(y1, o.y1);
}

namespace {
// Widens lo / hi (normalised device x, y) to take in a box given by its
// eight corners in clip space, the part behind the camera cut off along its edges.
void boundCorners(const Vec4 (&corner)[8], float (&lo)[2], float (&hi)[2]) {
  constexpr float kFront = 0.05f;  // metres in front of the camera
  auto take = [&](const Vec4& q) {
    for (int a = 0; a < 2; ++a) {
      lo[a] = std::min(lo[a], q[a] / q.w);
      hi[a] = std::max(hi[a], q[a] / q.w);
    }
  };
  for (int n = 0; n < 8; ++n) {
    if (corner[n].w >= kFront) take(corner[n]);
    for (int bit = 1; bit < 8; bit <<= 1) {
      const int m = n | bit;
      if (m == n) continue;
      const Vec4 &a = corner[n], &b = corner[m];
      if ((a.w < kFront) != (b.w < kFront)) take(a + (b - a) * ((kFront - a.w) / (b.w - a.w)));
    }
  }
}
}  // namespace

SceneRenderer::ScreenRect SceneRenderer::pixelRect(const float (&lo)[2], const float (&hi)[2]) const {
  ScreenRect r;
  if (lo[0] > hi[0] || lo[1] > hi[1]) return r;
  // In pixels, a pixel wider all round.
  auto px = [](float ndc, int size) {
    return static_cast<int>(std::floor((std::clamp(ndc, -1.0f, 1.0f) * 0.5f + 0.5f) * static_cast<float>(size)));
  };
  r.x0 = std::max(0, px(lo[0], viewWidth_) - 1);
  r.y0 = std::max(0, px(lo[1], viewHeight_) - 1);
  r.x1 = std::min(viewWidth_, px(hi[0], viewWidth_) + 2);
  r.y1 = std::min(viewHeight_, px(hi[1], viewHeight_) + 2);
  return r;
}

SceneRenderer::ScreenRect SceneRenderer::boxRect(const Vec3& c, const Vec3& ax, const Vec3& ay, const Vec3& az) const {
  Vec4 corner[8];
  for (int n = 0; n < 8; ++n)
    corner[n] =
        viewProj_ * Vec4(c + ax * (n & 1 ? 1.0f : -1.0f) + ay * (n & 2 ? 1.0f : -1.0f) + az * (n & 4 ? 1.0f : -1.0f), 1.0f);
  float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
  boundCorners(corner, lo, hi);
  return pixelRect(lo, hi);
}

SceneRenderer::ScreenRect SceneRenderer::shadowRect(const Vec3& c, const Vec3& ax, const Vec3& ay, const Vec3& az) const {
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  if (!shadowCellsOf(c, ax, ay, az, 0.0f, x0, x1, y0, y1)) return {};
  // A receiver looks the map up a little off its surface (up to 12 cm) and
  // the filtered tap reads a texel round it: padded by 15 cm.
  constexpr float kPad = 0.15f;
  const float rise = std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y);
  const float heights[2] = {c.y - rise - kPad, c.y + rise + kPad};
  const float cell = 2 * kShadowReach / kShadowCells;
  const uint32_t cols = (x1 >= kShadowCells - 1 ? ~0u : (1u << (x1 + 1)) - 1u) & ~((1u << x0) - 1u);
  float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
  for (int y = y0; y <= y1; ++y) {
    const uint32_t bits = shadowCells_[static_cast<size_t>(y)] & cols;
    if (!bits) continue;
    int first = 0, last = kShadowCells - 1;
    while (!(bits & (1u << first))) ++first;
    while (!(bits & (1u << last))) --last;
    const float u[2] = {-kShadowReach + static_cast<float>(first) * cell - kPad,
                        -kShadowReach + static_cast<float>(last + 1) * cell + kPad};
    const float v[2] = {-kShadowReach + static_cast<float>(y) * cell - kPad,
                        -kShadowReach + static_cast<float>(y + 1) * cell + kPad};
    // The run's column along the sun between the box's lowest and highest points.
    Vec4 corner[8];
    for (int n = 0; n < 8; ++n) {
      const Vec3 base = shadowCentre_ + shadowRight_ * u[n & 1] + shadowUp_ * v[(n >> 1) & 1];
      const Vec3 p = base + shadowSun_ * ((heights[n >> 2] - base.y) / shadowSun_.y);
      corner[n] = viewProj_ * Vec4(p, 1.0f);
    }
    boundCorners(corner, lo, hi);
  }
  return pixelRect(lo, hi);
}

template <class Draw>
void SceneRenderer::drawSplit(const LitProgram& shadowed, const LitProgram& plain, const ScreenRect& within,
                              const ScreenRect& shade, const BatchKey& k, const LitProgram*& current, Draw draw) {
  current = nullptr;  // setting the lights of either may have switched programs
  auto with = [&](const LitProgram& p) {
    if (current != &p) {
      p.shader.use();
      current = &p;
    }
    glUniform2f(p.tiling, k.tiling.x, k.tiling.y);
    glUniform1f(p.emissive, std::clamp(k.emissive, 0.0f, 1.0f));
  };
  // The part of what is drawn (within) that can be shadowed.
  ScreenRect r;
  r.x0 = std::max(within.x0, shade.x0);
  r.y0 = std::max(within.y0, shade.y0);
  r.x1 = std::min(within.x1, shade.x1);
  r.y1 = std::min(within.y1, shade.y1);
  // Not worth the extra draws (each works through the piece's vertices
  // again) when what is drawn is small on screen or mostly in reach of a shadow.
  auto area = [](const ScreenRect& q) { return q.empty() ? 0L : long(q.x1 - q.x0) * long(q.y1 - q.y0); };
  const bool full = (r.x0 <= within.x0 && r.y0 <= within.y0 && r.x1 >= within.x1 && r.y1 >= within.y1) ||
                    (!r.empty() && (area(within) < 128L * 128L || area(r) * 10 > area(within) * 7));
  if (full || r.empty() || shade.empty()) {
    with(full && !shade.empty() ? shadowed : plain);
    draw();
    return;
  }
  glEnable(GL_SCISSOR_TEST);
  with(shadowed);
  glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
  draw();
  // Around it, inside what is drawn: the bands below and above, then left and right of it.
  with(plain);
  const int bands[4][4] = {{within.x0, within.y0, within.x1 - within.x0, r.y0 - within.y0},
                           {within.x0, r.y1, within.x1 - within.x0, within.y1 - r.y1},
                           {within.x0, r.y0, r.x0 - within.x0, r.y1 - r.y0},
                           {r.x1, r.y0, within.x1 - r.x1, r.y1 - r.y0}};
  for (const auto& b : bands)
    if (b[2] > 0 && b[3] > 0) {
      glScissor(b[0], b[1], b[2], b[3]);
      draw();
    }
  glDisable(GL_SCISSOR_TEST);
}

void SceneRenderer::drawTerrain(const BatchKey& k, size_t start, size_t end, bool withShadows, bool vertexFog,
                                const LitProgram*& current) {
  const bool textured = k.texture != TextureKind::None;
  const GpuMesh& m = meshes_[static_cast<size_t>(MeshKind::Terrain)][0];
  const GLsizei per = m.indexCount / static_cast<GLsizei>(terrainTiles_.size());
  for (size_t n = start; n < end; ++n) {
    const Mat4& w = items_[order_[n]].world;
    bindInstances(m, n);
    long drawn = 0;
    // Tiles next to each other in a row that take the same program and
    // lights are one range of indices: one draw.
    const LitProgram* runProg = nullptr;
    size_t runStart = 0, runEnd = 0;
    uint8_t runMask = 0;
    bool runShade = false;
    ScreenRect runRect, runWithin;  // where the run's tiles can be in shadow; where they are
    auto flush = [&]() {
      if (!runProg) return;
      if (runMask) ++stats_.lightDraws;
      const GLsizei count = per * static_cast<GLsizei>(runEnd - runStart);
      auto drawRun = [&]() {
        glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(runStart * static_cast<size_t>(per) * sizeof(uint32_t)), 1);
        ++stats_.drawCalls;
      };
      if (runShade && splitShadows_) {
        drawSplit(*runProg, programFor(textured, false, vertexFog, runMask), runWithin, runRect, k, current, drawRun);
      } else {
        if (current != runProg) {
          runProg->shader.use();
          current = runProg;
        }
        glUniform2f(runProg->tiling, k.tiling.x, k.tiling.y);
        glUniform1f(runProg->emissive, std::clamp(k.emissive, 0.0f, 1.0f));
        drawRun();
      }
      stats_.triangles += count / 3;
      drawn += count / 3;
      runProg = nullptr;
    };
    for (size_t t = 0; t < terrainTiles_.size(); ++t) {
      if (t % kTerrainTiles == 0) flush();  // a new row
      const auto& [centre, half] = terrainTiles_[t];
      const Vec3 c = Vec3(w * Vec4(centre, 1.0f));
      const Vec3 ax = Vec3(w[0]) * half.x, ay = Vec3(w[1]) * half.y, az = Vec3(w[2]) * half.z;
      bool visible = true;
      for (const Vec4& p : planes_) {
        const Vec3 nrm(p);
        const float reach = std::fabs(glm::dot(nrm, ax)) + std::fabs(glm::dot(nrm, ay)) + std::fabs(glm::dot(nrm, az));
        if (glm::dot(nrm, c) + p.w < -reach) {
          visible = false;
          break;
        }
      }
      if (!visible) {
        flush();
        continue;
      }
      const bool shade = withShadows && inShadowMap(c, ax, ay, az);
      const uint8_t mask = lights_.empty() ? 0 : lightsReaching(c, glm::length(ax) + glm::length(ay) + glm::length(az));
      const ScreenRect rect = shade && splitShadows_ ? shadowRect(c, ax, ay, az) : ScreenRect{};
      const ScreenRect tile = shade && splitShadows_ ? boxRect(c, ax, ay, az) : ScreenRect{};
      if (runProg && runShade == shade && runMask == mask && runEnd == t) {
        runEnd = t + 1;
        runRect.add(rect);
        runWithin.add(tile);
        continue;
      }
      // The run so far is drawn before the program takes this tile's lights.
      flush();
      runProg = &programFor(textured, shade, vertexFog, mask);
      runShade = shade;
      runMask = mask;
      runStart = t;
      runEnd = t + 1;
      runRect = rect;
      runWithin = tile;
    }
    flush();
    addBatch(k, 1, drawn);
  }
}

bool SceneRenderer::drawShadowMap(const FrameScene& scene, const Vec3& sunDir, Mat4& shadowMatrix) {
  // The map's middle: on the ground ahead of the camera, snapped to steps of
  // whole texels across the sun's view, so that edges do not crawl as it
  // moves and the map of what stands still serves for a while as it drives
  // (a step is 48 texels, under 3 m: the map still reaches well round the view).
  // Towards the sun only the depths shift with it, within their 150 m.
  const FrameView& v = scene.view;
  Vec3 ahead(v.forward.x, 0, v.forward.z);
  ahead = glm::length(ahead) > 1e-3f ? glm::normalize(ahead) : Vec3(0);
  Vec3 centre = v.position + ahead * (kShadowReach * 0.55f) - Vec3(0, 2.5f, 0);
  const Vec3 side = std::fabs(sunDir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const Vec3 right = glm::normalize(glm::cross(side, sunDir)), up = glm::cross(sunDir, right);
  // Made again from whole steps along the sun's axes (towards it too), so
  // that the same step gives the very same middle.
  const float step = 48 * (2 * kShadowReach / kShadowSize);
  auto steps = [&](const Vec3& axis) { return std::round(glm::dot(centre, axis) / step) * step; };
  centre = right * steps(right) + up * steps(up) + sunDir * steps(sunDir);
  constexpr float kDepth = 150;  // metres towards and away from the sun
  const Mat4 lightView = glm::lookAt(centre + sunDir * kDepth, centre, side);
  const Mat4 lightProj = glm::ortho(-kShadowReach, kShadowReach, -kShadowReach, kShadowReach, 0.0f, 2 * kDepth);
  const Mat4 lightViewProj = lightProj * lightView;

  // What casts: solid things whose box reaches into the map; flat ground
  // (the terrain, planes, patches, roads) only receives.
  casters_.clear();
  for (uint32_t n = 0; n < items_.size(); ++n) {
    const BatchKey& k = keys_[n];
    if (k.blend || (k.part < 0 && (k.mesh == MeshKind::Terrain || k.mesh == MeshKind::Plane))) continue;
    const Item& i = items_[n];
    if (!i.castShadows) continue;
    const GpuMesh& m = *i.mesh;
    Vec3 ax = Vec3(i.world[0]) * m.halfSize.x, ay = Vec3(i.world[1]) * m.halfSize.y, az = Vec3(i.world[2]) * m.halfSize.z;
    if (std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y) < 0.04f) continue;
    Vec3 c = Vec3(i.world * Vec4(m.centre, 1.0f)) - centre;
    float rx = std::fabs(glm::dot(ax, right)) + std::fabs(glm::dot(ay, right)) + std::fabs(glm::dot(az, right));
    float ry = std::fabs(glm::dot(ax, up)) + std::fabs(glm::dot(ay, up)) + std::fabs(glm::dot(az, up));
    if (std::fabs(glm::dot(c, right)) > kShadowReach + rx || std::fabs(glm::dot(c, up)) > kShadowReach + ry) continue;
    casters_.push_back(n);
  }
  stats_.shadowCasters = static_cast<int>(casters_.size());
  // Where the casters' outlines fall in the map (a little wider: receivers
  // look up a point lifted off their surface).
  shadowCentre_ = centre;
  shadowRight_ = right;
  shadowUp_ = up;
  shadowSun_ = sunDir;
  shadowCells_.fill(0);
  for (uint32_t n : casters_) {
    const Item& i = items_[n];
    const GpuMesh& m = *i.mesh;
    const Vec3 ax = Vec3(i.world[0]) * m.halfSize.x, ay = Vec3(i.world[1]) * m.halfSize.y,
               az = Vec3(i.world[2]) * m.halfSize.z;
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    if (!shadowCellsOf(Vec3(i.world * Vec4(m.centre, 1.0f)), ax, ay, az, 0.25f, x0, x1, y0, y1)) continue;
    const uint32_t cols = (x1 >= kShadowCells - 1 ? ~0u : (1u << (x1 + 1)) - 1u) & ~((1u << x0) - 1u);
    for (int y = y0; y <= y1; ++y) shadowCells_[static_cast<size_t>(y)] |= cols;
  }
  stats_.shadowReused = false;
  if (casters_.empty()) return false;
  // World to map units: [-1, 1] to [0, 1] on every axis.
  const Mat4 toUnit = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
  shadowMatrix = toUnit * lightViewProj;
  // The same square, sun and casters where they were: the map drawn last is still right.
  shadowNow_.clear();
  for (uint32_t n : casters_) shadowNow_.push_back({items_[n].world, items_[n].mesh});
  ++shadowFrame_;
  // How long each pose has stood in the map: what stood still for half a
  // second goes into the map of what stands still (a tractor's pose changes
  // every frame it drives, a wheel's every frame it turns).
  casterHashes_.clear();
  casterAgeNext_.clear();
  for (const CasterPose& p : shadowNow_) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a over the matrix and the mesh
    const auto* bytes = reinterpret_cast<const unsigned char*>(glm::value_ptr(p.world));
    for (size_t b = 0; b < sizeof(Mat4); ++b) h = (h ^ bytes[b]) * 1099511628211ull;
    h = (h ^ reinterpret_cast<uintptr_t>(p.mesh)) * 1099511628211ull;
    casterHashes_.push_back(h);
    const auto old = casterAge_.find(h);
    int& age = casterAgeNext_[h];
    age = std::max(age, old == casterAge_.end() ? 1 : std::min(old->second + 1, 1 << 20));
  }
  std::swap(casterAge_, casterAgeNext_);
  if (shadowMapValid_ && centre == shadowDrawnCentre_ && sunDir == shadowDrawnSun_ && shadowNow_ == shadowDrawn_) {
    stats_.shadowReused = true;
    stats_.shadowCached = static_cast<int>(casters_.size());
    return true;
  }
  std::swap(shadowNow_, shadowDrawn_);
  shadowDrawnCentre_ = centre;
  shadowDrawnSun_ = sunDir;
  shadowMapValid_ = true;

  // The map of what stands still serves while its square and sun hold and
  // everything in it is still there; it is made again when one has moved
  // or gone, and (at most once a second) when more has come to stand still.
  constexpr int kStillFrames = 30;
  const bool cacheOn = shadowCacheOn_ && shadowStillOk_;
  bool stillServes = cacheOn && shadowStillValid_ && centre == shadowStillCentre_ && sunDir == shadowStillSun_;
  if (stillServes) {
    std::vector<uint64_t> now = casterHashes_;
    std::sort(now.begin(), now.end());
    stillServes = std::includes(now.begin(), now.end(), shadowStill_.begin(), shadowStill_.end());
  }
  auto inStill = [&](uint64_t h) { return std::binary_search(shadowStill_.begin(), shadowStill_.end(), h); };
  bool remake = cacheOn && !stillServes;
  if (cacheOn && stillServes && shadowFrame_ - shadowStillBuilt_ >= 60)
    for (uint64_t h : casterHashes_)
      if (casterAge_[h] >= kStillFrames && !inStill(h)) {
        remake = true;
        break;
      }

  GLint previousFbo = 0, viewport[4] = {};
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFbo);
  glGetIntegerv(GL_VIEWPORT, viewport);
  glViewport(0, 0, kShadowSize, kShadowSize);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Faces away from the sun are what the map keeps: a face towards it then
  // never shadows itself (receivers also test a little above themselves).
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  glDisable(GL_BLEND);
  shadowDepth_.use();
  glUniformMatrix4fv(shadowDepth_.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj));
  if (remake) {
    stillCasters_.clear();
    shadowStill_.clear();
    for (size_t c = 0; c < casters_.size(); ++c)
      if (casterAge_[casterHashes_[c]] >= kStillFrames) {
        stillCasters_.push_back(casters_[c]);
        shadowStill_.push_back(casterHashes_[c]);
      }
    std::sort(shadowStill_.begin(), shadowStill_.end());
    shadowStillValid_ = !stillCasters_.empty();
    shadowStillCentre_ = centre;
    shadowStillSun_ = sunDir;
    shadowStillBuilt_ = shadowFrame_;
    stillServes = shadowStillValid_;
    if (shadowStillValid_) {
      glBindFramebuffer(GL_FRAMEBUFFER, shadowStillFbo_);
      glClear(GL_DEPTH_BUFFER_BIT);
      drawCasters(stillCasters_);
    }
  }
  movingCasters_.clear();
  for (size_t c = 0; c < casters_.size(); ++c)
    if (!stillServes || !inStill(casterHashes_[c])) movingCasters_.push_back(casters_[c]);
  stats_.shadowCached = static_cast<int>(casters_.size() - movingCasters_.size());
  if (stillServes) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, shadowStillFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo_);
    glBlitFramebuffer(0, 0, kShadowSize, kShadowSize, 0, 0, kShadowSize, kShadowSize, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  drawCasters(movingCasters_);
  glCullFace(GL_BACK);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFbo));
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  return true;
}

void SceneRenderer::drawCasters(std::vector<uint32_t>& list) {
  if (list.empty()) return;
  std::sort(list.begin(), list.end(), [&](uint32_t a, uint32_t b) {
    const BatchKey &x = keys_[a], &y = keys_[b];
    if (x.part != y.part) return x.part < y.part;
    if (x.mesh != y.mesh) return x.mesh < y.mesh;
    return a < b;
  });
  uploadInstances(list);
  size_t start = 0;
  while (start < list.size()) {
    const BatchKey& k = keys_[list[start]];
    size_t end = start + 1;
    while (end < list.size() && keys_[list[end]].part == k.part && (k.part >= 0 || keys_[list[end]].mesh == k.mesh)) ++end;
    const GpuMesh& m = *items_[list[start]].mesh;
    bindInstances(m, start);
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(end - start));
    ++stats_.shadowDraws;
    stats_.shadowTriangles += static_cast<long>(m.indexCount / 3) * static_cast<long>(end - start);
    start = end;
  }
}

void SceneRenderer::drawParticles(const FrameScene& scene, const Mat4& viewProj) {
  const auto& ps = scene.particles;
  if (ps.empty()) return;
  particleData_.resize(ps.size() * 8);
  // Particles are not lit one by one; they take the scene's overall light level, so dust is dim at night.
  const float level = std::min(1.0f, scene.sky.ambient * 1.2f + scene.sky.sunIntensity * 0.6f);
  for (size_t i = 0; i < ps.size(); ++i) {
    float* d = &particleData_[i * 8];
    d[0] = ps[i].position.x;
    d[1] = ps[i].position.y;
    d[2] = ps[i].position.z;
    d[3] = ps[i].size;
    d[4] = ps[i].color.r * level;
    d[5] = ps[i].color.g * level;
    d[6] = ps[i].color.b * level;
    d[7] = ps[i].color.a;
  }
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleData_.size() * sizeof(float)), particleData_.data(),
               GL_STREAM_DRAW);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  particle_.use();
  Vec3 fwd = glm::normalize(scene.view.forward);
  Vec3 right = glm::cross(fwd, scene.view.up);
  if (glm::length(right) < 1e-4f) right = Vec3(1, 0, 0);
  right = glm::normalize(right);
  Vec3 up = glm::cross(right, fwd);
  glUniformMatrix4fv(particle_.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3fv(particle_.uniform("uRight"), 1, glm::value_ptr(right));
  glUniform3fv(particle_.uniform("uUp"), 1, glm::value_ptr(up));
  glUniform3fv(particle_.uniform("uCamPos"), 1, glm::value_ptr(scene.view.position));
  glBindVertexArray(particleVao_);
  glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(ps.size()));
  ++stats_.drawCalls;
  stats_.particles = static_cast<int>(ps.size());
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace eng
