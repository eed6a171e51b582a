// The game scripts through an edit that drops their class for one save and brings it
// back on the next: the objects that the first save could not keep are made again, so
// the game still hears its hooks.

#include <gtest/gtest.h>

#include <string>

#include "tests/content/ContentGame.h"

namespace {

using content::ContentGame;

TEST(ContentReload, AClassDroppedForOneSaveIsMadeAgainWhenItComesBack) {
  if (!ContentGame::HasDisplay()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  ContentGame game;
  game.Enter();
  ASSERT_TRUE(game.StepToBeat());
  ASSERT_TRUE(game.Play("1"));
  ASSERT_EQ(game.Count("command 1 FULL_FORWARD (1 on Tutorial1)"), 1) << game.Out();

  for (const char* name : {"Game/Flow.as", "Game/Legend.as"}) {
    const std::string text = content::detail::ReadFile(content::kContent / name);
    const std::string without = "int unrelated = 1;\n";
    ASSERT_TRUE(game.Scripts().LoadFromMemory(name, without.data(), without.size())) << name;
    ASSERT_TRUE(game.Scripts().LoadFromMemory(name, text.data(), text.size())) << name << "\n"
                                                                               << game.Err();
  }
  // The flow's globals went with the build that had none; its object is back and bound.
  EXPECT_EQ(game.Count("game/flow.as reloaded: level 1, 0 commands so far"), 1) << game.Out();
  ASSERT_TRUE(game.Play("1"));
  EXPECT_EQ(game.Count("command 1 FULL_FORWARD (1 on Tutorial1)"), 2) << game.Out();
  ASSERT_TRUE(game.Play("1"));
  EXPECT_EQ(game.Count("command 1 FULL_FORWARD (2 on Tutorial1)"), 1) << "bound once";

  // The legend draws along the bottom again.
  game.DrawFrame();
  const sf::Image picture = game.target.getTexture().copyToImage();
  int inked = 0;
  for (unsigned y = 548; y < 596; ++y)
    for (unsigned x = 16; x < 780; ++x) inked += picture.getPixel(x, y).r > 150 ? 1 : 0;
  EXPECT_GT(inked, 200);
  // The save without the classes said which bindings it dropped, each with its file.
  const std::string err = game.Err();
  EXPECT_NE(err.find("Game/Flow.as: the binding of hook 'OnCommand' to 'void "
                     "Flow::OnCommand(const string&in, const string&in)' is dropped: class "
                     "'Flow' is gone from the reloaded script\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("Game/Legend.as: the binding of hook 'DrawUI'"), std::string::npos) << err;
}

}  // namespace
