// What the GL driver preload loads: the GL dispatch libraries always, Mesa's
// vendor library and driver only where Mesa is the first EGL vendor listed.
// (Every window test makes its window after a preload: SdlPlatform does one.)
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/GlDriverPreload.h"
#include "tests/support/TempDir.h"

using eng::GlDriverPreload;

namespace {

// Sets an environment variable for the test's length.
struct Env {
  std::string name;
  Env(std::string n, const std::string& value) : name(std::move(n)) { setenv(name.c_str(), value.c_str(), 1); }
  ~Env() { unsetenv(name.c_str()); }
};

bool has(const std::vector<std::string>& libs, const std::string& part) {
  return std::any_of(libs.begin(), libs.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

const char* const kMesa = R"({"file_format_version": "1.0.0", "ICD": {"library_path": "libEGL_mesa.so.0"}})";
const char* const kOther = R"({"file_format_version": "1.0.0", "ICD": {"library_path": "libEGL_other.so.0"}})";

}  // namespace

TEST(GlDriverPreload, LoadsMesaOnlyWhereMesaIsTheFirstEglVendor) {
  furrow::test::TempDir tmp("preload");
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, const char*>> files;  // vendor files in the first folder
    bool mesa;
  } cases[] = {
      {"Mesa alone", {{"50_mesa.json", kMesa}}, true},
      {"another vendor sorts first", {{"10_other.json", kOther}, {"50_mesa.json", kMesa}}, false},
      {"Mesa sorts first", {{"50_mesa.json", kMesa}, {"60_other.json", kOther}}, true},
      {"no vendor file", {{"readme.txt", kMesa}}, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string dir = tmp.path() + "/v" + std::to_string(n++), empty = dir + "-empty";
    std::filesystem::create_directories(dir);
    std::filesystem::create_directories(empty);
    for (auto& [name, text] : c.files) std::ofstream(dir + "/" + name) << text;
    // An empty folder first is skipped, as glvnd skips it.
    Env dirs("__EGL_VENDOR_LIBRARY_DIRS", empty + ":" + dir);
    EXPECT_EQ(GlDriverPreload::mesaIsFirstEglVendor(), c.mesa) << c.what;
    for (auto api : {GlDriverPreload::Api::Egl, GlDriverPreload::Api::Glx}) {
      const auto libs = GlDriverPreload::libraries(api);
      const bool egl = api == GlDriverPreload::Api::Egl;
      EXPECT_TRUE(has(libs, "libGL.so")) << c.what;
      EXPECT_EQ(has(libs, "libEGL.so"), egl) << c.what;
      EXPECT_EQ(has(libs, egl ? "libEGL_mesa" : "libGLX_mesa"), c.mesa) << c.what;
      EXPECT_FALSE(has(libs, egl ? "libGLX_mesa" : "libEGL_mesa")) << c.what;
      if (!c.mesa) {
        EXPECT_FALSE(has(libs, "_dri.so")) << c.what;
      }
    }
  }
  // The file named in the environment wins over the folders.
  std::ofstream(tmp.path() + "/named.json") << kOther;
  Env dirs("__EGL_VENDOR_LIBRARY_DIRS", tmp.path() + "/v0");
  Env files("__EGL_VENDOR_LIBRARY_FILENAMES", tmp.path() + "/named.json");
  EXPECT_FALSE(GlDriverPreload::mesaIsFirstEglVendor());
}

// Mesa's driver is found in $LIBGL_DRIVERS_PATH first.
TEST(GlDriverPreload, FindsTheDriverOnTheDriversPath) {
  furrow::test::TempDir tmp("preload-dri");
  std::filesystem::create_directories(tmp.path() + "/vendors");
  std::ofstream(tmp.path() + "/vendors/50_mesa.json") << kMesa;
  std::ofstream(tmp.path() + "/swrast_dri.so") << "not loaded by this test";
  Env dirs("__EGL_VENDOR_LIBRARY_DIRS", tmp.path() + "/vendors");
  Env path("LIBGL_DRIVERS_PATH", "/nonexistent:" + tmp.path());
  const auto libs = GlDriverPreload::libraries(GlDriverPreload::Api::Egl);
  ASSERT_FALSE(libs.empty());
  EXPECT_EQ(libs.back(), tmp.path() + "/swrast_dri.so");
}
