/*
 * Stores log lines in one vector, with read_ marking where the next takeNew starts.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace eng {

void Log::write(const std::string& line) {
  lines_.push_back(line);
  // Dropped in batches, so a line costs amortised O(1).
  if (lines_.size() >= 2 * kKeep) {
    // At 20000 lines the oldest 10000 go: a read_ of 15000 becomes 5000, while one below 10000
    // becomes 0 and the unread lines dropped are never returned.
    const size_t drop = lines_.size() - kKeep;
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<long>(drop));
    read_ = read_ > drop ? read_ - drop : 0;
  }
  if (echo_) std::fprintf(stderr, "%s\n", line.c_str());
}

std::vector<std::string> Log::takeNew() {
  std::vector<std::string> out(lines_.begin() + static_cast<long>(read_), lines_.end());
  read_ = lines_.size();
  return out;
}

bool Log::contains(const std::string& line) const { return std::find(lines_.begin(), lines_.end(), line) != lines_.end(); }

void Log::clear() {
  lines_.clear();
  read_ = 0;
}

}  // namespace eng
