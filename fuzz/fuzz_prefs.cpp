// One preference database file: the input is written as prefs.sqlite, the
// store opens it (moving it aside if it is damaged, skipping bad rows), is
// read, written and opened again. Nothing may crash, and what a set said was
// saved must be there after the reopen.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"

namespace fs = std::filesystem;

namespace {

const std::string& folder() {
  static std::string dir = [] {
    // In memory when the machine has /dev/shm: the store syncs every write.
    std::string tmpl =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm/furrow-fuzz-prefs-XXXXXX" : "/tmp/furrow-fuzz-prefs-XXXXXX";
    if (!::mkdtemp(tmpl.data())) std::abort();
    return tmpl;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dir = folder();
  std::error_code ec;
  for (auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
  const std::string path = dir + "/prefs.sqlite";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  eng::Log log;
  bool saved = false;
  {
    eng::PrefStore s(path, &log);
    for (const auto& e : s.dump()) {
      (void)s.getInt(e.key);
      (void)s.getFloat(e.key);
    }
    s.statusLine();
    s.notice();
    saved = s.setInt("TotalScore", 1234);
    s.setFloat("Volume", 0.5f);
    s.idle();
  }
  eng::PrefStore again(path, &log);
  if (saved && again.getInt("TotalScore") != 1234) std::abort();
  return 0;
}
