#pragma once
// An application state: the main loop hands it every event, step, update and
// drawing pass before the script hooks see them.

#include "base/Time.h"

namespace sf {
class Event;
class RenderTarget;
}  // namespace sf

class StateManager;

class IState {
 public:
  virtual ~IState() = default;
  virtual void OnEnter(sf::RenderTarget* /*target*/) {}
  virtual void OnLeave(sf::RenderTarget* /*target*/) {}
  virtual void OnEvent(const sf::Event& event) = 0;
  virtual void Tick(const Timespan& step) = 0;
  virtual void Update(const Timespan& elapsed) = 0;
  virtual void Draw(sf::RenderTarget* target) = 0;
  virtual void DrawUI(sf::RenderTarget* target) = 0;

  StateManager* manager = nullptr;  // set each time the state is made current
};
