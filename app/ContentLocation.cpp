/*
 * Picks the folder the game reads its content from and explains a failure in words the player can
 * act on. processContentSearch gathers the candidates from the option, the environment, the
 * binary's place and the build; findContentDir then tests them with contentFolderProblem. Keeping
 * the two apart lets the search run on any set of candidates, without touching the process's own
 * environment.
 */
#include "app/ContentLocation.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <SDL.h>

#ifndef FURROW_CONTENT_DIR
#define FURROW_CONTENT_DIR ""
#endif

namespace fs = std::filesystem;

namespace app {

std::string contentFolderProblem(const std::string& dir) {
  // The error_code overloads report a failure as false instead of throwing, so a folder that
  // cannot be examined ends as a message too.
  std::error_code ec;
  if (!fs::exists(dir, ec)) return "no such folder";
  if (!fs::is_directory(dir, ec)) return "not a folder";
  fs::path index = fs::path(dir) / "scenes" / "index.json";
  if (!fs::exists(index, ec)) return "no scenes/index.json in it";
  if (!fs::is_regular_file(index, ec)) return "scenes/index.json is not a file";
  std::ifstream in(index);
  // Peeking finds an empty file without using up any input. It sets only the end-of-file bit, so
  // the stream still tests true and "empty" is told apart from a failed open.
  if (!in || in.peek() == std::ifstream::traits_type::eof())
    return in ? "scenes/index.json is empty" : "scenes/index.json cannot be read";
  return {};
}

ContentFound findContentDir(const ContentSearch& s) {
  ContentFound found;
  auto chosen = [&](const std::string& dir, const std::string& from) {
    std::string why = contentFolderProblem(dir);
    if (why.empty()) found.dir = dir;
    else found.error = "the content folder " + dir + " (" + from + ") cannot be used: " + why;
    return found;
  };
  // Returns whether or not the folder is usable, so a wrong choice is reported and the later
  // places are not tried.
  if (!s.option.empty()) return chosen(s.option, "--content");
  if (!s.env.empty()) return chosen(s.env, "FURROW_CONTENT");

  std::string looked;
  auto tryDir = [&](const std::string& dir, const std::string& from) {
    std::string why = contentFolderProblem(dir);
    if (why.empty()) return true;
    looked += "\n  " + dir + " (" + from + "): " + why;
    return false;
  };
  if (!s.binaryDir.empty()) {
    // The ".." is resolved in the text alone: /usr/bin becomes /usr/share/furrow/content, which
    // also reads better in the error.
    std::string installed = (fs::path(s.binaryDir) / ".." / "share" / "furrow" / "content").lexically_normal().string();
    if (tryDir(installed, "beside the installed binary")) {
      found.dir = installed;
      return found;
    }
  }
  if (!s.buildTree.empty() && tryDir(s.buildTree, "the source tree the game was built from")) {
    found.dir = s.buildTree;
    return found;
  }
  // Reached with nothing noted only when both binaryDir and buildTree were empty.
  if (looked.empty()) looked = "\n  nowhere: the binary's folder is unknown and no source tree was built in";
  found.error = "no content folder found; looked in:" + looked +
                "\nPass --content DIR or set FURROW_CONTENT to the folder that holds scenes/index.json";
  return found;
}

std::string binaryDir() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && !self.empty()) return self.parent_path().string();
  std::string dir;
  // SDL hands over a string the caller must free, ending in a separator. The trailing slashes are
  // cut, but a lone "/" stays.
  if (char* base = SDL_GetBasePath()) {
    dir = base;
    SDL_free(base);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  }
  return dir;
}

ContentSearch processContentSearch(const std::string& option) {
  ContentSearch s;
  s.option = option;
  if (const char* e = std::getenv("FURROW_CONTENT")) s.env = e;
  s.binaryDir = binaryDir();
  s.buildTree = FURROW_CONTENT_DIR;
  return s;
}

}  // namespace app
