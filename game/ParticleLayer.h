#pragma once
// Short-lived coloured rectangles that move, fade and disappear on their own: the
// robot's track marks.

#include <SFML/Graphics/Color.hpp>
#include <SFML/System/Vector2.hpp>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Time.h"

namespace sf {
class RenderTarget;
}

// What the particles of one kind share.
struct ParticleKind {
  std::int64_t lifetime;      // nanoseconds; a particle older than this goes
  sf::Vector2f halfSize;      // along the particle's direction (x) and across it (y)
  sf::Color startColour;      // at age 0
  sf::Color endColour;        // at the end of the lifetime
  sf::Vector2f acceleration;  // added to the velocity, per second
  float drag;                 // 0: none; else the velocity is multiplied by 1 / (drag × s)
  float spin;                 // radians per second
};

struct Particle {
  const ParticleKind* kind;
  std::int64_t age;  // nanoseconds
  sf::Vector2f position;
  sf::Vector2f velocity;  // units per second
  float rotation;         // radians
};

// A dark grey rectangle 8 units long and 4 wide, fading out over four seconds.
extern const ParticleKind TrackMark;

class ParticleLayer {
 public:
  // The bound keeps the per-frame cost fixed: emission beyond it is dropped.
  static constexpr std::size_t kCapacity = 512;

  ParticleLayer() { particles.reserve(kCapacity); }

  // Appends a track mark of age 0, unless the layer is full.
  void Emit(const sf::Vector2f& position, const sf::Vector2f& velocity, float rotation);
  // Ages and moves every particle; those past their lifetime go, the rest keep order.
  void Update(const Timespan& elapsed);
  // One quad per particle, in layer order, with default render states.
  void Draw(sf::RenderTarget& target) const;

  const std::vector<Particle>& Particles() const { return particles; }

 private:
  std::vector<Particle> particles;  // in emission order
};
