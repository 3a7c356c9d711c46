// The core console: every built-in command, its output, its errors and the
// path syntax (names, #N, @Class).
#include "CoreFixture.h"
#include "engine/core/Log.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/Codec.h"

namespace coretest {
namespace {

// Counts the frames in which the back key went down.
class BackWatcher : public eng::Component {
 public:
  // Counts of frames, not of key events. The frame of a press adds to both presses and held; the
  // frame of a release adds to releases but not to held.
  int presses = 0, held = 0, releases = 0;
  void update() override {
    if (rt().input().backPressed()) ++presses;
    if (rt().input().keyHeld(eng::Key::Back)) ++held;
    if (rt().input().keyUp(eng::Key::Back)) ++releases;
  }
};

// The runtime is given the addresses of these two, so they sit at file scope and outlive each
// test's runtime.
int gLevel = 3;
float gVolume = 0.5f;

// Drives the console as a user would, through lines of text, over a small scene whose two
// Counters, nested children and inactive object give the path syntax something to tell apart.
class ConsoleTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The scene list and the second scene are written before startWith(), after which the runtime
    // is in use.
    write("scenes/index.json", R"({"scenes": ["Test", "Other"]})");
    scene("Other", R"([{"name": "Elsewhere"}])");
    // The order of the roots fixes their index paths: A is #0, Hidden is #1 although inactive, and
    // B is #2. Under A, Kid is #0 and Kid2 is #1.
    startWith(R"([
      {"name": "A", "components": [{"type": "Counter", "title": "first"}],
       "children": [{"name": "Kid"}, {"name": "Kid2", "components": [{"type": "Ticker"}]}]},
      {"name": "Hidden", "active": false, "components": [{"type": "Stepper"}]},
      {"name": "B", "components": [{"type": "Counter"}]}
    ])");
    // Reset for each test, since a console command in an earlier one may have changed these
    // globals.
    gLevel = 3;
    gVolume = 0.5f;
    // Registered by address: `static set` writes straight into the global, and the test can read
    // it back without the console.
    rt->types().addStatic("General.CurrentLevel", &gLevel);
    rt->types().addStatic("General.Volume", &gVolume);
    // The same frame step as the headless binary: clock, platform events, frame.
    rt->console().setFrameStep([this] {
      // The clock moves first, then queued platform events are delivered, then the frame runs.
      // Polling after the frame would make a key typed at the console visible one frame late. The
      // cast is unchecked and relies on this runtime having the headless platform.
      static_cast<eng::HeadlessPlatform&>(rt->platform()).advance(1.0 / 60);
      rt->platform().pollEvents(*rt);
      rt->frame(1.0 / 60);
    });
  }
};

// The answer is the complete text: result lines followed by ok, or a line starting with error.
struct Exchange {
  const char* line;
  const char* answer;
};

// Runs each line in order and compares the whole answer.
void expectAnswers(ConsoleTest* t, std::initializer_list<Exchange> xs, std::function<std::string(const std::string&)> run) {
  // The lines share one runtime, so each sees what the earlier ones changed and reordering a table
  // changes its answers. A mismatch is reported with its line, and the rest still run.
  for (auto& x : xs) EXPECT_EQ(run(x.line), x.answer) << "for: " << x.line;
}

// Reads back what it sets. Two rules are easy to miss: `get PATH` without a field answers the
// active flag, and @Class looks at whether the object is active, not whether the component is
// enabled. A is still found by @Counter after its Counter was disabled, and gives way to B when A
// itself is switched off.
TEST_F(ConsoleTest, FieldsActiveFlagsAndPaths) {
  auto run = [this](const std::string& l) { return cmd(l); };
  expectAnswers(this,
                {
                    {"get A Counter.title", "first\nok\n"},
                    {"set A Counter.title \"two words\"", "ok\n"},
                    {"get A Counter.title", "two words\nok\n"},
                    {"set A Counter.count 42", "ok\n"},
                    {"get A Counter.count", "42\nok\n"},
                    {"set A Counter.speed 2.5", "ok\n"},
                    {"get A Counter.speed", "2.5\nok\n"},
                    {"set A Counter.flag true", "ok\n"},
                    {"get A Counter.flag", "true\nok\n"},
                    {"set A Counter.offset \"1 2 3.5\"", "ok\n"},
                    {"get A Counter.offset", "1 2 3.5\nok\n"},
                    {"set A Counter.target A/Kid", "ok\n"},
                    {"get A Counter.target", "A/Kid\nok\n"},
                    {"set A Counter.peer B", "ok\n"},
                    {"get A Counter.peer", "B (Counter)\nok\n"},
                    {"set A Counter.target none", "ok\n"},
                    {"get A Counter.target", "none\nok\n"},
                    {"get A Counter.enabled", "true\nok\n"},
                    {"set A Counter.enabled false", "ok\n"},
                    {"get A components", "Counter (disabled)\nok\n"},
                    {"get A", "true\nok\n"},
                    {"get A children", "#0 Kid\n#1 Kid2\nok\n"},
                    {"get A/#1 name", "Kid2\nok\n"},
                    {"get #2 name", "B\nok\n"},
                    {"get A/Kid path", "A/Kid\nok\n"},
                    {"get @Ticker path", "A/Kid2\nok\n"},
                    {"get @Counter path", "A\nok\n"},
                    {"get @Stepper path", "Hidden\nok\n"},  // none active: the first inactive one
                    {"set Hidden active true", "ok\n"},
                    {"get Hidden activeInHierarchy", "true\nok\n"},
                    {"set A active false", "ok\n"},
                    {"get A/Kid activeInHierarchy", "false\nok\n"},
                    {"get @Counter path", "B\nok\n"},  // the first active one wins
                    {"get A tag", "Untagged\nok\n"},
                    // Errors name what is wrong.
                    {"get A Counter.count 3", "error: usage: get PATH [what]\n"},
                    {"set A Counter.count abc", "error: not a number: abc\n"},
                    {"set A Counter.count 1.5", "error: not a number: 1.5\n"},
                    {"set A Counter.flag maybe", "error: expected true or false: maybe\n"},
                    {"set A Counter.peer A/Kid", "error: A/Kid has no component of the field's type\n"},
                    {"set A Counter.target Nowhere", "error: no object at Nowhere\n"},
                    {"set A Counter.items A", "error: arrays cannot be set from the console\n"},
                    {"get A Counter.nope", "error: Counter has no field nope\n"},
                    {"get A Nope.count", "error: A has no component Nope\n"},
                    {"get Nowhere", "error: no object at Nowhere\n"},
                    {"get A/#7", "error: no object at A/#7\n"},
                    {"get #9", "error: no object at #9\n"},
                    {"get @Nope", "error: no object at @Nope\n"},
                    {"get A sideways", "error: cannot get 'sideways'\n"},
                    {"set A active maybe", "error: active is true or false\n"},
                    {"set A Counter.title \"open", "error: unclosed quote\n"},
                },
                run);
}

TEST_F(ConsoleTest, CallsFramesSecondsMoveAndLog) {
  auto run = [this](const std::string& l) { return cmd(l); };
  // The count traces the calls: Bump makes it 1 and Add 5 makes it 6. Poke raises it to 7 before
  // it faults, and that change stays. The second `log` is empty because the first already handed
  // out the fault. The frame limit is the seconds limit at 60 frames a second: 86400 * 60 =
  // 5184000. Both limits are inclusive.
  expectAnswers(this,
                {
                    {"call A Counter Bump", "ok\n"},
                    {"call A Counter Add 5", "ok\n"},
                    {"call A Counter Say hello", "ok\n"},
                    {"get A Counter.count", "6\nok\n"},
                    {"call A Counter Add", "error: Add needs an argument\n"},
                    {"call A Counter Add x", "error: not an integer: x\n"},
                    {"call A Counter Bump 1", "error: Bump takes no argument\n"},
                    {"call A Counter Nope", "error: Counter has no operation Nope\n"},
                    {"call A Stepper Bump", "error: A has no component Stepper\n"},
                    {"call A Counter", "error: usage: call PATH COMPONENT OPERATION [ARG]\n"},
                    // A fault inside the operation: reported, logged once, what ran stays done.
                    {"call A Counter Poke", "error: Counter.Poke: missing object\n"},
                    {"get A Counter.count", "7\nok\n"},
                    {"log", "Counter.Poke: missing object\nok\n"},
                    {"log", "ok\n"},
                    {"frames 3", "ok\n"},
                    {"frames -1", "error: frames N needs N >= 0\n"},
                    {"frames", "error: usage: frames N\n"},
                    {"frames two", "error: not an integer: two\n"},
                    {"seconds 0.5", "ok\n"},
                    {"seconds x", "error: not a number: x\n"},
                    // Waits beyond a day of play, or not finite, are refused at once.
                    {"frames 5184001", "error: frames N needs N <= 5184000 (a day of play)\n"},
                    {"frames 2147483647", "error: frames N needs N <= 5184000 (a day of play)\n"},
                    {"seconds 86401", "error: seconds S needs S <= 86400 (a day of play)\n"},
                    {"seconds 1e300", "error: seconds S needs S <= 86400 (a day of play)\n"},
                    {"seconds inf", "error: not a number: inf\n"},
                    {"seconds nan", "error: not a number: nan\n"},
                    {"seconds -1", "error: seconds S needs S >= 0\n"},
                    {"move A/Kid 1 2 3", "ok\n"},
                    {"get A/Kid position", "1 2 3\nok\n"},
                    {"move A 1 2", "error: usage: move PATH X Y Z\n"},
                    {"move A 1 2 z", "error: not a number: z\n"},
                    {"turn A 0 90 0", "ok\n"},
                    {"get A rotation", "0 90 0\nok\n"},
                    {"timescale 0.5", "ok\n"},
                    {"timescale", "0.5\nok\n"},
                    {"timescale -1", "error: the time scale cannot be negative\n"},
                    {"bogus 1 2", "error: unknown command 'bogus' (try help)\n"},
                    {"", "ok\n"},
                    {"# a comment line", "ok\n"},
                },
                run);
  EXPECT_EQ(comp<Counter>("A").lastText, "hello");
  // Refused `frames` and `seconds` lines must add nothing: 3 frames plus 0.5 * 60 = 30 make 33.
  EXPECT_EQ(rt->frameCount(), 33u);  // 3 frames and half a second of frames
  // Real time follows the fixed step of the frame function, not the wall clock, so it can be
  // checked this tightly. The time scale is changed after the last frame has run.
  EXPECT_NEAR(rt->realTime(), 33.0 / 60, 1e-9);
  // One update per frame: a long wait is run as single steps and not merged into a larger one.
  EXPECT_EQ(comp<Ticker>("A/Kid2").updates, 33);
}

TEST_F(ConsoleTest, StaticsAndPrefs) {
  auto run = [this](const std::string& l) { return cmd(l); };
  // Numbers must fit their type as well as parse: 99999999999 is too large for a 32-bit int, and
  // 1e39 and -3.5e38 lie beyond the largest float, about 3.4e38. A refused `prefs set` keeps the
  // old value, so FirstTime still reads 1 at the end. `prefs status` prints ok as its result,
  // followed by the usual closing ok.
  expectAnswers(
      this,
      {
          {"static get General.CurrentLevel", "3\nok\n"},
          {"static set General.CurrentLevel 7", "ok\n"},
          {"static get General.CurrentLevel", "7\nok\n"},
          {"static set General.Volume 0.25", "ok\n"},
          {"static get General.Volume", "0.25\nok\n"},
          {"static list", "General.CurrentLevel\nGeneral.Volume\nok\n"},
          {"static set General.CurrentLevel high", "error: not a number: high\n"},
          {"static get General.Nope", "error: no static General.Nope\n"},
          {"static get", "error: static get CLASS.FIELD\n"},
          {"static set General.CurrentLevel", "error: static get CLASS.FIELD | static set CLASS.FIELD VALUE\n"},
          {"prefs get FirstTime", "0\nok\n"},  // a missing key reads 0
          {"prefs has FirstTime", "false\nok\n"},
          {"prefs set FirstTime int 1", "ok\n"},
          {"prefs get FirstTime", "1\nok\n"},
          {"prefs has FirstTime", "true\nok\n"},
          {"prefs set Sens float 0.75", "ok\n"},
          {"prefs get Sens", "0.75\nok\n"},
          {"prefs dump", "FirstTime int 1\nSens float 0.75\nok\n"},
          {"prefs set FirstTime int one", "error: not an integer: one\n"},
          {"prefs set FirstTime int 99999999999", "error: not an integer: 99999999999\n"},
          {"prefs set Sens float nan", "error: not a number: nan\n"},
          {"prefs set Sens float 1e39", "error: not a finite float: 1e39\n"},
          {"prefs set Sens float -3.5e38", "error: not a finite float: -3.5e38\n"},
          {"prefs status", "ok\nok\n"},
          {"prefs set FirstTime long 1", "error: prefs set KEY int|float VALUE\n"},
          {"prefs drop FirstTime", "error: prefs get KEY | prefs set KEY int|float VALUE | prefs has KEY | prefs dump\n"},
          {"prefs get FirstTime", "1\nok\n"},
      },
      run);
  // Reads the globals and the preference store directly, to show the commands changed the real
  // values and not a copy kept by the console.
  EXPECT_EQ(gLevel, 7);
  EXPECT_FLOAT_EQ(gVolume, 0.25f);
  EXPECT_EQ(rt->prefs().getInt("FirstTime"), 1);
}

// A plain `key back` lasts one frame and lets itself go on the next; with `down` the key stays
// held until an `up` arrives. The key command runs no frame itself, so nothing is counted until
// `frames` is called.
TEST_F(ConsoleTest, KeyPressIsSeenByTheNextFrameThenReleased) {
  // The type is registered before a component of it is added.
  rt->types().add<BackWatcher>("BackWatcher");
  BackWatcher& w = at("B").addComponent<BackWatcher>();
  // A frame without input first: if it counted anything, the totals below would be off.
  EXPECT_EQ(cmd("frames 1"), "ok\n");
  EXPECT_EQ(cmd("key back"), "ok\n");
  EXPECT_EQ(cmd("frames 1"), "ok\n");
  EXPECT_EQ(w.presses, 1);
  EXPECT_EQ(w.held, 1);
  // The release shows in the first of these two frames, and the second must add nothing.
  EXPECT_EQ(cmd("frames 2"), "ok\n");
  EXPECT_EQ(w.presses, 1);
  EXPECT_EQ(w.held, 1);
  EXPECT_EQ(w.releases, 1);
  // Held down across frames, then let go.
  EXPECT_EQ(cmd("key escape down"), "ok\n");
  // Three frames held give one new press, for 2 in total, and three held frames, for 1 + 3 = 4.
  // The names escape and back act on the same key.
  EXPECT_EQ(cmd("frames 3"), "ok\n");
  EXPECT_EQ(w.presses, 2);
  EXPECT_EQ(w.held, 4);
  EXPECT_EQ(cmd("key back up"), "ok\n");
  // The frame that sees the release no longer counts as held, so held stays at 4.
  EXPECT_EQ(cmd("frames 1"), "ok\n");
  EXPECT_EQ(w.releases, 2);
  EXPECT_EQ(w.held, 4);
  EXPECT_EQ(cmd("key nope"), "error: unknown key nope\n");
  EXPECT_EQ(cmd("key back sideways"), "error: key NAME [down|up]\n");
}

// `load` has finished by the time it answers: the next line already sees the new scene and no
// longer finds the old objects, with no frame asked for in between.
TEST_F(ConsoleTest, LoadSceneAndQuit) {
  EXPECT_EQ(cmd("scene"), "Test\nok\n");
  EXPECT_EQ(cmd("load Other"), "ok\n");
  EXPECT_EQ(cmd("scene"), "Other\nok\n");
  EXPECT_EQ(cmd("get Elsewhere name"), "Elsewhere\nok\n");
  EXPECT_EQ(cmd("get A"), "error: no object at A\n");
  std::string err = cmd("load Missing");
  // Searching backwards from position 0 can match just at the start, so this is a prefix test;
  // whatever follows the scene name is left open.
  EXPECT_EQ(err.rfind("error: no scene named 'Missing'", 0), 0u) << err;
  // A failed load leaves the current scene in place.
  EXPECT_EQ(cmd("scene"), "Other\nok\n");
  EXPECT_EQ(cmd("load"), "error: usage: load SCENE\n");
  EXPECT_FALSE(rt->console().quitRequested());
  EXPECT_EQ(cmd("quit now"), "error: usage: quit\n");
  EXPECT_EQ(cmd("quit"), "ok\n");
  // The request shows on both the console and the runtime, so a main loop may watch either.
  EXPECT_TRUE(rt->console().quitRequested());
  EXPECT_TRUE(rt->quitRequested());
  // frames stop early once quitting.
  uint64_t f = rt->frameCount();
  // Still answers ok, though no frame is run.
  EXPECT_EQ(cmd("frames 10"), "ok\n");
  EXPECT_EQ(rt->frameCount(), f);
}

TEST_F(ConsoleTest, HelpListsEveryCommandAndLayersCanAddTheirOwn) {
  // A command is a name, a usage text and a handler. The arguments leave out the command's own
  // name, so a[0] is the first word after it.
  rt->console().add("greet", "greet NAME", [](eng::Runtime&, const eng::Console::Args& a, std::ostream& out) {
    // The exception text becomes the error line of the answer; the handler does not print the
    // prefix itself.
    if (a.size() != 1) throw eng::ConsoleError("usage: greet NAME");
    out << "hello " << a[0] << "\n";
  });
  // An ordinary standard exception is also turned into an error line, so a faulty handler does not
  // end the session.
  rt->console().add("crash", "crash", [](eng::Runtime&, const eng::Console::Args&, std::ostream&) {
    throw std::runtime_error("something broke");
  });
  EXPECT_EQ(cmd("greet you"), "hello you\nok\n");
  EXPECT_EQ(cmd("greet"), "error: usage: greet NAME\n");
  EXPECT_EQ(cmd("crash"), "error: something broke\n");
  std::string help = cmd("help");
  // Looks for the start of each usage text, so wording after it may change freely. The last entry
  // shows that added commands are listed next to the built-in ones.
  for (const char* c : {"load SCENE", "frames N", "seconds S", "call PATH", "get PATH", "set PATH", "static ", "prefs ",
                        "move PATH", "log", "key ", "quit", "greet NAME"})
    EXPECT_NE(help.find(c), std::string::npos) << c;
}

// The log the console reads keeps the newest lines only, so a long session
// (a million console lines) holds a bounded number; `log` still hands out
// every line once while it is read often enough.
TEST(LogTest, KeepsABoundedNumberOfTheNewestLines) {
  eng::Log log;
  std::vector<std::string> seen;
  // Writes five times the number of lines to keep, enough to force old ones out while the loop
  // runs.
  for (int i = 0; i < 5 * static_cast<int>(eng::Log::kKeep); ++i) {
    log.write("line " + std::to_string(i));
    // The log may grow to twice kKeep before it is cut, so trimming need not happen on each write.
    // Checked after every line, because a test at the end would miss a passing overshoot.
    ASSERT_LE(log.all().size(), 2 * eng::Log::kKeep);
    // Takes new lines in batches of 1000, which must be read before trimming reaches them. For the
    // last batch to be complete, 5 * kKeep has to be a multiple of 1000.
    if (i % 1000 == 999)
      for (auto& l : log.takeNew()) seen.push_back(l);
  }
  EXPECT_GE(log.all().size(), eng::Log::kKeep);
  EXPECT_EQ(log.all().back(), "line " + std::to_string(5 * eng::Log::kKeep - 1));
  EXPECT_TRUE(log.contains("line " + std::to_string(5 * eng::Log::kKeep - 1)));
  EXPECT_FALSE(log.contains("line 0"));
  ASSERT_EQ(seen.size(), 5 * eng::Log::kKeep);
  // With the count already checked, matching each index proves there are no gaps, no repeats and
  // no change of order.
  for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], "line " + std::to_string(i));
}

}  // namespace
}  // namespace coretest

// The web build prints numbers with printf (its C++ library has no
// floating-point to_chars); the console's answers must read the same there.
TEST(FloatText, PrintfFormMatchesToChars) {
  // Picked for the edges of float: both zeros, the largest finite value, the smallest normal one
  // and a subnormal. 16777217 is 2^24 + 1, which a float cannot hold, so the literal becomes
  // 16777216. The powers of ten, large and small, try the choice between plain and exponent
  // notation.
  const float cases[] = {0.0f,        -0.0f,        0.5f,           1.0f,        -1.0f,           0.1f,
                         0.25f,       930.0f,       1280.0f,        612.0f,      1.0e7f,          123456789.0f,
                         16777217.0f, 1.0e20f,      -3.4028235e38f, 1.0e-10f,    1.17549435e-38f, 1.0e-45f,
                         0.0001f,     0.00001f,     2.2e-5f,        3.14159265f, 100000.0f,       1234567.0f,
                         -60.0f,      -0.08762318f, -49.99918f,     INFINITY,    -INFINITY};
  for (float f : cases) EXPECT_EQ(eng::formatFloatPrintf(f), eng::formatFloat(f)) << f;
  // NaN is held to a fixed text instead of being compared with the other function.
  EXPECT_EQ(eng::formatFloatPrintf(NAN), "nan");
  // And a sweep over the float bit patterns (every exponent, many mantissas).
  uint32_t bits = 0x9e3779b9u;
  // The start value is fixed, so every run tries the same 20000 patterns and a failure can be
  // repeated.
  for (int i = 0; i < 20000; ++i) {
    // A linear congruential step. Unsigned arithmetic wraps modulo 2^32 by definition, and with an
    // odd increment and a multiplier one above a multiple of 4 no pattern repeats until all 2^32
    // have been visited.
    bits = bits * 1664525u + 1013904223u;
    float f;
    // Copying the bytes is the defined way to view an integer's bits as a float; reading through a
    // cast pointer would break the aliasing rules.
    std::memcpy(&f, &bits, sizeof f);
    // Patterns with all exponent bits set and a nonzero mantissa are NaN, about 1 in 256 of them.
    if (std::isnan(f)) continue;
    // Stops at the first mismatch and prints its bits in hex, which name the float exactly where a
    // rounded decimal might not.
    ASSERT_EQ(eng::formatFloatPrintf(f), eng::formatFloat(f)) << std::hex << bits;
  }
}
