// The fault log: each fault written once per build of its file, repeats summarised,
// entries kept for the panel until their file builds again.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "script/calls/FaultLog.h"
#include "script/calls/ScriptCall.h"

namespace {

// Feeds a FaultLog made-up exceptions, compile errors and problems, and compares the text it
// writes to a string stream with the entries it holds. The tests pass in every time as an offset
// from t0, so intervals are exact and nothing waits. Take empties the stream, so each check sees
// only what was written since the last one. Reports write new faults, Flush writes the summaries
// of repeats that are due, and a build of a file clears its faults so that the next one is news
// again.
constexpr Timespan kSecond{1000000000};

// The stack runs from the innermost call outwards: the first entry gives the position in the
// report's heading, the second the "called from" line. Tests vary file, line or message to make a
// different fault.
CallResult Exception(const std::string& file, int line, const std::string& message) {
  CallResult result;
  result.outcome = CallResult::Outcome::kException;
  result.message = message;
  result.stack.push_back({"void Hud::DrawUI(sf::Renderer@)", file, line, 12});
  result.stack.push_back({"void Draw()", file, 40, 3});
  return result;
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Counts entries, not occurrences: a fault repeated 240 times is still one. The begin and end come
// from separate calls, so Faults must return a reference to one container.
std::size_t HeldIn(const FaultLog& log, const std::string& file) {
  return static_cast<std::size_t>(
      std::count_if(log.Faults().begin(), log.Faults().end(),
                    [&](const FaultLog::Fault& fault) { return fault.file == file; }));
}

// The result points into the vector passed in, so callers keep that vector in a local while they
// use it. Null means nothing was omitted for the file.
const FaultLog::Omitted* OmittedIn(const std::vector<FaultLog::Omitted>& omissions,
                                   const std::string& file) {
  for (const FaultLog::Omitted& omitted : omissions)
    if (omitted.file == file) return &omitted;
  return nullptr;
}

// Valid UTF-8 from start to end: no character cut apart.
bool WholeCharacters(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    // Plain char may be signed, which would make a byte such as 0xC3 negative and pass it off as
    // ASCII.
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // Tested from the longest form down, as 0xF0 also satisfies the shorter ones. A lead of 0xE2
    // gives 3; a continuation byte, 0x80 to 0xBF, cannot start a character and gives 0.
    const std::size_t length = lead < 0x80    ? 1
                               : lead >= 0xF0 ? 4
                               : lead >= 0xE0 ? 3
                               : lead >= 0xC0 ? 2
                                              : 0;
    // The second half catches a character cut off by the end of the text, before the loop below
    // reads past it.
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

class FaultLogTest : public ::testing::Test {
 protected:
  std::string Take() {
    const std::string text = err.str();
    err.str("");
    return text;
  }
  // Declared before the log built on it: members are destroyed in reverse order, so the stream
  // outlives the log.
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
  // Sixty reports a second put the 240th at t0 + 4 s. The first report, at t0, was written in
  // full, so the summary counts these 240 alone.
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
  // The first report and its 240 repeats; writing a summary does not reset the count.
  EXPECT_EQ(log.Faults()[0].count, 241u);
}

TEST_F(FaultLogTest, ABuildOfTheFileClearsItsFaultsAndTheNextIsWrittenAgain) {
  log.ReportException(Exception("Game/Hud.as", 33, "Null pointer access"), t0);
  log.ReportException(Exception("Game/Other.as", 5, "Divide by zero"), t0);
  log.RecordCompileError("Game/Hud.as", 7, 1, "No matching symbol 'x'", t0);
  Take();
  // Read after the three reports, so a difference later can only come from the two build calls.
  const std::uint64_t before = log.Revision();

  log.FileBuilding("Game/Hud.as");  // compile errors only
  ASSERT_EQ(log.Faults().size(), 2u);
  log.FileBuilt("Game/Hud.as");
  ASSERT_EQ(log.Faults().size(), 1u);
  EXPECT_EQ(log.Faults()[0].file, "Game/Other.as");
  EXPECT_NE(log.Revision(), before);

  log.ReportException(Exception("Game/Hud.as", 33, "Null pointer access"), t0 + kSecond);
  // Searching backwards from position 0 can match only there, so this tests how the text starts.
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
  // The compile error, the ragged row reported twice but held once, and the missing level.
  EXPECT_EQ(log.Faults().size(), 3u);
}

// A hook raising a new message every frame: each is written once, the log holds the
// file's newest and counts the rest, and what it remembers stays within its bounds.
TEST_F(FaultLogTest, AFloodOfNewFaultsKeepsTheNewestOfTheFileAndCountsTheRest) {
  // These go in first and so are the oldest; dropping by age alone across files would lose them to
  // the flood.
  log.RecordCompileError("Game/Calm.as", 3, 1, "Expected ';'", t0);
  log.ReportException(Exception("Game/Calm.as", 9, "Divide by zero"), t0);
  constexpr int kFlood = 10000;
  for (int i = 0; i < kFlood; ++i)
    log.ReportException(Exception("Game/Flood.as", 33, "boom " + std::to_string(i)),
                        t0 + i * kSecond / 6000);
  // The last report falls at 9999/6000 s, about 1.67 s after t0, so this is later than the whole
  // flood.
  const Timestamp end = t0 + 2 * kSecond;
  EXPECT_EQ(Count(Take(), "Script exception (Game/Flood.as:33:12): boom "),
            static_cast<std::size_t>(kFlood));

  EXPECT_LE(log.Faults().size(), FaultLog::kMaxFaults);
  EXPECT_LE(log.Remembered(), FaultLog::kMaxFaults + FaultLog::kMaxRemembered);
  ASSERT_EQ(HeldIn(log, "Game/Flood.as"), FaultLog::kMaxFaultsPerFile);
  EXPECT_EQ(log.Faults().back().message, "boom " + std::to_string(kFlood - 1));
  EXPECT_EQ(HeldIn(log, "Game/Calm.as"), 2u) << "another file's faults stay";
  const std::vector<FaultLog::Omitted> omissions = log.Omissions();
  const FaultLog::Omitted* flood = OmittedIn(omissions, "Game/Flood.as");
  ASSERT_NE(flood, nullptr);
  EXPECT_EQ(flood->exceptions, kFlood - FaultLog::kMaxFaultsPerFile);
  EXPECT_EQ(flood->lasting, 0u);
  EXPECT_EQ(OmittedIn(omissions, "Game/Calm.as"), nullptr);

  // A recent fault no longer held is still known: counted, not written again, and
  // summarised with the others.
  const CallResult recent = Exception("Game/Flood.as", 33, "boom " + std::to_string(kFlood - 100));
  // All three count as repeats, since "boom 9900" was already written during the flood; hence 3
  // and not 2 in the summary.
  for (int i = 0; i < 3; ++i) log.ReportException(recent, end);
  log.ReportException(Exception("Game/Flood.as", 33, "boom " + std::to_string(kFlood - 1)), end);
  EXPECT_EQ(Take(), "");
  log.Flush(end + FaultLog::kSummaryInterval);
  const std::string summaries = Take();
  EXPECT_NE(summaries.find("Script exception (Game/Flood.as:33:12): boom 9900 repeated 3 times"),
            std::string::npos)
      << summaries;
  EXPECT_NE(summaries.find("Script exception (Game/Flood.as:33:12): boom 9999 repeated 1 times"),
            std::string::npos)
      << summaries;

  log.FileBuilt("Game/Flood.as");
  EXPECT_EQ(HeldIn(log, "Game/Flood.as"), 0u);
  EXPECT_TRUE(log.Omissions().empty());
  // What is left are the two faults of Game/Calm.as: held entries count as remembered, and the
  // build forgot the flood's along with its omissions.
  EXPECT_EQ(log.Remembered(), 2u);
  log.ReportException(recent, end);
  // The newline matters: a summary line goes on with " repeated" after the message and would not
  // match.
  EXPECT_EQ(Count(Take(), "boom 9900\n"), 1u) << "news again after the build";
}

// Faults from more files than the log keeps counts for (a script loading a missing
// level under a new name every frame): every one written and counted, compile errors
// kept in full while exceptions give way.
TEST_F(FaultLogTest, FaultsInManyFilesAreAllCountedAndACompileErrorStaysHeld) {
  // Reported before everything else, so it would be the first to go if age alone decided.
  log.RecordCompileError("Game/Bad.as", 3, 7, "Expected ';'", t0);
  constexpr std::size_t kFiles = 2000;
  // Each round adds a problem in a file of its own and an exception in one of 50 files, 40
  // different messages to each, so no report is a repeat.
  for (std::size_t i = 0; i < kFiles; ++i) {
    const std::string file = "Missing" + std::to_string(i) + ".lvl";
    log.ReportProblem(file, 0, "cannot load the level: no such file", t0);
    log.ReportException(
        Exception("Game/F" + std::to_string(i % 50) + ".as", 1, "boom " + std::to_string(i)), t0);
  }
  const std::string written = Take();
  EXPECT_EQ(Count(written, ": cannot load the level: no such file\n"), kFiles);
  EXPECT_EQ(Count(written, "Script exception (Game/F"), kFiles);
  EXPECT_LE(log.Faults().size(), FaultLog::kMaxFaults);
  EXPECT_LE(log.Omissions().size(), FaultLog::kMaxFiles);
  EXPECT_LE(log.Remembered(), FaultLog::kMaxFaults + FaultLog::kMaxRemembered);
  EXPECT_EQ(HeldIn(log, "Game/Bad.as"), 1u);

  // Held entries, counts by file and exceptions counted elsewhere must add up to 2 * 2000 + 1 =
  // 4001, so no fault is lost or counted twice.
  std::size_t counted = log.Faults().size() + log.OmittedElsewhere().exceptions;
  for (const FaultLog::Omitted& omitted : log.Omissions())
    counted += omitted.lasting + omitted.exceptions;
  EXPECT_EQ(counted, 2 * kFiles + 1);
}

TEST_F(FaultLogTest, CutsTextsAtACharacterAndSaysHowMuchWasCut) {
  const std::string accented = [] {
    std::string text = "x";  // so that a cut at an even byte would split a character
    for (int i = 0; i < 5000; ++i) text += "\u00e9";
    return text;
  }();
  struct Case {
    std::string text;
    std::size_t bytes;
  };
  // The lengths 4096 and 4097 sit on either side of the limit. Of the accented text at most 79
  // bytes fit into 101: the note "… (9922 more bytes)" takes 21, and keeping 80 would split a
  // character, as after the "x" they end at odd offsets.
  for (const Case& c :
       {Case{"short", 4096}, Case{std::string(4096, 'a'), 4096}, Case{std::string(4097, 'a'), 4096},
        Case{accented, 4096}, Case{accented, 101}, Case{std::string(1 << 20, 'w'), 4096}}) {
    const std::string cut = FaultLog::Cut(c.text, c.bytes);
    if (c.text.size() <= c.bytes) {
      EXPECT_EQ(cut, c.text);
      continue;
    }
    EXPECT_LE(cut.size(), c.bytes);
    EXPECT_TRUE(WholeCharacters(cut)) << c.text.size() << " into " << c.bytes;
    // The note follows the kept text directly, so its offset is also the number of bytes kept, and
    // the rest of the original is what it must report as cut.
    const std::size_t note = cut.rfind("\u2026 (");
    ASSERT_NE(note, std::string::npos);
    EXPECT_EQ(c.text.compare(0, note, cut, 0, note), 0) << "the opening kept as it was";
    EXPECT_EQ(cut.substr(note), "\u2026 (" + std::to_string(c.text.size() - note) + " more bytes)");
  }
}

// A level source line with a word of a megabyte, and a runaway recursion: a few
// kilobytes each on standard error and in the log, told apart by their whole text.
TEST_F(FaultLogTest, AHugeMessageAndADeepStackAreCutOnStandardErrorAndInTheLog) {
  const std::string message = "no such word '" + std::string(1 << 20, 'w') + "'";
  log.ReportProblem("levels/Maze.txt", 7, message, t0);
  log.ReportProblem("levels/Maze.txt", 7, message, t0);
  // The added "!" lies far beyond the cut, so this prints the same opening as the first, yet it
  // must be written as a new fault while the second report is not.
  log.ReportProblem("levels/Maze.txt", 7, message + "!", t0);
  const std::string problems = Take();
  EXPECT_EQ(Count(problems, "levels/Maze.txt:7: no such word 'www"), 2u);
  EXPECT_LE(problems.size(), 2 * (FaultLog::kMaxMessageBytes + 40));
  // What is kept and the note (24 bytes with a seven-digit count) fill the limit.
  const std::size_t kept = FaultLog::kMaxMessageBytes - 24;
  EXPECT_NE(problems.find("w\u2026 (" + std::to_string(message.size() - kept) + " more bytes)\n"),
            std::string::npos)
      << problems.substr(problems.size() - 40);

  CallResult deep = Exception("Game/Deep.as", 5, std::string(1 << 20, 'q'));
  // With the two entries from Exception and the outermost one below, the stack is 10003 deep.
  for (int i = 0; i < 10000; ++i) deep.stack.push_back({"void Recurse()", "Game/Deep.as", 6, 3});
  deep.stack.push_back({"void Update(const Timespan&in)", "Game/Deep.as", 90, 5});
  log.ReportException(deep, t0);
  const std::string written = Take();
  EXPECT_LE(written.size(), FaultLog::kMaxMessageBytes + 20 * FaultLog::kMaxStackLineBytes);
  const FaultLog::Fault& fault = log.Faults().back();
  EXPECT_LE(fault.message.size(), FaultLog::kMaxMessageBytes);
  // The innermost calls, one line for those left out, then the outermost calls, so both the
  // failing place and the entry point stay visible.
  ASSERT_EQ(fault.stack.size(), FaultLog::kInnerStackLines + 1 + FaultLog::kOuterStackLines);
  EXPECT_EQ(fault.stack[FaultLog::kInnerStackLines],
            "\u2026 " +
                std::to_string(deep.stack.size() - FaultLog::kInnerStackLines -
                               FaultLog::kOuterStackLines) +
                " more calls");
  EXPECT_EQ(fault.stack.back(), "called from void Update(const Timespan&in) (Game/Deep.as:90:5)");
  // The stream gets the same line as the held entry, indented by two spaces.
  EXPECT_NE(written.find("\n  called from void Update(const Timespan&in) (Game/Deep.as:90:5)\n"),
            std::string::npos);
}

}  // namespace
