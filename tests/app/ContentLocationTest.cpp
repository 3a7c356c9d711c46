// The content folder's lookup: --content, $FURROW_CONTENT, beside the
// installed binary, then the source tree; and the one error when none will do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "app/ContentLocation.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using app::ContentSearch;

namespace {

// A temporary tree: an installed prefix (P/bin, P/share/furrow/content), a
// source tree's content, a --content folder and a $FURROW_CONTENT folder, and
// some folders that are not content.
class ContentLocationTest : public ::testing::Test {
 protected:
  // gtest builds the fixture anew for each test, so every test starts from its own fresh tree; tmp
  // and root are already initialised when this runs.
  void SetUp() override {
    for (const char* d : {"prefix/share/furrow/content", "src/content", "option", "env"}) makeContent(root / d);
    fs::create_directories(root / "prefix/bin");
    fs::create_directories(root / "bare/bin");
    fs::create_directories(root / "noindex/scenes");
    // index.json is made as a folder here, so the path exists and yet is no file; the "not a file"
    // case depends on it.
    fs::create_directories(root / "dirindex/scenes/index.json");
    fs::create_directories(root / "emptyindex/scenes");
    // Opening the stream creates the file and the temporary closes it at once, leaving zero bytes
    // for the "empty" case.
    std::ofstream(root / "emptyindex/scenes/index.json");
    std::ofstream(root / "afile") << "x";
  }
  static void makeContent(const fs::path& dir) {
    fs::create_directories(dir / "scenes");
    // An ofstream creates no folders, so scenes has to exist before this line. An index that lists
    // no scenes is still enough for the folder to be accepted.
    std::ofstream(dir / "scenes" / "index.json") << R"({"scenes": []})";
  }
  std::string p(const char* rel) const { return (root / rel).string(); }
  furrow::test::TempDir tmp{"content"};
  // Initialised from tmp, so it must stay declared after it: members are built in declaration
  // order.
  const fs::path root = tmp.path();
};

TEST_F(ContentLocationTest, FirstPlaceThatIsSetWins) {
  struct Case {
    const char* what;
    ContentSearch search;
    const char* expect;
  };
  // The search fields are filled by position: option, environment, binary's folder, source tree.
  // Going down the rows, one more leading place is blank or lacks content, so the expected folder
  // moves on to the next. For prefix/bin the answer is prefix/share/furrow/content, a sibling of
  // bin.
  const Case cases[] = {
      {"--content before everything", {p("option"), p("env"), p("prefix/bin"), p("src/content")}, "option"},
      {"FURROW_CONTENT before the binary's folder", {"", p("env"), p("prefix/bin"), p("src/content")}, "env"},
      {"installed beside the binary", {"", "", p("prefix/bin"), p("src/content")}, "prefix/share/furrow/content"},
      {"binary without a prefix: the source tree", {"", "", p("bare/bin"), p("src/content")}, "src/content"},
      {"binary's folder unknown: the source tree", {"", "", "", p("src/content")}, "src/content"},
  };
  for (const auto& c : cases) {
    app::ContentFound f = app::findContentDir(c.search);
    // Path comparison is lexical, element by element: a doubled slash would not matter, but a
    // result that still held "bin/.." would not match.
    EXPECT_EQ(fs::path(f.dir), root / c.expect) << c.what;
    EXPECT_EQ(f.error, "") << c.what;
  }
}

TEST_F(ContentLocationTest, ChosenFolderThatIsNotContentIsTheError) {
  // A folder the player named is never replaced by another one quietly.
  struct Case {
    ContentSearch search;
    std::string named, from, why;
  };
  // The first row keeps three good places behind the missing option, so a silent fallback would
  // return a folder and fail the test.
  const Case cases[] = {
      {{p("missing"), p("env"), p("prefix/bin"), p("src/content")}, p("missing"), "--content", "no such folder"},
      {{p("afile"), "", "", ""}, p("afile"), "--content", "not a folder"},
      {{"", p("noindex"), p("prefix/bin"), ""}, p("noindex"), "FURROW_CONTENT", "no scenes/index.json"},
      {{"", p("dirindex"), "", ""}, p("dirindex"), "FURROW_CONTENT", "not a file"},
      {{p("emptyindex"), "", "", ""}, p("emptyindex"), "--content", "empty"},
  };
  for (const auto& c : cases) {
    app::ContentFound f = app::findContentDir(c.search);
    EXPECT_EQ(f.dir, "") << c.named;
    // Only the folder, its source and the reason are looked for, so the rest of the message may be
    // reworded freely.
    EXPECT_NE(f.error.find(c.named), std::string::npos) << f.error;
    EXPECT_NE(f.error.find(c.from), std::string::npos) << f.error;
    EXPECT_NE(f.error.find(c.why), std::string::npos) << f.error;
  }
}

TEST_F(ContentLocationTest, NothingFoundNamesEveryPlaceLookedIn) {
  // bare/bin exists but has no share folder beside it, so the error must name the path derived
  // from it, not the bin folder that was passed in.
  app::ContentFound f = app::findContentDir({"", "", p("bare/bin"), p("missing")});
  EXPECT_EQ(f.dir, "");
  EXPECT_NE(f.error.find(p("bare/share/furrow/content")), std::string::npos) << f.error;
  EXPECT_NE(f.error.find(p("missing")), std::string::npos) << f.error;
  EXPECT_NE(f.error.find("--content DIR"), std::string::npos) << f.error;
  EXPECT_NE(f.error.find("FURROW_CONTENT"), std::string::npos) << f.error;

  f = app::findContentDir({});
  EXPECT_EQ(f.dir, "");
  EXPECT_NE(f.error.find("no content folder found"), std::string::npos) << f.error;
}

TEST(BinaryDir, IsTheFolderOfThisTestBinary) {
  std::string dir = app::binaryDir();
  ASSERT_FALSE(dir.empty());
  // The name is that of the built test executable; renaming the target means changing it here too.
  EXPECT_TRUE(fs::exists(fs::path(dir) / "test_app_content")) << dir;
}

}  // namespace
