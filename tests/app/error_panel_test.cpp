// The error panel drawn into a texture from a fault log filled by hand: where it draws,
// what it lists, F1, fading, and that it lays out again only when something changed.
#include <gtest/gtest.h>

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Window/Event.hpp>
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/ErrorPanel.h"
#include "script/calls/FaultLog.h"
#include "script/calls/ScriptCall.h"

namespace {

// The texture's size in pixels. Limits on where the panel may draw are worked out from kHeight,
// whatever view is set on the target.
constexpr unsigned kWidth = 800, kHeight = 600;
// Render clears to this colour and counts the pixels that differ from it, so anything drawn in
// exactly this colour would go uncounted.
const sf::Color kBoard(30, 90, 40);
// A fixed moment from which the tests count, so that fading depends on the times they pass in and
// never on the real clock.
const Timestamp t0 = Timestamp() + Timespan(1000000000000);

CallResult Exception(const std::string& file, int line, const std::string& message,
                     std::size_t depth = 3) {
  CallResult result;
  result.outcome = CallResult::Outcome::kException;
  result.message = message;
  for (std::size_t i = 0; i < depth; ++i)
    result.stack.push_back({"void F" + std::to_string(i) + "()", file, line + int(i) * 10, 5});
  return result;
}

// A key event without modifiers, a press unless the caller asks for another type.
sf::Event Key(sf::Keyboard::Key code, sf::Event::EventType type = sf::Event::KeyPressed) {
  sf::Event event;
  event.type = type;
  event.key = {code, false, false, false, false};
  return event;
}

// What one rendering left in the texture. With nothing drawn, top keeps kHeight, so a check that
// top lies low enough also passes on an empty picture; changed tells the two apart.
struct Drawn {
  std::size_t changed = 0;  // pixels unlike the board
  unsigned top = kHeight;   // the highest of them
};

// A log, a font and a panel wired together, plus the texture to draw into. The panel is given the
// log and the font's address, so both are declared before it and outlive it.
class ErrorPanelTest : public ::testing::Test {
 protected:
  // A render texture needs an OpenGL context and so a display; without one the test is skipped
  // before its body runs. The panel already has the font's address by now, and the font is loaded
  // here, before anything is drawn.
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    ASSERT_TRUE(font.loadFromFile(CONTENT_DIR "/FiraSans-Regular.otf"));
    ASSERT_TRUE(target.create(kWidth, kHeight));
  }

  // Draws one frame at the given time and measures it. display() has to come before the texture is
  // read, since until then its contents are not brought up to date.
  Drawn Render(Timestamp now) {
    target.clear(kBoard);
    panel.Draw(target, now);
    target.display();
    // Copied out of video memory once, because the loop below reads each pixel on its own.
    const sf::Image image = target.getTexture().copyToImage();
    Drawn drawn;
    for (unsigned y = 0; y < kHeight; ++y)
      for (unsigned x = 0; x < kWidth; ++x)
        if (image.getPixel(x, y) != kBoard) {
          ++drawn.changed;
          drawn.top = std::min(drawn.top, y);
        }
    return drawn;
  }

  // Compares whole rows, including the tab and the count of a repeated fault. The rows are those
  // the panel last laid out, so a test renders before it asks.
  bool Lists(const std::string& row) const {
    const std::vector<std::string>& rows = panel.Rows();
    return std::find(rows.begin(), rows.end(), row) != rows.end();
  }

  // Takes what the log prints, which keeps it out of the test's own output. The log is built on
  // it, so it comes first.
  std::ostringstream err;
  FaultLog log{err};
  sf::Font font;
  ErrorPanel panel{log, &font};
  sf::RenderTexture target;
};

TEST_F(ErrorPanelTest, DrawsNothingAndLaysOutNothingWithoutFaults) {
  EXPECT_EQ(Render(t0).changed, 0u);
  EXPECT_EQ(Render(t0 + ErrorPanel::kFadeAfter * 2).changed, 0u);
  EXPECT_EQ(panel.Layouts(), 0u);
}

// The same exception 240 times is one fault with a count: the heading says 1 and the message row
// carries the 240 after a tab.
TEST_F(ErrorPanelTest, ListsAFaultWithPlaceMessageTopOfStackAndCountInTheBottomPart) {
  for (int i = 0; i < 240; ++i)
    log.ReportException(Exception("Game/Boom.as", 12, "Null pointer access"), t0);
  const Drawn drawn = Render(t0);
  EXPECT_GT(drawn.changed, 2000u);
  // 600 * 3 / 5 = 360, so the upper 360 rows of pixels must still show the board.
  EXPECT_GE(drawn.top, kHeight * 3 / 5);
  const std::vector<std::string> expected = {"1 script fault   (F1 hides this panel)",
                                             "Game/Boom.as", "12:5  Null pointer access\t\u00d7240",
                                             "in void F0()",
                                             "called from void F1() (Game/Boom.as:22:5)"};
  EXPECT_EQ(panel.Rows(), expected);  // the third frame is left out
}

// The place before a message shrinks with what is known: line and column, the line alone, or
// nothing when the line is 0. An exception without a stack is listed under "(no file)".
TEST_F(ErrorPanelTest, ShowsEachKindOfFaultInItsOwnWay) {
  log.RecordCompileError("Game/Bad.as", 3, 7, "Expected ';'", t0);
  log.ReportProblem("Maze.lvl", 0, "the file is too short", t0);
  log.ReportProblem("Maze.lvl", 4, "no such class 'Door'", t0 + Timespan(1));
  log.ReportException(Exception("", 0, "Stopped", 0), t0);
  Render(t0);
  EXPECT_TRUE(Lists("3:7  error: Expected ';'"));
  EXPECT_TRUE(Lists("the file is too short"));
  EXPECT_TRUE(Lists("4  no such class 'Door'"));
  EXPECT_TRUE(Lists("(no file)"));
  EXPECT_TRUE(Lists("Stopped"));
}

// A file's group stands where its newest fault puts it: A's second fault at +2 lifts A above B at
// +1, and B's repeat at +3 does not change that. Four reports make three faults, since the repeat
// only raises a count.
TEST_F(ErrorPanelTest, GroupsByFileNewestFirst) {
  log.ReportException(Exception("Game/A.as", 1, "first in A", 1), t0);
  log.ReportException(Exception("Game/B.as", 1, "only in B", 1), t0 + Timespan(1));
  log.ReportException(Exception("Game/A.as", 2, "second in A", 1), t0 + Timespan(2));
  // A repeat moves nothing: the order is that of first appearance.
  log.ReportException(Exception("Game/B.as", 1, "only in B", 1), t0 + Timespan(3));
  Render(t0 + Timespan(3));
  const std::vector<std::string> expected = {"3 script faults   (F1 hides this panel)",
                                             "Game/A.as",
                                             "2:5  second in A",
                                             "in void F0()",
                                             "1:5  first in A",
                                             "in void F0()",
                                             "Game/B.as",
                                             "1:5  only in B\t\u00d72",
                                             "in void F0()"};
  EXPECT_EQ(panel.Rows(), expected);
}

// Forty files with one fault each, a tick of time apart, are more than the panel's share of the
// height can hold.
TEST_F(ErrorPanelTest, KeepsToItsShareOfTheWindowAndCountsWhatDoesNotFit) {
  for (int i = 0; i < 40; ++i)
    log.ReportException(Exception("Game/F" + std::to_string(i) + ".as", 1, "boom"),
                        t0 + Timespan(i));
  const Drawn drawn = Render(t0 + Timespan(40));
  EXPECT_GE(drawn.top, static_cast<unsigned>(kHeight * (1 - ErrorPanel::kMaxHeightShare)));
  const std::vector<std::string>& rows = panel.Rows();
  ASSERT_GE(rows.size(), 6u);
  EXPECT_EQ(rows[1], "Game/F39.as");  // the newest on top
  // Each fault is a file, its message and two stack rows.
  const std::size_t listed = (rows.size() - 2) / 4;
  // The heading and this last row are the two taken off above. With 14 rows, (14 - 2) / 4 = 3
  // faults would be listed and the row would read "+37 more".
  EXPECT_EQ(rows.back(), "+" + std::to_string(40 - listed) + " more");
}

// Hiding stops the drawing but not the log. The pixel count of the first picture is the measure
// for the later ones: equal while nothing has changed, larger once a second fault is listed.
TEST_F(ErrorPanelTest, F1HidesAndShowsIt) {
  log.ReportException(Exception("Game/Boom.as", 12, "Null pointer access"), t0);
  const std::size_t shown = Render(t0).changed;
  ASSERT_GT(shown, 0u);
  // Other keys, and the release of F1, change nothing.
  for (const sf::Event& other : {Key(sf::Keyboard::Num1), Key(sf::Keyboard::F2),
                                 Key(sf::Keyboard::F1, sf::Event::KeyReleased)})
    panel.OnEvent(other);
  EXPECT_EQ(Render(t0).changed, shown);
  panel.OnEvent(Key(sf::Keyboard::F1));
  EXPECT_FALSE(panel.Shown());
  EXPECT_EQ(Render(t0).changed, 0u);
  // A fault arriving while hidden is there when it shows again.
  log.ReportException(Exception("Game/Other.as", 1, "Index out of bounds"), t0);
  EXPECT_EQ(Render(t0).changed, 0u);
  panel.OnEvent(Key(sf::Keyboard::F1));
  EXPECT_GT(Render(t0).changed, shown);
  EXPECT_TRUE(Lists("Game/Other.as"));
}

// The time to fade runs from the last repeat, here t0 + 5, and not from the first report. One tick
// before the end the exception is still listed; at exactly the end it is gone.
TEST_F(ErrorPanelTest, AnExceptionFadesWhenItStopsRepeatingButACompileErrorStays) {
  log.ReportException(Exception("Game/Boom.as", 12, "Null pointer access"), t0);
  log.ReportException(Exception("Game/Boom.as", 12, "Null pointer access"), t0 + Timespan(5));
  log.RecordCompileError("Game/Bad.as", 3, 7, "Expected ';'", t0);
  const Timestamp fade = t0 + Timespan(5) + ErrorPanel::kFadeAfter;
  Render(fade - Timespan(1));
  EXPECT_TRUE(Lists("Game/Boom.as"));
  const std::size_t layouts = panel.Layouts();
  // The same moment drawn twice: the second frame must reuse the layout of the first.
  Render(fade - Timespan(1));
  EXPECT_EQ(panel.Layouts(), layouts);  // nothing changed
  EXPECT_GT(Render(fade).changed, 0u);
  EXPECT_EQ(panel.Layouts(), layouts + 1);  // the fade alone
  EXPECT_FALSE(Lists("Game/Boom.as"));
  EXPECT_TRUE(Lists("3:7  error: Expected ';'"));

  // A compile error does not fade with time; it goes when its file builds. By then the exception
  // has faded too, so the panel is empty.
  log.FileBuilt("Game/Bad.as");
  EXPECT_EQ(Render(fade + ErrorPanel::kFadeAfter * 10).changed, 0u);
}

// Fading hides a fault but keeps its count: the report after the fade is its second, hence the 2
// in the row.
TEST_F(ErrorPanelTest, AFaultedExceptionComesBackWhenItHappensAgain) {
  log.ReportException(Exception("Game/Boom.as", 12, "Null pointer access"), t0);
  EXPECT_EQ(Render(t0 + ErrorPanel::kFadeAfter).changed, 0u);
  log.ReportException(Exception("Game/Boom.as", 12, "Null pointer access"),
                      t0 + ErrorPanel::kFadeAfter * 2);
  EXPECT_GT(Render(t0 + ErrorPanel::kFadeAfter * 2).changed, 0u);
  EXPECT_TRUE(Lists("12:5  Null pointer access\t\u00d72"));
}

// A successful build clears the exception and the compile error of that file alike, and leaves
// other files alone. It works by name, so a level file's problem is cleared in the same way.
TEST_F(ErrorPanelTest, AFileThatBuildsTakesItsEntriesAway) {
  log.ReportException(Exception("Game/Boom.as", 12, "Null pointer access"), t0);
  log.RecordCompileError("Game/Boom.as", 3, 7, "Expected ';'", t0);
  log.ReportProblem("Maze.lvl", 0, "the file is too short", t0);
  ASSERT_GT(Render(t0).changed, 0u);
  log.FileBuilt("Game/Boom.as");
  EXPECT_GT(Render(t0).changed, 0u);
  EXPECT_FALSE(Lists("Game/Boom.as"));
  EXPECT_TRUE(Lists("Maze.lvl"));
  log.FileBuilt("Maze.lvl");
  EXPECT_EQ(Render(t0).changed, 0u);
  EXPECT_TRUE(panel.Rows().empty());
}

TEST_F(ErrorPanelTest, LaysOutAgainOnlyWhenTheLogOrTheViewChanges) {
  log.ReportException(Exception("Game/Boom.as", 12, "Null pointer access"), t0);
  // Five frames 16 ms apart: time passing does not by itself cause a new layout as long as nothing
  // fades.
  for (int frame = 0; frame < 5; ++frame) Render(t0 + Timespan(frame * 16000000));
  EXPECT_EQ(panel.Layouts(), 1u);
  // The same fault at the same time: the count alone has changed, and that is enough for a new
  // layout.
  log.ReportException(Exception("Game/Boom.as", 12, "Null pointer access"), t0);
  Render(t0);
  EXPECT_EQ(panel.Layouts(), 2u);
  EXPECT_TRUE(Lists("12:5  Null pointer access\t\u00d72"));

  // A resized window: the panel stays at the bottom of the new size.
  sf::View view(sf::FloatRect(0, 0, 400, 300));
  // The texture keeps its 800 by 600 pixels, so this view is drawn at twice the size. Drawn.top is
  // still in texture pixels, which is why the limit below uses kHeight and not 300.
  target.setView(view);
  const Drawn small = Render(t0);
  EXPECT_EQ(panel.Layouts(), 3u);
  EXPECT_GT(small.changed, 0u);
  EXPECT_GE(small.top, static_cast<unsigned>(kHeight * (1 - ErrorPanel::kMaxHeightShare)));
}

// Rows of one fault's message: those after its file's row up to the first stack row.
std::vector<std::string> MessageRows(const std::vector<std::string>& rows) {
  std::vector<std::string> message;
  // Row 0 is the heading and row 1 the file, so this holds for a log with a single fault. The
  // first row that begins with "in " ends the message, and a count after a tab is cut off.
  for (std::size_t i = 2; i < rows.size() && rows[i].rfind("in ", 0) != 0; ++i)
    message.push_back(rows[i].substr(0, rows[i].find('\t')));
  return message;
}

// A megabyte word, a long sentence and a message of several lines, in a wide and a
// narrow window: a few rows each, in reading order, every text inside the panel.
TEST_F(ErrorPanelTest, ALongMessageIsWrappedAndCutWithinThePanel) {
  std::string sentence;
  // Numbered words make each part of the sentence different, so rows in the wrong order would not
  // match the opening of the message.
  for (int i = 0; sentence.size() < 3000; ++i) sentence += "word" + std::to_string(i) + " ";
  // rows is the exact number expected, and cut says whether the last one must end in an ellipsis.
  // opening gives the exact texts where they do not depend on the width of the letters, and is
  // empty otherwise.
  struct Case {
    std::string message;
    std::size_t rows;
    bool cut;
    std::vector<std::string> opening;
  };
  const std::vector<Case> cases = {
      {"no such word '" + std::string(1 << 20, 'w') + "'", ErrorPanel::kMessageRows, true, {}},
      {sentence, ErrorPanel::kMessageRows, true, {}},
      {"first line\nsecond line\nthird line",
       3,
       false,
       {"12:5  first line", "second line", "third line"}},
      {"a\nb\nc\nd\ne", 3, true, {"12:5  a", "b", "c\u2026"}},
  };
  for (const sf::FloatRect& area :
       {sf::FloatRect(0, 0, kWidth, kHeight), sf::FloatRect(0, 0, 300, kHeight)}) {
    target.setView(sf::View(area));
    for (const Case& c : cases) {
      // Clears the fault of the case before, so that one fault is listed and MessageRows finds its
      // message at row 2.
      log.FileBuilt("Game/Long.as");
      // Reported twice so that the message also has a count beside it, which must fit inside the
      // panel as well.
      for (int repeat = 0; repeat < 2; ++repeat)
        log.ReportException(Exception("Game/Long.as", 12, c.message), t0);
      const Drawn drawn = Render(t0);
      SCOPED_TRACE(c.message.substr(0, 30) + " at width " + std::to_string(area.width));
      EXPECT_GE(drawn.top, static_cast<unsigned>(kHeight * (1 - ErrorPanel::kMaxHeightShare)));
      const std::vector<std::string> rows = MessageRows(panel.Rows());
      ASSERT_EQ(rows.size(), c.rows);
      if (!c.opening.empty()) {
        EXPECT_EQ(rows, c.opening);
      }
      // In reading order: the rows joined give the opening of the message.
      std::string joined;
      for (const std::string& row : rows) joined += row;
      const std::string ellipsis = "\u2026";
      if (c.cut) {
        ASSERT_EQ(joined.compare(joined.size() - ellipsis.size(), ellipsis.size(), ellipsis), 0);
        // The ellipsis is three bytes in UTF-8, so it is taken off by its length in bytes.
        joined.erase(joined.size() - ellipsis.size());
      }
      // Wrapping may drop a space or newline where it breaks a row, so blanks are removed from
      // both sides before comparing. For the last case the message becomes "12:5abcde" and the
      // rows "12:5abc", which is its opening.
      std::string expected = "12:5  " + c.message;
      expected.erase(std::remove_if(expected.begin(), expected.end(),
                                    [](char ch) { return ch == ' ' || ch == '\n'; }),
                     expected.end());
      joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
      EXPECT_EQ(expected.compare(0, joined.size(), joined), 0) << joined;
      for (const sf::FloatRect& bounds : panel.Bounds())
        EXPECT_LE(bounds.left + bounds.width, area.width);
    }
  }
}

// Names far wider than the window are shortened on their row, not wrapped: the fault still takes
// one row each for file, message and stack, below the heading.
TEST_F(ErrorPanelTest, ALongFileNameAndStackLineStayOnOneRowInsideThePanel) {
  const std::string name = "Game/" + std::string(2000, 'n') + ".as";
  CallResult result = Exception(name, 3, "boom", 1);
  result.stack.front().function = "void " + std::string(5000, 'f') + "()";
  log.ReportException(result, t0);
  Render(t0);
  // Just the number of rows is taken from this list. The two empty entries stand for the shortened
  // rows, whose openings are checked below.
  const std::vector<std::string> expected = {"1 script fault   (F1 hides this panel)", "",
                                             "3:5  boom", ""};
  ASSERT_EQ(panel.Rows().size(), expected.size());
  EXPECT_EQ(panel.Rows()[1].rfind("Game/nnn", 0), 0u);
  EXPECT_EQ(panel.Rows()[3].rfind("in void fff", 0), 0u) << panel.Rows()[3];
  for (const sf::FloatRect& bounds : panel.Bounds())
    EXPECT_LE(bounds.left + bounds.width, static_cast<float>(kWidth));
}

// A hook raising a new message every frame: the panel lists the file's newest and
// counts the rest, which fade with them.
TEST_F(ErrorPanelTest, AFloodOfFaultsShowsTheNewestAndCountsTheRest) {
  target.setView(sf::View(sf::FloatRect(0, 0, kWidth, 2000)));  // room for all it holds
  constexpr int kFlood = 1000;
  // A different message each time makes each report a fault of its own, all in one file.
  for (int i = 0; i < kFlood; ++i)
    log.ReportException(Exception("Game/Flood.as", 12, "boom " + std::to_string(i), 1),
                        t0 + Timespan(i));
  const Timestamp now = t0 + Timespan(kFlood);
  Render(now);
  const std::vector<std::string>& rows = panel.Rows();
  std::vector<std::string> expected = {"1000 script faults   (F1 hides this panel)",
                                       "Game/Flood.as"};
  // Newest first, down to the limit per file: with a limit of 20 these would be 999 to 980, and
  // the closing row would count the other 980. The heading counts all 1000 either way.
  for (int i = kFlood - 1; i >= kFlood - static_cast<int>(FaultLog::kMaxFaultsPerFile); --i) {
    expected.push_back("12:5  boom " + std::to_string(i));
    expected.push_back("in void F0()");
  }
  expected.push_back("\u2026 and " + std::to_string(kFlood - FaultLog::kMaxFaultsPerFile) +
                     " more faults");
  EXPECT_EQ(rows, expected);

  // Those counted only fade with the rest.
  EXPECT_EQ(Render(now + ErrorPanel::kFadeAfter).changed, 0u);
  EXPECT_TRUE(panel.Rows().empty());
}

}  // namespace
