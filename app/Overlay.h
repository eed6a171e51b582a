#pragma once
// Something the main loop draws over everything else each frame (the error panel). It
// sees every window event first and takes none of them away from the game.

#include "base/Time.h"

namespace sf {
class Event;
class RenderTarget;
}  // namespace sf

class Overlay {
 public:
  virtual ~Overlay() = default;
  virtual void OnEvent(const sf::Event& event) = 0;
  // In the interface view, after the state and the "DrawUI" hook.
  virtual void Draw(sf::RenderTarget& target, Timestamp now) = 0;
};
