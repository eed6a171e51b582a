#include "state/StateManager.h"

StateManager::~StateManager() {
  for (IState* state : states)
    if (state != current) delete state;
  if (current) {
    current->OnLeave(target);
    delete current;
  }
  states.clear();
}

void StateManager::SetState(IState* next, bool discardCurrent) {
  if (next == current) return;
  if (current) {
    current->OnLeave(target);
    if (discardCurrent) {
      states.erase(std::remove(states.begin(), states.end(), current), states.end());
      delete current;
      current = nullptr;
    } else if (!Owns(current)) {
      states.push_back(current);
    }
  }
  if (next) {
    // Owned before it is entered, so a state whose OnEnter throws is still deleted.
    if (!Owns(next)) states.push_back(next);
    next->manager = this;
    next->OnEnter(target);  // `current` still names the previous state here
  }
  current = next;
}
