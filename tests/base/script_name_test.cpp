/*
 * Checks that a script name keeps its spelling for show but is compared and hashed without regard
 * to ASCII case, first name by name, then in pairs.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "base/ScriptName.h"

namespace {

TEST(ScriptName, KeyIsTheLowerCaseFormAndTheSpellingIsKept) {
  // The third row is already in key form, so folding must leave it unchanged.
  const struct {
    const char* spelled;
    const char* key;
  } kCases[] = {
      {"Game/Robot.as", "game/robot.as"},
      {"GAME/ROBOT.AS", "game/robot.as"},
      {"game/robot.as", "game/robot.as"},
      {"Game\\Robot.as", "game\\robot.as"},                // separators are no part of the folding
      {"Levels/Ä.lvl/Intro.as", "levels/Ä.lvl/intro.as"},  // bytes past ASCII stay
      {"", ""},
  };
  for (const auto& c : kCases) {
    const ScriptName name(c.spelled);
    EXPECT_EQ(name.Shown(), c.spelled);
    EXPECT_EQ(name.Key(), c.key) << c.spelled;
  }
}

TEST(ScriptName, SpellingsOfOneKeyAreOneScript) {
  // The unequal pairs differ by a separator, a trailing space or one letter: only case is
  // forgiven.
  const struct {
    const char* a;
    const char* b;
    bool same;
  } kCases[] = {
      {"Game/Robot.as", "GAME/robot.AS", true},   {"Game/Robot.as", "Game/Robot.as", true},
      {"Game/Robot.as", "Game\\Robot.as", false}, {"Game/Robot.as", "Game/Robot.as ", false},
      {"Game/Robot.as", "Game/Robots.as", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.a) + " | " + c.b);
    const ScriptName a(c.a), b(c.b);
    EXPECT_EQ(a == b, c.same);
    EXPECT_EQ(a != b, !c.same);
    // A set of names finds every spelling of one, and no other.
    const std::unordered_set<ScriptName, ScriptName::Hash> set{a};
    // Equal names must also hash alike, or the lookup could miss a spelling that == accepts.
    EXPECT_EQ(set.count(b), c.same ? 1u : 0u);
  }
}

}  // namespace
