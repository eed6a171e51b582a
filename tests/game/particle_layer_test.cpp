/*
 * Checks how a particle layer stores, ages, moves and draws its marks. Emit takes a position, a
 * velocity and a rotation, Update advances age and position and drops what has expired, and Draw
 * paints what is left. The first tests look only at the particle list; the ParticleDrawing tests
 * render to a texture and read pixels, so they need a display.
 */
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <cstdlib>

#include "game/ParticleLayer.h"

namespace {

// Time spans count nanoseconds.
constexpr Timespan kSecond{1000000000};

TEST(ParticleLayer, HoldsAtMost512AndTakesMoreOnceTheOldestExpire) {
  ParticleLayer layer;
  // The x position serves as a serial number, so the checks can tell which particles were kept.
  for (int i = 0; i < 512; ++i) layer.Emit({static_cast<float>(i), 0.0f}, {0.0f, 0.0f}, 0.0f);
  // The 513th is dropped and does not push out an older one, so the last is still number 511.
  layer.Emit({-1.0f, 0.0f}, {0.0f, 0.0f}, 0.0f);
  ASSERT_EQ(layer.Particles().size(), 512u);
  EXPECT_FLOAT_EQ(layer.Particles().back().position.x, 511.0f);

  layer.Update(3 * kSecond);
  layer.Emit({1000.0f, 0.0f}, {0.0f, 0.0f}, 0.0f);  // still full
  EXPECT_EQ(layer.Particles().size(), 512u);
  // Had the mark emitted at 3 s been taken, it would be just over 1 s old now and the list would
  // not be empty.
  layer.Update(kSecond + Timespan(1));  // the first 512 are past 4 s now
  EXPECT_TRUE(layer.Particles().empty());
  layer.Emit({7.0f, 0.0f}, {0.0f, 0.0f}, 0.0f);
  EXPECT_EQ(layer.Particles().size(), 1u);
}

// After 2 s + 2 s the first mark is exactly 4 s old and stays, since only a greater age expires.
// One nanosecond later it goes, and the two younger ones keep their order.
TEST(ParticleLayer, AParticleOfExactlyItsLifetimeStaysAndExpiredOnesCloseUpInOrder) {
  ParticleLayer layer;
  layer.Emit({1.0f, 0.0f}, {0.0f, 0.0f}, 0.0f);
  layer.Update(2 * kSecond);
  layer.Emit({2.0f, 0.0f}, {0.0f, 0.0f}, 0.0f);
  layer.Emit({3.0f, 0.0f}, {0.0f, 0.0f}, 0.0f);
  layer.Update(2 * kSecond);
  ASSERT_EQ(layer.Particles().size(), 3u);
  EXPECT_EQ(layer.Particles()[0].age, 4000000000LL);
  layer.Update(Timespan(1));
  ASSERT_EQ(layer.Particles().size(), 2u);
  EXPECT_FLOAT_EQ(layer.Particles()[0].position.x, 2.0f);
  EXPECT_FLOAT_EQ(layer.Particles()[1].position.x, 3.0f);
}

TEST(ParticleLayer, ParticlesMoveByTheirVelocity) {
  ParticleLayer layer;
  // Velocity is in units per second: half a second at (10, -4) moves the mark by (5, -2).
  layer.Emit({0.0f, 0.0f}, {10.0f, -4.0f}, 0.5f);
  layer.Update(Timespan(500000000));
  const Particle& p = layer.Particles()[0];
  EXPECT_FLOAT_EQ(p.position.x, 5.0f);
  EXPECT_FLOAT_EQ(p.position.y, -2.0f);
  EXPECT_FLOAT_EQ(p.rotation, 0.5f);  // a track mark does not spin
}

class ParticleDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so no render target is used without
    // a display.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    ASSERT_TRUE(target.create(128, 64));
    target.clear(sf::Color::White);
  }
  // The texture holds the drawing only after display(), so that call must come before the copy.
  sf::Image Render(const ParticleLayer& layer) {
    layer.Draw(target);
    target.display();
    return target.getTexture().copyToImage();
  }
  sf::RenderTexture target;
};

TEST_F(ParticleDrawing, AMarkCoversEightByFourUnitsAroundItsPosition) {
  ParticleLayer layer;
  layer.Emit({100.0f, 50.0f}, {0.0f, 0.0f}, 0.0f);
  const sf::Image image = Render(layer);
  // Age 0: (64, 64, 64, 197) over white.
  const sf::Color inside = image.getPixel(100, 50);
  // Blending gives 64 x 197 / 255 = 49 from the mark and 58 from the white below, together 107;
  // the tolerance of 2 allows for rounding.
  EXPECT_NEAR(inside.r, 64 * 197 / 255 + 255 * 58 / 255, 2);
  // The covered pixels run from x 96 to 103 and y 48 to 51. These are the four corners, and the
  // next loop probes one pixel beyond each side.
  for (unsigned x : {96u, 103u})
    for (unsigned y : {48u, 51u}) EXPECT_EQ(image.getPixel(x, y), inside) << x << "," << y;
  for (auto [x, y] : {std::pair{95u, 50u}, {104u, 50u}, {100u, 47u}, {100u, 52u}})
    EXPECT_EQ(image.getPixel(x, y), sf::Color::White) << x << "," << y;
}

TEST_F(ParticleDrawing, AMarkFadesWithAgeAndIsDrawnAlongItsRotation) {
  ParticleLayer layer;
  layer.Emit({20.0f, 20.0f}, {0.0f, 0.0f}, 1.5707964f);  // along y: 4 wide, 8 tall
  layer.Update(2 * kSecond);
  // Over a transparent target the blended alpha is the mark's own.
  target.clear(sf::Color::Transparent);
  const sf::Image image = Render(layer);
  // Alpha 98 = (0 - 197) x 0.5 + 197, truncated.
  EXPECT_EQ(image.getPixel(20, 20).a, 98);
  // Turned, the mark covers x 18 to 21 and y 16 to 23. Unturned it would miss (20, 16) and cover
  // (23, 20), so these probes catch a lost rotation.
  EXPECT_EQ(image.getPixel(20, 16).a, 98);
  EXPECT_EQ(image.getPixel(20, 14).a, 0);
  EXPECT_EQ(image.getPixel(23, 20).a, 0);
}

}  // namespace
