// The shipped scripts make their texts once and keep them while what they show stays:
// an edit to a script, saved while the game runs, and a typed command must still show
// on the next frame, and saving the text back shows the old picture again.

#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <string>

#include "tests/content/ContentGame.h"

namespace {

using content::ContentGame;

// Whether two frames have the same pixels inside `area`.
bool SameIn(const sf::Image& a, const sf::Image& b, const sf::IntRect& area) {
  // The area is half-open, so IntRect(0, 544, 800, 56) covers rows 544 to 599. It must lie wholly
  // inside both images: getPixel does no bounds check, and a negative coordinate would turn huge
  // in the cast.
  for (int y = area.top; y < area.top + area.height; ++y)
    for (int x = area.left; x < area.left + area.width; ++x)
      if (a.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)) !=
          b.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)))
        return false;
  return true;
}

// copyToImage gives an independent copy of the pixels, so an image kept by a test stays as it was
// while later frames are drawn into the same target.
sf::Image Frame(ContentGame& game) {
  game.DrawFrame();
  return game.target.getTexture().copyToImage();
}

TEST(KeptTexts, AnEditedScriptDrawsItsNewTextsAndTheOldOnesWhenSavedBack) {
  if (!ContentGame::HasDisplay()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  const struct {
    const char* file;
    const char* from;
    const char* to;
    sf::IntRect area;  // where the text is on the first level
  } edits[] = {
      {"Game/Legend.as", "\"STOP\"", "\"HALT\"", sf::IntRect(0, 544, 800, 56)},
      {"Game/Flow.as", "\"Type 1 within a beat", "\"Type one within a beat",
       sf::IntRect(0, 36, 680, 24)},
      {"Game/Flow.as", "\"Forward\", 1, 11", "\"Onward\", 1, 11", sf::IntRect(0, 0, 380, 36)},
      {"Game/Sign.as", "label.CharacterSize = 36;", "label.CharacterSize = 30;",
       sf::IntRect(0, 100, 680, 400)},
  };
  for (const auto& edit : edits) {
    SCOPED_TRACE(std::string(edit.file) + ": " + edit.to);
    // A fresh game for each edit, so a failed case cannot leave its changed script behind for the
    // next one.
    ContentGame game;
    game.Enter();
    Frame(game);  // the flow's camera is set from the first frame on
    const sf::Image before = Frame(game);
    // The control for the checks below: if the area changed by itself between frames, a difference
    // after the edit would prove nothing.
    ASSERT_TRUE(SameIn(before, Frame(game), edit.area)) << "a still frame draws the same";

    const std::string text = content::detail::ReadFile(content::kContent / edit.file);
    std::string edited = text;
    // Only the first match is replaced. The assertion must come before replace, which throws when
    // given npos as its position.
    const std::size_t at = edited.find(edit.from);
    ASSERT_NE(at, std::string::npos);
    edited.replace(at, std::string(edit.from).size(), edit.to);
    // The edit goes in from memory under the script's own name, and `text` stays unchanged for the
    // restore below.
    ASSERT_TRUE(game.Scripts().LoadFromMemory(edit.file, edited.data(), edited.size()))
        << game.Err();
    EXPECT_FALSE(SameIn(before, Frame(game), edit.area)) << "the edit shows";

    ASSERT_TRUE(game.Scripts().LoadFromMemory(edit.file, text.data(), text.size())) << game.Err();
    EXPECT_TRUE(SameIn(before, Frame(game), edit.area)) << "the text saved back shows as before";
  }
}

TEST(KeptTexts, ACommandShowsInTheCountOnTheNextFrame) {
  if (!ContentGame::HasDisplay()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  ContentGame game;
  game.Enter();
  const sf::IntRect count(390, 8, 280, 24);
  const sf::Image before = Frame(game);
  ASSERT_TRUE(game.StepToBeat());
  // A beat has passed since `before` was taken. The count must not react to that, so that the
  // difference after Play comes from the command.
  ASSERT_TRUE(SameIn(before, Frame(game), count)) << "no command yet";
  ASSERT_TRUE(game.Play("1"));
  EXPECT_FALSE(SameIn(before, Frame(game), count)) << "1 command";
}

TEST(KeptTexts, TheMenuShowsItsChoiceAndAnEditWhileItIsUp) {
  if (!ContentGame::HasDisplay()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  ContentGame game;
  game.Enter();
  Frame(game);
  game.Press(sf::Keyboard::Escape);
  const sf::IntRect menu(100, 40, 600, 300);
  const sf::Image paused = Frame(game);
  ASSERT_TRUE(SameIn(paused, Frame(game), menu));
  game.Press(sf::Keyboard::Down);
  EXPECT_FALSE(SameIn(paused, Frame(game), menu)) << "the second item chosen";
  // Going back to the first item also restores the picture that the script edit below is compared
  // with; otherwise the moved choice alone would make the frames differ.
  game.Press(sf::Keyboard::Up);
  EXPECT_TRUE(SameIn(paused, Frame(game), menu)) << "the first item again";

  const std::string text = content::detail::ReadFile(content::kContent / "Game/Flow.as");
  std::string edited = text;
  const std::size_t at = edited.find("\"Restart level\"");
  ASSERT_NE(at, std::string::npos);
  // 15 is the length of the searched text with its quotes: 13 characters and 2 quote marks. It
  // must change together with the string given to find.
  edited.replace(at, 15, "\"Start again\"");
  ASSERT_TRUE(game.Scripts().LoadFromMemory("Game/Flow.as", edited.data(), edited.size()))
      << game.Err();
  // No key is pressed between the reload and this frame, so the menu that is already open has to
  // pick up the new text.
  EXPECT_FALSE(SameIn(paused, Frame(game), menu)) << "the edit shows";
  ASSERT_TRUE(game.Scripts().LoadFromMemory("Game/Flow.as", text.data(), text.size()))
      << game.Err();
  EXPECT_TRUE(SameIn(paused, Frame(game), menu)) << "the text saved back shows as before";
}

}  // namespace
