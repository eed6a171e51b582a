#pragma once
// A game state on a first level 10 cells wide, with a scripted counter and a goal, a
// second level 3 cells wide, and a game script that reports the commands; for the tests
// that aim LoadLevel at it.

#include <gtest/gtest.h>

#include <string>

#include "game/Entity.h"
#include "tests/game/GameStateFixture.h"
#include "tests/hostile/ObjectMembers.h"

namespace hostile {

// The entity of the first level: it counts its ticks, which must survive a failed load.
constexpr const char* kCounter = R"(
  class Counter : ScriptEntity {
    int ticks = 0;
    void Tick(const Timespan&in) { ticks++; }
  }
)";

class LevelLoadTest : public GameStateTest {
 protected:
  // The first level: 10 cells wide, a counter and a goal; a second level 3 cells wide.
  void WriteLevels() {
    LevelWriter first = Board();
    first.Scripted(1, 1, "Counter.as", "Counter").Goal(5, 5).File("Counter.as", kCounter);
    WriteLevel("Tutorial1.lvl", first);
    LevelWriter second = Board().Board(3, 3).Goal(0, 0);
    second.startX = second.startY = 1;
    WriteLevel("Second.lvl", second);
    game.directory.Write("Game/listener.as", kListenerScript);
  }
  int CounterTicks() {
    const auto& entities = state->CurrentLevel().Entities();
    if (entities.empty()) return -1;
    return hostile::Member(entities[0]->ScriptObject(), "ticks");
  }
  // A command typed and taken on the next beat reaches the robot and the hooks.
  void ExpectCommandsWork() {
    game.capture.Clear();
    Type("1");
    Beat();
    ASSERT_FALSE(Inspect().History().empty());
    EXPECT_EQ(Inspect().History().front(), "FULL_FORWARD");
    EXPECT_NE(game.Out().find("command 1 FULL_FORWARD\n"), std::string::npos) << game.Out();
  }
  // Steps, frames and drawing with whatever level there is.
  void Play(int frames) {
    for (int i = 0; i < frames; ++i) {
      state->Tick(kStep);
      state->Update(kStep);
      state->Draw(&target);
      state->DrawUI(&target);
    }
  }
};

}  // namespace hostile
