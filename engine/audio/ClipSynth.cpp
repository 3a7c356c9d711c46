// Clip synthesis. Everything is built from a table sine, a small
// deterministic noise source and exponential envelopes, so the start-up
// cost stays in the low milliseconds. Looping clips write note tails past
// their end back into their start, so the loop point has no seam.
#include "engine/audio/ClipSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

namespace eng {
namespace {

constexpr int kRate = ClipSynth::kRate;
constexpr double kTwoPi = 6.283185307179586;

// Sine by table lookup; phase in cycles.
class SineTable {
 public:
  static constexpr int kSize = 4096;
  SineTable() {
    for (int i = 0; i <= kSize; ++i) t_[i] = static_cast<float>(std::sin(kTwoPi * i / kSize));
  }
  float operator()(double cycles) const {
    double f = cycles - std::floor(cycles);
    double x = f * kSize;
    int i = static_cast<int>(x);
    float fr = static_cast<float>(x - i);
    return t_[i] + (t_[i + 1] - t_[i]) * fr;
  }
  // Phase as a 32-bit fraction of a cycle: wraps by itself, no floor.
  float at(uint32_t phase) const {
    uint32_t i = phase >> 20;  // 12 bits of table index
    float fr = static_cast<float>(phase & 0xFFFFF) * (1.0f / 1048576.0f);
    return t_[i] + (t_[i + 1] - t_[i]) * fr;
  }
  static uint32_t increment(double hz) { return static_cast<uint32_t>(hz / kRate * 4294967296.0); }

 private:
  std::array<float, kSize + 1> t_{};
};

const SineTable& sine() {
  static const SineTable t;
  return t;
}

// xorshift32: the same noise on every machine and every run.
class Noise {
 public:
  explicit Noise(uint32_t seed) : s_(seed ? seed : 1) {}
  float next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return static_cast<float>(s_) / 2147483648.0f - 1.0f;  // -1..1
  }

 private:
  uint32_t s_;
};

double midiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

AudioClip blank(const char* name, double seconds) {
  AudioClip c;
  c.name = name;
  c.sampleRate = kRate;
  c.samples.assign(static_cast<size_t>(seconds * kRate + 0.5), 0.0f);
  return c;
}

// Scales the clip so its loudest sample is `peak`.
void normalise(AudioClip& c, float peak) {
  float m = 0;
  for (float s : c.samples) m = std::max(m, std::abs(s));
  if (m <= 0) return;
  float g = peak / m;
  for (float& s : c.samples) s *= g;
}

// Adds a plucked tone (quick attack, exponential decay) starting at sample
// `start`; with wrap the tail continues at the clip's start.
struct Tone {
  double hz = 440;
  double seconds = 0.3;   // how long it sounds (envelope cut after this)
  double decay = 0.25;    // e-folding time of the decay, seconds
  double attack = 0.006;  // seconds
  float gain = 0.3f;
  std::array<float, 4> harmonics{1.0f, 0, 0, 0};  // amplitude of partials 1..4
  double vibratoHz = 0, vibratoDepth = 0;         // depth as a frequency ratio
};

void addTone(AudioClip& c, size_t start, const Tone& t, bool wrap) {
  const SineTable& sn = sine();
  const size_t n = static_cast<size_t>(t.seconds * kRate);
  const size_t len = c.samples.size();
  const double dt = 1.0 / kRate;
  const float decayPerSample = static_cast<float>(std::exp(-dt / t.decay));
  const size_t attackN = std::max<size_t>(1, static_cast<size_t>(t.attack * kRate));
  const size_t releaseN = std::min<size_t>(n / 4, static_cast<size_t>(0.01 * kRate));  // fade the cut
  float env = 1.0f;
  uint32_t phase = 0;
  const uint32_t inc = SineTable::increment(t.hz);
  for (size_t i = 0; i < n; ++i) {
    size_t at = start + i;
    if (at >= len) {
      if (!wrap) break;
      at %= len;
    }
    float a = env * t.gain;
    if (i < attackN) a *= static_cast<float>(i) / attackN;
    if (i + releaseN >= n && releaseN > 0) a *= static_cast<float>(n - i) / releaseN;
    float v = 0;
    for (int h = 0; h < 4; ++h)
      if (t.harmonics[h] != 0) v += t.harmonics[h] * sn.at(phase * static_cast<uint32_t>(h + 1));
    c.samples[at] += a * v;
    if (t.vibratoDepth > 0) phase += static_cast<uint32_t>(inc * (1.0 + t.vibratoDepth * sn(t.vibratoHz * i * dt)));
    else phase += inc;
    env *= decayPerSample;
  }
}

}  // namespace

const std::vector<std::string>& ClipSynth::names() {
  static const std::vector<std::string> n{"click", "tick", "engine", "work", "music", "coin", "fail"};
  return n;
}

std::vector<AudioClip> ClipSynth::all() {
  std::vector<AudioClip> v;
  v.reserve(7);
  v.push_back(click());
  v.push_back(tick());
  v.push_back(engine());
  v.push_back(work());
  v.push_back(music());
  v.push_back(coin());
  v.push_back(fail());
  return v;
}

std::shared_ptr<const AudioClip> ClipSynth::shared(const std::string& name) {
  using Make = AudioClip (*)();
  static const Make makers[] = {&ClipSynth::click, &ClipSynth::tick, &ClipSynth::engine, &ClipSynth::work,
                                &ClipSynth::music, &ClipSynth::coin, &ClipSynth::fail};
  static std::once_flag once[std::size(makers)];
  static std::shared_ptr<const AudioClip> made[std::size(makers)];
  const auto& n = names();
  for (size_t i = 0; i < n.size() && i < std::size(makers); ++i)
    if (n[i] == name) {
      std::call_once(once[i], [i] { made[i] = std::make_shared<const AudioClip>(makers[i]()); });
      return made[i];
    }
  return nullptr;
}

const char* ClipSynth::version() {
#ifdef FURROW_CLIPSYNTH_MD5
  return FURROW_CLIPSYNTH_MD5;
#else
  return "unversioned";
#endif
}

namespace {

// NAME.clip: "furrow-clip <version> <rate> <count>\n" and count floats.
std::string clipHeader(const AudioClip& c) {
  return "furrow-clip " + std::string(ClipSynth::version()) + " " + std::to_string(c.sampleRate) + " " +
         std::to_string(c.samples.size()) + "\n";
}

bool readClip(const std::string& path, const std::string& name, AudioClip& out) {
  std::ifstream in(path, std::ios::binary);
  std::string magic, version;
  int rate = 0;
  size_t count = 0;
  if (!(in >> magic >> version >> rate >> count) || magic != "furrow-clip" || version != ClipSynth::version()) return false;
  if (in.get() != '\n' || rate <= 0 || rate > 192000 || count > size_t(600) * 192000) return false;
  out.name = name;
  out.sampleRate = rate;
  out.samples.resize(count);
  in.read(reinterpret_cast<char*>(out.samples.data()), static_cast<std::streamsize>(count * sizeof(float)));
  return static_cast<size_t>(in.gcount()) == count * sizeof(float) && in.peek() == std::char_traits<char>::eof();
}

void writeClip(const std::string& path, const AudioClip& c) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::string tmp = path + ".tmp" + std::to_string(reinterpret_cast<uintptr_t>(&c));
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    std::string h = clipHeader(c);
    out.write(h.data(), static_cast<std::streamsize>(h.size()));
    out.write(reinterpret_cast<const char*>(c.samples.data()),
              static_cast<std::streamsize>(c.samples.size() * sizeof(float)));
    if (!out) {
      out.close();
      std::filesystem::remove(tmp, ec);
      return;  // a cache that cannot be written only costs the synthesis next time
    }
  }
  std::filesystem::rename(tmp, path, ec);  // whole or not at all
  if (ec) std::filesystem::remove(tmp, ec);
}

}  // namespace

std::shared_ptr<const AudioClip> ClipSynth::shared(const std::string& name, const std::string& cacheDir) {
  if (cacheDir.empty()) return shared(name);
  const auto& n = names();
  if (std::find(n.begin(), n.end(), name) == n.end()) return nullptr;
  std::string path = (std::filesystem::path(cacheDir) / (name + ".clip")).string();
  AudioClip c;
  if (readClip(path, name, c)) return std::make_shared<const AudioClip>(std::move(c));
  auto made = shared(name);
  if (made) writeClip(path, *made);
  return made;
}

const std::vector<AudioClip>& ClipSynth::cached() {
  static const std::vector<AudioClip> clips = all();
  return clips;
}

AudioClip ClipSynth::click() {
  AudioClip c = blank("click", 0.03);
  const SineTable& sn = sine();
  Noise nz(0xC11C);
  for (size_t i = 0; i < c.samples.size(); ++i) {
    double t = double(i) / kRate;
    float tone = static_cast<float>(std::exp(-t / 0.004)) * sn(1800.0 * t);
    float snap = static_cast<float>(std::exp(-t / 0.0012)) * nz.next();
    c.samples[i] = 0.7f * tone + 0.5f * snap;
  }
  normalise(c, 0.8f);
  return c;
}

AudioClip ClipSynth::tick() {
  AudioClip c = blank("tick", 0.025);
  const SineTable& sn = sine();
  Noise nz(0x71C4);
  float prev = 0;
  for (size_t i = 0; i < c.samples.size(); ++i) {
    double t = double(i) / kRate;
    float w = nz.next();
    float hiss = (w - prev) * static_cast<float>(std::exp(-t / 0.002));  // high-passed noise
    prev = w;
    float ping = static_cast<float>(std::exp(-t / 0.005)) * sn(3200.0 * t);
    float thunk = static_cast<float>(std::exp(-t / 0.006)) * sn(420.0 * t);
    c.samples[i] = 0.5f * hiss + 0.35f * ping + 0.3f * thunk;
  }
  normalise(c, 0.6f);
  return c;
}

// Diesel hum: 15 firing pulses in a 0.5 s loop (30 Hz at pitch 1), each a
// damped low resonance with a puff of noise, over a steady low drone.
// Every partial completes whole cycles within the loop.
AudioClip ClipSynth::engine() {
  AudioClip c = blank("engine", 0.5);
  const SineTable& sn = sine();
  const size_t len = c.samples.size();
  Noise nz(0xE9E1);
  const int pulses = 15;
  for (size_t i = 0; i < len; ++i) {
    double t = double(i) / kRate;
    c.samples[i] = 0.35f * sn(30.0 * t) + 0.2f * sn(60.0 * t) + 0.08f * sn(90.0 * t);
  }
  const size_t pulseLen = len / pulses;
  for (int p = 0; p < pulses; ++p) {
    float g = 0.8f + 0.2f * nz.next();  // a little unevenness between strokes
    size_t start = p * len / pulses;
    for (size_t k = 0; k < pulseLen * 2; ++k) {
      double t = double(k) / kRate;
      float env = static_cast<float>(std::exp(-t / 0.009));
      float v = env * (0.6f * sn(150.0 * t) + 0.25f * nz.next());
      c.samples[(start + k) % len] += g * v;
    }
  }
  normalise(c, 0.7f);
  return c;
}

// Implement noise: circularly filtered rumble with four metallic rattles a
// second, 1 s loop.
AudioClip ClipSynth::work() {
  AudioClip c = blank("work", 1.0);
  const size_t len = c.samples.size();
  Noise nz(0x3017);
  std::vector<float> white(len);
  for (float& w : white) w = nz.next();
  // Two passes of a one-pole low-pass around the circle: the second pass
  // starts from the state the first ended in, so the seam is continuous.
  float s = 0, s2 = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < len; ++i) {
      s += 0.04f * (white[i] - s);
      s2 += 0.04f * (s - s2);
      c.samples[i] = 3.0f * s2;
    }
  const double partials[] = {1130.0, 1747.0, 2633.0};
  for (int r = 0; r < 4; ++r) {
    for (int k = 0; k < 3; ++k) {
      Tone t;
      t.hz = partials[k] * (1.0 + 0.01 * r);
      t.seconds = 0.12;
      t.decay = 0.025 / (k + 1);
      t.attack = 0.001;
      t.gain = 0.12f / (k + 1);
      addTone(c, r * len / 4 + static_cast<size_t>(0.013 * r * kRate), t, true);
    }
  }
  normalise(c, 0.6f);
  return c;
}

// 16 bars in G major at 128 bpm (30 s): plucked melody, arpeggiated chords
// and a bass, looping without a seam.
AudioClip ClipSynth::music() {
  constexpr double bpm = 128;
  constexpr int bars = 16;
  const double beat = 60.0 / bpm;
  AudioClip c = blank("music", bars * 4 * beat);
  auto at = [&](double beats) { return static_cast<size_t>(beats * beat * kRate); };

  // Chords per bar: root of the bass (MIDI) and the triad above it.
  struct Chord {
    int bass;
    int notes[3];
  };
  const Chord G{43, {55, 59, 62}}, D{38, {62, 66, 69}}, Em{40, {64, 67, 71}}, C{36, {60, 64, 67}};
  const Chord prog[bars] = {G, D, Em, C, G, D, C, D, Em, C, G, D, C, D, G, G};

  for (int b = 0; b < bars; ++b) {
    const Chord& ch = prog[b];
    for (int half = 0; half < 2; ++half) {  // bass on beats 1 and 3, the fifth on 3
      Tone t;
      t.hz = midiHz(ch.bass + (half ? 7 : 0));
      t.seconds = 2 * beat;
      t.decay = 0.5;
      t.gain = 0.28f;
      t.harmonics = {1.0f, 0.35f, 0.1f, 0};
      addTone(c, at(b * 4 + half * 2), t, true);
    }
    static const int arp[8] = {0, 1, 2, 1, 0, 1, 2, 1};
    for (int e = 0; e < 8; ++e) {  // eighth-note arpeggio
      Tone t;
      t.hz = midiHz(ch.notes[arp[e]]);
      t.seconds = 0.45;
      t.decay = 0.12;
      t.gain = 0.09f;
      t.harmonics = {1.0f, 0.2f, 0, 0};
      addTone(c, at(b * 4 + e * 0.5), t, true);
    }
  }

  struct Note {
    double beat, length;
    int midi;
  };
  static const Note melody[] = {
      {0, 1, 71},   {1, 1, 74},     {2, 2, 79},                             // G
      {4, 1, 78},   {5, 1, 76},     {6, 1, 74},  {7, 1, 69},                // D
      {8, 1, 67},   {9, 1, 71},     {10, 2, 76},                            // Em
      {12, 1, 76},  {13, 1, 74},    {14, 1, 72}, {15, 1, 71},               // C
      {16, .5, 74}, {16.5, .5, 71}, {17, 1, 74}, {18, 1, 79}, {19, 1, 74},  // G
      {20, 1, 69},  {21, 1, 74},    {22, 2, 78},                            // D
      {24, 1, 76},  {25, 1, 79},    {26, 1, 76}, {27, 1, 72},               // C
      {28, 3, 74},                                                          // D
      {32, 1, 71},  {33, 1, 76},    {34, 1, 79}, {35, 1, 76},               // Em
      {36, 1, 79},  {37, 1, 76},    {38, 2, 72},                            // C
      {40, 1, 74},  {41, 1, 79},    {42, 1, 71}, {43, 1, 74},               // G
      {44, 1, 78},  {45, 1, 81},    {46, 1, 78}, {47, 1, 74},               // D
      {48, 1, 76},  {49, 1, 72},    {50, 1, 76}, {51, 1, 79},               // C
      {52, 1, 78},  {53, 1, 76},    {54, 1, 74}, {55, 1, 72},               // D
      {56, 1, 71},  {57, 1, 74},    {58, 1, 79}, {59, 1, 74},               // G
      {60, 3, 79},                                                          // G
  };
  for (const Note& n : melody) {
    Tone t;
    t.hz = midiHz(n.midi);
    t.seconds = n.length * beat + 0.15;
    t.decay = 0.18 + 0.12 * n.length;
    t.gain = 0.26f;
    t.harmonics = {1.0f, 0.12f, 0.05f, 0};
    t.vibratoHz = 5.5;
    t.vibratoDepth = n.length >= 2 ? 0.003 : 0.0;
    addTone(c, at(n.beat), t, true);
  }
  normalise(c, 0.7f);
  return c;
}

AudioClip ClipSynth::coin() {
  AudioClip c = blank("coin", 0.75);
  const int notes[] = {84, 88, 91, 96};  // C6 E6 G6 C7
  for (int i = 0; i < 4; ++i) {
    Tone t;
    t.hz = midiHz(notes[i]);
    t.seconds = i == 3 ? 0.5 : 0.16;
    t.decay = i == 3 ? 0.18 : 0.07;
    t.attack = 0.003;
    t.gain = 0.35f;
    t.harmonics = {1.0f, 0, 0.3f, 0};
    addTone(c, static_cast<size_t>(i * 0.07 * kRate), t, false);
  }
  normalise(c, 0.75f);
  return c;
}

AudioClip ClipSynth::fail() {
  AudioClip c = blank("fail", 1.2);
  const int notes[] = {67, 66, 65, 64};  // a falling chromatic sting
  for (int i = 0; i < 4; ++i) {
    Tone t;
    t.hz = midiHz(notes[i]) / 2;
    t.seconds = i == 3 ? 0.55 : 0.19;
    t.decay = i == 3 ? 0.3 : 0.25;
    t.attack = 0.01;
    t.gain = 0.3f;
    t.harmonics = {1.0f, 0, 0.33f, 0};  // odd partials: a hollow, square-ish tone
    t.vibratoHz = i == 3 ? 6.0 : 0;
    t.vibratoDepth = i == 3 ? 0.012 : 0;
    addTone(c, static_cast<size_t>(i * 0.2 * kRate), t, false);
  }
  normalise(c, 0.7f);
  return c;
}

}  // namespace eng
