// The fault log: each fault written once per build of its file, repeats summarised,
// entries kept for the panel until their file builds again.
#include <gtest/gtest.h>

#include <sstream>

#include "script/calls/FaultLog.h"
#include "script/calls/ScriptCall.h"

namespace {

// Drives FaultLog with hand-made call results and explicit times, so no script runs and no clock
// is read. A report can leave two traces: text on the stream given at construction, which the
// fixture's Take reads and empties, and an entry in Faults(). The tests check both, because
// repeats and builds affect them differently.
constexpr Timespan kSecond{1000000000};

// The stack runs from the innermost frame outwards: the first frame gives the heading its place,
// here line:12, and the second becomes the "called from" line.
CallResult Exception(const std::string& file, int line, const std::string& message) {
  CallResult result;
  result.outcome = CallResult::Outcome::kException;
  result.message = message;
  result.stack.push_back({"void Hud::DrawUI(sf::Renderer@)", file, line, 12});
  result.stack.push_back({"void Draw()", file, 40, 3});
  return result;
}

class FaultLogTest : public ::testing::Test {
 protected:
  std::string Take() {
    const std::string text = err.str();
    err.str("");
    return text;
  }
  // Declared before the log, because members are initialised in this order and the log's
  // initialiser needs a live stream.
  std::ostringstream err;
  FaultLog log{err};
  Timestamp t0{100 * kSecond};
};

TEST_F(FaultLogTest, AFaultIsWrittenOnceWithItsStackThenSummarisedWhileItRepeats) {
  const CallResult fault = Exception("Game/Hud.as", 33, "Null pointer access");
  log.ReportException(fault, t0);
  EXPECT_EQ(Take(),
            "Script exception (Game/Hud.as:33:12): Null pointer access\n"
            "  in void Hud::DrawUI(sf::Renderer@)\n"
            "  called from void Draw() (Game/Hud.as:40:3)\n");
  // Multiplying before dividing puts frame 240 at exactly t0 + 4 s, the time of the flush that
  // must summarise.
  for (int frame = 1; frame <= 240; ++frame) log.ReportException(fault, t0 + frame * kSecond / 60);
  log.Flush(t0 + 3 * kSecond);
  EXPECT_EQ(Take(), "") << "no summary before the interval";
  log.Flush(t0 + 4 * kSecond);
  EXPECT_EQ(Take(),
            "Script exception (Game/Hud.as:33:12): Null pointer access repeated 240 times in "
            "the last 4 s\n");
  log.Flush(t0 + 9 * kSecond);
  EXPECT_EQ(Take(), "") << "nothing owed once the repeats stop";
  ASSERT_EQ(log.Faults().size(), 1u);
  // The first report plus 240 repeats; writing the summary does not reset the count.
  EXPECT_EQ(log.Faults()[0].count, 241u);
}

TEST_F(FaultLogTest, ABuildOfTheFileClearsItsFaultsAndTheNextIsWrittenAgain) {
  log.ReportException(Exception("Game/Hud.as", 33, "Null pointer access"), t0);
  log.ReportException(Exception("Game/Other.as", 5, "Divide by zero"), t0);
  log.RecordCompileError("Game/Hud.as", 7, 1, "No matching symbol 'x'", t0);
  Take();
  const std::uint64_t before = log.Revision();

  log.FileBuilding("Game/Hud.as");  // compile errors only
  ASSERT_EQ(log.Faults().size(), 2u);
  log.FileBuilt("Game/Hud.as");
  ASSERT_EQ(log.Faults().size(), 1u);
  EXPECT_EQ(log.Faults()[0].file, "Game/Other.as");
  EXPECT_NE(log.Revision(), before);

  // One second after the first report this would be a silent repeat, had the build not removed the
  // entry.
  log.ReportException(Exception("Game/Hud.as", 33, "Null pointer access"), t0 + kSecond);
  EXPECT_EQ(Take().rfind("Script exception (Game/Hud.as:33:12)", 0), 0u);
}

TEST_F(FaultLogTest, CompileErrorsAreKeptButNotWrittenAgainAndProblemsAreWrittenOnce) {
  log.RecordCompileError("Game/State.as", 12, 5, "Unexpected token", t0);
  EXPECT_EQ(Take(), "") << "the engine's message callback wrote it already";
  log.ReportProblem("levels/Maze.txt", 7, "ragged board row", t0);
  log.ReportProblem("levels/Maze.txt", 7, "ragged board row", t0 + kSecond);
  log.ReportProblem("Missing.lvl", 0, "cannot load the level: no such file", t0);
  EXPECT_EQ(Take(),
            "levels/Maze.txt:7: ragged board row\n"
            "Missing.lvl: cannot load the level: no such file\n");
  EXPECT_EQ(log.Faults().size(), 3u);
}

}  // namespace
