/*
 * Resamples, scales and sums the playing voices into one mono mix, which is copied to each output
 * channel. play turns a clip name into a voice holding a shared pointer to its samples and a
 * fractional position; render and advance move that position and drop one-shot voices that reach
 * their end. The public methods lock m_ themselves, while findEntry, findClip, step and move
 * expect it to be held already. ensureMade also takes the lock, and the mutex is not recursive, so
 * it has to run before its caller locks.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {
// NaN would pass through std::clamp unchanged, so any non-finite value becomes 0, even positive
// infinity.
float clampUnit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
}  // namespace

// The rate must stay above zero because step divides by it; setOutputRate ignores other values for
// the same reason.
Mixer::Mixer(int outputRate) : rate_(outputRate > 0 ? outputRate : 44100) {}

void Mixer::setOutputRate(int rate) {
  std::lock_guard lk(m_);
  if (rate > 0) rate_ = rate;
}

int Mixer::outputRate() const {
  std::lock_guard lk(m_);
  return rate_;
}

void Mixer::addClip(AudioClip clip) {
  auto c = std::make_shared<const AudioClip>(std::move(clip));
  std::lock_guard lk(m_);
  for (auto& old : clips_)
    if (old.name == c->name) {
      // Voices already playing the old clip hold their own pointer to it and finish with the old
      // samples.
      old.clip = c;
      old.make = nullptr;
      return;
    }
  // Braced initialisers run left to right, so the name is copied before c is moved from.
  clips_.push_back({c->name, std::move(c), nullptr});
}

void Mixer::addLazyClip(std::string name, ClipMaker make) {
  std::lock_guard lk(m_);
  for (auto& old : clips_)
    if (old.name == name) {
      old.clip = nullptr;
      old.make = std::move(make);
      return;
    }
  clips_.push_back({std::move(name), nullptr, std::move(make)});
}

void Mixer::ensureMade(std::string_view name) {
  ClipMaker make;
  {
    std::lock_guard lk(m_);
    const ClipEntry* e = findEntry(name);
    if (!e || e->clip || !e->make) return;
    // Copied out because the entry pointer is only good under the lock: another thread may grow
    // clips_ and move its entries.
    make = e->make;
  }
  // Made outside the lock, so the device's thread keeps mixing meanwhile.
  std::shared_ptr<const AudioClip> c = make();
  std::lock_guard lk(m_);
  // Looked up again, since another thread may have filled the entry meanwhile; in that case this
  // result is dropped.
  for (auto& e : clips_)
    if (e.name == name && !e.clip && e.make) {
      // A maker that returns null leaves an empty clip, so it is not run again and play returns 0
      // for that name.
      e.clip = c ? c : std::make_shared<const AudioClip>();
      e.make = nullptr;
    }
}

const Mixer::ClipEntry* Mixer::findEntry(std::string_view name) const {
  for (auto& c : clips_)
    if (c.name == name) return &c;
  return nullptr;
}

std::shared_ptr<const AudioClip> Mixer::findClip(std::string_view name) const {
  const ClipEntry* e = findEntry(name);
  return e ? e->clip : nullptr;
}

bool Mixer::hasClip(std::string_view name) const {
  std::lock_guard lk(m_);
  return findEntry(name) != nullptr;
}

double Mixer::clipSeconds(std::string_view name) const {
  const_cast<Mixer*>(this)->ensureMade(name);
  std::lock_guard lk(m_);
  auto c = findClip(name);
  return c ? c->seconds() : 0.0;
}

std::vector<std::string> Mixer::clipNames() const {
  std::lock_guard lk(m_);
  std::vector<std::string> n;
  for (auto& c : clips_) n.push_back(c.name);
  return n;
}

VoiceParams Mixer::sanitise(const VoiceParams& p) {
  VoiceParams s = p;
  s.volume = clampUnit(p.volume);
  // The lower bound keeps step positive, so a voice cannot stand still or run backwards.
  s.pitch = std::isfinite(p.pitch) ? std::clamp(p.pitch, 0.05f, 4.0f) : 1.0f;
  return s;
}

VoiceId Mixer::play(std::string_view clip, const VoiceParams& p, double startSeconds) {
  ensureMade(clip);
  std::lock_guard lk(m_);
  auto c = findClip(clip);
  if (!c || c->samples.empty()) return 0;
  if (voices_.size() >= kMaxVoices) {
    auto victim = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.params.loop; });
    // Voices are appended and erased in order, so the first one is the oldest.
    if (victim == voices_.end()) victim = voices_.begin();
    voices_.erase(victim);
  }
  Voice v;
  v.id = ++lastId_;
  if (v.id == 0) v.id = ++lastId_;  // after wrapping, skip the "no voice" id
  v.clip = c;
  v.params = sanitise(p);
  const double len = static_cast<double>(c->samples.size());
  double start = std::isfinite(startSeconds) ? std::max(0.0, startSeconds) * c->sampleRate : 0.0;
  if (start >= len) {
    if (!v.params.loop) return 0;  // nothing left to hear
    start = std::fmod(start, len);
  }
  v.pos = start;
  // Starting at the full gain keeps the first block from fading in and softening the clip's
  // attack.
  v.appliedGain = v.params.volume * master_;
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

void Mixer::stop(VoiceId id) {
  std::lock_guard lk(m_);
  std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
}

void Mixer::stopAll() {
  std::lock_guard lk(m_);
  voices_.clear();
}

bool Mixer::playing(VoiceId id) const {
  std::lock_guard lk(m_);
  return id != 0 && std::any_of(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
}

std::optional<VoiceState> Mixer::voice(VoiceId id) const {
  std::lock_guard lk(m_);
  for (auto& v : voices_)
    if (v.id == id) return VoiceState{v.id, v.clip->name, v.params, v.pos / v.clip->sampleRate};
  return std::nullopt;
}

std::vector<VoiceState> Mixer::voices() const {
  std::lock_guard lk(m_);
  std::vector<VoiceState> out;
  out.reserve(voices_.size());
  for (auto& v : voices_) out.push_back(VoiceState{v.id, v.clip->name, v.params, v.pos / v.clip->sampleRate});
  return out;
}

bool Mixer::setParams(VoiceId id, const VoiceParams& p) {
  std::lock_guard lk(m_);
  for (auto& v : voices_)
    if (v.id == id) {
      v.params = sanitise(p);
      return true;
    }
  return false;
}

void Mixer::setMasterVolume(float v) {
  std::lock_guard lk(m_);
  master_ = clampUnit(v);
}

float Mixer::masterVolume() const {
  std::lock_guard lk(m_);
  return master_;
}

void Mixer::setPaused(bool on) {
  std::lock_guard lk(m_);
  paused_ = on;
}

bool Mixer::paused() const {
  std::lock_guard lk(m_);
  return paused_;
}

// Clip samples per output frame: a 22050 Hz clip on a 44100 Hz output at pitch 1 moves 0.5 samples
// a frame.
double Mixer::step(const Voice& v) const { return double(v.clip->sampleRate) / rate_ * v.params.pitch; }

bool Mixer::move(Voice& v, double frames) const {
  const double len = static_cast<double>(v.clip->samples.size());
  v.pos += step(v) * frames;
  if (v.pos < len) return true;
  if (!v.params.loop) return false;
  // fmod keeps the overshoot, even across several loops: with 100 samples, position 250 becomes
  // 50.
  v.pos = std::fmod(v.pos, len);
  return true;
}

void Mixer::advance(int64_t frames) {
  if (frames <= 0) return;
  std::lock_guard lk(m_);
  if (paused_) return;
  std::erase_if(voices_, [&](Voice& v) {
    // Matches the gain render would have reached, so a later switch to render starts without a
    // stale ramp.
    v.appliedGain = v.params.volume * master_;
    return !move(v, static_cast<double>(frames));
  });
}

void Mixer::render(int16_t* out, int frames, int channels) {
  if (frames <= 0 || channels <= 0) return;
  std::unique_lock lk(m_);
  if (paused_) {
    std::fill(out, out + static_cast<size_t>(frames) * channels, int16_t(0));
    return;
  }
  scratch_.assign(static_cast<size_t>(frames), 0.0f);
  // Each voice enters with pos below len, which makes s[idx] valid: play refuses empty clips and
  // wraps or rejects the start, and every move restores the rule.
  std::erase_if(voices_, [&](Voice& v) {
    const std::vector<float>& s = v.clip->samples;
    const size_t len = s.size();
    const double st = step(v);
    // Volume changes ramp over the block instead of jumping (no clicks).
    const float target = v.params.volume * master_;
    const float g0 = v.appliedGain;
    const float dg = (target - g0) / frames;
    for (int i = 0; i < frames; ++i) {
      const size_t idx = static_cast<size_t>(v.pos);
      const float fr = static_cast<float>(v.pos - idx);
      // The last sample blends into the first one for a loop and into silence for a one-shot
      // voice.
      const size_t nxt = idx + 1 < len ? idx + 1 : (v.params.loop ? 0 : idx);
      const float a = s[idx], b = nxt == idx && !v.params.loop ? 0.0f : s[nxt];
      // Using i + 1 lands exactly on the target in the last frame: from 0.2 to 1.0 over 4 frames
      // the gains are 0.4, 0.6, 0.8 and 1.0.
      scratch_[i] += (g0 + dg * (i + 1)) * (a + (b - a) * fr);
      v.pos += st;
      if (v.pos >= len) {
        if (!v.params.loop) return true;
        v.pos = std::fmod(v.pos, double(len));
      }
    }
    v.appliedGain = target;
    return false;
  });
  for (int i = 0; i < frames; ++i) {
    // The sum of several voices can pass full scale, and without the clamp it would not fit in 16
    // bits.
    float x = std::clamp(scratch_[i], -1.0f, 1.0f);
    auto q = static_cast<int16_t>(std::lrint(x * 32767.0f));
    for (int ch = 0; ch < channels; ++ch) out[static_cast<size_t>(i) * channels + ch] = q;
  }
}

}  // namespace eng
