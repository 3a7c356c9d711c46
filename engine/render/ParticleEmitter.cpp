#include "engine/render/ParticleEmitter.h"

#include <algorithm>

namespace eng {

namespace {
struct Preset {
  Vec4 color;
  float size0, size1;  // metres at birth and at death
  float life;          // seconds
  Vec3 velocity;       // object space: +Z forward, +Y up
  float spread;        // random part of the velocity, m/s
  float gravity;       // m/s^2 along world Y
  float rate;          // particles per second
};

const Preset& preset(ParticleKind k) {
  static const Preset p[] = {
      {{0.62f, 0.52f, 0.38f, 0.24f}, 0.5f, 2.4f, 1.8f, {0, 1.0f, -1.0f}, 0.8f, 0.2f, 30},   // dust: thin, spreading
      {{0.88f, 0.94f, 1.0f, 0.18f}, 0.2f, 0.9f, 0.9f, {0, -0.5f, 0}, 1.2f, -3.0f, 70},      // spray: a fine mist
      {{0.85f, 0.75f, 0.40f, 1.0f}, 0.07f, 0.07f, 0.6f, {0, -1.5f, 0}, 0.4f, -9.8f, 60},    // seeds
      {{0.90f, 0.80f, 0.45f, 0.8f}, 0.15f, 0.3f, 2.0f, {0, 2.5f, -1.5f}, 1.5f, -1.5f, 50},  // chaff
      {{0.25f, 0.25f, 0.25f, 0.45f}, 0.3f, 1.2f, 2.5f, {0, 1.8f, 0}, 0.3f, 0.4f, 20},       // smoke
  };
  return p[static_cast<size_t>(k) < std::size(p) ? static_cast<size_t>(k) : 0];
}
}  // namespace

float ParticleEmitter::random() {
  seed_ = seed_ * 1664525u + 1013904223u;
  return static_cast<float>(seed_ >> 8) / float(1u << 24);
}

void ParticleEmitter::simulate(float dt, const Mat4& world) {
  if (dt <= 0) return;
  dt = std::min(dt, 0.25f);  // a long stall does not fling particles across the field
  const Preset& p = preset(kind);
  for (auto& q : particles_) {
    q.age += dt;
    q.vel.y += p.gravity * dt;
    q.vel *= 1.0f - std::min(1.0f, 0.8f * dt);  // air drag
    q.pos += q.vel * dt;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& q) { return q.age >= q.life; }),
                   particles_.end());
  if (!emitting) {
    carry_ = 0;
    return;
  }
  float r = rate > 0 ? rate : p.rate;
  carry_ += r * dt;
  Vec3 origin(world[3]);
  glm::mat3 basis(world);
  for (int c0 = 0; c0 < 3; ++c0) {
    float len = glm::length(basis[c0]);
    if (len > 1e-6f) basis[c0] /= len;
  }
  while (carry_ >= 1.0f) {
    carry_ -= 1.0f;
    if (particles_.size() >= kMaxParticles) continue;
    Vec3 jitter(random() - 0.5f, random() - 0.5f, random() - 0.5f);
    Particle q;
    q.pos = origin + basis * (jitter * 0.3f);
    q.vel = basis * (p.velocity + jitter * 2.0f * p.spread);
    q.age = random() * dt;
    q.life = p.life * (0.75f + 0.5f * random());
    q.size0 = p.size0 * sizeScale;
    q.size1 = p.size1 * sizeScale;
    particles_.push_back(q);
  }
}

void ParticleEmitter::appendTo(std::vector<FrameParticle>& out) const {
  const Preset& p = preset(kind);
  Vec4 base = p.color * tint;
  for (auto& q : particles_) {
    float t = q.age / q.life;
    // In quickly, out slowly (squared), so a cloud thins away instead of popping.
    float out_ = 1.0f - (t - 0.1f) / 0.9f;
    float fade = t < 0.1f ? t / 0.1f : out_ * out_;
    out.push_back({q.pos, q.size0 + (q.size1 - q.size0) * t, Vec4(Vec3(base), base.a * fade)});
  }
}

}  // namespace eng
