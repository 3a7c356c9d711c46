// The scene the loading benchmarks read: 20,000 crops in 200 rows under 100
// fields, each crop with four fields (one a reference to its field), a
// position and a rotation; written out in full, or as the game writes its
// fields (one repeat block of 200 crops in 20 columns a field). Header only:
// the core benchmarks build without the game.
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace benchsupport {

class Crop : public eng::Component {
 public:
  int stage = 0;
  float growth = 0;
  std::string kind;
  eng::Ref<eng::Object> field;
};

inline void registerCrop(eng::TypeRegistry& t) {
  t.add<Crop>("Crop")
      .field("stage", &Crop::stage)
      .field("growth", &Crop::growth)
      .field("kind", &Crop::kind)
      .field("field", &Crop::field);
}

// Objects the crop scene makes: the fields and their crops.
constexpr int kCropSceneObjects = 20100;

// Every crop written out.
inline std::string cropScene() {
  std::ostringstream s;
  s << "{\"objects\": [\n";
  int n = 0;
  for (int f = 0; f < 100; ++f) {
    s << (f ? ",\n" : "") << "{\"name\": \"Field" << f << "\", \"position\": [" << f * 50 << ", 0, 0], \"children\": [\n";
    for (int c = 0; c < 200; ++c, ++n) {
      s << (c ? ",\n" : "") << "  {\"name\": \"Crop" << c << "\", \"position\": [" << c % 20 << ", 0, " << c / 20
        << "], \"rotation\": [0, " << (n * 7) % 360 << ", 0], \"components\": [{\"type\": \"Crop\", \"stage\": " << n % 4
        << ", \"growth\": 0.5, \"kind\": \"wheat\", \"field\": \"Field" << f << "\"}]}";
    }
    s << "]}";
  }
  s << "\n]}\n";
  return s.str();
}

// The same crops as repeat blocks.
inline std::string repeatedCropScene() {
  std::ostringstream r;
  r << "{\"objects\": [\n";
  for (int f = 0; f < 100; ++f)
    r << (f ? ",\n" : "") << "{\"name\": \"Field" << f << "\", \"position\": [" << f * 50
      << ", 0, 0], \"children\": [{\"repeat\": {\"count\": 200, \"columns\": 20, \"step\": [1, 0, 0], "
         "\"rowStep\": [0, 0, 1]}, \"template\": {\"name\": \"Crop{i}\", \"rotation\": [0, 30, 0], \"components\": "
         "[{\"type\": \"Crop\", \"stage\": 1, \"growth\": 0.5, \"kind\": \"wheat\", \"field\": \"Field"
      << f << "\"}]}}]}";
  r << "\n]}\n";
  return r.str();
}

// Writes dir/scenes/Big.json (text) and an Empty.json to load between runs,
// so that unloading the big scene is never what is measured.
inline void writeCropScenes(const std::string& dir, const std::string& text) {
  std::filesystem::create_directories(dir + "/scenes");
  std::ofstream(dir + "/scenes/Big.json") << text;
  std::ofstream(dir + "/scenes/Empty.json") << "{\"objects\": []}";
}

}  // namespace benchsupport
