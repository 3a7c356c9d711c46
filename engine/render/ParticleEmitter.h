// Simple CPU particles for the implements' working effects: dust behind a
// plough, spray mist, falling seeds, chaff from a harvester, exhaust smoke.
// Particles leave the object's position, move in world space, and fade out.
// The render system advances them with game time (they stand still while
// the game is paused) and only when it draws, so headless runs pay nothing.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/FrameScene.h"

namespace eng {

enum class ParticleKind { Dust, Spray, Seeds, Chaff, Smoke, Count };

class ParticleEmitter : public Component {
 public:
  ParticleKind kind = ParticleKind::Dust;  // content: "dust", "spray", "seeds", "chaff", "smoke"
  bool emitting = true;
  float rate = 0;         // particles per second; 0 uses the kind's own rate
  float sizeScale = 1;    // multiplies the kind's particle size
  Vec4 tint{1, 1, 1, 1};  // multiplies the kind's colour

  static constexpr size_t kMaxParticles = 400;

  // Advances by dt game seconds, emitting from the given world transform.
  void simulate(float dt, const Mat4& world);
  void appendTo(std::vector<FrameParticle>& out) const;
  size_t liveCount() const { return particles_.size(); }

 private:
  struct Particle {
    Vec3 pos, vel;
    float age, life, size0, size1;
  };
  std::vector<Particle> particles_;
  float carry_ = 0;  // fractional particle owed from the last step
  uint32_t seed_ = 12345;
  float random();  // 0..1
};

}  // namespace eng
