// The game's log: plain lines, no levels. At least the newest kKeep (at most
// twice that) are kept in
// memory for the console's `log` command; all are optionally echoed to stderr.
#pragma once
#include <string>
#include <vector>

namespace eng {

class Log {
 public:
  void write(const std::string& line);
  // Lines written since the previous call.
  std::vector<std::string> takeNew();
  const std::vector<std::string>& all() const { return lines_; }
  bool contains(const std::string& line) const;
  void setEcho(bool on) { echo_ = on; }
  void clear();
  static constexpr size_t kKeep = 10000;

 private:
  std::vector<std::string> lines_;
  size_t read_ = 0;
  bool echo_ = false;
};

}  // namespace eng
