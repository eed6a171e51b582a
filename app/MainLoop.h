#pragma once
// One frame of the game loop: a changed file, the waiting window events, fixed steps,
// the frame update, world and interface drawing, and a garbage-collection step
// every two seconds. Frame times come from the caller, so tests can drive it.

#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Event.hpp>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/FixedStepper.h"
#include "base/Time.h"

namespace sf {
class RenderWindow;
}  // namespace sf
class FileWatcher;
class Overlay;
class SaveStore;
class ScriptManager;
class StateManager;

// The interface view maps one unit to a pixel from the top-left corner; the world
// view keeps its centre and height and follows the window's aspect ratio.
void FitViews(sf::Vector2u windowSize, sf::View& uiView, sf::View& worldView);

class MainLoop {
 public:
  static constexpr Timespan kTickLength{15000000};
  static constexpr Timespan kCollectionInterval{2000000000};
  // A bound on the events one frame takes, only for a source that never runs dry; the
  // window's queue of events empties long before it.
  static constexpr std::size_t kMaxEventsPerFrame = 10000;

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
  SaveStore* saved =
      nullptr;  // written at the end of a frame that changed it; not owned, may be null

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
  std::vector<sf::Event> waiting;  // this frame's events, kept for its capacity
};
