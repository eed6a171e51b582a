// The game state's drawing: the world with the end sequence, and the interface.
#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/GameState.h"

namespace {

constexpr float kCameraDrift = 0.001f;  // of the way to the robot, each frame

sf::Vector2f CentreOf(const sf::FloatRect& bounds) {
  return sf::Vector2f(bounds.left + bounds.width / 2.0f, bounds.top + bounds.height / 2.0f);
}

}  // namespace

// The zoom needs T > 0: a frame drawn after the timer ran out, before the step that ends
// the level, keeps the view as it is.
void ApplyEndSequence(sf::View& view, float secondsLeft) {
  if (!(secondsLeft > 0.0f)) return;
  view.zoom(5.0f / (2.0f * secondsLeft));
  view.rotate((5.0f - 2.0f * secondsLeft) * 22.5f);
}

void UndoEndSequence(sf::View& view, float secondsLeft) {
  if (!(secondsLeft > 0.0f)) return;
  view.zoom(2.0f * secondsLeft / 5.0f);
  view.rotate((2.0f * secondsLeft - 5.0f) * 22.5f);
}

sf::Uint8 EndFadeAlpha(float secondsLeft) {
  const auto level = static_cast<std::int32_t>(secondsLeft / GameState::kEndDuration * 255.0f);
  // The wrapped rule gives 0 when the truncated level reaches 0 and small values past
  // the end: the last frames would flash the scene. They stay black.
  if (level <= 0) return 255;
  return static_cast<sf::Uint8>(static_cast<std::uint32_t>(-level) & 0xFFu);
}

void GameState::Draw(sf::RenderTarget* target) {
  sf::View view = target->getView();
  view.move((level.robot.getPosition() - view.getCenter()) * kCameraDrift);
  if (ending) ApplyEndSequence(view, endTimer);
  target->setView(view);
  target->clear(level.clearColour);

  level.DrawBoard(*target);
  tracks.Draw(*target);
  {
    Busy walk(*this);
    level.DrawEntities(*target);
  }

  if (ending) {
    // The view the main loop keeps is the drifted one, without the sequence's change.
    UndoEndSequence(view, endTimer);
    target->setView(view);
    sf::RectangleShape fade(view.getSize());
    fade.setOrigin(view.getSize() / 2.0f);
    fade.setPosition(view.getCenter());
    fade.setFillColor(sf::Color(0, 0, 0, EndFadeAlpha(endTimer)));
    target->draw(fade, sf::RenderStates::Default);
  }
  RunPendingLoad();
}

// The interface's right column, 120 pixels wide: the ball and the beat's bar on top,
// the typed input below them, then the history, so that no two of them overlap.
namespace {

constexpr float kColumn = 120.0f;
constexpr float kBarTop = 30.0f;
constexpr float kBarWidth = 100.0f;
constexpr float kInputCentre = 58.0f;
constexpr float kHistoryTop = 88.0f;
const sf::Color kLate(255, 170, 60);

}  // namespace

void GameState::DrawUI(sf::RenderTarget* target) {
  const float w = target->getView().getSize().x;
  DrawBeat(*target, w);
  DrawTyped(*target, w);
}

void GameState::DrawBeat(sf::RenderTarget& target, float w) const {
  if (flash > 0.0f) {
    // The beat itself: the column's top lights up, fading as the flash runs out.
    sf::RectangleShape glow(sf::Vector2f(kColumn, kBarTop + 10.0f));
    glow.setPosition(w - kColumn, 0.0f);
    const sf::Color c = beat.FlashHeld() ? kLate : sf::Color(255, 255, 255);
    glow.setFillColor(sf::Color(c.r, c.g, c.b, static_cast<sf::Uint8>(150.0f * flash)));
    target.draw(glow);
  }

  sf::CircleShape ball(10.0f, 30);
  ball.setPosition(w - 25.0f - beatProgress * 100.0f * ballDirection - ballOffset, 5.0f);
  // Round in mid-swing, tall and narrow at either end.
  const float a = std::fabs(0.5f - beatProgress);
  ball.setScale((1.0f - a) * 0.5f, a + 0.5f);
  target.draw(ball);

  // The time left of the beat, as a bar that empties toward its left end; the last
  // quarter is the late window, where a key waits for a second one past the beat.
  const float left = w - kColumn + (kColumn - kBarWidth) / 2.0f;
  const float late = static_cast<float>(static_cast<double>(beat.LateWindow().count()) /
                                        static_cast<double>(beat.Period().count())) *
                     kBarWidth;
  sf::RectangleShape frame(sf::Vector2f(kBarWidth, 6.0f));
  frame.setPosition(left, kBarTop);
  frame.setFillColor(sf::Color(60, 66, 80));
  target.draw(frame);
  const float remaining = std::min(1.0f, std::max(0.0f, 1.0f - beatProgress));
  sf::RectangleShape bar(sf::Vector2f(remaining * kBarWidth, 6.0f));
  bar.setPosition(left, kBarTop);
  bar.setFillColor(remaining * kBarWidth <= late ? kLate : sf::Color(235, 240, 250));
  target.draw(bar);
  // The late window stays marked under the bar's left end.
  sf::RectangleShape zone(sf::Vector2f(late, 2.0f));
  zone.setPosition(left, kBarTop + 7.0f);
  zone.setFillColor(kLate);
  target.draw(zone);
}

void GameState::DrawTyped(sf::RenderTarget& target, float w) const {
  if (!font) return;
  const float centre = w - kColumn / 2.0f;
  const float room = kColumn - 10.0f;
  if (ignoredCue > 0.0f) {
    sf::Text cue("level done:\nkeys ignored", *font, 13);
    cue.setFillColor(kLate);
    cue.setOrigin(CentreOf(cue.getLocalBounds()));
    cue.setPosition(centre, kInputCentre);
    target.draw(cue);
  } else if (const std::string& input = beat.Keys(); !input.empty()) {
    // Long input keeps its newest keys in sight at a size that fits the column.
    sf::Text text(input, *font, 30);
    std::string shown = input;
    while (text.getLocalBounds().width > room && shown.size() > 1) {
      if (text.getCharacterSize() > 18) {
        text.setCharacterSize(text.getCharacterSize() - 2);
      } else {
        shown.erase(0, 1);
        text.setString("..." + shown);
      }
    }
    text.setFillColor(beat.Held() ? kLate : sf::Color::White);
    text.setOrigin(CentreOf(text.getLocalBounds()));
    text.setPosition(centre, kInputCentre);
    target.draw(text);
  }

  // The last commands, newest first, fading but never below a legible alpha.
  sf::Text text("", *font, 14);
  float y = kHistoryTop;
  sf::Uint8 alpha = 255;
  for (const std::string& name : history) {
    text.setString(name);
    text.setOrigin(CentreOf(text.getLocalBounds()));
    text.setPosition(centre, y);
    text.setFillColor(sf::Color(255, 255, 255, alpha));
    target.draw(text);
    alpha = static_cast<sf::Uint8>(alpha - 30);
    y += 20.0f;
  }
}
