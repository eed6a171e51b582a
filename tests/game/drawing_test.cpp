// The board, the robot, goals and scripted entities rendered into a texture; pixels are
// read where they prove the geometry.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <cstdlib>

#include "game/Goal.h"
#include "tests/game/EntityFixture.h"

namespace {

const sf::Color kGrey(40, 40, 40);

class GameDrawing : public EntityTest {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    ASSERT_TRUE(target.create(100, 100));
    target.clear(kGrey);
  }
  void Parse(const LevelWriter& w) { ASSERT_TRUE(game.LoadLevel(level, w.Bytes())); }
  sf::Image Picture() {
    target.display();
    return target.getTexture().copyToImage();
  }
  // A goal at the picture's centre, held by the level; the robot out of the picture.
  Goal* GoalInTheMiddle() {
    Goal* goal = CreateGoal("Goal");
    goal->setPosition(50.0f, 50.0f);
    level.AddEntity(goal);
    goal->Release();
    level.robot.setPosition(-100.0f, -100.0f);
    return goal;
  }
  sf::RenderTexture target;
};

TEST_F(GameDrawing, TheFloorCoversTheBoardAndWallsTheirCellsInEitherLayout) {
  LevelWriter rows;
  rows.Board(2, 3);  // 3 wide, 2 high
  rows.walls = {0b100, 0};
  rows.tileSize = 8.0f;
  rows.floorRgb = 0xFF0000;
  rows.wallRgb = 0x0000FF;
  Parse(rows);
  level.DrawBoard(target);
  sf::Image image = Picture();
  EXPECT_EQ(image.getPixel(4, 4), sf::Color::Red);
  EXPECT_EQ(image.getPixel(20, 4), sf::Color::Blue);
  EXPECT_EQ(image.getPixel(20, 12), sf::Color::Red);
  EXPECT_EQ(image.getPixel(26, 4), kGrey);
  EXPECT_EQ(image.getPixel(4, 18), kGrey);

  LevelWriter columns = rows;
  columns.columnMajor = true;
  columns.Board(3, 2);  // 3 wide, 2 high again
  columns.walls = {0, 0, 0b01};
  Parse(columns);
  target.clear(kGrey);
  level.DrawBoard(target);
  image = Picture();
  EXPECT_EQ(image.getPixel(20, 4), sf::Color::Blue);
  EXPECT_EQ(image.getPixel(20, 12), sf::Color::Red);  // a transposed floor would stop at 16
  EXPECT_EQ(image.getPixel(4, 20), kGrey);            // and reach down to 24
}

TEST_F(GameDrawing, TheRobotIsAnArrowPointingAlongItsHeadingSizedToItsCell) {
  level.robot.setPosition(50.0f, 50.0f);
  level.robot.setRotation(90.0f);  // nose down
  level.DrawEntities(target);
  const sf::Image image = Picture();
  // Without a board a cell is 32: the body reaches 0.4 of it (12.8) each way, 6.4 across.
  EXPECT_EQ(image.getPixel(50, 60), sf::Color::White);  // near the nose
  EXPECT_EQ(image.getPixel(46, 60), kGrey);             // the nose narrows
  EXPECT_EQ(image.getPixel(45, 38), sf::Color::White);  // the tail's corner
  EXPECT_EQ(image.getPixel(50, 64), kGrey);             // short of the next cell
  EXPECT_EQ(image.getPixel(50, 36), kGrey);
}

TEST_F(GameDrawing, AWaitingGoalIsTwoYellowSquaresAndACompletedOneTwoGreenOnes) {
  Goal* goal = GoalInTheMiddle();
  level.DrawEntities(target);
  sf::Image image = Picture();
  // Without a board a cell is 32; the squares fit it at any turn: a scale of
  // 16 / (24 sqrt 2) = 0.471 at most. At elapsed 0 the pulse is at 0.8 of that: the
  // outline 7.5 to 9.1 from the centre, the inner one 5.7 to 6.8.
  const sf::Color yellow(255, 255, 0);
  EXPECT_EQ(image.getPixel(41, 50), yellow);
  EXPECT_EQ(image.getPixel(43, 50), yellow);
  EXPECT_EQ(image.getPixel(46, 50), kGrey);
  EXPECT_EQ(image.getPixel(39, 50), kGrey);

  goal->completed = true;
  goal->Update(Timespan(1000000000));  // the green squares stand still
  target.clear(kGrey);
  level.DrawEntities(target);
  image = Picture();
  // The full scale and half of it: 9.4 to 11.3 and 4.7 to 5.7 from the centre.
  const sf::Color green(0, 197, 0);
  EXPECT_EQ(image.getPixel(39, 50), green);
  EXPECT_EQ(image.getPixel(44, 50), green);
  EXPECT_EQ(image.getPixel(42, 50), kGrey);
  EXPECT_EQ(image.getPixel(50, 39), green);
  EXPECT_EQ(image.getPixel(37, 50), kGrey);
}

// Walls beside a goal stay in view: at every moment of the pulse and the turn, nothing
// of the goal is drawn outside its own cell.
TEST_F(GameDrawing, AGoalNeverReachesOutOfItsCell) {
  Goal* goal = GoalInTheMiddle();
  for (int i = 0; i < 64; ++i) {
    goal->Update(Timespan(98000000));  // 6.3 s in all: a whole pulse at many turns
    target.clear(kGrey);
    level.DrawEntities(target);
    const sf::Image image = Picture();
    int outside = 0, inside = 0;
    for (unsigned y = 0; y < 100; ++y)
      for (unsigned x = 0; x < 100; ++x) {
        const bool in = x >= 34 && x < 66 && y >= 34 && y < 66;
        const bool inked = image.getPixel(x, y) != kGrey;
        (in ? inside : outside) += inked ? 1 : 0;
      }
    ASSERT_EQ(outside, 0) << "at step " << i;
    ASSERT_GT(inside, 20) << "at step " << i;
  }
}

TEST_F(GameDrawing, AScriptedEntityDrawsRelativeToItsTransform) {
  ASSERT_TRUE(Load(R"(
    class Sign : ScriptEntity {
      void Draw(sf::Renderer@ r) {
        sf::RectangleShape box(sf::Vec2(4, 4));
        box.FillColor = sf::Color::Red;
        r.Draw(box);
        r.Draw(box, false);  // without the entity's states: at the origin
      }
    }
    void Make() { Sign s; s.Position = sf::Vec2(60, 20); s.Scale = sf::Vec2(2, 2); }
  )"));
  ASSERT_TRUE(Run("void Make()")) << exception;
  level.robot.setPosition(-100.0f, -100.0f);
  level.DrawEntities(target);
  const sf::Image image = Picture();
  EXPECT_EQ(image.getPixel(61, 21), sf::Color::Red);
  EXPECT_EQ(image.getPixel(67, 27), sf::Color::Red);  // scaled to 8 x 8
  EXPECT_EQ(image.getPixel(69, 21), kGrey);
  EXPECT_EQ(image.getPixel(1, 1), sf::Color::Red);
  EXPECT_EQ(image.getPixel(5, 5), kGrey);
}

}  // namespace
