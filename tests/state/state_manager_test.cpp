/*
 * Checks the order in which a state manager enters, leaves and deletes its states. Recorder states
 * append each of these steps to one shared log, and the tests compare the whole log, so a missing,
 * extra or misplaced step fails. Tests clear the log midway to look at a single transition.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/StateManager.h"

namespace {

std::vector<std::string> log;

struct Recorder : IState {
  explicit Recorder(std::string given) : name(std::move(given)) {}
  ~Recorder() override { log.push_back("delete " + name); }
  void OnEnter(sf::RenderTarget*) override {
    // Tells whether the manager still had a current state during entry. It reads the manager
    // pointer, which must therefore be set before OnEnter runs.
    log.push_back("enter " + name + (manager->current ? " from " : " from none"));
  }
  void OnLeave(sf::RenderTarget*) override { log.push_back("leave " + name); }
  void OnEvent(const sf::Event&) override {}
  void Tick(const Timespan&) override {}
  void Update(const Timespan&) override {}
  void Draw(sf::RenderTarget*) override {}
  void DrawUI(sf::RenderTarget*) override {}
  std::string name;
};
struct StateA : Recorder {
  StateA() : Recorder("A") {}
};
struct StateB : Recorder {
  StateB() : Recorder("B") {}
};

class StateManagerTest : public ::testing::Test {
 protected:
  // A manager local to a test deletes its states after the test's last check, and those entries
  // would otherwise leak into the next test.
  void SetUp() override { log.clear(); }
};

TEST_F(StateManagerTest, ChangeToTwiceCreatesAndEntersOnce) {
  StateManager manager;
  manager.ChangeTo<StateA>();
  IState* a = manager.current;
  manager.ChangeTo<StateA>();
  EXPECT_EQ(manager.current, a);
  EXPECT_EQ(manager.states.size(), 1u);
  EXPECT_EQ(log, std::vector<std::string>{"enter A from none"});
}

TEST_F(StateManagerTest, ResumesALeftStateWithoutDeletingAnything) {
  StateManager manager;
  manager.ChangeTo<StateA>();
  IState* a = manager.current;
  manager.ChangeTo<StateB>();
  log.clear();
  manager.ChangeTo<StateA>();
  EXPECT_EQ(manager.current, a);
  EXPECT_EQ(log, (std::vector<std::string>{"leave B", "enter A from "}));
  EXPECT_EQ(manager.states.size(), 2u);
}

TEST_F(StateManagerTest, DiscardDeletesTheOldStateBeforeEnteringTheNew) {
  StateManager manager;
  manager.ChangeTo<StateA>();
  log.clear();
  manager.SetState(new StateB(), true);
  // "from none" shows that the discarded state is no longer current when B is entered.
  EXPECT_EQ(log, (std::vector<std::string>{"leave A", "delete A", "enter B from none"}));
  EXPECT_EQ(manager.states.size(), 1u);
}

TEST_F(StateManagerTest, DestructionLeavesOnlyTheCurrentState) {
  {
    StateManager manager;
    manager.ChangeTo<StateA>();
    manager.ChangeTo<StateB>();
    log.clear();
  }
  // A was already left when B took over, so it is only deleted.
  EXPECT_EQ(log, (std::vector<std::string>{"delete A", "leave B", "delete B"}));
}

}  // namespace

namespace {

struct Throwing : Recorder {
  Throwing() : Recorder("T") {}
  // Throws before anything is logged, so no "enter T" appears.
  void OnEnter(sf::RenderTarget*) override { throw std::runtime_error("Failed to load x"); }
};

TEST_F(StateManagerTest, AStateWhoseEntryThrowsIsStillDeletedWithoutLeaving) {
  {
    StateManager manager;
    EXPECT_THROW(manager.ChangeTo<Throwing>(), std::runtime_error);
    EXPECT_EQ(manager.current, nullptr);
  }
  EXPECT_EQ(log, std::vector<std::string>{"delete T"});
}

}  // namespace
