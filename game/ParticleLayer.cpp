/*
 * Keeps a bounded list of particles: Emit appends one, Update ages, moves and drops them, and Draw
 * turns those left into one vertex array for a single draw call. Each particle points at the
 * ParticleKind it was emitted with, so a kind has to outlive its particles; TrackMark does, being
 * a global. Calling Update before Draw keeps the fade within its range, since it removes particles
 * older than their lifetime.
 */
#include "game/ParticleLayer.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <cmath>

const ParticleKind TrackMark{
    4000000000LL, {4.0f, 2.0f}, sf::Color(64, 64, 64, 197), sf::Color(64, 64, 64, 0), {0.0f, 0.0f},
    0.0f,         0.0f};

namespace {

constexpr float kHalfPi = 1.5707964f;

// Halfway through a track mark's life alpha runs from 197 toward 0 as (0 - 197) * 0.5 + 197 =
// 98.5, stored as 98.
sf::Uint8 Blend(sf::Uint8 start, sf::Uint8 end, float f) {
  // Truncated toward zero, low 8 bits kept.
  const int value = static_cast<int>((static_cast<float>(end) - static_cast<float>(start)) * f +
                                     static_cast<float>(start));
  return static_cast<sf::Uint8>(value & 0xFF);
}

}  // namespace

void ParticleLayer::Emit(const sf::Vector2f& position, const sf::Vector2f& velocity,
                         float rotation) {
  if (particles.size() >= kCapacity) return;
  particles.push_back(Particle{&TrackMark, 0, position, velocity, rotation});
}

void ParticleLayer::Update(const Timespan& elapsed) {
  const float s = static_cast<float>(elapsed.count()) / 1e9f;
  // Survivors are shifted down in place. kept never passes i, so no particle is overwritten before
  // it has been handled.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < particles.size(); ++i) {
    Particle& p = particles[i];
    const ParticleKind& kind = *p.kind;
    p.age += elapsed.count();
    p.rotation += kind.spin * s;
    p.velocity += kind.acceleration * s;
    // A zero-length update would divide by zero; it leaves the velocity alone.
    if (kind.drag != 0.0f && s != 0.0f) p.velocity *= 1.0f / kind.drag / s;
    p.position += p.velocity * s;
    if (p.age > kind.lifetime) continue;
    if (kept != i) particles[kept] = p;
    ++kept;
  }
  particles.resize(kept);
}

void ParticleLayer::Draw(sf::RenderTarget& target) const {
  sf::VertexArray quads(sf::Quads, particles.size() * 4);
  for (std::size_t i = 0; i < particles.size(); ++i) {
    const Particle& p = particles[i];
    const ParticleKind& kind = *p.kind;
    const float f = (static_cast<float>(p.age) / 1e9f) / (static_cast<float>(kind.lifetime) / 1e9f);
    const sf::Color colour(Blend(kind.startColour.r, kind.endColour.r, f),
                           Blend(kind.startColour.g, kind.endColour.g, f),
                           Blend(kind.startColour.b, kind.endColour.b, f),
                           Blend(kind.startColour.a, kind.endColour.a, f));
    const float r = p.rotation;
    const sf::Vector2f a = kind.halfSize.x * sf::Vector2f(std::cos(r), std::sin(r));
    const sf::Vector2f b =
        kind.halfSize.y * sf::Vector2f(std::cos(r - kHalfPi), std::sin(r - kHalfPi));
    // The corners go round the outline, as sf::Quads needs. With rotation 0, a is (4, 0) and b is
    // (0, -2), giving offsets (-4, 2), (4, 2), (4, -2), (-4, -2).
    const sf::Vector2f corners[4] = {p.position - b - a, p.position - b + a, p.position + b + a,
                                     p.position + b - a};
    for (int c = 0; c < 4; ++c) quads[i * 4 + c] = sf::Vertex(corners[c], colour);
  }
  target.draw(quads, sf::RenderStates::Default);
}
