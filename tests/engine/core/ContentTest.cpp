// Content files: prefabs with overrides, repeat blocks, references by path,
// event bindings, settings assets, the errors of bad files, and copies made
// with instantiate.
#include <sys/stat.h>

#include <cstring>
#include <functional>

#include "CoreFixture.h"

namespace coretest {
namespace {

// Base of the fixtures here. Each test writes its own prefabs, assets and scenes into the content
// folder, then drives the loader through the runtime that CoreTest holds in rt.
class ContentTest : public CoreTest {
 protected:
  // Writes the array as scene "Test" and loads it at once. The result is the loader's error
  // message, empty on success, so a test can compare it with "" or search it. Prefabs the scene
  // uses must be on disk before this call.
  std::string load(const std::string& objects) {
    scene("Test", objects);
    // The runtime is started once and then reused, so a test may call start() itself first to
    // prepare objects, or call load() several times to replace the scene with new text.
    if (!rt) start();
    return rt->loadSceneNow("Test");
  }
};

// One prefab is placed twice, with and without overrides, to show that an override changes its own
// instance and leaves the rest of the prefab's values alone.
TEST_F(ContentTest, PrefabsWithOverridesAndRelativeReferences) {
  // The root's target and items use "./" paths, so they can only resolve if each instance supplies
  // its own root. Inner places a second prefab inside this one and gives it another name.
  write("prefabs/Crate.json", R"({"name": "Crate", "tag": "Box", "components": [
      {"type": "Counter", "count": 1, "title": "crate", "target": "./Lid", "items": "./Slots/*"}],
    "children": [
      {"name": "Lid", "components": [{"type": "Counter", "count": 2}]},
      {"name": "Slots", "children": [{"name": "S0"}, {"name": "S1"}]},
      {"name": "Inner", "prefab": "Peg"}]})");
  write("prefabs/Peg.json", R"({"name": "Peg", "components": [{"type": "Counter", "target": "./"}]})");
  // Override keys are paths from the instance's root: "" is the root itself, "Lid" a child by
  // name, and "#1/#0" goes by index, second child (Slots) and then its first child (S0). The
  // second instance gives no name and so is found under the prefab's own, "Crate".
  ASSERT_EQ(load(R"([
    {"prefab": "Crate", "name": "C1", "position": [1, 2, 3], "rotation": [0, 90, 0],
     "override": {"": {"components": {"Counter": {"count": 10}}},
                  "Lid": {"active": false, "components": {"Counter": {"title": "lid"}}},
                  "#1/#0": {"name": "First"}}},
    {"prefab": "Crate"}
  ])"),
            "");
  Counter& c1 = comp<Counter>("C1");
  EXPECT_EQ(c1.count, 10);       // overridden
  EXPECT_EQ(c1.title, "crate");  // kept from the prefab
  EXPECT_EQ(at("C1").tag(), "Box");
  EXPECT_EQ(at("C1").position(), eng::Vec3(1, 2, 3));
  EXPECT_NEAR(at("C1").eulerAngles().y, 90.0f, 1e-3f);
  EXPECT_FALSE(at("C1/Lid").activeSelf());
  // Only the title was overridden on Lid. The next check finds count still 2, so an override
  // merges into the component field by field instead of replacing it.
  EXPECT_EQ(at("C1/Lid").getComponent<Counter>()->title, "lid");
  EXPECT_EQ(at("C1/Lid").getComponent<Counter>()->count, 2);
  EXPECT_EQ(at("C1/Slots/#0").name, "First");
  // "./" is relative to the root of its own prefab instance.
  EXPECT_EQ(c1.target.raw(), &at("C1/Lid"));
  // Both instances come from the same prefab text "./Lid", yet each must hold its own Lid and not
  // the other's.
  Counter& c2 = comp<Counter>("Crate");
  EXPECT_EQ(c2.target.raw(), &at("Crate/Lid"));
  ASSERT_EQ(c1.items.size(), 2u);
  EXPECT_EQ(c1.items[0].raw(), &at("C1/Slots/First"));
  EXPECT_EQ(c1.items[1].raw(), &at("C1/Slots/S1"));
  // A nested prefab's "./" is its own root.
  EXPECT_EQ(comp<Counter>("C1/Inner").target.raw(), &at("C1/Inner"));
  // The name given where the nested prefab is placed wins over the "Peg" in its file.
  EXPECT_EQ(at("C1/Inner").name, "Inner");
}

// A reference an override gives replaces the prefab's own, which is never
// looked up (it names nothing in this scene).
TEST_F(ContentTest, OverriddenReferencesReplaceThePrefabs) {
  // Neither "Nowhere" nor "Gone" exists in the scene, and an unresolved path fails a load. The
  // load below can therefore only succeed if both texts are dropped before any lookup.
  write("prefabs/Aim.json",
        R"({"name": "Aim", "components": [{"type": "Counter", "target": "Nowhere", "items": "Gone/*"}]})");
  ASSERT_EQ(load(R"([{"name": "T", "children": [{"name": "K0"}, {"name": "K1"}]},
    {"prefab": "Aim", "override": {"": {"components": {"Counter": {"target": "T", "items": "T/*"}}}}},
    {"prefab": "Aim", "name": "Aim2", "override": {"": {"components": {"Counter": {"target": "T/K1", "items": ["T/K0"]}}}}}])"),
            "");
  Counter& a = comp<Counter>("Aim");
  EXPECT_EQ(a.target.raw(), &at("T"));
  ASSERT_EQ(a.items.size(), 2u);
  EXPECT_EQ(a.items[1].raw(), &at("T/K1"));
  Counter& b = comp<Counter>("Aim2");
  EXPECT_EQ(b.target.raw(), &at("T/K1"));
  ASSERT_EQ(b.items.size(), 1u);
  EXPECT_EQ(b.items[0].raw(), &at("T/K0"));
}

// A generated file names its script at its top; the loader reads past it.
TEST_F(ContentTest, GeneratedFilesNameTheirScript) {
  write("prefabs/Made.json", R"({"generated": "tools/make.py", "name": "Made", "children": [{"name": "Part"}]})");
  // The whole file is written here because the key stands beside "objects", at the top of the
  // scene. The prefab above carries the same key inside an object.
  write("scenes/Test.json", R"({"generated": "tools/make.py", "objects": [{"prefab": "Made"}]})");
  start();
  ASSERT_EQ(rt->loadSceneNow("Test"), "");
  EXPECT_EQ(at("Made/#0").name, "Part");
}

// A copy's position is the template's position plus column times step plus row times rowStep,
// where column is i % columns and row is i / columns. {i} in a name becomes the copy's index,
// counted from 0.
TEST_F(ContentTest, RepeatBlocksLayOutRowsAndColumns) {
  // Three blocks: a grid, one nested among children without "columns", and one with a count of 0,
  // which is valid and adds nothing.
  ASSERT_EQ(load(R"([
    {"repeat": {"count": 5, "columns": 2, "step": [2, 0, 0], "rowStep": [0, 0, 3]},
     "template": {"name": "Patch{i}", "position": [1, 0, 0], "components": [{"type": "Counter", "count": 7}]}},
    {"name": "Field", "children": [
      {"repeat": {"count": 3, "step": [0, 1, 0]}, "template": {"name": "Row{i}"}}]},
    {"repeat": {"count": 0}, "template": {"name": "None"}}
  ])"),
            "");
  // With two columns, copy 3 is in column 1 of row 1: (1,0,0) + (2,0,0) + (0,0,3) = (3,0,3). Copy
  // 4 starts row 2 alone, at (1,0,6).
  const eng::Vec3 want[] = {{1, 0, 0}, {3, 0, 0}, {1, 0, 3}, {3, 0, 3}, {1, 0, 6}};
  for (int i = 0; i < 5; ++i) {
    // The copies stand in the scene's top list where their block stood, so the five patches have
    // indices 0 to 4 and Field follows them.
    eng::Object& p = at("#" + std::to_string(i));
    EXPECT_EQ(p.name, "Patch" + std::to_string(i));
    EXPECT_EQ(p.position(), want[i]) << i;
    EXPECT_EQ(p.getComponent<Counter>()->count, 7);
  }
  // Five patches and Field make six; the empty block leaves no object behind.
  EXPECT_EQ(rt->roots().size(), 6u);
  ASSERT_EQ(at("Field").childCount(), 3u);
  // Without "columns" the copies form a single row, so Row2 is two steps from the start: 2 *
  // (0,1,0) = (0,2,0).
  EXPECT_EQ(at("Field/Row2").localPosition(), eng::Vec3(0, 2, 0));
}

TEST_F(ContentTest, ReferencesByPathIndexAndChildren) {
  // "#2/#1" counts from 0: the third top object is C and its second child is Y. A names B and C
  // before they are built, while B names A afterwards, so both directions of lookup are covered.
  ASSERT_EQ(load(R"([
    {"name": "A", "components": [{"type": "Counter", "target": "#2/#1", "peer": "B", "items": "C/*"}]},
    {"name": "B", "components": [{"type": "Counter", "peer": "A", "target": null}]},
    {"name": "C", "children": [{"name": "X"}, {"name": "Y"}, {"name": "Z"}]}
  ])"),
            "");
  Counter& a = comp<Counter>("A");
  Counter& b = comp<Counter>("B");
  EXPECT_EQ(a.target.raw(), &at("C/Y"));
  EXPECT_EQ(a.peer.raw(), &b);  // a component reference: the named object's component
  EXPECT_EQ(b.peer.raw(), &a);  // forward and backward references both resolve
  // A null reference is a valid value that leaves the field empty, unlike a path that finds
  // nothing, which is an error.
  EXPECT_FALSE(b.target.alive());
  ASSERT_EQ(a.items.size(), 3u);
  EXPECT_EQ(a.items[2].raw(), &at("C/Z"));
  // The label keeps the path as the scene wrote it, not the name of the object it resolved to.
  EXPECT_EQ(a.target.label(), "#2/#1");
}

// A reference names what it names in the whole scene, whether it is set as
// soon as its object is built or once every object exists: the first of two
// top objects of one name, a scene's own object before one kept from the last
// scene, and not a prefab instance under the name it has until the instance
// names it.
TEST_F(ContentTest, ReferencesNameWhatTheWholeSceneHolds) {
  // These paths have no "./", so they start at the scene's top. Bulb must find the scene's own
  // Lamp even though its instance's root comes from a prefab of that name too.
  write("prefabs/Lamp.json", R"({"name": "Lamp", "children": [
      {"name": "Bulb", "components": [{"type": "Counter", "peer": "Lamp", "target": "Lamp/Bulb"}]}]})");
  start();
  eng::Object& kept = rt->createObject("Keep");
  // The counter marks the kept object: the scene's own "Keep" has none, so the two can be told
  // apart below.
  kept.addComponent<Counter>();
  rt->dontDestroyOnLoad(kept);
  // User stands before the second D and before the scene's Keep, and Late stands after both, so
  // the same two references are tried early and late in the build. The counts 1, 2 and 3 show
  // which object was found.
  ASSERT_EQ(load(R"([
    {"name": "D", "components": [{"type": "Counter", "count": 1}]},
    {"name": "User", "components": [{"type": "Counter", "peer": "D", "target": "Keep"}]},
    {"prefab": "Lamp", "name": "Porch"},
    {"name": "D", "components": [{"type": "Counter", "count": 2}]},
    {"name": "Keep"},
    {"name": "Lamp", "components": [{"type": "Counter", "count": 3}], "children": [{"name": "Bulb"}]},
    {"name": "Late", "components": [{"type": "Counter", "peer": "D", "target": "Keep"}]}
  ])"),
            "");
  for (const char* user : {"User", "Late"}) {
    SCOPED_TRACE(user);
    Counter& u = comp<Counter>(user);
    ASSERT_TRUE(u.peer.alive());
    // A count of 1 means the first D was chosen; 2 would mean that the later one of the same name
    // took its place.
    EXPECT_EQ(u.peer->count, 1);
    ASSERT_TRUE(u.target.alive());
    EXPECT_NE(u.target.raw(), &kept);
    EXPECT_EQ(u.target->getComponent<Counter>(), nullptr);
  }
  Counter& bulb = comp<Counter>("Porch/Bulb");
  ASSERT_TRUE(bulb.peer.alive());
  // The count of 3 belongs to the scene's own Lamp. Porch has no Counter on its root, so taking
  // the instance for "Lamp" could not have given a peer.
  EXPECT_EQ(bulb.peer->count, 3);
  EXPECT_EQ(bulb.target.raw(), &at("Lamp/Bulb"));
}

// A scene saved with a byte-order mark, or with escapes in its strings, loads
// as one without.
TEST_F(ContentTest, ByteOrderMarkAndEscapesLoad) {
  write("scenes/Marked.json", "\xEF\xBB\xBF{\"objects\": [{\"name\": \"Caf\xC3\xA9\", \"tag\": \"a\\\"b\\\\c\\u0041\"}]}");
  start();
  ASSERT_EQ(rt->loadSceneNow("Marked"), "");
  EXPECT_EQ(at("Caf\xC3\xA9").tag(), "a\"b\\cA");
}

TEST_F(ContentTest, EventBindingsCallOperationsWithTheirArguments) {
  // The three bindings cover an int argument, a string argument and none. They name T, which comes
  // later in the file.
  ASSERT_EQ(load(R"([
    {"name": "Btn", "components": [{"type": "Counter", "onFire": [
      {"target": "T", "component": "Counter", "op": "Add", "arg": 3},
      {"target": "T", "component": "Counter", "op": "Say", "arg": "hello"},
      {"target": "T", "component": "Counter", "op": "Bump"}]}]},
    {"name": "T", "components": [{"type": "Counter"}]}
  ])"),
            "");
  comp<Counter>("Btn").Fire();
  // The calls run in order on T, whose count starts at 0: Add(3) gives 3 and Bump makes it 4.
  EXPECT_EQ(comp<Counter>("T").count, 4);
  EXPECT_EQ(comp<Counter>("T").lastText, "hello");
  // The console prints bindings in file order: a string argument is quoted and an operation
  // without an argument has no parentheses.
  EXPECT_EQ(cmd("get Btn Counter.onFire"), "[T:Counter.Add(3), T:Counter.Say(\"hello\"), T:Counter.Bump]\nok\n");
}

// A field value read from a scene file (in place, from the loader's parsed
// file) and the same value read as json (as the content tool and codecs of
// other layers read it) give the same field or the same error.
TEST_F(ContentTest, FieldValuesReadInPlaceAsFromJson) {
  // The type table and the context below both come from the runtime, so it must be running before
  // the first load.
  start();
  const eng::TypeInfo& t = *rt->types().find("Counter");
  // Reading a field needs a load context, but the five fields tested hold plain values and no
  // references. The deferral hooks can therefore do nothing.
  struct NoRefs : eng::LoadCtx {
    using eng::LoadCtx::LoadCtx;
    void deferRef(const std::string&, std::function<void(eng::Object*)>, std::function<std::string(eng::Object*)>) override {
    }
    void deferChildren(const std::string&, std::function<void(const std::vector<eng::Object*>&)>,
                       std::function<std::string(eng::Object*)>) override {}
  } ctx(*rt);
  // Besides plain and wrongly typed values, the list probes number limits. 2147483648 is one past
  // the largest int32, and 4294967297 is 2^32 + 1, which cut to 32 bits would pass as 1. 1e39 fits
  // a double but not a float. 18446744073709551615 and -9223372036854775808 are the ends of the
  // 64-bit ranges, and 16777217 is 2^24 + 1, the first whole number a float cannot hold.
  const char* values[] = {"5",
                          "-5",
                          "0",
                          "1.5",
                          "-0.0",
                          "2147483648",
                          "4294967297",
                          "1e39",
                          "1e300",
                          "true",
                          "null",
                          "\"text\"",
                          "\"B\\u00e4ume \xc3\xa4\"",
                          "[1, 2, 3]",
                          "[1, 2]",
                          "[1, true, 3]",
                          "[1e39, 0, 0]",
                          "{\"a\": 1}",
                          "18446744073709551615",
                          "-9223372036854775808",
                          "[18446744073709551615, -9223372036854775808, 16777217]"};
  // Every value is tried on every field, so most pairs are type errors. Those matter as much as
  // the good pairs, since the error texts must agree too.
  for (const char* field : {"count", "speed", "flag", "title", "offset"}) {
    const eng::FieldInfo& fi = *t.field(field);
    for (const char* value : values) {
      SCOPED_TRACE(std::string(field) + " = " + value);
      std::string fromFile =
          load(std::string(R"([{"name": "A", "components": [{"type": "Counter", ")") + field + "\": " + value + "}]}]");
      // On success the live field is written out as text. On failure the file and location are cut
      // off, because the direct read does not add them. The 11 is the length of "Counter)." (9)
      // plus ": " (2); for "count" the cut is 11 + 5 = 16 characters after the match.
      if (fromFile.empty()) fromFile = fi.write(*at("A").getComponent<Counter>());
      else fromFile = fromFile.substr(fromFile.find(std::string("Counter).") + field + ": ") + 11 + std::strlen(field));
      std::string fromJson;
      // A fresh component for each pair, so a value read earlier cannot show through when a read
      // leaves the field alone.
      auto c = t.create();
      try {
        fi.read(*c, eng::FieldValue(nlohmann::json::parse(value)), ctx);
        fromJson = fi.write(*c);
      } catch (const eng::FieldError& e) {
        fromJson = e.what();
      }
      EXPECT_EQ(fromFile, fromJson);
    }
  }
}

TEST_F(ContentTest, SettingsAssets) {
  // An asset is asked for by its file name without ".json"; the space in this one is part of the
  // name.
  write("assets/Ad ids.json", R"({"banner": "b-1", "count": 2})");
  start();
  EXPECT_TRUE(rt->content().hasAsset("Ad ids"));
  EXPECT_EQ(rt->content().readAsset("Ad ids")["banner"], "b-1");
  EXPECT_FALSE(rt->content().hasAsset("Nope"));
  // hasAsset answers a missing name with false, whereas readAsset throws, so a caller for whom the
  // asset is optional has to ask first.
  EXPECT_THROW(rt->content().readAsset("Nope"), eng::ContentError);
  EXPECT_THROW(rt->content().readAsset("../scenes/index"), eng::ContentError);
}

// Each bad file fails with one message naming the file, where and what;
// the scene in place stays.
struct BadCase {
  // Also becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  const char* file;  // the scene's "objects" array, or the whole file when it starts with '!'
  // Pieces the message must contain. The first is special: it is the file's path below the content
  // folder, and the message has to start with it.
  std::vector<std::string> want;
};

// GoogleTest finds this by argument type and uses it when it prints a parameter; without it a
// failing case would be shown as raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

// Runs one test body over the table kBad, with load(), scene() and the rest of the fixture at
// hand.
class ContentErrors : public ContentTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(ContentErrors, NameFileLocationAndCause) {
  const BadCase& c = GetParam();
  // Written for every case, though only some use them: Peg is a good prefab, Loop places itself,
  // and DeferredRoot puts "deferred" on its own root, where it is not allowed.
  write("prefabs/Peg.json", R"({"name": "Peg"})");
  write("prefabs/Loop.json", R"({"name": "L", "children": [{"prefab": "Loop"}]})");
  write("prefabs/DeferredRoot.json", R"({"prefab": "Peg", "name": "P", "deferred": true})");
  scene("Good", R"([{"name": "Kept"}])");
  std::string text = c.file;
  // The '!' is only a marker for the table and is cut off before writing. It lets a case break the
  // text around "objects", which scene() would otherwise supply.
  if (text[0] == '!') write("scenes/Bad.json", text.substr(1));
  else scene("Bad", text);
  start();
  // A good scene has to be in place first, or there would be nothing to show that the failed load
  // leaves it alone.
  ASSERT_EQ(rt->loadSceneNow("Good"), "");
  // Drops whatever was reported so far, so the comparison below sees only what the bad load
  // reports.
  faults();
  std::string err = rt->loadSceneNow("Bad");
  ASSERT_NE(err, "");
  // The first word wanted is the file, relative to the content folder.
  EXPECT_EQ(err.rfind(dir + "/" + c.want[0] + ": ", 0), 0u) << err;
  for (auto& w : c.want) EXPECT_NE(err.find(w), std::string::npos) << "missing \"" << w << "\" in: " << err;
  EXPECT_EQ(err.find('\n'), std::string::npos) << err;
  // Exactly one fault is reported, and it carries the same text that the call returned.
  EXPECT_EQ(faults(), (Lines{"Scene 'Bad' could not be loaded: " + err}));
  EXPECT_EQ(rt->sceneName(), "Good");
  EXPECT_NO_THROW(at("Kept"));
}

// A location is the path of list indices with the object's name or component's type in brackets,
// then ".field". A repeat copy has two indices: children[1][0](S{i}) is copy 0 of the block at
// child 1, with the name as the template writes it. Columns count from 1: in the line `  {"name":
// "C",}` the brace opens at column 3, the comma is at 15 and the stray '}' at 16, which is the
// column both syntax cases expect.
const BadCase kBad[] = {
    {"UnknownComponent",
     R"([{"name": "A", "components": [{"type": "Nope"}]}])",
     {"scenes/Bad.json", "objects[0](A)/components[0](Nope)", "unknown component type 'Nope'"}},
    {"UnknownField",
     R"([{"name": "A", "components": [{"type": "Counter", "cont": 1}]}])",
     {"scenes/Bad.json", "objects[0](A)/components[0](Counter)", "unknown field 'cont' of Counter"}},
    {"IntGivenString",
     R"([{"name": "A", "components": [{"type": "Counter", "count": "three"}]}])",
     {"scenes/Bad.json", "objects[0](A)/components[0](Counter).count", "expected an integer, got \"three\""}},
    {"IntGivenFraction",
     R"([{"name": "A", "components": [{"type": "Counter", "count": 1.5}]}])",
     {"scenes/Bad.json", "Counter).count", "expected an integer"}},
    {"BoolGivenNumber",
     R"([{"name": "A", "components": [{"type": "Counter", "flag": 1}]}])",
     {"scenes/Bad.json", "Counter).flag", "expected true or false"}},
    {"ShortVector",
     R"([{"name": "A", "components": [{"type": "Counter", "offset": [1, 2]}]}])",
     {"scenes/Bad.json", "Counter).offset", "expected an array of 3 numbers"}},
    {"BadPosition",
     R"([{"name": "A", "position": [0, "up", 0]}])",
     {"scenes/Bad.json", "objects[0](A)", "'position' must be an array of three numbers"}},
    {"UnresolvedReference",
     R"([{"name": "A", "components": [{"type": "Counter", "target": "A/Nowhere"}]}])",
     {"scenes/Bad.json", "objects[0](A)/components[0](Counter).target", "no object at 'A/Nowhere'"}},
    {"UnresolvedReferenceInARepeatCopy",
     R"([{"name": "P"}, {"name": "Q", "children": [{"name": "R"}, {"repeat": {"count": 2}, "template": {"name": "S{i}",
         "components": [{"type": "Counter", "count": 1}, {"type": "Counter", "target": "Q/Nowhere"}]}}]}])",
     {"scenes/Bad.json", "objects[1](Q)/children[1][0](S{i})/components[1](Counter).target: no object at 'Q/Nowhere'"}},
    {"ReferenceWithoutTheComponent",
     R"([{"name": "A", "components": [{"type": "Counter", "peer": "B"}]}, {"name": "B"}])",
     {"scenes/Bad.json", "Counter).peer", "B has no component of the field's type"}},
    {"ChildrenOfNothing",
     R"([{"name": "A", "components": [{"type": "Counter", "items": "Gone/*"}]}])",
     {"scenes/Bad.json", "Counter).items", "no object at 'Gone'"}},
    {"RelativeOutsideAPrefab",
     R"([{"name": "A", "components": [{"type": "Counter", "target": "./X"}]}])",
     {"scenes/Bad.json", "Counter).target", "no object at './X'"}},
    {"BadJson", "!{\"objects\": [\n  {\"name\": \"A\",}\n]}", {"scenes/Bad.json", "not valid JSON", "line 2"}},
    // Where a syntax error is, counted in the text as written: after escapes
    // (a "\n" written out is no line break) and after plain strings alike.
    {"BadJsonAfterEscapes",
     "!{\"objects\": [\n  {\"name\": \"A\\nB\", \"tag\": \"x\\ty\"},\n  {\"name\": \"C\",}\n]}",
     {"scenes/Bad.json", "not valid JSON: line 3, column 16: Missing a name for object member. (at '}')"}},
    {"BadJsonAfterStrings",
     "!{\"objects\": [\n  {\"name\": \"AB\", \"tag\": \"xy\"},\n  {\"name\": \"C\",}\n]}",
     {"scenes/Bad.json", "not valid JSON: line 3, column 16: Missing a name for object member. (at '}')"}},
    {"BadJsonInsideAString",
     "!{\"objects\": [\n  {\"name\": \"AB\", \"tag\": \"x\001y z\"}\n]}",
     {"scenes/Bad.json", "not valid JSON: line 2, column 27: Invalid escape character in string. (at '\001y z\"}')"}},
    // Text with bytes past ASCII is checked as UTF-8 (all-ASCII text cannot be invalid).
    {"InvalidUtf8", "[{\"name\": \"Caf\xe9\"}]", {"scenes/Bad.json", "not valid JSON", "Invalid encoding in string"}},
    // A UTF-8 sequence the end of the file cuts short is read no further than the file.
    {"Utf8CutShortAtTheEnd",
     "!{\"objects\": [{\"name\": \"A\", \"tag\": \"x\357",
     {"scenes/Bad.json", "not valid JSON: line 1, column 37: Invalid encoding in string. (at '\357')"}},
    {"NotAScene", "!{\"things\": []}", {"scenes/Bad.json", "a scene is an object with an array \"objects\""}},
    {"UnknownKey", R"([{"name": "A", "colour": "red"}])", {"scenes/Bad.json", "objects[0]", "unknown key 'colour'"}},
    {"KeyGivenTwice", R"([{"name": "A", "name": "B"}])", {"scenes/Bad.json", "objects[0]", "key 'name' given twice"}},
    {"FieldGivenTwice",
     R"([{"name": "A", "components": [{"type": "Counter", "count": 1, "count": 2}]}])",
     {"scenes/Bad.json", "objects[0](A)/components[0](Counter)", "field 'count' given twice"}},
    {"ComponentNotAnObject",
     R"([{"name": "A", "components": ["Counter"]}])",
     {"scenes/Bad.json", "objects[0](A)/components[0]", "a component needs a \"type\""}},
    {"EventUnknownOperation",
     R"([{"name": "A", "components": [{"type": "Counter", "onFire": [{"target": "A", "component": "Counter", "op": "Nope"}]}]}])",
     {"scenes/Bad.json", "Counter).onFire", "call 0: Counter has no operation 'Nope'"}},
    {"EventMissingArgument",
     R"([{"name": "A", "components": [{"type": "Counter", "onFire": [{"target": "A", "component": "Counter", "op": "Add"}]}]}])",
     {"scenes/Bad.json", "Counter).onFire", "Counter.Add takes an int"}},
    {"EventTargetWithoutTheComponent",
     R"([{"name": "A", "components": [{"type": "Counter", "onFire": [{"target": "B", "component": "Counter", "op": "Bump"}]}]}, {"name": "B"}])",
     {"scenes/Bad.json", "Counter).onFire", "B has no Counter"}},
    {"UnknownPrefab", R"([{"prefab": "Nope"}])", {"scenes/Bad.json", "objects[0]", "unknown prefab 'Nope'"}},
    {"OverrideOfMissingChild",
     R"([{"prefab": "Peg", "override": {"Nope": {"name": "x"}}}])",
     {"scenes/Bad.json", "override[Nope]", "no child 'Nope' in the prefab"}},
    {"OverrideOfMissingComponent",
     R"([{"prefab": "Peg", "override": {"": {"components": {"Counter": {"count": 1}}}}}])",
     {"scenes/Bad.json", "the prefab has no component 'Counter' there"}},
    {"PrefabContainsItself", R"([{"prefab": "Loop"}])", {"prefabs/Loop.json", "prefab 'Loop' contains itself"}},
    {"GeneratedNotAName",
     R"([{"name": "A", "generated": 3}])",
     {"scenes/Bad.json", "objects[0](A)", "'generated' names the script"}},
    {"SceneGeneratedNotAName",
     "!{\"generated\": true, \"objects\": []}",
     {"scenes/Bad.json", "'generated' names the script"}},
    {"RepeatWithoutCount",
     R"([{"repeat": {"columns": 2}, "template": {"name": "X"}}])",
     {"scenes/Bad.json", "objects[0]", "integer \"count\""}},
    {"DeferredWithoutPrefab",
     R"([{"name": "A", "deferred": true}])",
     {"scenes/Bad.json", "objects[0]", "'deferred' is for a prefab instance"}},
    {"DeferredWithChildren",
     R"([{"prefab": "Peg", "name": "A", "deferred": true, "children": [{"name": "B"}]}])",
     {"scenes/Bad.json", "objects[0](A)", "a deferred prefab instance cannot have 'children'"}},
    {"DeferredWithoutName",
     R"([{"prefab": "Peg", "deferred": true}])",
     {"scenes/Bad.json", "objects[0](Peg)", "needs a \"name\""}},
    {"DeferredUnknownPrefab",
     R"([{"prefab": "Nope", "name": "A", "deferred": true}])",
     {"scenes/Bad.json", "objects[0](A)", "unknown prefab 'Nope'"}},
    {"DeferredPrefabRoot",
     R"([{"prefab": "DeferredRoot"}])",
     {"prefabs/DeferredRoot.json", "a prefab's own root cannot be deferred"}},
    {"DeferredNotABool",
     R"([{"prefab": "Peg", "name": "A", "deferred": 1}])",
     {"scenes/Bad.json", "objects[0]", "'deferred' must be true or false"}},
};

// Names each test after its case instead of its index, so one case can be picked with a filter and
// adding a row does not rename the others.
INSTANTIATE_TEST_SUITE_P(Cases, ContentErrors, ::testing::ValuesIn(kBad),
                         [](const ::testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });

// Content past the loader's limits, or files that are not plain files, fail
// with one message naming the file instead of exhausting the stack, memory or
// waiting forever; the scene in place stays. Each case writes its own files.
class ContentLimitErrors;
// This struct and its fixture refer to each other: the fixture takes LimitCase as its parameter
// type, and the function here takes the fixture. Declaring the class beforehand is enough, since
// only a reference to it is used.
struct LimitCase {
  const char* name;
  std::function<void(ContentLimitErrors&)> write;  // writes scenes/Bad.json and what it needs
  std::vector<std::string> want;                   // want[0] is the file the message starts with
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

// Builds deeply nested text from its opening and closing halves. An n of 0 or less gives an empty
// string.
std::string repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The case functions are free lambdas, not members, so the helpers they call are made public here.
class ContentLimitErrors : public ContentTest, public ::testing::WithParamInterface<LimitCase> {
 public:
  using ContentTest::scene;
  using ContentTest::write;
  // For cases that create something other than a text file, such as a pipe, a folder or a link,
  // and need the full path for it.
  std::string folder() const { return dir; }
};

TEST_P(ContentLimitErrors, FailCleanlyNamingTheFile) {
  const LimitCase& c = GetParam();
  // checkAll, called at the end, needs the index; without it the report would have a missing index
  // to complain about.
  write("scenes/index.json", R"({"scenes": ["Good", "Bad"]})");
  scene("Good", R"([{"name": "Kept"}])");
  // Runs before start(), so the case's files are all in place when the runtime comes up.
  c.write(*this);
  start();
  ASSERT_EQ(rt->loadSceneNow("Good"), "");
  faults();
  std::string err = rt->loadSceneNow("Bad");
  ASSERT_NE(err, "");
  // The message is cut to 300 characters when printed, which keeps a failure readable even when
  // the error quotes long content.
  EXPECT_EQ(err.rfind(dir + "/" + c.want[0] + ": ", 0), 0u) << err.substr(0, 300);
  for (auto& w : c.want) EXPECT_NE(err.find(w), std::string::npos) << "missing \"" << w << "\" in: " << err.substr(0, 300);
  EXPECT_EQ(rt->sceneName(), "Good");
  EXPECT_NO_THROW(at("Kept"));
  // --check-content meets the same error.
  EXPECT_NE(rt->content().checkAll().find(c.want[0]), std::string::npos);
}

// Each case stays within the other limits, so that the one it is named after is what trips. The
// count 4294967297 is 2^32 + 1: the message must quote it in full, which shows the range is
// checked before the number could shrink to 1. Opening a FIFO that has no writer blocks, so the
// kind of file has to be checked before reading. The symlink points to its own name, so resolving
// it never ends.
const LimitCase kLimits[] = {
    {"ChildrenTenThousandDeep",
     [](ContentLimitErrors& t) {
       // Each level opens an object and an array, so 256 levels of JSON are used up after about
       // 128 children. The error comes from the parser and therefore has a line and column, not an
       // object path.
       t.scene("Bad", "[" + repeated(R"({"name": "a", "children": [)", 10000) + repeated("]}", 10000) + "]");
     },
     {"scenes/Bad.json", "line 1, column", "nested more than 256 deep"}},
    {"ArrayHundredThousandDeep",
     [](ContentLimitErrors& t) { t.scene("Bad", "[" + repeated("[", 100000) + repeated("]", 100000) + "]"); },
     {"scenes/Bad.json", "nested more than 256 deep"}},
    {"PrefabChainTenThousandLong",
     [](ContentLimitErrors& c) {
       // P0 is the first prefab of the chain and P31 the 32nd. The error names P31.json because
       // that file asks for the 33rd.
       for (int i = 0; i < 10000; ++i)
         c.write("prefabs/P" + std::to_string(i) + ".json", R"({"prefab": "P)" + std::to_string(i + 1) + "\"}");
       // Gives the chain a valid end, so its length is the only thing wrong with it.
       c.write("prefabs/P10000.json", R"({"name": "End"})");
       c.scene("Bad", R"([{"prefab": "P0"}])");
     },
     {"prefabs/P31.json", "prefabs nested more than 32 deep"}},
    {"ObjectsNestedTooDeepThroughPrefabs",
     [](ContentLimitErrors& t) {
       // Each prefab is 30 levels deep and places the next at its bottom.
       auto& c = t;
       // The next prefab's root takes the place of the 30th level, so each file adds 29 levels: D0
       // starts at level 1, D1 at 30, D2 at 59, D3 at 88 and D4 at 117. Level 128 is passed inside
       // D4. The chain is only seven prefabs long and each file nests JSON 59 deep, so neither of
       // those limits is met first.
       for (int i = 0; i < 6; ++i)
         c.write("prefabs/D" + std::to_string(i) + ".json", repeated(R"({"name": "d", "children": [)", 29) +
                                                                R"({"prefab": "D)" + std::to_string(i + 1) + "\"}" +
                                                                repeated("]}", 29));
       c.write("prefabs/D6.json", R"({"name": "Bottom"})");
       c.scene("Bad", R"([{"prefab": "D0"}])");
     },
     {"prefabs/D4.json", "objects nested more than 128 levels deep"}},
    {"RepeatOfAHundredMillion",
     [](ContentLimitErrors& t) { t.scene("Bad", R"([{"repeat": {"count": 100000000}, "template": {"name": "X"}}])"); },
     {"scenes/Bad.json", "objects[0]", "\"count\" must be an integer from 0 to 100000"}},
    {"RepeatCountBeyondInt32",
     [](ContentLimitErrors& t) { t.scene("Bad", R"([{"repeat": {"count": 4294967297}, "template": {"name": "X"}}])"); },
     {"scenes/Bad.json", "got 4294967297"}},
    {"RepeatInZeroColumns",
     [](ContentLimitErrors& t) { t.scene("Bad", R"([{"repeat": {"count": 6, "columns": 0}, "template": {"name": "X"}}])"); },
     {"scenes/Bad.json", "\"columns\" must be an integer from 1 to 2147483647, got 0"}},
    {"PrefabsDoublingTwentyOneTimes",
     [](ContentLimitErrors& c) {
       // Each prefab places the next one twice, so Qk expands to 2^(22-k) - 1 objects. Q5 gives
       // 131071, which fits in 250000, and Q4 gives 262143, which does not. The error names
       // Q4.json, the innermost prefab past the limit, and not Q0 with its 4194303.
       for (int i = 0; i < 21; ++i) {
         std::string next = "\"Q" + std::to_string(i + 1) + "\"";
         c.write("prefabs/Q" + std::to_string(i) + ".json",
                 R"({"name": "n", "children": [{"prefab": )" + next + R"(}, {"prefab": )" + next + "}]}");
       }
       c.write("prefabs/Q21.json", R"({"name": "Leaf"})");
       c.scene("Bad", R"([{"prefab": "Q0"}])");
     },
     {"prefabs/Q4.json", "expands to more than 250000 objects"}},
    {"RepeatsMultiplyingPastTheObjectLimit",
     [](ContentLimitErrors& t) {
       // Both counts are far below the 100000 allowed to one block. Only their product is too
       // large: 1000 rows with 1000 cells each make 1000 * 1001 = 1001000 objects.
       t.scene("Bad", R"([{"repeat": {"count": 1000}, "template": {"name": "Row", "children": [
                       {"repeat": {"count": 1000}, "template": {"name": "Cell"}}]}}])");
     },
     {"scenes/Bad.json", "objects[0]", "expands to more than 250000 objects"}},
    {"AbsolutePrefabName",
     [](ContentLimitErrors& t) { t.scene("Bad", R"([{"prefab": "/etc/passwd"}])"); },
     {"scenes/Bad.json", "'/etc/passwd' is not a prefab name"}},
    {"SceneIsAFifo",
     [](ContentLimitErrors& t) { ASSERT_EQ(::mkfifo((t.folder() + "/scenes/Bad.json").c_str(), 0600), 0); },
     {"scenes/Bad.json", "not a regular file"}},
    {"PrefabIsAFolder",
     [](ContentLimitErrors& c) {
       // The path a prefab name leads to exists here but is a directory, so a check for mere
       // existence would let it through.
       std::filesystem::create_directories(c.folder() + "/prefabs/Dir.json");
       c.scene("Bad", R"([{"prefab": "Dir"}])");
     },
     {"prefabs/Dir.json", "not a regular file"}},
    {"SceneIsASymlinkLoop",
     [](ContentLimitErrors& t) { std::filesystem::create_symlink("Bad.json", t.folder() + "/scenes/Bad.json"); },
     {"scenes/Bad.json", "cannot be read", "symbolic links"}},
    {"IntFieldBeyondInt32",
     [](ContentLimitErrors& t) {
       // One more than the largest int32, 2147483647. It is valid JSON, so the error comes from
       // the field and names it, not from the parser.
       t.scene("Bad", R"([{"name": "A", "components": [{"type": "Counter", "count": 2147483648}]}])");
     },
     {"scenes/Bad.json", "Counter).count", "integer out of range"}},
    {"FloatFieldBeyondSinglePrecision",
     [](ContentLimitErrors& t) { t.scene("Bad", R"([{"name": "A", "components": [{"type": "Counter", "speed": 1e39}]}])"); },
     {"scenes/Bad.json", "Counter).speed", "too large"}},
    {"VectorBeyondSinglePrecision",
     [](ContentLimitErrors& t) {
       // The value is negative and in the middle, so the check must cover all components and both
       // signs. A float ends near 3.4e38, so 1e39 parses as a double and fails only when the field
       // is read. 1e999 in the last case is beyond a double as well and already fails as JSON.
       t.scene("Bad", R"([{"name": "A", "components": [{"type": "Counter", "offset": [0, -1e39, 0]}]}])");
     },
     {"scenes/Bad.json", "Counter).offset", "too large"}},
    {"PositionBeyondSinglePrecision",
     [](ContentLimitErrors& t) { t.scene("Bad", R"([{"name": "A", "position": [1e39, 0, 0]}])"); },
     {"scenes/Bad.json", "objects[0](A)", "'position' holds a number too large"}},
    {"NumberBeyondDoublePrecision",
     [](ContentLimitErrors& t) { t.scene("Bad", R"([{"name": "A", "position": [1e999, 0, 0]}])"); },
     {"scenes/Bad.json", "not valid JSON", "1e999"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ContentLimitErrors, ::testing::ValuesIn(kLimits),
                         [](const ::testing::TestParamInfo<LimitCase>& i) { return std::string(i.param.name); });

// Three states of the folder are checked with one runtime. The report changes after each step, so
// checkAll looks at the disk anew on every call.
TEST_F(ContentTest, CheckAllNeedsTheFolderAndItsSceneIndex) {
  start();
  std::string err = rt->content().checkAll();
  EXPECT_NE(err.find(dir + "/scenes/index.json: missing"), std::string::npos) << err;
  // Valid JSON of the right outline whose entry is a number, which separates this error from a
  // missing or unreadable index.
  write("scenes/index.json", R"({"scenes": [1]})");
  err = rt->content().checkAll();
  EXPECT_NE(err.find(dir + "/scenes/index.json: a scene name is a string"), std::string::npos) << err;
  // Has to be the last step, as it takes away the files that the checks before it depend on.
  std::filesystem::remove_all(dir);
  err = rt->content().checkAll();
  EXPECT_NE(err.find("content folder '" + dir + "' does not exist"), std::string::npos) << err;
}

// An error is charged to the file in which the wrong text stands, whichever scene led the loader
// there.
TEST_F(ContentTest, ErrorInsideAPrefabNamesThePrefabFile) {
  write("prefabs/BadPrefab.json",
        R"({"name": "P", "children": [{"name": "Q", "components": [{"type": "Counter", "size": 1}]}]})");
  std::string err = load(R"([{"prefab": "BadPrefab", "name": "X"}])");
  EXPECT_NE(err.find(dir + "/prefabs/BadPrefab.json: "), std::string::npos) << err;
  // The location starts at the prefab's own root, so it has no "objects[0]" from the scene that
  // placed it.
  EXPECT_NE(err.find("children[0](Q)/components[0](Counter)"), std::string::npos) << err;
  EXPECT_NE(err.find("unknown field 'size' of Counter"), std::string::npos) << err;
  // A bad override value is the scene file's fault.
  write("prefabs/Peg.json", R"({"name": "Peg", "components": [{"type": "Counter"}]})");
  // The runtime from the first load is reused, and Peg, written only after that load, is still
  // found.
  err = load(R"([{"prefab": "Peg", "override": {"": {"components": {"Counter": {"count": "x"}}}}}])");
  EXPECT_NE(err.find(dir + "/scenes/Test.json: "), std::string::npos) << err;
  EXPECT_NE(err.find("expected an integer"), std::string::npos) << err;
}

// A deferred instance is one empty object until it is built: then it gets the
// prefab's components and children, keeps what the instance set, takes the
// prefab root's values for the rest, and runs its lifecycle like any
// activation.
TEST_F(ContentTest, DeferredPrefabInstancesAreBuiltWhenAsked) {
  // The root sets a tag, a position and "active": false, so that each can be compared with what an
  // instance sets itself. "./Door" must resolve inside the built room, and "Hall" from the top of
  // the scene.
  write("prefabs/Room.json", R"({"name": "Room", "tag": "Inside", "position": [0, 5, 0], "active": false,
    "components": [{"type": "Recorder", "label": "room"}, {"type": "Counter", "count": 4, "target": "./Door", "peer": "Hall"}],
    "children": [{"name": "Door", "components": [{"type": "Recorder", "label": "door"}]}, {"prefab": "Peg", "name": "Peg"}]})");
  write("prefabs/Peg.json", R"({"name": "Peg", "components": [{"type": "Counter", "target": "./"}]})");
  // RoomA sets its own position and active flag and RoomB neither, so the two show both sides of
  // the rule. After is there to check that an unbuilt instance still takes up its place among the
  // siblings.
  ASSERT_EQ(load(R"([
    {"name": "Hall", "components": [{"type": "Counter"}], "children": [
      {"prefab": "Room", "name": "RoomA", "position": [1, 0, 0], "active": true, "deferred": true},
      {"prefab": "Room", "name": "RoomB", "deferred": true},
      {"name": "After"}]}
  ])"),
            "");
  // Empties the journal, so each later comparison holds only what happened since the last one.
  journal();
  eng::Object& a = at("Hall/RoomA");
  EXPECT_EQ(a.childCount(), 0u);
  EXPECT_TRUE(a.components().empty());
  EXPECT_EQ(a.deferredPrefab(), "Room");
  EXPECT_EQ(at("Hall/#2").name, "After");  // indices of the siblings stay

  // Awake and enable run within this call, the root before its child. Start is not among them; it
  // waits for the next frame.
  rt->content().buildDeferred(a);
  EXPECT_EQ(journal(), (Lines{"room awake", "room enable", "door awake", "door enable"}));
  EXPECT_EQ(a.name, "RoomA");
  EXPECT_TRUE(a.activeSelf());                       // the instance's flag
  EXPECT_EQ(a.localPosition(), eng::Vec3(1, 0, 0));  // the instance's position
  EXPECT_EQ(a.tag(), "Inside");                      // the prefab's tag
  // An empty name marks the object as built; until then it holds the name of the prefab still to
  // come.
  EXPECT_EQ(a.deferredPrefab(), "");
  Counter& c = comp<Counter>("Hall/RoomA");
  EXPECT_EQ(c.count, 4);
  EXPECT_EQ(c.target.raw(), &at("Hall/RoomA/Door"));
  EXPECT_EQ(c.peer.raw(), &comp<Counter>("Hall"));  // a path from the scene's top
  EXPECT_EQ(comp<Counter>("Hall/RoomA/Peg").target.raw(), &at("Hall/RoomA/Peg"));
  // In this one frame all the starts run before the first update.
  frames(1);
  EXPECT_EQ(journal(), (Lines{"room start", "door start", "room update", "door update"}));
  // A second call changes nothing: there are still two children, Door and Peg, and not four.
  rt->content().buildDeferred(a);  // built once
  EXPECT_EQ(a.childCount(), 2u);

  // Without an active flag of its own it takes the prefab root's (off).
  eng::Object& b = at("Hall/RoomB");
  // RoomB becomes inactive as it is built, so no lifecycle call reaches its components and the
  // journal stays empty until setActive below.
  rt->content().buildDeferred(b);
  EXPECT_FALSE(b.activeSelf());
  EXPECT_EQ(b.localPosition(), eng::Vec3(0, 5, 0));
  EXPECT_EQ(journal(), Lines{});
  b.setActive(true);
  EXPECT_EQ(journal(), (Lines{"room awake", "room enable", "door awake", "door enable"}));
}

// A prefab that fails to build leaves its deferred instance as it was.
// A copy of an unbuilt deferred template is built in its place: it ends as a
// copy of the built template would, at the world pose the template would
// have; the template stays unbuilt.
TEST_F(ContentTest, CopyOfADeferredTemplateIsBuiltInPlace) {
  // The prefab's root has a position and a turn of its own, which a copy must combine with those
  // of the template's parent.
  write("prefabs/Room.json", R"({"name": "Room", "position": [0, 5, 0], "rotation": [0, 90, 0],
    "components": [{"type": "Recorder", "label": "room"}, {"type": "Counter", "target": "./Door"}],
    "children": [{"name": "Door", "components": [{"type": "Recorder", "label": "door"}]}]})");
  // The inactive Shelf keeps its templates from running. Loose sets no pose, so the prefab's
  // applies, while Placed sets its own position.
  ASSERT_EQ(load(R"([{"name": "Shelf", "active": false, "position": [10, 0, 0], "rotation": [0, 90, 0], "children": [
      {"prefab": "Room", "name": "Loose", "deferred": true},
      {"prefab": "Room", "name": "Placed", "position": [1, 2, 3], "deferred": true}]}])"),
            "");
  journal();
  eng::Object& loose = rt->content().instantiateDeferred(at("Shelf/Loose"));
  // The copy has no parent, so the inactive Shelf does not hold it back and its lifecycle runs
  // within the call.
  EXPECT_EQ(journal(), (Lines{"room awake", "room enable", "door awake", "door enable"}));
  EXPECT_EQ(loose.name, "Loose(Clone)");
  EXPECT_EQ(loose.parent(), nullptr);
  EXPECT_EQ(loose.deferredPrefab(), "");
  EXPECT_EQ(comp<Counter>("Loose(Clone)").target.raw(), &at("Loose(Clone)/Door"));
  // Where the built template would stand: the prefab's pose under the shelf.
  const eng::Vec3 want = at("Shelf").transformPoint(eng::Vec3(0, 5, 0));
  // The shelf turns about the vertical axis, which leaves (0,5,0) as it is, so the expected point
  // is (10,5,0). A small tolerance allows for rounding in the rotation.
  EXPECT_NEAR(glm::distance(loose.position(), want), 0.0f, 1e-4f);
  // The two turns add up: 90 degrees from the shelf and 90 from the prefab's root.
  EXPECT_NEAR(loose.eulerAngles().y, 180.0f, 1e-3f);
  EXPECT_EQ(at("Shelf/Loose").childCount(), 0u);  // the template stays unbuilt
  EXPECT_EQ(at("Shelf/Loose").deferredPrefab(), "Room");
  // A pose the instance set itself stays.
  eng::Object& placed = rt->content().instantiateDeferred(at("Shelf/Placed"));
  // Placed is still unbuilt but already carries its position, so the copy can be compared with it
  // directly.
  EXPECT_NEAR(glm::distance(placed.position(), at("Shelf/Placed").position()), 0.0f, 1e-4f);
  EXPECT_EQ(placed.childCount(), 1u);
}

TEST_F(ContentTest, DeferredBuildThatFailsLeavesTheObjectEmpty) {
  // The prefab has a component and a child besides the bad reference, so there is something that
  // must not remain after the failure.
  write("prefabs/Broken.json", R"({"name": "Broken", "components": [{"type": "Counter", "target": "Nowhere"}],
    "children": [{"name": "Kid"}]})");
  // The load succeeds because references inside a deferred prefab are not looked up until it is
  // built. An unknown prefab name, by contrast, already fails here, as the table of bad files
  // shows.
  ASSERT_EQ(load(R"([{"prefab": "Broken", "name": "B", "deferred": true}])"), "");
  eng::Object& b = at("B");
  try {
    // Building reports failure by throwing, unlike loadSceneNow, which returns its message.
    rt->content().buildDeferred(b);
    ADD_FAILURE() << "built a prefab with a dangling reference";
  } catch (const eng::ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("no object at 'Nowhere'"), std::string::npos) << e.what();
  }
  EXPECT_EQ(b.childCount(), 0u);
  EXPECT_TRUE(b.components().empty());
  EXPECT_TRUE(b.activeSelf());
  // The prefab's name is still there, so the object counts as unbuilt, just as before the attempt.
  EXPECT_EQ(b.deferredPrefab(), "Broken");
}

// Starts from a folder with an index, scene, prefab and asset that all pass, then spoils it step
// by step.
TEST_F(ContentTest, CheckAllPassesAGoodFolder) {
  write("scenes/index.json", R"({"scenes": ["Test"]})");
  write("prefabs/Peg.json", R"({"name": "Peg", "components": [{"type": "Counter", "target": "./"}]})");
  write("assets/Settings.json", R"({"a": 1})");
  ASSERT_EQ(load(R"([{"prefab": "Peg"}])"), "");
  EXPECT_EQ(rt->content().checkAll(), "");
  // The index now lists a scene that has no file.
  write("scenes/index.json", R"({"scenes": ["Test", "Gone"]})");
  EXPECT_NE(rt->content().checkAll().find("Gone"), std::string::npos);
  // The asset's JSON breaks off in the middle. The index still lists Gone, and the report must
  // name the asset all the same, so checkAll does not stop at the first problem.
  write("assets/Settings.json", R"({"a": )");
  EXPECT_NE(rt->content().checkAll().find("assets/Settings.json"), std::string::npos);
}

TEST_F(ContentTest, InstantiateCopiesComponentsAndRemapsInnerReferences) {
  // The template refers both to its own child and to an object outside it, through an object
  // field, a component field, a list and an event binding. Recorder is disabled and Off is
  // inactive, to see that those flags are copied.
  ASSERT_EQ(load(R"([
    {"name": "Tmpl", "position": [5, 0, 0], "components": [
       {"type": "Counter", "count": 3, "title": "t", "target": "Tmpl/Kid", "peer": "Tmpl/Kid", "items": ["Tmpl/Kid", "Outside"],
        "onFire": [{"target": "Tmpl/Kid", "component": "Counter", "op": "Bump"}]},
       {"type": "Recorder", "enabled": false}],
     "children": [{"name": "Kid", "components": [{"type": "Counter", "target": "Outside"}]},
                  {"name": "Off", "active": false, "components": [{"type": "Recorder"}]}]},
    {"name": "Outside", "components": [{"type": "Counter"}]}
  ])"),
            "");
  journal();
  eng::Object& holder = rt->createObject("Holder");
  // Holder is moved away from the origin, so keeping the template's world pose can be told from
  // keeping its local one: at (5,0,0) in the world the copy is at (5,-10,0) under Holder.
  holder.setPosition({0, 10, 0});
  eng::Object& copy = rt->instantiate(at("Tmpl"), &holder);
  EXPECT_EQ(copy.name, "Tmpl(Clone)");
  EXPECT_EQ(copy.parent(), &holder);
  EXPECT_EQ(copy.position(), eng::Vec3(5, 0, 0));  // the template's world pose
  Counter& cc = *copy.getComponent<Counter>();
  Counter& orig = comp<Counter>("Tmpl");
  // Children are copied in order: 0 is Kid and 1 is Off.
  eng::Object& kid = copy.child(0);
  EXPECT_NE(&cc, &orig);
  EXPECT_EQ(cc.count, 3);
  EXPECT_EQ(cc.title, "t");
  EXPECT_EQ(cc.target.raw(), &kid);                       // inside the copy: the copy's
  EXPECT_EQ(cc.peer.raw(), kid.getComponent<Counter>());  // components too
  // The list mixes both kinds of reference, so each entry has to be decided separately: the first
  // is moved to the copy's Kid and the second stays as it was.
  ASSERT_EQ(cc.items.size(), 2u);
  EXPECT_EQ(cc.items[0].raw(), &kid);
  EXPECT_EQ(cc.items[1].raw(), &at("Outside"));  // outside: unchanged
  EXPECT_EQ(kid.getComponent<Counter>()->target.raw(), &at("Outside"));
  EXPECT_EQ(orig.target.raw(), &at("Tmpl/Kid"));  // the template is untouched
  // Shows that the binding's target was moved as well: the copy's Kid is bumped to 1 while the
  // template's stays at 0.
  cc.Fire();
  EXPECT_EQ(kid.getComponent<Counter>()->count, 1);
  EXPECT_EQ(at("Tmpl/Kid").getComponent<Counter>()->count, 0);
  // Enabled and active flags are copied; the copy's lifecycle runs at once.
  EXPECT_FALSE(copy.getComponent<Recorder>()->enabled());
  EXPECT_FALSE(copy.child(1).activeSelf());
  // Awake runs on the disabled Recorder but enable does not, and the one under the inactive Off is
  // not reached at all. With no label set, the entry carries the object's name.
  EXPECT_EQ(journal(), (Lines{"Tmpl(Clone) awake"}));
  // The copy has its own values, so a later change to it must not reach the template.
  cc.count = 99;
  EXPECT_EQ(orig.count, 3);
}

}  // namespace
}  // namespace coretest
