// Where the game finds its content folder at run time. The first of these
// that is set wins:
//   1. --content DIR on the command line,
//   2. the FURROW_CONTENT environment variable,
//   3. ../share/furrow/content from the binary's own folder (an installed
//      game: PREFIX/bin/furrow beside PREFIX/share/furrow/content),
//   4. the content folder of the source tree the binary was built from.
// 1 and 2 are the player's own choice: when one is set and is not a content
// folder, that is the error (no quiet fall-back to another folder). 3 and 4
// are tried in turn. A content folder holds a readable scenes/index.json.
#pragma once
#include <string>

namespace app {

struct ContentSearch {
  std::string option;     // --content, empty when not given
  std::string env;        // $FURROW_CONTENT, empty when unset
  std::string binaryDir;  // folder of the running binary, empty when unknown
  std::string buildTree;  // content folder of the source tree, empty for none
};

struct ContentFound {
  std::string dir;    // the content folder, empty when none was found
  std::string error;  // why none was found, naming every place looked in
};

ContentFound findContentDir(const ContentSearch& search);

// Why `dir` is not a content folder, or empty when it is one.
std::string contentFolderProblem(const std::string& dir);

// The folder of the running binary: /proc/self/exe, else SDL's base path;
// empty when neither knows.
std::string binaryDir();

// The search for this process: --content, $FURROW_CONTENT, the binary's
// folder and the source tree's content compiled in.
ContentSearch processContentSearch(const std::string& option);

}  // namespace app
