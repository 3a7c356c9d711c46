// Word wrap for the game's own full-screen notices (the saving notice, the
// load-error screen), which draw their text line by line in a fixed box.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace app {

// Appends `text` to `lines`, wrapped at spaces to at most `lineChars`
// characters a line; a word longer than a line (a long path) is cut.
inline void wrapWords(const std::string& text, size_t lineChars, std::vector<std::string>& lines) {
  std::string cur;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find(' ', i);
    std::string word = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
    i = end == std::string::npos ? text.size() : end + 1;
    while (word.size() > lineChars) {
      if (!cur.empty()) lines.push_back(cur), cur.clear();
      lines.push_back(word.substr(0, lineChars));
      word = word.substr(lineChars);
    }
    if (!cur.empty() && cur.size() + 1 + word.size() > lineChars) lines.push_back(cur), cur.clear();
    cur += (cur.empty() ? "" : " ") + word;
  }
  if (!cur.empty()) lines.push_back(cur);
}

}  // namespace app
