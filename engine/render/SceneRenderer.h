// Draws a FrameScene with OpenGL: the sky, the meshes (grouped by mesh and
// material look and drawn instanced, so a field of 300 patches is a handful
// of draw calls), then the particles. Needs a current GL 3.3 core or
// GLES 3.0 context from init() on.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/platform/GlApi.h"

#include "engine/render/FrameScene.h"
#include "engine/render/GlShader.h"
#include "engine/render/Model.h"
#include "engine/render/Shaders.h"

namespace eng {

class SceneRenderer {
 public:
  SceneRenderer() = default;
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Makes what every frame needs (cheap). The programs, meshes and the sun's
  // depth map that a scene with a camera needs are made the first time one
  // is drawn, or a piece at a time before that by prepareStep.
  bool init();
  const std::string& error() const { return error_; }
  // Makes the next piece of what a scene with a camera needs; true once all
  // is made. prepare() makes all that is left. Both false once a program
  // failed to build (error() says which and why; the scene is then left out).
  bool prepareStep();
  bool prepare();
  bool prepared() const { return prepared_; }
  // How many pieces prepareStep makes in all.
  static constexpr int kPrepareSteps = 5 * kLitVariants + 9;
  // Draws into the bound framebuffer's (0, 0, width, height).
  void draw(const FrameScene& scene, int width, int height);

  // Where models are read from: <dir>/<model name>.glb.
  void setContentDir(std::string dir) { contentDir_ = std::move(dir); }
  // Models that failed to load since the last call (each once, with the reason).
  std::vector<std::string> takeModelErrors() { return std::exchange(modelErrors_, {}); }
  // Loads a model now (else on first use). False when it cannot be loaded.
  bool loadModel(int id);

  struct Stats {
    int drawCalls = 0;
    long triangles = 0;
    int instances = 0;  // drawn, after culling
    int culled = 0;     // outside the view, or scaled down to a line or a point
    int particles = 0;
    int shadowCasters = 0;  // instances drawn into the sun's depth map
    int shadowDraws = 0;    // draw calls of that pass
    long shadowTriangles = 0;
    int lights = 0;             // local lights that light this frame
    int lightDraws = 0;         // draw calls that take some of them (the rest take none)
    bool shadowReused = false;  // the sun's depth map of the last frame served again (nothing in it moved)
    int shadowCached = 0;       // casters served from the map of what stands still (not drawn this frame)
  };
  // The sun's shadow map by day (on by default).
  void setShadows(bool on) { shadows_ = on; }
  // What has stood still in the sun's map is kept in a map of its own and
  // only what moves is drawn over a copy of it each frame (on by default;
  // off draws every caster each frame, to compare).
  void setShadowCache(bool on) { shadowCacheOn_ = on; }
  // Long flat ground drawn in pieces, each with the lamps and the sun's map
  // that reach it (on by default; off draws each whole, to compare).
  void setGroundPieces(bool on) { groundPieces_ = on; }
  // Ground that the sun's map reaches reads the map only in the part of the
  // screen where something can shadow it, drawn again around that without
  // the lookup (off by default: on two loaded cores the added draws cost
  // about what the lookups they leave out saved; on to compare).
  void setShadowSplit(bool on) { splitShadows_ = on; }
  const Stats& stats() const { return stats_; }
  // One draw call of the last frame's main pass: what it drew, how many
  // instances and triangles (to see where a frame's triangles go).
  struct BatchStat {
    int model = -1;       // modelId, or -1 for a procedural mesh
    int modelDetail = 0;  // the model's level of detail (0 the full model)
    int part = 0;         // the part within the model
    MeshKind mesh = MeshKind::Box;
    int detail = 0;  // the round mesh's detail
    int instances = 0;
    long triangles = 0;
  };
  const std::vector<BatchStat>& batches() const { return batches_; }
  // "models/wheat_tuft (detail 1) part 0" or "cylinder (detail 2)".
  static std::string describe(const BatchStat& b);

  // What instances must share to be drawn in one call.
  struct BatchKey {
    MeshKind mesh;
    TextureKind texture;
    Vec2 tiling;
    float emissive;
    bool mirrored;
    int detail = 0;      // 0 the full mesh; coarser for round things far away
    int part = -1;       // a model's part (modelParts_), drawn instead of mesh
    bool blend = false;  // see-through: drawn after everything opaque
    // Flat ground (the terrain, planes, patches, roads): drawn after what
    // stands on it, so that its pixels under those fail the depth test
    // before they are shaded.
    bool ground = false;
    bool sunShadow = false;  // takes the sun's depth map (its box reaches into the map)
    uint8_t lights = 0;      // the frame's local lights that reach it, one bit each (lights_)
    // Its fog (and, untextured, its local lights) worked out per vertex:
    // its triangles are small beside the fog's scale (and on screen).
    bool perVertex = false;
    bool sameBatch(const BatchKey& o) const {
      return mesh == o.mesh && part == o.part && detail == o.detail && texture == o.texture && tiling == o.tiling &&
             emissive == o.emissive && mirrored == o.mirrored && blend == o.blend && ground == o.ground &&
             sunShadow == o.sunShadow && lights == o.lights && perVertex == o.perVertex;
    }
    bool operator<(const BatchKey& o) const {
      if (blend != o.blend) return blend < o.blend;
      if (ground != o.ground) return ground < o.ground;
      // The terrain last of all: everything else on the ground hides some of it.
      const bool terrain = part < 0 && mesh == MeshKind::Terrain, otherTerrain = o.part < 0 && o.mesh == MeshKind::Terrain;
      if (terrain != otherTerrain) return terrain < otherTerrain;
      if (sunShadow != o.sunShadow) return sunShadow < o.sunShadow;
      if (part != o.part) return part < o.part;
      if (mesh != o.mesh) return mesh < o.mesh;
      if (detail != o.detail) return detail < o.detail;
      if (texture != o.texture) return texture < o.texture;
      if (mirrored != o.mirrored) return mirrored < o.mirrored;
      if (tiling.x != o.tiling.x) return tiling.x < o.tiling.x;
      if (tiling.y != o.tiling.y) return tiling.y < o.tiling.y;
      if (emissive != o.emissive) return emissive < o.emissive;
      if (perVertex != o.perVertex) return perVertex < o.perVertex;
      return lights < o.lights;
    }
  };

  // Largest number of lights other than the sun that light one frame (and one draw).
  static constexpr int kMaxLocalLights = 8;

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    Vec3 centre{0.0f}, halfSize{0.5f};  // bounds of the vertices, mesh units
  };
  struct GpuPart {
    GpuMesh mesh;
    Vec4 color{1.0f};
    bool paint = false;
    float emissive = 0;
    int model = -1, detail = 0, index = 0;  // whose part it is (for the batch figures)
  };
  struct GpuModel {
    enum class State { Unloaded, Loaded, Failed } state = State::Unloaded;
    // Into modelParts_, by level of detail: [0] the full model, then the
    // coarser files found beside it (kModelDetails).
    std::vector<std::vector<int>> parts;
    Vec3 centre{0.0f};  // of the full model's bounds, model units
    float radius = 0;   // half the diagonal of those bounds
  };
  // What one draw of the frame is: an instance's mesh, or one part of its model.
  struct Item {
    Mat4 world;
    Vec4 color;
    const GpuMesh* mesh;
    bool castShadows;
    // Drawn into the sun's map only: a model's coarser level standing in
    // for the parts the camera draws, where the map's texels allow it.
    bool shadowOnly = false;
  };
  GpuMesh upload(const MeshData& d);
  // One variant of the lit shader with its uniform locations.
  struct LitProgram {
    GlShader shader;
    GLint viewProj = -1, tiling = -1, sunDir = -1, sunColor = -1, ambientUp = -1, ambientDown = -1, camPos = -1,
          emissive = -1, fogColor = -1, fogK = -1, tex = -1, lightPos = -1, lightColor = -1, lightDir = -1,
          shadowMatrix = -1, shadowMap = -1, shadowTexel = -1;
    int lightsSet = -1;  // the mask whose lights its uniforms hold this frame (-1 none yet)
    bool build(const char* name, const char* vs, const char* fs);
  };
  // Adds one draw of the main pass to batches_.
  void addBatch(const BatchKey& k, int instances, long triangles);
  void drawSky(const FrameScene& scene, const Mat4& viewProj, const Vec3& sunDir, const Vec3& sunColor);
  void drawMeshes(const FrameScene& scene, const Mat4& viewProj, const Vec3& sunDir, const Vec3& sunColor);
  void drawParticles(const FrameScene& scene, const Mat4& viewProj);
  // Reorders order_'s batches (each a run of one key) so hidden pixels are rejected before they are shaded.
  void orderBatches();
  // Adds an instance's mesh to items_ and keys_: a long flat piece of ground
  // as several pieces that together show the same.
  void addPieces(const FrameInstance& i, const GpuMesh* mesh, const BatchKey& key);
  std::vector<float> pieceCutsX_, pieceCutsZ_;
  bool groundPieces_ = true;
  // Packs these items' instance data (world matrix, colour) in order and
  // uploads it to the instance buffer.
  void uploadInstances(const std::vector<uint32_t>& items);
  // The frame's local lights (lights_) from the nearest seen ones.
  void gatherLights(const FrameScene& scene, const std::array<Vec4, 6>& planes);
  // The lights_ that reach a ball (centre, radius), one bit each.
  uint8_t lightsReaching(const Vec3& centre, float radius) const;
  // The program for a draw, with the uniforms of the lights in mask set.
  const LitProgram& programFor(bool textured, bool shadows, bool vertexFog, uint8_t mask);
  // Draws what casts shadows near the view into the sun's depth map; false when nothing does.
  bool drawShadowMap(const FrameScene& scene, const Vec3& sunDir, Mat4& shadowMatrix);
  // Whether a box (centre, half axes, world) reaches into the last drawn
  // map's square where something casts into it (shadowCells_): only there
  // can it be in shadow.
  bool inShadowMap(const Vec3& centre, const Vec3& ax, const Vec3& ay, const Vec3& az) const;
  // Where on screen (pixels, GL's window coordinates) the sun's map can
  // shadow some part of a box: the columns along the sun over the cells
  // under its outline that something casts into, between its lowest and
  // highest points. A ground piece is drawn with the program that reads the
  // map inside it and with the one that does not around it: the same
  // picture, without the lookup in pixels the map cannot shadow.
  struct ScreenRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // empty when x0 >= x1 or y0 >= y1
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    void add(const ScreenRect& o);
  };
  ScreenRect shadowRect(const Vec3& centre, const Vec3& ax, const Vec3& ay, const Vec3& az) const;
  // Where a box is on screen (the part in front of the camera).
  ScreenRect boxRect(const Vec3& centre, const Vec3& ax, const Vec3& ay, const Vec3& az) const;
  // Normalised device bounds to pixels, a pixel wider all round.
  ScreenRect pixelRect(const float (&lo)[2], const float (&hi)[2]) const;
  // Draws what lies within `within` with `shadowed` where it meets shade and
  // with `plain` around that (draw issues the draw call for the program in use).
  template <class Draw>
  void drawSplit(const LitProgram& shadowed, const LitProgram& plain, const ScreenRect& within, const ScreenRect& shade,
                 const BatchKey& k, const LitProgram*& current, Draw draw);
  Mat4 viewProj_{1.0f};
  Vec3 shadowSun_{0, 1, 0};
  int viewWidth_ = 0, viewHeight_ = 0;
  bool splitShadows_ = false;
  // Draws the terrain instances [start, end) of the batch tile by tile: tiles
  // outside the view are left out, and only tiles inside the sun's map take it.
  void drawTerrain(const BatchKey& k, size_t start, size_t end, bool withShadows, bool vertexFog,
                   const LitProgram*& current);

  void buildMeshes();
  void buildShadowMap();
  std::string error_;
  bool ready_ = false;
  bool prepared_ = false, failed_ = false;
  int prepareNext_ = 0;                    // the next piece prepareStep makes
  LitProgram lit_[2][kLitVariants];        // [textured][light variant]
  LitProgram litShadow_[2][kLitVariants];  // the same with the sun's shadows
  LitProgram litFog_, litShadowFog_;       // textured, no local lights, fog per vertex; the same with the sun's shadows
  LitProgram litVertex_[kLitVariants];     // untextured, all per vertex, [light variant]
  GlShader shadowDepth_;
  GLuint shadowFbo_ = 0, shadowTex_ = 0;
  bool shadows_ = true;
  bool shadowMapOk_ = true;  // the driver took the depth map's framebuffer
  // The map's square (its middle and axes across the sun's view), and what
  // was drawn into it, so that a map nothing has moved in is served again.
  Vec3 shadowCentre_{0.0f}, shadowRight_{1, 0, 0}, shadowUp_{0, 0, 1};
  struct CasterPose {
    Mat4 world;
    const void* mesh;
    bool operator==(const CasterPose&) const = default;
  };
  std::vector<CasterPose> shadowDrawn_, shadowNow_;
  Vec3 shadowDrawnCentre_{0.0f}, shadowDrawnSun_{0.0f};
  bool shadowMapValid_ = false;
  // The map of the casters that stood still (shadowStillFbo_), for the
  // same square and sun: the poses drawn into it (sorted hashes), and how
  // many frames in a row each pose seen in the map has been there.
  GLuint shadowStillFbo_ = 0, shadowStillDepth_ = 0;
  bool shadowCacheOn_ = true, shadowStillOk_ = false, shadowStillValid_ = false;
  Vec3 shadowStillCentre_{0.0f}, shadowStillSun_{0.0f};
  std::vector<uint64_t> shadowStill_, casterHashes_;
  std::unordered_map<uint64_t, int> casterAge_, casterAgeNext_;
  long shadowFrame_ = 0, shadowStillBuilt_ = 0;
  std::vector<uint32_t> stillCasters_, movingCasters_;
  // Draws these casters into the bound depth map (sorted by mesh first).
  void drawCasters(std::vector<uint32_t>& list);
  // The terrain's tiles: bounds in mesh units, in the order of its index ranges.
  std::vector<std::pair<Vec3, Vec3>> terrainTiles_;  // centre, half size
  std::array<Vec4, 6> planes_{};                     // the view's, this frame
  // The map's square in cells of about 2 m, a bit set in each cell some
  // caster's outline (seen from the sun) reaches: rows along shadowUp_,
  // columns along shadowRight_.
  static constexpr int kShadowCells = 32;
  std::array<uint32_t, kShadowCells> shadowCells_{};
  // The cells a box's outline in the map covers; false when it lies outside the square.
  bool shadowCellsOf(const Vec3& centre, const Vec3& ax, const Vec3& ay, const Vec3& az, float pad, int& x0, int& x1,
                     int& y0, int& y1) const;
  static constexpr int kShadowSize = 1024;   // texels along each side of the sun's depth map
  static constexpr float kShadowReach = 30;  // metres from the map's middle to its side
  GlShader sky_[2], sun_, particle_;         // the sky's grid, the stars
  // The night's stars (direction and offset from the sky's sphere, then
  // brightness), made the first time a night sky is drawn.
  void buildStars();
  GLuint starVao_ = 0, starVbo_ = 0;
  GLsizei starCount_ = -1;                               // -1: not made yet
  static constexpr int kSkyColumns = 32, kSkyRows = 36;  // the day sky's grid over the screen
  // [kind][detail]; kinds without coarser versions repeat the full mesh.
  std::array<std::array<GpuMesh, kMeshDetails>, static_cast<size_t>(MeshKind::Count)> meshes_{};
  float pixelsPerUnit_ = 1;  // on screen, per metre at one metre away
  std::array<GLuint, static_cast<size_t>(TextureKind::Count)> textures_{};
  // Procedural textures are made the first time a draw uses them.
  std::array<bool, static_cast<size_t>(TextureKind::Count)> textureMade_{};
  void bindTexture(TextureKind kind);
  // Points the instance attributes of m's vertex array at instance `first` onwards.
  void bindInstances(const GpuMesh& m, size_t first);
  GLuint instanceVbo_ = 0;
  GLuint skyVao_ = 0;
  GLuint particleVao_ = 0, particleQuad_ = 0, particleVbo_ = 0;
  std::string contentDir_;
  std::vector<GpuModel> models_;  // by modelId
  std::vector<GpuPart> modelParts_;
  std::vector<std::string> modelErrors_;
  std::vector<Item> items_;
  std::vector<float> instanceData_;
  std::vector<uint32_t> order_, batchOrder_;
  std::vector<BatchKey> keys_;
  std::vector<float> depth_;
  std::vector<const FrameLight*> locals_;
  // A local light as the lit shader takes it, with the room it can reach.
  struct ShaderLight {
    float pos[4], color[4], dir[4];  // uLightPos, uLightColor, uLightDir
    Vec3 position, direction{0, -1, 0};
    float cosHalf = -1, sinHalf = 0;  // of a spot's cone (cosHalf -1: all round)
    Vec3 reachCentre;                 // the ball round all it can light
    float reachRadius = 0;
  };
  std::vector<ShaderLight> lights_;
  std::vector<float> particleData_;
  std::vector<uint32_t> casters_, lightItems_;
  Stats stats_;
  std::vector<BatchStat> batches_;
};

}  // namespace eng
