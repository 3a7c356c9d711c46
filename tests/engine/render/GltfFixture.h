// Writes small glTF files for the model tests: square panels facing -Z
// (towards a camera in front of them), each with a material, under nodes
// that may move, scale or mirror them.
#pragma once
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace rendertest {

inline std::string base64(const std::vector<uint8_t>& in) {
  static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < in.size(); i += 3) {
    uint32_t v =
        uint32_t(in[i]) << 16 | (i + 1 < in.size() ? uint32_t(in[i + 1]) << 8 : 0) | (i + 2 < in.size() ? in[i + 2] : 0);
    out += k[(v >> 18) & 63];
    out += k[(v >> 12) & 63];
    out += i + 1 < in.size() ? k[(v >> 6) & 63] : '=';
    out += i + 2 < in.size() ? k[v & 63] : '=';
  }
  return out;
}

struct GltfPanel {
  std::string material;     // its name ("paint", "lamp", "glass", ...)
  std::string color;        // baseColorFactor as JSON, "[1, 0, 0, 1]"
  std::string node = "{}";  // node members besides "mesh", e.g. "\"translation\": [1, 0, 0]"
};

// One panel mesh (a 1 m square in XY, facing -Z) used by every node.
inline std::string gltfWithPanels(const std::vector<GltfPanel>& panels) {
  const float pos[12] = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0};
  const float nrm[12] = {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1};
  const uint16_t idx[6] = {0, 2, 1, 0, 3, 2};  // counter-clockwise seen from -Z
  std::vector<uint8_t> buf(sizeof pos + sizeof nrm + sizeof idx);
  std::memcpy(buf.data(), pos, sizeof pos);
  std::memcpy(buf.data() + sizeof pos, nrm, sizeof nrm);
  std::memcpy(buf.data() + sizeof pos + sizeof nrm, idx, sizeof idx);
  std::string meshes, nodes, materials, sceneNodes;
  for (size_t i = 0; i < panels.size(); ++i) {
    const std::string n = std::to_string(i), sep = i ? "," : "";
    meshes += sep + R"({"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1}, "indices": 2, "material": )" + n + "}]}";
    std::string extra = panels[i].node.substr(1, panels[i].node.size() - 2);
    nodes += sep + R"({"mesh": )" + n + (extra.empty() ? "" : ", " + extra) + "}";
    materials += sep + R"({"name": ")" + panels[i].material + R"(", "pbrMetallicRoughness": {"baseColorFactor": )" +
                 panels[i].color + "}" + (panels[i].material.rfind("glass", 0) == 0 ? R"(, "alphaMode": "BLEND")" : "") +
                 "}";
    sceneNodes += sep + n;
  }
  return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [)" + sceneNodes + R"(]}],
    "nodes": [)" +
         nodes + R"(], "meshes": [)" + meshes + R"(], "materials": [)" + materials + R"(],
    "buffers": [{"byteLength": )" +
         std::to_string(buf.size()) + R"(, "uri": "data:application/octet-stream;base64,)" + base64(buf) + R"("}],
    "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 48}, {"buffer": 0, "byteOffset": 48, "byteLength": 48},
                    {"buffer": 0, "byteOffset": 96, "byteLength": 12}],
    "accessors": [{"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3", "min": [-0.5, -0.5, 0], "max": [0.5, 0.5, 0]},
                  {"bufferView": 1, "componentType": 5126, "count": 4, "type": "VEC3"},
                  {"bufferView": 2, "componentType": 5123, "count": 6, "type": "SCALAR"}]})";
}

}  // namespace rendertest
