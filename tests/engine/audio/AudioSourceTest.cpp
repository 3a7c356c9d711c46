// AudioSource under a headless Runtime with the null backend: what plays as
// sources are played, stopped, disabled and re-enabled, the global pause and
// listener volume, field changes, content files and the `audio` command.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/audio/NullBackend.h"
#include "engine/core/Console.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "tests/support/EngineRuntime.h"
#include "tests/support/TempDir.h"

namespace eng {
namespace {

namespace fs = std::filesystem;
// Tests turn seconds into frame counts with this step: 12 frames are 0.2 s, 30 are 0.5 s and 60
// are 1 s.
constexpr double kFrame = 1.0 / 60;

// Each test gets a runtime of its own with the audio types, the console command and the audio
// system added by hand. Under the null backend sound moves on when frames() steps the runtime, not
// with real time, so play positions can be checked against frame counts.
class AudioSourceTest : public ::testing::Test {
 protected:
  explicit AudioSourceTest(const std::string& contentDir = "") : made(furrow::test::makeEngineRuntime(contentDir)) {
    registerAudioTypes(rt.types());
    addAudioConsoleCommands(rt.console());
    audio = &rt.addSystem(AudioSystem::create(rt));
  }
  // The component is added with its default fields, so switching it off and on afterwards replays
  // enabling with the clip and flags given here. A playOnAwake source is therefore already playing
  // when this returns; others wait for play().
  AudioSource& source(const std::string& name, const std::string& clip, bool loop = false, bool playOnAwake = false) {
    Object& o = rt.createObject(name);
    auto& s = o.addComponent<AudioSource>();
    s.clip = clip;
    s.loop = loop;
    s.playOnAwake = playOnAwake;
    s.setEnabled(false);  // fields first, then the lifecycle sees them
    s.setEnabled(true);
    return s;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt.frame(kFrame);
  }
  // Matches a part of a line and reads the log without consuming it, so a test may ask repeatedly.
  bool logged(const std::string& part) {
    for (auto& l : rt.log().all())
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  // Must stay declared above rt: members are initialised in declaration order, and rt binds to
  // what this pointer owns.
  std::unique_ptr<Runtime> made;
  Runtime& rt = *made;
  // Points at the system the runtime was given, so it must not be used after the runtime is gone.
  AudioSystem* audio = nullptr;
};

TEST_F(AudioSourceTest, HeadlessRuntimeGetsTheNullBackendUnlessAskedForSdl) {
  EXPECT_STREQ(audio->backend().name(), "null");
  EXPECT_EQ(rt.system<AudioSystem>(), audio);
  // SDL takes its driver name from the environment when audio is opened, so this has to be set
  // before create(). The dummy driver needs no sound hardware.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // Made beside the fixture's system and not added to the runtime; it ends with this test.
  auto sdl = AudioSystem::create(rt, AudioSystem::Backend::Sdl);
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_TRUE(sdl->backend().audible()) << sdl->backend().name();
}

TEST_F(AudioSourceTest, PlayStopAndOneShotEnd) {
  auto& click = source("ClickSound", "click");
  EXPECT_FALSE(click.isPlaying());  // not playOnAwake
  click.play();
  EXPECT_TRUE(click.isPlaying());
  // One frame is 16.7 ms, still inside the 30 ms click; two more bring it to 50 ms.
  frames(1);
  EXPECT_TRUE(click.isPlaying());
  frames(2);  // 50 ms > the 30 ms click
  EXPECT_FALSE(click.isPlaying());

  auto& music = source("AudioSource", "music", true);
  music.play();
  frames(30);
  EXPECT_NEAR(music.time(), 0.5, 0.02);
  music.play();  // from the start again
  EXPECT_NEAR(music.time(), 0.0, 1e-9);
  frames(6);
  EXPECT_NEAR(music.time(), 0.1, 0.01);
  music.stop();
  EXPECT_FALSE(music.isPlaying());
  // An empty list also shows that restarting the music left no second voice behind and that the
  // finished click gave its voice up.
  EXPECT_TRUE(audio->mixer().voices().empty());
}

// Sets a looping playOnAwake source against one that merely loops. Both fall silent when disabled,
// but the first returns at its old place and the second needs a new play().
TEST_F(AudioSourceTest, DisabledIsSilentAndALoopingPlayOnAwakeSourceResumes) {
  auto& music = source("AudioSource", "music", true, true);
  auto& tick = source("Tick", "tick", true);  // looping, but not playOnAwake
  EXPECT_TRUE(music.isPlaying());
  tick.play();
  frames(60);
  double at = music.time();
  EXPECT_NEAR(at, 1.0, 0.02);

  music.setEnabled(false);
  tick.setEnabled(false);
  EXPECT_FALSE(music.isPlaying());
  EXPECT_FALSE(tick.isPlaying());
  EXPECT_TRUE(audio->mixer().voices().empty());
  music.play();  // a disabled source does not play
  EXPECT_FALSE(music.isPlaying());
  EXPECT_TRUE(logged("AudioSource.Play: AudioSource is disabled or inactive"));
  // Half a second passes while both are disabled. If the place kept moving, music would come back
  // near 1.5 s instead of 1.0 s.
  frames(30);

  music.setEnabled(true);
  tick.setEnabled(true);
  EXPECT_TRUE(music.isPlaying());
  EXPECT_NEAR(music.time(), at, 1e-6);  // carries on where it was stopped
  EXPECT_FALSE(tick.isPlaying());       // stays stopped

  // Deactivating the object silences it the same way.
  music.object().setActive(false);
  EXPECT_FALSE(music.isPlaying());
  music.object().setActive(true);
  EXPECT_NEAR(music.time(), at, 1e-6);

  // An explicit stop forgets the place: enabling again starts over.
  music.stop();
  music.setEnabled(false);
  music.setEnabled(true);
  EXPECT_NEAR(music.time(), 0.0, 1e-9);
}

// Unlike the looping music, a one-shot does not resume: 0.2 s into the coin, switching it off and
// on puts it back at 0.
TEST_F(AudioSourceTest, OneShotPlayOnAwakeStartsOverOnEachEnable) {
  auto& coin = source("Coin", "coin", false, true);
  frames(12);
  EXPECT_NEAR(coin.time(), 0.2, 0.01);
  coin.setEnabled(false);
  coin.setEnabled(true);
  EXPECT_NEAR(coin.time(), 0.0, 1e-9);
}

TEST_F(AudioSourceTest, GlobalPauseHoldsSourcesAcrossFramesAndSceneUnload) {
  auto& music = source("AudioSource", "music", true, true);
  auto& fail = source("Fail", "fail");
  fail.play();
  frames(12);
  AudioListener::setPause(rt, true);
  EXPECT_TRUE(AudioListener::pause(rt));
  // Kept for exact comparison below: a paused voice must not move at all, so no tolerance is
  // allowed.
  double m = music.time(), f = fail.time();
  frames(120);  // two seconds: the 1.2 s sting would have ended
  EXPECT_TRUE(fail.isPlaying());
  EXPECT_EQ(music.time(), m);
  EXPECT_EQ(fail.time(), f);
  auto& click = source("ClickSound", "click");
  click.play();  // pressed on the pause panel: waits for the pause to end
  frames(10);
  EXPECT_TRUE(click.isPlaying());
  EXPECT_EQ(click.time(), 0.0);

  AudioListener::setPause(rt, false);
  // Six frames are 0.1 s: music and sting advance by that much from where they were held, while
  // the 30 ms click, which had waited at 0, plays out completely.
  frames(6);
  EXPECT_NEAR(music.time(), m + 0.1, 0.01);
  EXPECT_NEAR(fail.time(), f + 0.1, 0.01);
  EXPECT_FALSE(click.isPlaying());

  // The pause belongs to the runtime, not to a scene.
  AudioListener::setPause(rt, true);
  // The sting has played 0.2 s before the first pause and 0.1 s after it, so 0.3 s of its 1.2 s
  // are gone and it still holds a voice. The click has ended, which leaves one voice once the
  // music is destroyed.
  rt.destroy(music.object());
  frames(1);
  EXPECT_TRUE(AudioListener::pause(rt));
  EXPECT_EQ(audio->mixer().voices().size(), 1u);  // the sting is still held; the music went with its object
}

// Source fields are plain members, so writing one does not touch the mixer; the values are carried
// over as a frame ends. The listener volume goes through a setter and reaches the mixer at once.
TEST_F(AudioSourceTest, FieldChangesReachThePlayingSoundAtFrameEnd) {
  auto& engine = source("Tractor", "engine", true, true);
  AudioListener::setVolume(rt, 0.4f);
  EXPECT_FLOAT_EQ(AudioListener::volume(rt), 0.4f);
  EXPECT_FLOAT_EQ(audio->mixer().masterVolume(), 0.4f);
  AudioListener::setVolume(rt, 7);  // clamped
  EXPECT_FLOAT_EQ(AudioListener::volume(rt), 1.0f);

  engine.volume = 0.6f;
  engine.pitch = AudioSource::pitchForRpm(1.0f);
  auto before = audio->mixer().voice(engine.voice()).value();
  EXPECT_FLOAT_EQ(before.params.pitch, 1.0f);  // not before the frame ends
  frames(1);
  auto after = audio->mixer().voice(engine.voice()).value();
  EXPECT_FLOAT_EQ(after.params.volume, 0.6f);
  EXPECT_FLOAT_EQ(after.params.pitch, AudioSource::pitchForRpm(1.0f));
  // At full revs the hum runs faster through its loop than at idle.
  engine.pitch = AudioSource::pitchForRpm(0.0f);
  // Lets the new pitch reach the mixer before t0 is read, so that the six measured frames all run
  // at one speed.
  frames(1);
  double t0 = engine.time();
  frames(6);
  double idle = engine.time() - t0;
  engine.pitch = AudioSource::pitchForRpm(1.0f);
  frames(1);
  t0 = engine.time();
  frames(6);
  double full = engine.time() - t0;
  // A reading that wraps comes out negative: from 0.45 s to 0.10 s gives -0.35, and adding the
  // loop length gives the true 0.15. One correction is enough while six frames cover less than one
  // loop.
  if (full < 0) full += 0.5;  // wrapped around the 0.5 s loop
  if (idle < 0) idle += 0.5;
  EXPECT_NEAR(full / idle, AudioSource::pitchForRpm(1) / AudioSource::pitchForRpm(0), 0.02);
  EXPECT_LT(AudioSource::pitchForRpm(0), 1.0f);
  EXPECT_GT(AudioSource::pitchForRpm(1), 1.5f);
  // Revs below the range, and NaN on the next line, give the idle pitch instead of a reversed or
  // undefined speed.
  EXPECT_FLOAT_EQ(AudioSource::pitchForRpm(-3), AudioSource::pitchForRpm(0));
  EXPECT_FLOAT_EQ(AudioSource::pitchForRpm(NAN), AudioSource::pitchForRpm(0));
}

TEST_F(AudioSourceTest, RegisteredFieldsAndOperations) {
  const TypeInfo* t = rt.types().find("AudioSource");
  ASSERT_NE(t, nullptr);
  for (const char* f : {"clip", "volume", "loop", "playOnAwake", "pitch"}) EXPECT_NE(t->field(f), nullptr) << f;
  auto& s = source("Work", "click");
  // Fields are set from text through the type registry here. A text that does not parse throws
  // FieldError and leaves the field as it was, which the two write() checks confirm.
  t->field("clip")->parse(s, "work", rt);
  t->field("loop")->parse(s, "true", rt);
  t->field("volume")->parse(s, "0.25", rt);
  EXPECT_THROW(t->field("volume")->parse(s, "loud", rt), FieldError);
  EXPECT_THROW(t->field("clip")->parse(s, "trumpet", rt), FieldError);
  EXPECT_EQ(t->field("clip")->write(s), "work");  // unchanged by the rejected name
  EXPECT_TRUE(rt.callOperation(s, "Play", ArgKind::None, 0, ""));
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(audio->mixer().voice(s.voice())->clip, "work");
  EXPECT_EQ(t->field("volume")->write(s), "0.25");
  EXPECT_TRUE(rt.callOperation(s, "Stop", ArgKind::None, 0, ""));
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, UnknownClipIsLoggedOnceAndSilent) {
  auto& s = source("Odd", "trumpet");
  s.play();
  s.play();
  EXPECT_FALSE(s.isPlaying());
  int n = 0;
  // Adds one for each matching line; two play() calls must still give a total of 1.
  for (auto& l : rt.log().all()) n += l.find("no clip named 'trumpet'") != std::string::npos;
  EXPECT_EQ(n, 1);
}

TEST_F(AudioSourceTest, ConsoleAudioCommand) {
  auto& music = source("AudioSource", "music", true, true);
  music.volume = 0.5f;
  Object& panel = rt.createObject("Panel");
  Object& btn = rt.createObject("Btn", &panel);
  // Built by hand because source() makes root objects, and the command must print the whole path,
  // Panel/Btn. The volume keeps its default of 1.
  auto& click = btn.addComponent<AudioSource>();
  click.clip = "click";
  click.play();
  // No frame has run since volume was set to 0.5, yet the answer must already show it.
  std::string out = rt.console().run("audio");
  EXPECT_NE(out.find("listener volume 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("pause off\n"), std::string::npos) << out;
  EXPECT_NE(out.find("source AudioSource clip music volume 0.5"), std::string::npos) << out;
  EXPECT_NE(out.find("source Panel/Btn clip click volume 1"), std::string::npos) << out;
  EXPECT_TRUE(out.ends_with("ok\n")) << out;

  out = rt.console().run("audio volume 0.3");
  EXPECT_NE(out.find("listener volume 0.3\n"), std::string::npos) << out;
  out = rt.console().run("audio pause on");
  EXPECT_NE(out.find("pause on\n"), std::string::npos) << out;
  EXPECT_TRUE(audio->paused());
  // Ten frames are 167 ms, far longer than the click, so it is still listed just because the pause
  // holds it. The same ten frames with the pause off end it.
  frames(10);
  EXPECT_NE(rt.console().run("audio").find("Panel/Btn"), std::string::npos);  // held, still listed
  rt.console().run("audio pause off");
  frames(10);
  out = rt.console().run("audio");
  EXPECT_EQ(out.find("Panel/Btn"), std::string::npos) << out;

  for (const char* bad : {"audio volume 1.5", "audio volume -0.1", "audio volume loud", "audio volume nan",
                          "audio pause maybe", "audio louder"}) {
    // The command refuses a volume outside 0 to 1, where AudioListener::setVolume clamps it.
    out = rt.console().run(bad);
    EXPECT_TRUE(out.starts_with("error: ")) << bad << ": " << out;
  }
  EXPECT_FLOAT_EQ(audio->listenerVolume(), 0.3f);  // bad input changed nothing
  EXPECT_FALSE(audio->paused());
}

// Sources read from a scene file; the folder is written before the runtime
// that reads it is made.
struct AudioContentFolder {
  AudioContentFolder() {
    fs::path dir = content.path();
    fs::create_directories(dir / "scenes");
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before a runtime can read it.
    std::ofstream(dir / "scenes" / "index.json") << R"({"scenes": ["Menu", "Bad", "Misspelt"]})";
    std::ofstream(dir / "scenes" / "Menu.json") << R"({"objects": [
      {"name": "AudioSource", "components": [
        {"type": "AudioSource", "clip": "music", "loop": true, "playOnAwake": true, "volume": 0.8}]},
      {"name": "ClickSound", "components": [{"type": "AudioSource", "clip": "click"}]},
      {"name": "Muted", "components": [
        {"type": "AudioSource", "clip": "work", "loop": true, "playOnAwake": true, "enabled": false}]}
    ]})";
    std::ofstream(dir / "scenes" / "Bad.json") << R"({"objects": [
      {"name": "X", "components": [{"type": "AudioSource", "clip": "music", "volume": "loud"}]}]})";
    std::ofstream(dir / "scenes" / "Misspelt.json") << R"({"objects": [
      {"name": "X", "components": [{"type": "AudioSource", "clip": "musik"}]}]})";
  }
  furrow::test::TempDir content{"audio"};
};

// The order of the bases matters: the folder is constructed first, so its path and files exist
// when AudioSourceTest makes the runtime, and it is destroyed last.
class AudioContentTest : protected AudioContentFolder, public AudioSourceTest {
 protected:
  AudioContentTest() : AudioSourceTest(content.path()) {}
};

TEST_F(AudioContentTest, SceneFileSourcesPlayOnLoadAndABadFieldFailsTheLoad) {
  // An empty string means the load succeeded; failures come back as text, not as an exception.
  ASSERT_EQ(rt.loadSceneNow("Menu"), "");
  auto* music = rt.find("AudioSource")->getComponent<AudioSource>();
  auto* click = rt.find("ClickSound")->getComponent<AudioSource>();
  auto* muted = rt.find("Muted")->getComponent<AudioSource>();
  EXPECT_TRUE(music->isPlaying());
  EXPECT_FLOAT_EQ(audio->mixer().voice(music->voice())->params.volume, 0.8f);
  EXPECT_FALSE(click->isPlaying());
  EXPECT_FALSE(muted->isPlaying());
  // Muted loops and plays on awake, so enabling it is enough to start it without a play() call.
  muted->setEnabled(true);
  EXPECT_TRUE(muted->isPlaying());

  std::string err = rt.loadSceneNow("Bad");
  EXPECT_NE(err.find("volume"), std::string::npos) << err;
  EXPECT_NE(err.find("expected a number"), std::string::npos) << err;
  err = rt.loadSceneNow("Misspelt");
  EXPECT_NE(err.find("no clip named 'musik' (clips: click, tick, engine, work, music, coin, fail)"), std::string::npos)
      << err;
}

}  // namespace
}  // namespace eng
