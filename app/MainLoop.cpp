/*
 * Runs the game one frame at a time on clock values passed in by the caller. Begin sets the
 * reference time and must come before the first Frame, which measures its elapsed time from there.
 * Frame takes file changes and events first, then the fixed steps, the update and the drawing, so
 * a reload or a key press is handled before that frame's picture is made. From the steps on, the
 * current state goes first in each phase and the matching script hook follows.
 */
#include "app/MainLoop.h"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Mouse.hpp>
#include <string>

#include "app/ApplicationHooks.h"
#include "app/Overlay.h"
#include "base/Log.h"
#include "base/ScriptName.h"
#include "script/host/ScriptManager.h"
#include "state/StateManager.h"
#include "storage/SaveStore.h"
#include "watch/FileWatcher.h"

void FitViews(sf::Vector2u windowSize, sf::View& uiView, sf::View& worldView) {
  const float w = static_cast<float>(windowSize.x);
  const float h = static_cast<float>(windowSize.y);
  uiView.setSize(w, h);
  uiView.setCenter(w * 0.5f, h * 0.5f);
  const float height = worldView.getSize().y;
  // The height stays and the width follows: an 800 by 400 window with a world height of 10 shows
  // 800 / 400 * 10 = 20 units across.
  worldView.setSize(w / h * height, height);
}

MainLoop::MainLoop(sf::RenderWindow& target, StateManager& stateManager,
                   ScriptManager& scriptManager, FileWatcher& fileWatcher)
    : window(target), states(stateManager), scripts(scriptManager), watcher(fileWatcher) {
  pollEvent = [this](sf::Event& event) { return window.pollEvent(event); };
}

void MainLoop::Begin(Timestamp now) {
  stepper.Reset();
  last = now;
  nextCollection = now + kCollectionInterval;
}

void MainLoop::Frame(Timestamp now) {
  const Timespan elapsed = now - last;
  stepper.Add(elapsed);
  last = now;

  HandleChangedFile();

  // Every event waiting when the frame starts, in order. Events that come while these are
  // handled wait for the next frame, so slow handlers cannot keep a frame from ending.
  waiting.clear();
  sf::Event event;
  while (waiting.size() < kMaxEventsPerFrame && pollEvent(event)) waiting.push_back(event);
  for (const sf::Event& e : waiting) {
    HandleEvent(e);
    if (e.type == sf::Event::Closed) break;  // the loop ends with this frame
  }

  IState* state = states.current;
  // Starting with nothing carried, a 40 ms frame runs two 15 ms steps and keeps 10 ms. A 200 ms
  // frame runs the limit of eight (120 ms); of the 80 ms left, 75 are dropped and 5 kept. The
  // state is read anew on every step, so a switch made in one step counts in the next.
  while (stepper.Step()) {
    if ((state = states.current)) state->Tick(kTickLength);
    scripts.Hooks().Call(kTickHook, kTickLength);
  }

  // The update gets the whole elapsed time once, even when the steps dropped part of it.
  if ((state = states.current)) state->Update(elapsed);
  scripts.Hooks().Call(kUpdateHook, elapsed);

  sf::RenderTarget* target = &window;
  window.clear(sf::Color(0, 0, 0, 255));
  window.setView(worldView);
  if ((state = states.current)) state->Draw(target);
  states.target = target;
  scripts.Hooks().Call(kDrawHook, states.target);

  // A view set while drawing the world stays for the next frames; the interface's does not.
  worldView = window.getView();
  window.setView(uiView);
  if ((state = states.current)) state->DrawUI(target);
  states.target = target;
  scripts.Hooks().Call(kDrawUIHook, states.target);

  if (overlay) overlay->Draw(window, now);

  window.display();
  scripts.Faults().Flush(now);

  if (nextCollection < now) {
    if (AngelScript::asIScriptEngine* engine = scripts.GetEngine())
      engine->GarbageCollect(AngelScript::asGC_ONE_STEP, 1);
    // Counted from now, not from the time it was due: a collection due at 2.0 s and reached at 2.5
    // s puts the next at 4.5 s, so a long stall costs one step, not several.
    nextCollection = now + kCollectionInterval;
  }

  // Last, so that whatever the frame's scripts stored is on disk before the next frame.
  if (saved) saved->Flush();
}

void MainLoop::HandleChangedFile() {
  std::string path;
  if (watcher.Poll(path)) {
    Log::Out() << path << " was modified!" << std::endl;
    // A true answer skips only the direct reload; scripts that include the file are still loaded
    // again below.
    const bool taken = changedFile && changedFile(path);
    if (!taken) {
      const ScriptName changed(path);
      if (scripts.Modules().IsLoaded(changed)) scripts.LoadFromFile(changed);
    }
    // An included file is part of every script that includes it.
    for (const ScriptName& script : scripts.Modules().ModulesIncluding(path))
      scripts.LoadFromFile(script);
  }
  if (watcher.PollRemoved(path) && removedFile) removedFile(path);
}

// Closed and Resized end here; the overlay, the state and the hooks do not get them.
void MainLoop::HandleEvent(const sf::Event& event) {
  switch (event.type) {
    case sf::Event::Closed:
      window.close();
      return;
    case sf::Event::Resized:
      // Changes only the stored views; Frame hands them to the window when it draws.
      FitViews(window.getSize(), uiView, worldView);
      return;
    default:
      break;
  }
  if (overlay) overlay->OnEvent(event);
  if (IState* state = states.current) state->OnEvent(event);
  switch (event.type) {
    case sf::Event::TextEntered:
      scripts.Hooks().Call(kTextEnteredHook, event.text.unicode);
      break;
    case sf::Event::KeyPressed:
    case sf::Event::KeyReleased:
      scripts.Hooks().Call(kKeyboardKeyHook, event.key.code, event.type == sf::Event::KeyPressed);
      break;
    case sf::Event::MouseButtonPressed:
    case sf::Event::MouseButtonReleased:
      scripts.Hooks().Call(kMouseButtonHook,
                           sf::Vector2f(static_cast<float>(event.mouseButton.x),
                                        static_cast<float>(event.mouseButton.y)),
                           event.mouseButton.button, event.type == sf::Event::MouseButtonPressed);
      break;
    case sf::Event::MouseMoved:
      // The position is asked for now, not taken from the event, so several moves waiting in one
      // frame report where the mouse is when each is handled.
      scripts.Hooks().Call(kMouseMovedHook, sf::Vector2f(sf::Mouse::getPosition(window)));
      break;
    case sf::Event::JoystickButtonPressed:
    case sf::Event::JoystickButtonReleased:
      scripts.Hooks().Call(kJoystickButtonHook, event.joystickButton.joystickId,
                           event.joystickButton.button,
                           event.type == sf::Event::JoystickButtonPressed);
      break;
    case sf::Event::JoystickMoved:
      scripts.Hooks().Call(kJoystickMovedHook, event.joystickMove.joystickId,
                           event.joystickMove.axis, event.joystickMove.position);
      break;
    default:
      break;
  }
}
