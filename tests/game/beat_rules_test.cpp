// The beat's rules on a timeline written by hand: keys, pauses and steps at given
// milliseconds, and what the rules made of them.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "game/BeatRules.h"

namespace {

constexpr Timespan kMs{1000000};
const Timestamp kStart{Timespan(7000000000)};

Timestamp At(long ms) { return kStart + ms * kMs; }

struct Timeline {
  const char* events;  // "1@900" a key, "p@1100" a pause, "r@4100" the resume
  const char* expect;  // "|1000" a beat, "|1000~" one that holds its key, "10@1080" a command
  long until = 2000;   // the last step, in ms
  long step = 10;      // ms between steps
  Timespan period = BeatRules::kDefaultPeriod;
  bool canHold = true;
};

// Steps the rules along the timeline; commands without keys are not written.
std::string Play(const Timeline& t) {
  BeatRules rules(kStart, t.period);
  std::istringstream events(t.events);
  std::string event;
  bool pending = static_cast<bool>(events >> event);
  std::string log;
  for (long now = 0; now <= t.until; now += t.step) {
    for (; pending && std::stol(event.substr(2)) <= now;
         pending = static_cast<bool>(events >> event)) {
      const Timestamp when = At(std::stol(event.substr(2)));
      if (event[0] == 'p' || event[0] == 'r')
        rules.SetPaused(event[0] == 'p', when);
      else
        rules.Key(event[0], when);
    }
    while (const BeatRules::Due due = rules.Next(At(now), t.canHold)) {
      if (due.command) {
        const std::string keys = rules.TakeKeys();
        if (!keys.empty()) log += keys + "@" + std::to_string(now) + " ";
      }
      if (due.beat) log += "|" + std::to_string(now) + (rules.Held() ? "~ " : " ");
    }
  }
  if (!log.empty()) log.pop_back();
  return log;
}

TEST(BeatRules, TurnKeysIntoCommandsOnTheBeat) {
  const Timeline cases[] = {
      // The first beat falls at once and never waits, whatever was typed toward it.
      {"1@0", "1@0 |0 |1000 |2000"},
      {"0@300 1@600", "|0 01@1000 |1000 |2000"},
      // An early single key does not wait; two keys before the beat never do.
      {"1@700", "|0 1@1000 |1000 |2000"},
      {"1@800 0@900", "|0 10@1000 |1000 |2000"},
      // A late single key waits for a second one until the grace is over.
      {"1@900 0@1080", "|0 |1000~ 10@1080 |2000"},
      {"1@750 0@1190", "|0 |1000~ 10@1190 |2000"},       // the window's edge, inside the grace
      {"1@740 0@1100", "|0 1@1000 |1000 0@2000 |2000"},  // just before the window
      {"1@900", "|0 |1000~ 1@1200 |2000"},
      {"1@900 0@1210", "|0 |1000~ 1@1200 0@2000 |2000"},
      // Without a program to run it there is nothing to wait for.
      {"1@900", "|0 1@1000 |1000 |2000", 2000, 10, BeatRules::kDefaultPeriod, false},
      // A beat found late by a long step waits only for what is left of the grace, and
      // not at all when none is.
      {"1@850 0@1100", "|0 |1050~ 10@1200 |2100", 2100, 150},
      {"1@850", "|0 1@1200 |1200 |2400", 2400, 300},
      // A shorter beat scales its windows: 125 ms late, 100 ms of grace.
      {"1@400 0@580", "|0 |500~ 10@580 |1000", 1000, 10, BeatRules::kDefaultPeriod / 2},
      {"1@370 0@580", "|0 1@500 |500 0@1000 |1000", 1000, 10, BeatRules::kDefaultPeriod / 2},
  };
  for (const Timeline& t : cases) EXPECT_EQ(Play(t), t.expect) << t.events;
}

TEST(BeatRules, APauseShiftsTheBeatAndEveryWaitingKey) {
  const Timeline cases[] = {
      // The next beat keeps what it had left of its second.
      {"p@300 r@800", "|0 |1500 |2500", 2500},
      // Keys typed while paused are not collected.
      {"p@500 1@600 r@700", "|0 |1200 |2200", 2200},
      // A key held for its second one keeps the rest of its grace, however long the pause.
      {"1@900 p@1100 r@4100 0@4180", "|0 |1000~ 10@4180 |5000", 5000},
      {"1@900 p@1100 r@4100", "|0 |1000~ 1@4200 |5000", 5000},
      // A late key paused before its beat is still late after it.
      {"1@900 p@950 r@2950 0@3080", "|0 |3000~ 10@3080 |4000", 4000},
  };
  for (const Timeline& t : cases) EXPECT_EQ(Play(t), t.expect) << t.events;
}

TEST(BeatRules, TheFlashAndTheProgressFollowTheBeatAndStandStillWhilePaused) {
  BeatRules rules(At(0));
  EXPECT_FLOAT_EQ(rules.Flash(At(0)), 0.0f);  // no beat yet
  rules.Next(At(0), true);
  rules.TakeKeys();
  EXPECT_FLOAT_EQ(rules.Flash(At(0)), 1.0f);
  EXPECT_FLOAT_EQ(rules.Flash(At(100)), 0.5f);
  EXPECT_FLOAT_EQ(rules.Flash(At(250)), 0.0f);
  EXPECT_FLOAT_EQ(rules.Progress(At(500)), 0.5f);
  EXPECT_FALSE(rules.FlashHeld());

  rules.Key('1', At(900));
  ASSERT_TRUE(rules.Next(At(1000), true).beat);
  EXPECT_TRUE(rules.FlashHeld());  // the flash shows the beat held its key
  rules.SetPaused(true, At(1050));
  EXPECT_FALSE(rules.Next(At(5000), true));  // paused: the grace does not run out
  EXPECT_FLOAT_EQ(rules.Flash(At(2050)), 0.75f);
  EXPECT_FLOAT_EQ(rules.Progress(At(2050)), 0.05f);
  EXPECT_FALSE(rules.Key('0', At(2000)));
  rules.SetPaused(false, At(2050));
  EXPECT_FLOAT_EQ(rules.Flash(At(2100)), 0.5f);
  EXPECT_FLOAT_EQ(rules.Progress(At(2500)), 0.5f);
  EXPECT_TRUE(rules.Held());
  EXPECT_EQ(rules.Keys(), "1");
}

TEST(BeatRules, RefusesABeatOfNoLength) {
  EXPECT_THROW(BeatRules(At(0), Timespan::zero()), std::invalid_argument);
  BeatRules rules(At(0));
  EXPECT_THROW(rules.SetPeriod(-kMs), std::invalid_argument);
  EXPECT_EQ(rules.Period(), BeatRules::kDefaultPeriod);
}

}  // namespace
