/*
 * Loads glTF files into flat lists of triangles grouped by material, and keeps a table that gives
 * model names small integer ids. loadModel walks the node tree, multiplies the transforms on the
 * way down and writes vertices already in model space, so the result needs no hierarchy. Meshes
 * that share a material are merged into one part. Data is bounds-checked as it is read from the
 * buffers, and the first bad mesh ends the load with an error and an empty result. The name table
 * is separate: getting an id neither opens nor checks a file.
 */
#include "engine/render/Model.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

namespace eng {

size_t ModelData::triangles() const {
  size_t n = 0;
  for (auto& p : parts) n += p.mesh.indices.size() / 3;
  return n;
}

// Accepts segments of letters, digits, '_' and '-' joined by single slashes, such as
// "models/tractor_sprout". A dot is refused, so a name can hold neither a file extension nor "..".
bool isValidModelName(std::string_view name) {
  if (name.empty() || name.size() > 200) return false;
  bool segmentStart = true;
  for (char c : name) {
    if (c == '/') {
      if (segmentStart) return false;  // leading '/' or "//"
      segmentStart = true;
      continue;
    }
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
    segmentStart = false;
  }
  return !segmentStart;  // no trailing '/'
}

namespace {
// The list shared by modelId and modelName; an id is a position in it. Entries must not be removed
// or reordered, or ids already handed out would mean other models. Nothing here locks it, so calls
// must not overlap across threads.
std::vector<std::string>& modelNames() {
  static std::vector<std::string> names;
  return names;
}
}  // namespace

int modelId(std::string_view name) {
  if (!isValidModelName(name)) return -1;
  auto& names = modelNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  names.emplace_back(name);
  return static_cast<int>(names.size() - 1);
}

// An unknown id, including the -1 for a bad name, gives an empty string. Copy the result to keep
// it: a later modelId call that adds a name can move the strings.
const std::string& modelName(int id) {
  static const std::string none;
  auto& names = modelNames();
  return id >= 0 && id < static_cast<int>(names.size()) ? names[static_cast<size_t>(id)] : none;
}

// Detail 0 is the plain name; "tractor" with detail 2 gives "tractor_lod2".
std::string modelDetailName(const std::string& name, int detail) {
  return detail <= 0 ? name : name + "_lod" + std::to_string(detail);
}

namespace {

bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

Mat4 nodeMatrix(const tinygltf::Node& n) {
  if (n.matrix.size() == 16) {
    Mat4 m;
    // glTF and glm both store matrices column by column, so the values are copied straight across.
    for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = static_cast<float>(n.matrix[static_cast<size_t>(i)]);
    return m;
  }
  // Built as translation * rotation * scale, so a point is scaled first and moved last. glTF
  // stores a quaternion as x, y, z, w while glm's constructor takes w first, hence index 3 in
  // front. Absent properties are empty arrays and leave the identity.
  Mat4 m(1.0f);
  if (n.translation.size() == 3)
    m = glm::translate(m, Vec3(float(n.translation[0]), float(n.translation[1]), float(n.translation[2])));
  if (n.rotation.size() == 4)
    m *= glm::mat4_cast(glm::quat(float(n.rotation[3]), float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2])));
  if (n.scale.size() == 3) m = glm::scale(m, Vec3(float(n.scale[0]), float(n.scale[1]), float(n.scale[2])));
  return m;
}

// Reads accessor a as floats (comps per element); false when it is not a float accessor of that shape.
bool readFloats(const tinygltf::Model& g, int a, int comps, std::vector<float>& out) {
  if (a < 0 || a >= static_cast<int>(g.accessors.size())) return false;
  const auto& acc = g.accessors[static_cast<size_t>(a)];
  if (acc.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || tinygltf::GetNumComponentsInType(acc.type) != comps)
    return false;
  if (acc.bufferView < 0 || acc.bufferView >= static_cast<int>(g.bufferViews.size())) return false;
  const auto& view = g.bufferViews[static_cast<size_t>(acc.bufferView)];
  if (view.buffer < 0 || view.buffer >= static_cast<int>(g.buffers.size())) return false;
  const auto& buf = g.buffers[static_cast<size_t>(view.buffer)].data;
  // A stride of zero means the elements are tightly packed.
  size_t stride = view.byteStride ? view.byteStride : comps * sizeof(float);
  size_t start = view.byteOffset + acc.byteOffset;
  // Must come before the next line, where count - 1 would wrap round for an unsigned zero.
  if (acc.count == 0) return false;
  // End of the last element, not of a whole stride, as interleaved data may stop right after it.
  // Four tight vec3 need 3 * 12 + 12 = 48 bytes from start.
  size_t last = start + stride * (acc.count - 1) + comps * sizeof(float);
  if (last > buf.size() || last > view.byteOffset + view.byteLength + 0) return false;
  out.resize(acc.count * static_cast<size_t>(comps));
  // Copied bytewise because the buffer gives no promise of float alignment.
  for (size_t i = 0; i < acc.count; ++i) std::memcpy(&out[i * comps], &buf[start + i * stride], comps * sizeof(float));
  return true;
}

// Widens 8, 16 or 32-bit indices to 32 bits. Bytes are put together lowest first, as glTF stores
// them, so 0x34 0x12 reads as 0x1234 on any machine.
bool readIndices(const tinygltf::Model& g, int a, size_t vertexCount, std::vector<uint32_t>& out) {
  if (a < 0) {  // not indexed: every vertex in order
    out.resize(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i) out[i] = static_cast<uint32_t>(i);
    return true;
  }
  if (a >= static_cast<int>(g.accessors.size())) return false;
  const auto& acc = g.accessors[static_cast<size_t>(a)];
  if (acc.bufferView < 0 || acc.bufferView >= static_cast<int>(g.bufferViews.size())) return false;
  const auto& view = g.bufferViews[static_cast<size_t>(acc.bufferView)];
  if (view.buffer < 0 || view.buffer >= static_cast<int>(g.buffers.size())) return false;
  const auto& buf = g.buffers[static_cast<size_t>(view.buffer)].data;
  size_t size = acc.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE    ? 1
                : acc.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? 2
                : acc.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT   ? 4
                                                                              : 0;
  if (!size) return false;
  size_t stride = view.byteStride ? view.byteStride : size;
  size_t start = view.byteOffset + acc.byteOffset;
  if (acc.count && start + stride * (acc.count - 1) + size > std::min(buf.size(), view.byteOffset + view.byteLength))
    return false;
  out.resize(acc.count);
  for (size_t i = 0; i < acc.count; ++i) {
    const unsigned char* p = &buf[start + i * stride];
    uint32_t v = size == 1   ? p[0]
                 : size == 2 ? uint32_t(p[0] | (p[1] << 8))
                             : uint32_t(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24));
    // Checked against this primitive's own vertex count, so that adding the part's base later
    // cannot point past its vertices.
    if (v >= vertexCount) return false;
    out[i] = v;
  }
  return true;
}

}  // namespace

bool loadModel(const std::string& path, ModelData& out, std::string& error) {
  out = {};
  tinygltf::TinyGLTF loader;
  tinygltf::Model g;
  std::string err, warn;
  // Binary or text glTF, told by the binary's magic.
  char magic[4] = {};
  // If the file cannot be opened the magic stays zero, and the text loader below reports the
  // failure.
  std::ifstream(path, std::ios::binary).read(magic, 4);
  bool ok = std::memcmp(magic, "glTF", 4) == 0 ? loader.LoadBinaryFromFile(&g, &err, &warn, path)
                                               : loader.LoadASCIIFromFile(&g, &err, &warn, path);
  if (!ok) {
    error = err.empty() ? "cannot read " + path : err;
    while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
    return false;
  }
  // One part per material (-1: none).
  std::map<int, size_t> partOf;
  // Scratch buffers reused by each primitive. Children are visited after a node's primitives are
  // finished, so the recursion does not overwrite data still in use.
  std::vector<float> pos, nrm, uv;
  std::vector<uint32_t> idx;
  std::vector<bool> visited(g.nodes.size(), false);
  std::string fault;
  // The lambda receives itself as an argument because it cannot name itself while being defined.
  // After a fault the remaining calls return at once.
  auto visit = [&](auto&& self, int ni, const Mat4& parent) -> void {
    if (ni < 0 || ni >= static_cast<int>(g.nodes.size()) || visited[static_cast<size_t>(ni)] || !fault.empty()) return;
    visited[static_cast<size_t>(ni)] = true;  // also stops cycles
    const auto& node = g.nodes[static_cast<size_t>(ni)];
    Mat4 world = parent * nodeMatrix(node);
    if (node.mesh >= 0 && node.mesh < static_cast<int>(g.meshes.size())) {
      // Normals need the inverse transpose to stay perpendicular under uneven scale: with scale
      // (2, 1, 1) a normal along (1, 1, 0) turns to (0.5, 1, 0), where the plain matrix would give
      // (2, 1, 0).
      glm::mat3 normalM = glm::transpose(glm::inverse(glm::mat3(world)));
      for (const auto& prim : g.meshes[static_cast<size_t>(node.mesh)].primitives) {
        // A mode of -1 means none was given, which glTF defines as triangles. Points, lines,
        // strips and fans are skipped without an error.
        if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;
        auto pa = prim.attributes.find("POSITION");
        if (pa == prim.attributes.end() || !readFloats(g, pa->second, 3, pos)) {
          fault = "a mesh has no readable positions";
          return;
        }
        size_t n = pos.size() / 3;
        auto na = prim.attributes.find("NORMAL");
        // Normals and texture coordinates are optional: if missing, unreadable or of the wrong
        // count, they become straight up and (0, 0). Positions and indices have no such fallback.
        bool hasN = na != prim.attributes.end() && readFloats(g, na->second, 3, nrm) && nrm.size() == pos.size();
        auto ta = prim.attributes.find("TEXCOORD_0");
        bool hasUv = ta != prim.attributes.end() && readFloats(g, ta->second, 2, uv) && uv.size() == n * 2;
        if (!readIndices(g, prim.indices, n, idx) || idx.size() % 3 != 0) {
          fault = "a mesh has bad indices";
          return;
        }
        int mi = prim.material >= 0 && prim.material < static_cast<int>(g.materials.size()) ? prim.material : -1;
        // The size is taken before the new part is added, so it is the index that part will get.
        auto [it, fresh] = partOf.try_emplace(mi, out.parts.size());
        if (fresh) {
          ModelPart p;
          if (mi >= 0) {
            const auto& m = g.materials[static_cast<size_t>(mi)];
            const auto& f = m.pbrMetallicRoughness.baseColorFactor;
            if (f.size() == 4) p.color = Vec4(float(f[0]), float(f[1]), float(f[2]), float(f[3]));
            // The start of the material's name carries meaning: "paint" marks the part as paint
            // and "lamp" makes it glow, as does a positive emissive factor. Alpha is kept for
            // "glass" names and for BLEND materials; otherwise it is set to 1, whatever the base
            // colour says.
            p.paint = startsWith(m.name, "paint");
            bool glows = startsWith(m.name, "lamp");
            for (double e : m.emissiveFactor) glows = glows || e > 0.0;
            p.emissive = glows ? 0.85f : 0.0f;
            if (!startsWith(m.name, "glass") && m.alphaMode != "BLEND") p.color.a = 1.0f;
          }
          out.parts.push_back(std::move(p));
        }
        MeshData& md = out.parts[it->second].mesh;
        // Indices count from zero in each primitive and must be shifted: if the part already has
        // 24 vertices, index 5 becomes 29.
        const uint32_t base = static_cast<uint32_t>(md.vertices.size());
        for (size_t v = 0; v < n; ++v) {
          Vec3 p = Vec3(world * Vec4(pos[v * 3], pos[v * 3 + 1], pos[v * 3 + 2], 1.0f));
          Vec3 q = hasN ? normalM * Vec3(nrm[v * 3], nrm[v * 3 + 1], nrm[v * 3 + 2]) : Vec3(0, 1, 0);
          // A normal of almost no length cannot be normalised, so it is replaced by straight up.
          q = glm::length(q) > 1e-12f ? glm::normalize(q) : Vec3(0, 1, 0);
          MeshVertex mv{{p.x, p.y, p.z}, {q.x, q.y, q.z}, {hasUv ? uv[v * 2] : 0.0f, hasUv ? uv[v * 2 + 1] : 0.0f}};
          md.vertices.push_back(mv);
        }
        const bool flip = glm::determinant(glm::mat3(world)) < 0;  // a mirrored node turns its triangles over
        for (size_t t = 0; t < idx.size(); t += 3) {
          md.indices.push_back(base + idx[t]);
          // Swapping the last two corners restores the winding, so (0, 1, 2) under scale (-1, 1,
          // 1) is stored as (0, 2, 1).
          md.indices.push_back(base + idx[flip ? t + 2 : t + 1]);
          md.indices.push_back(base + idx[flip ? t + 1 : t + 2]);
        }
      }
    }
    for (int c : node.children) self(self, c, world);
  };
  int scene = g.defaultScene >= 0 && g.defaultScene < static_cast<int>(g.scenes.size()) ? g.defaultScene : 0;
  if (!g.scenes.empty())
    for (int ni : g.scenes[static_cast<size_t>(scene)].nodes) visit(visit, ni, Mat4(1.0f));
  else
    for (size_t ni = 0; ni < g.nodes.size(); ++ni) visit(visit, static_cast<int>(ni), Mat4(1.0f));
  if (!fault.empty()) {
    error = path + ": " + fault;
    out = {};
    return false;
  }
  // Parts without triangles go before the bounds are taken, so stray vertices in them do not
  // enlarge the box.
  out.parts.erase(
      std::remove_if(out.parts.begin(), out.parts.end(), [](const ModelPart& p) { return p.mesh.indices.empty(); }),
      out.parts.end());
  if (out.parts.empty()) {
    error = path + ": no triangles";
    return false;
  }
  bool first = true;
  for (auto& p : out.parts)
    for (auto& v : p.mesh.vertices) {
      Vec3 q(v.pos[0], v.pos[1], v.pos[2]);
      // The first vertex sets both corners; starting from a fixed value such as zero would stretch
      // the box to the origin for a model that lies away from it.
      out.lo = first ? q : glm::min(out.lo, q);
      out.hi = first ? q : glm::max(out.hi, q);
      first = false;
    }
  return true;
}

}  // namespace eng
