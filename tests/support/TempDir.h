// A fresh folder for a test, removed with everything in it when the object
// goes; in memory (/dev/shm) where the machine has it, since every saved key
// is synced to disk. The benchmarks that time real writes ask for one on
// disk (TMPDIR, else /tmp). Header only, so the engine's tests use it
// without the game.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace furrow::test {

class TempDir {
 public:
  enum class Medium { Memory, Disk };
  explicit TempDir(const std::string& what, Medium medium = Medium::Memory) {
    namespace fs = std::filesystem;
    fs::path base =
        medium == Medium::Memory && fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string tmpl = (base / ("furrow-" + what + "-XXXXXX")).string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("cannot make a temporary folder under " + base.string());
    path_ = buf.data();
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  // A moved folder is the new object's to remove.
  TempDir(TempDir&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::filesystem::path operator/(const std::string& rel) const { return std::filesystem::path(path_) / rel; }

 private:
  std::string path_;
};

}  // namespace furrow::test
