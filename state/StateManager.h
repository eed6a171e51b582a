#pragma once
// Owns the application's states and knows which one is current.

#include <algorithm>
#include <vector>

#include "state/IState.h"

class StateManager {
 public:
  StateManager() = default;
  StateManager(const StateManager&) = delete;
  StateManager& operator=(const StateManager&) = delete;
  ~StateManager();

  // Makes `next` current, taking ownership of it; the previous state is left and,
  // when discardCurrent, deleted before `next` is entered.
  void SetState(IState* next, bool discardCurrent);

  // Resumes the first owned state of type T, or creates one.
  template <typename T>
  void ChangeTo() {
    for (IState* state : states) {
      if (dynamic_cast<T*>(state)) {
        SetState(state, false);
        return;
      }
    }
    SetState(new T(), false);
  }

  IState* current = nullptr;           // owned through `states`
  sf::RenderTarget* target = nullptr;  // the window's render target; not owned
  std::vector<IState*> states;         // owned, in the order added

 private:
  bool Owns(IState* state) const {
    return std::find(states.begin(), states.end(), state) != states.end();
  }
};
