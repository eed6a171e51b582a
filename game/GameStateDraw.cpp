// The game state's drawing: the world with the end sequence, and the interface.
#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>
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

void GameState::DrawUI(sf::RenderTarget* target) {
  const float w = target->getView().getSize().x;

  sf::CircleShape ball(10.0f, 30);
  ball.setPosition(w - 25.0f - beatProgress * 100.0f * ballDirection - ballOffset, 5.0f);
  // Round in mid-swing, tall and narrow at either end.
  const float a = std::fabs(0.5f - beatProgress);
  ball.setScale((1.0f - a) * 0.5f, a + 0.5f);
  target->draw(ball);

  if (!font) return;
  sf::Text text(input, *font, 30);
  text.setOrigin(CentreOf(text.getLocalBounds()));
  text.setPosition(w - 50.0f, text.getLocalBounds().height);
  target->draw(text);

  text.setCharacterSize(12);
  text.setPosition(w - 75.0f, 50.0f);
  for (const std::string& name : history) {
    text.setString(name);
    text.setOrigin(CentreOf(text.getLocalBounds()));
    target->draw(text);
    sf::Color colour = text.getFillColor();
    colour.a = static_cast<sf::Uint8>(colour.a - 50);
    text.setFillColor(colour);
    text.move(0.0f, text.getLocalBounds().height + 5.0f);
  }
}
