#pragma once
// One frame of the game loop: a changed file, one window event, fixed steps,
// the frame update, world and interface drawing, and a garbage-collection step
// every two seconds. Frame times come from the caller, so tests can drive it.

#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>
#include <functional>

#include "base/Time.h"

namespace sf {
class Event;
class RenderWindow;
}  // namespace sf
class FileWatcher;
class ScriptManager;
class StateManager;

// Turns real elapsed time into whole fixed steps, carrying the remainder.
class FixedStepper {
 public:
  explicit FixedStepper(Timespan tickLength) : tickLength(tickLength) {}
  void Add(Timespan elapsed) { accumulator += elapsed; }
  // Consumes one step when enough time has accumulated; no limit per frame.
  bool Step() {
    if (accumulator < tickLength) return false;
    accumulator -= tickLength;
    return true;
  }
  void Reset() { accumulator = Timespan::zero(); }
  Timespan Accumulated() const { return accumulator; }
  Timespan TickLength() const { return tickLength; }

 private:
  Timespan tickLength;
  Timespan accumulator{0};
};

// The interface view maps one unit to a pixel from the top-left corner; the world
// view keeps its centre and height and follows the window's aspect ratio.
void FitViews(sf::Vector2u windowSize, sf::View& uiView, sf::View& worldView);

class MainLoop {
 public:
  static constexpr Timespan kTickLength{15000000};
  static constexpr Timespan kCollectionInterval{2000000000};

  MainLoop(sf::RenderWindow& window, StateManager& states, ScriptManager& scripts,
           FileWatcher& watcher);

  // Starts the step and collection clocks at `now`.
  void Begin(Timestamp now);
  void Frame(Timestamp now);

  sf::View worldView;
  sf::View uiView;
  // Where events come from; the window by default.
  std::function<bool(sf::Event&)> pollEvent;

 private:
  void HandleChangedFile();
  void HandleEvent(const sf::Event& event);

  sf::RenderWindow& window;  // services, owned by the application registry
  StateManager& states;
  ScriptManager& scripts;
  FileWatcher& watcher;
  FixedStepper stepper{kTickLength};
  Timestamp last;
  Timestamp nextCollection;
};
