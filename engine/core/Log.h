// The game's log: plain lines, no levels. Kept in memory for the console's
// `log` command and optionally echoed to stderr.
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

 private:
  std::vector<std::string> lines_;
  size_t read_ = 0;
  bool echo_ = false;
};

}  // namespace eng
