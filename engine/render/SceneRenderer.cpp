#include "engine/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
  return {i.mesh, i.material.texture, i.material.tiling, i.material.emissive, glm::determinant(glm::mat3(i.world)) < 0, detail};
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
  glDeleteBuffers(1, &instanceVbo_);
  glDeleteVertexArrays(1, &skyVao_);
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
  return true;
}

SceneRenderer::GpuMesh SceneRenderer::upload(const MeshData& d) {
  GpuMesh m;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ibo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(MeshVertex)), d.vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * sizeof(uint32_t)), d.indices.data(), GL_STATIC_DRAW);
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
  ModelData data;
  std::string err;
  if (name.empty() || !eng::loadModel(contentDir_ + "/" + name + ".glb", data, err)) {
    modelErrors_.push_back("model \"" + name + "\" cannot be loaded (" + (err.empty() ? "bad name" : err) +
                           "); its mesh is drawn instead");
    return false;
  }
  for (const ModelPart& p : data.parts) {
    gm.parts.push_back(static_cast<int>(modelParts_.size()));
    modelParts_.push_back({upload(p.mesh), p.color, p.paint, p.emissive});
  }
  gm.state = GpuModel::State::Loaded;
  return true;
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
  for (int t = 0; t < 2; ++t)
    for (int v = 0; v < 4; ++v) {
      const ShaderSource& src = kLitShaders[t][v];
      if (!lit_[t][v].build(src.name, src.vertex, src.fragment)) {
        error_ = lit_[t][v].shader.error();
        return false;
      }
    }
  if (!litFog_.build(kLitVertexFogShader.name, kLitVertexFogShader.vertex, kLitVertexFogShader.fragment)) {
    error_ = litFog_.shader.error();
    return false;
  }
  for (int k = 0; k < 2; ++k)
    if (!sky_[k].build(kSkyShaders[k].name, kSkyShaders[k].vertex, kSkyShaders[k].fragment)) {
      error_ = sky_[k].error();
      return false;
    }
  if (!particle_.build(kParticleShader.name, kParticleShader.vertex, kParticleShader.fragment) ||
      !sun_.build(kSunShader.name, kSunShader.vertex, kSunShader.fragment)) {
    error_ = !particle_.error().empty() ? particle_.error() : sun_.error();
    return false;
  }
  glGenBuffers(1, &instanceVbo_);
  for (size_t slot = 0; slot < meshes_.size() * kMeshDetails; ++slot) {
    const size_t k = slot / kMeshDetails;
    const int detail = static_cast<int>(slot % kMeshDetails);
    if (detail > 0 && !hasCoarserDetail(static_cast<MeshKind>(k))) {
      meshes_[k][static_cast<size_t>(detail)] = meshes_[k][0];
      continue;
    }
    meshes_[k][static_cast<size_t>(detail)] = upload(buildMesh(static_cast<MeshKind>(k), detail));
    // Per-instance attributes; their offsets are set per batch.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (GLuint a = 3; a <= 7; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
  }
  glBindVertexArray(0);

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

void SceneRenderer::draw(const FrameScene& scene, int width, int height) {
  stats_ = {};
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const FrameView& v = scene.view;
  // Under the day sky the clear colour is its ground colour: the sky leaves
  // the cells that are all ground colour to it.
  Vec4 bg = scene.hasView && v.clear == ClearMode::Color ? v.background
            : scene.sky.stars                             ? Vec4(scene.sky.horizon, 1)
                                                          : Vec4(scene.sky.ground, 1);
  if (!scene.hasView) bg = Vec4(0.06f, 0.07f, 0.09f, 1);
  glClearColor(bg.r, bg.g, bg.b, 1);
  glClearDepthf(1.0f);
  if (!scene.hasView || v.clear != ClearMode::Nothing) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  else glClear(GL_DEPTH_BUFFER_BIT);
  if (!ready_ || !scene.hasView || width <= 0 || height <= 0) return;

  float aspect = float(width) / float(height);
  Mat4 proj = glm::perspective(glm::radians(v.fovY), aspect, v.nearPlane, v.farPlane);
  Vec3 fwd = glm::length(v.forward) > 1e-6f ? glm::normalize(v.forward) : Vec3(0, 0, 1);
  Vec3 up = std::fabs(glm::dot(fwd, glm::normalize(v.up))) > 0.999f ? Vec3(0, 0, 1) : v.up;
  Mat4 view = glm::lookAt(v.position, v.position + fwd, up);
  Mat4 viewProj = proj * view;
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

void SceneRenderer::drawSky(const FrameScene& scene, const Mat4& viewProj, const Vec3& sunDir, const Vec3& sunColor) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  const bool night = scene.sky.stars;
  const GlShader& sky = sky_[night ? 1 : 0];
  sky.use();
  Mat4 inv = glm::inverse(viewProj);
  glUniformMatrix4fv(sky.uniform("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
  glUniform3fv(sky.uniform("uTop"), 1, glm::value_ptr(scene.sky.top));
  glUniform3fv(sky.uniform("uHorizon"), 1, glm::value_ptr(scene.sky.horizon));
  glUniform3fv(sky.uniform("uGround"), 1, glm::value_ptr(scene.sky.ground));
  glUniform3fv(sky.uniform("uSunDir"), 1, glm::value_ptr(sunDir));
  Vec3 disc = scene.sky.stars ? sunColor * 0.5f : sunColor;
  glUniform3fv(sky.uniform("uSunColor"), 1, glm::value_ptr(disc));
  glBindVertexArray(skyVao_);
  if (night) {
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
  } else {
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
    glDisable(GL_BLEND);
    stats_.drawCalls += 2;
  }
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
  items_.clear();
  keys_.clear();
  for (const FrameInstance& i : inst) {
    const bool mirrored = glm::determinant(glm::mat3(i.world)) < 0;
    if (i.model >= 0 && loadModel(i.model)) {
      for (int pi : models_[static_cast<size_t>(i.model)].parts) {
        const GpuPart& part = modelParts_[static_cast<size_t>(pi)];
        Vec4 c = part.paint ? part.color * i.material.color : part.color;
        items_.push_back({i.world, c, &part.mesh});
        keys_.push_back({i.mesh, TextureKind::None, Vec2(1.0f), std::max(part.emissive, i.material.emissive), mirrored, 0, pi,
                         c.a < 0.999f});
      }
      continue;
    }
    items_.push_back({i.world, i.material.color, &meshes_[static_cast<size_t>(i.mesh)][0]});
    keys_.push_back(keyOf(i, 0));
  }

  // What the view can see: each item's box against the view's planes.
  const auto planes = frustumPlanes(viewProj);
  order_.clear();
  depth_.resize(items_.size());
  const Vec3 eye = scene.view.position;
  for (uint32_t n = 0; n < items_.size(); ++n) {
    const Item& i = items_[n];
    const GpuMesh& m = *i.mesh;
    Vec3 c = Vec3(i.world * Vec4(m.centre, 1.0f));
    Vec3 ax = Vec3(i.world[0]) * m.halfSize.x, ay = Vec3(i.world[1]) * m.halfSize.y, az = Vec3(i.world[2]) * m.halfSize.z;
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
    if (key.part < 0 && hasCoarserDetail(key.mesh)) {
      // The radius around the mesh's axis, in pixels at this distance.
      float radius = 0.5f * std::max(glm::length(Vec3(i.world[0])), glm::length(Vec3(i.world[2])));
      float px = radius * pixelsPerUnit_ / std::max(std::sqrt(depth_[n]), 1e-3f);
      int detail = 0;
      while (detail < kMeshDetails - 1 && px < kDetailRadius[detail]) ++detail;
      key.detail = detail;
    }
    order_.push_back(n);
  }
  stats_.culled = static_cast<int>(items_.size() - order_.size());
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
  const auto& keys = keys_;

  instanceData_.resize(order_.size() * kInstanceFloats);
  for (size_t n = 0; n < order_.size(); ++n) {
    const Item& i = items_[order_[n]];
    float* dst = &instanceData_[n * kInstanceFloats];
    std::memcpy(dst, glm::value_ptr(i.world), 16 * sizeof(float));
    std::memcpy(dst + 16, glm::value_ptr(i.color), 4 * sizeof(float));
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)), instanceData_.data(), GL_STREAM_DRAW);

  // Local lights: the nearest ones to the camera.
  locals_.clear();
  for (auto& l : scene.lights) {
    if (l.type == FrameLight::Type::Directional || l.intensity <= 0 || l.range <= 0) continue;
    // A light whose reach lies outside the view lights nothing that is seen.
    bool seen = true;
    for (const Vec4& p : planes) seen = seen && glm::dot(Vec3(p), l.position) + p.w >= -l.range;
    if (seen) locals_.push_back(&l);
  }
  if (locals_.size() > kMaxLocalLights) {
    auto d2 = [&](const FrameLight* l) { return glm::dot(l->position - scene.view.position, l->position - scene.view.position); };
    std::partial_sort(locals_.begin(), locals_.begin() + kMaxLocalLights, locals_.end(),
                      [&](auto* a, auto* b) { return d2(a) < d2(b); });
    locals_.resize(kMaxLocalLights);
  }
  int variant = 0;
  while (kLitLightCounts[variant] < static_cast<int>(locals_.size())) ++variant;
  const int slots = kLitLightCounts[variant];
  float pos[kMaxLocalLights * 4] = {}, col[kMaxLocalLights * 4] = {}, dir[kMaxLocalLights * 4] = {};
  for (int n = 0; n < slots; ++n) pos[n * 4 + 3] = 1;  // unused slots: black, range 1
  for (size_t n = 0; n < locals_.size(); ++n) {
    const FrameLight& l = *locals_[n];
    Vec3 d = glm::length(l.direction) > 1e-6f ? glm::normalize(l.direction) : Vec3(0, -1, 0);
    float halfAngle = glm::radians(std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f);
    float p[4] = {l.position.x, l.position.y, l.position.z, l.range};
    float c[4] = {l.color.r * l.intensity, l.color.g * l.intensity, l.color.b * l.intensity,
                  l.type == FrameLight::Type::Spot ? 1.0f : 0.0f};
    float q[4] = {d.x, d.y, d.z, std::cos(halfAngle)};
    std::memcpy(pos + n * 4, p, sizeof p);
    std::memcpy(col + n * 4, c, sizeof c);
    std::memcpy(dir + n * 4, q, sizeof q);
  }

  const Skybox& sky = scene.sky;
  Vec3 ambUp = glm::mix(sky.horizon, Vec3(1.0f), 0.5f) * sky.ambient;
  Vec3 ambDown = glm::mix(sky.ground, sky.horizon, 0.3f) * sky.ambient;
  const float fogK = -sky.fogDensity * sky.fogDensity * 1.44269504f;  // log2(e)
  const LitProgram* used[3] = {&lit_[0][variant], &lit_[1][variant], &litFog_};
  for (const LitProgram* prog : used) {
    const LitProgram& p = *prog;
    p.shader.use();
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(p.sunDir, 1, glm::value_ptr(sunDir));
    glUniform3fv(p.sunColor, 1, glm::value_ptr(sunColor));
    glUniform3fv(p.ambientUp, 1, glm::value_ptr(ambUp));
    glUniform3fv(p.ambientDown, 1, glm::value_ptr(ambDown));
    glUniform3fv(p.camPos, 1, glm::value_ptr(scene.view.position));
    glUniform3fv(p.fogColor, 1, glm::value_ptr(sky.fogColor));
    glUniform1f(p.fogK, fogK);
    glUniform1i(p.tex, 0);
    if (slots > 0) {
      glUniform4fv(p.lightPos, slots, pos);
      glUniform4fv(p.lightColor, slots, col);
      glUniform4fv(p.lightDir, slots, dir);
    }
  }
  glActiveTexture(GL_TEXTURE0);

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
    const bool vertexFog = textured && variant == 0 && k.part < 0 && k.mesh == MeshKind::Terrain &&
                           std::max(glm::length(Vec3(w0[0])), glm::length(Vec3(w0[2]))) / 48.0f <= 25.0f;
    const LitProgram& prog = vertexFog ? litFog_ : lit_[textured ? 1 : 0][variant];
    if (current != &prog) {
      prog.shader.use();
      current = &prog;
    }
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const GLsizei stride = kInstanceFloats * sizeof(float);
    size_t base = start * kInstanceFloats * sizeof(float);
    for (GLuint a = 0; a < 5; ++a)
      glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + a * 4 * sizeof(float)));
    if (textured) bindTexture(k.texture);
    glUniform2f(prog.tiling, k.tiling.x, k.tiling.y);
    glUniform1f(prog.emissive, std::clamp(k.emissive, 0.0f, 1.0f));
    glFrontFace(k.mirrored ? GL_CW : GL_CCW);
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(end - start));
    ++stats_.drawCalls;
    stats_.triangles += static_cast<long>(m.indexCount / 3) * static_cast<long>(end - start);
    start = end;
  }
  glFrontFace(GL_CCW);
  if (blending) {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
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
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleData_.size() * sizeof(float)), particleData_.data(), GL_STREAM_DRAW);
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
  glBindVertexArray(particleVao_);
  glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(ps.size()));
  ++stats_.drawCalls;
  stats_.particles = static_cast<int>(ps.size());
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace eng
