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

constexpr unsigned kWidth = 800, kHeight = 600;
const sf::Color kBoard(30, 90, 40);
// 1000 seconds after the zero Timestamp; a Timespan counts nanoseconds.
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

sf::Event Key(sf::Keyboard::Key code, sf::Event::EventType type = sf::Event::KeyPressed) {
  sf::Event event;
  event.type = type;
  event.key = {code, false, false, false, false};
  return event;
}

struct Drawn {
  std::size_t changed = 0;  // pixels unlike the board
  // Stays at kHeight, one past the last pixel row, when nothing was drawn.
  unsigned top = kHeight;   // the highest of them
};

class ErrorPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip or a failed assertion in SetUp keeps the test body from running, so no test draws
    // with a missing font or target.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    ASSERT_TRUE(font.loadFromFile(CONTENT_DIR "/FiraSans-Regular.otf"));
    ASSERT_TRUE(target.create(kWidth, kHeight));
  }

  // Draws one frame at the given time and compares it with the plain board. Any difference in
  // colour counts, so a faint background of the panel is measured as well as its text.
  Drawn Render(Timestamp now) {
    target.clear(kBoard);
    panel.Draw(target, now);
    // The texture holds the finished frame only after display(), so this must come before the
    // copy.
    target.display();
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

  bool Lists(const std::string& row) const {
    const std::vector<std::string>& rows = panel.Rows();
    return std::find(rows.begin(), rows.end(), row) != rows.end();
  }

  std::ostringstream err;
  FaultLog log{err};
  sf::Font font;
  // Built from the log and the font, so both are declared above it. The font is still empty here;
  // SetUp loads it before the first Draw.
  ErrorPanel panel{log, &font};
  sf::RenderTexture target;
};

TEST_F(ErrorPanelTest, DrawsNothingAndLaysOutNothingWithoutFaults) {
  EXPECT_EQ(Render(t0).changed, 0u);
  EXPECT_EQ(Render(t0 + ErrorPanel::kFadeAfter * 2).changed, 0u);
  // Not even the first frame lays out when the log is empty.
  EXPECT_EQ(panel.Layouts(), 0u);
}

TEST_F(ErrorPanelTest, ListsAFaultWithPlaceMessageTopOfStackAndCountInTheBottomPart) {
  // The same fault 240 times must become one entry with a count, not 240 entries.
  for (int i = 0; i < 240; ++i)
    log.ReportException(Exception("Game/Boom.as", 12, "Null pointer access"), t0);
  const Drawn drawn = Render(t0);
  EXPECT_GT(drawn.changed, 2000u);
  // The panel may start no higher than pixel row 360 of 600.
  EXPECT_GE(drawn.top, kHeight * 3 / 5);
  const std::vector<std::string> expected = {"1 script fault   (F1 hides this panel)",
                                             "Game/Boom.as", "12:5  Null pointer access\t\u00d7240",
                                             "in void F0()",
                                             "called from void F1() (Game/Boom.as:22:5)"};
  EXPECT_EQ(panel.Rows(), expected);  // the third frame is left out
}

TEST_F(ErrorPanelTest, ShowsEachKindOfFaultInItsOwnWay) {
  log.RecordCompileError("Game/Bad.as", 3, 7, "Expected ';'", t0);
  log.ReportProblem("Maze.lvl", 0, "the file is too short", t0);
  log.ReportProblem("Maze.lvl", 4, "no such class 'Door'", t0 + Timespan(1));
  // Without a stack there is no file to group under, and the entry goes below "(no file)".
  log.ReportException(Exception("", 0, "Stopped", 0), t0);
  Render(t0);
  EXPECT_TRUE(Lists("3:7  error: Expected ';'"));
  EXPECT_TRUE(Lists("the file is too short"));
  EXPECT_TRUE(Lists("4  no such class 'Door'"));
  EXPECT_TRUE(Lists("(no file)"));
  EXPECT_TRUE(Lists("Stopped"));
}

TEST_F(ErrorPanelTest, GroupsByFileNewestFirst) {
  // File A appears first and third, B second. A's newest entry puts its whole group above B, and
  // the older A entry moves up with it instead of standing below B.
  log.ReportException(Exception("Game/A.as", 1, "first in A", 1), t0);
  log.ReportException(Exception("Game/B.as", 1, "only in B", 1), t0 + Timespan(1));
  log.ReportException(Exception("Game/A.as", 2, "second in A", 1), t0 + Timespan(2));
  // A repeat moves nothing: the order is that of first appearance.
  log.ReportException(Exception("Game/B.as", 1, "only in B", 1), t0 + Timespan(3));
  Render(t0 + Timespan(3));
  // The heading counts distinct faults, 3, although four were reported. Sorting by the latest
  // report would put B on top here.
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

TEST_F(ErrorPanelTest, KeepsToItsShareOfTheWindowAndCountsWhatDoesNotFit) {
  // Each fault has a file of its own, so no two share a file row and the row count below can be
  // turned back into a number of faults.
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
  EXPECT_EQ(rows.back(), "+" + std::to_string(40 - listed) + " more");
}

TEST_F(ErrorPanelTest, F1HidesAndShowsIt) {
  log.ReportException(Exception("Game/Boom.as", 12, "Null pointer access"), t0);
  // The number of changed pixels stands for the picture: the same number later means the panel
  // looks unchanged.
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
  // Two faults cover more pixels than the one measured at the start.
  EXPECT_GT(Render(t0).changed, shown);
  EXPECT_TRUE(Lists("Game/Other.as"));
}

TEST_F(ErrorPanelTest, AnExceptionFadesWhenItStopsRepeatingButACompileErrorStays) {
  log.ReportException(Exception("Game/Boom.as", 12, "Null pointer access"), t0);
  log.ReportException(Exception("Game/Boom.as", 12, "Null pointer access"), t0 + Timespan(5));
  log.RecordCompileError("Game/Bad.as", 3, 7, "Expected ';'", t0);
  // The time to fade runs from the last repeat at t0 + 5 ns, not from the first report.
  const Timestamp fade = t0 + Timespan(5) + ErrorPanel::kFadeAfter;
  Render(fade - Timespan(1));
  EXPECT_TRUE(Lists("Game/Boom.as"));
  const std::size_t layouts = panel.Layouts();
  // The same time again, so that a layout counted here could not come from a fade.
  Render(fade - Timespan(1));
  EXPECT_EQ(panel.Layouts(), layouts);  // nothing changed
  // The limit belongs to the faded side: one nanosecond earlier the exception was listed, now it
  // is gone. What is still drawn is the compile error.
  EXPECT_GT(Render(fade).changed, 0u);
  EXPECT_EQ(panel.Layouts(), layouts + 1);  // the fade alone
  EXPECT_FALSE(Lists("Game/Boom.as"));
  EXPECT_TRUE(Lists("3:7  error: Expected ';'"));

  // Time never clears a compile error in this test; a successful build of its file does.
  log.FileBuilt("Game/Bad.as");
  EXPECT_EQ(Render(fade + ErrorPanel::kFadeAfter * 10).changed, 0u);
}

TEST_F(ErrorPanelTest, AFaultedExceptionComesBackWhenItHappensAgain) {
  log.ReportException(Exception("Game/Boom.as", 12, "Null pointer access"), t0);
  EXPECT_EQ(Render(t0 + ErrorPanel::kFadeAfter).changed, 0u);
  log.ReportException(Exception("Game/Boom.as", 12, "Null pointer access"),
                      t0 + ErrorPanel::kFadeAfter * 2);
  EXPECT_GT(Render(t0 + ErrorPanel::kFadeAfter * 2).changed, 0u);
  // Fading hides the entry but does not forget it: the count goes on to 2 instead of starting
  // again at 1.
  EXPECT_TRUE(Lists("12:5  Null pointer access\t\u00d72"));
}

TEST_F(ErrorPanelTest, AFileThatBuildsTakesItsEntriesAway) {
  log.ReportException(Exception("Game/Boom.as", 12, "Null pointer access"), t0);
  log.RecordCompileError("Game/Boom.as", 3, 7, "Expected ';'", t0);
  log.ReportProblem("Maze.lvl", 0, "the file is too short", t0);
  ASSERT_GT(Render(t0).changed, 0u);
  // A build clears both the exception and the compile error of that file and leaves the level's
  // problem alone.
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
  // The time moves on by 16 ms a frame, up to 64 ms, which must not cause a new layout by itself.
  for (int frame = 0; frame < 5; ++frame) Render(t0 + Timespan(frame * 16000000));
  EXPECT_EQ(panel.Layouts(), 1u);
  // A repeat adds no row, but it changes the count shown, so the rows have to be made again.
  log.ReportException(Exception("Game/Boom.as", 12, "Null pointer access"), t0);
  Render(t0);
  EXPECT_EQ(panel.Layouts(), 2u);
  EXPECT_TRUE(Lists("12:5  Null pointer access\t\u00d72"));

  // A resized window: the panel stays at the bottom of the new size.
  sf::View view(sf::FloatRect(0, 0, 400, 300));
  // The view shrinks to 400 by 300 units while the texture keeps its 800 by 600 pixels, so the
  // lowest allowed top is still worked out from kHeight.
  target.setView(view);
  const Drawn small = Render(t0);
  EXPECT_EQ(panel.Layouts(), 3u);
  EXPECT_GT(small.changed, 0u);
  EXPECT_GE(small.top, static_cast<unsigned>(kHeight * (1 - ErrorPanel::kMaxHeightShare)));
}

}  // namespace
