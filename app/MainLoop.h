#pragma once
// One frame of the game loop: a changed file, one window event, fixed steps,
// the frame update, world and interface drawing, and a garbage-collection step
// every two seconds. Frame times come from the caller, so tests can drive it.

#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>
#include <functional>
#include <string>

#include "base/Time.h"

namespace sf {
class Event;
class RenderWindow;
}  // namespace sf
class FileWatcher;
class Overlay;
class ScriptManager;
class StateManager;

// Turns real elapsed time into whole fixed steps, carrying the remainder.
class FixedStepper {
 public:
  // A frame runs at most this many steps; the whole steps beyond are dropped. Without a
  // bound, steps slower than their length (a level whose scripts load it again and again)
  // owe more steps each frame than the frame can pay, and the game stops answering.
  static constexpr int kMaxStepsPerFrame = 8;

  explicit FixedStepper(Timespan tickLength) : tickLength(tickLength) {}
  // The elapsed time of a new frame.
  void Add(Timespan elapsed) {
    accumulator += elapsed;
    stepsThisFrame = 0;
  }
  // Consumes one step when enough time has accumulated and the frame has steps left.
  bool Step() {
    if (accumulator < tickLength) return false;
    if (stepsThisFrame == kMaxStepsPerFrame) {
      accumulator %= tickLength.count();
      return false;
    }
    ++stepsThisFrame;
    accumulator -= tickLength;
    return true;
  }
  void Reset() {
    accumulator = Timespan::zero();
    stepsThisFrame = 0;
  }
  Timespan Accumulated() const { return accumulator; }
  Timespan TickLength() const { return tickLength; }

 private:
  Timespan tickLength;
  Timespan accumulator{0};
  int stepsThisFrame = 0;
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
  // What the game does with a written file before the loop's own rule (reload it when it
  // is a loaded script): true when the game took care of it. Files that went away from
  // the watched folder go to removedFile. Either may be empty.
  std::function<bool(const std::string&)> changedFile;
  std::function<void(const std::string&)> removedFile;
  Overlay* overlay = nullptr;  // drawn over everything; not owned, may be null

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
