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

TEST_F(GameDrawing, TheRobotIsAnArrowPointingAlongItsHeading) {
  level.robot.setPosition(50.0f, 50.0f);
  level.robot.setRotation(90.0f);  // nose down
  level.DrawEntities(target);
  const sf::Image image = Picture();
  EXPECT_EQ(image.getPixel(50, 67), sf::Color::White);  // near the nose
  EXPECT_EQ(image.getPixel(47, 67), kGrey);             // the nose narrows
  EXPECT_EQ(image.getPixel(41, 35), sf::Color::White);  // the tail's corner
  EXPECT_EQ(image.getPixel(50, 72), kGrey);
}

TEST_F(GameDrawing, AWaitingGoalIsTwoYellowSquaresAndACompletedOneTwoGreenOnes) {
  Goal* goal = CreateGoal("Goal");
  goal->setPosition(50.0f, 50.0f);
  level.AddEntity(goal);
  goal->Release();
  level.robot.setPosition(-100.0f, -100.0f);
  level.DrawEntities(target);
  sf::Image image = Picture();
  // At elapsed 0: outline 20 to 24 from the centre, the inner one 15 to 18.
  const sf::Color yellow(255, 255, 0);
  EXPECT_EQ(image.getPixel(28, 50), yellow);
  EXPECT_EQ(image.getPixel(33, 50), yellow);
  EXPECT_EQ(image.getPixel(31, 50), kGrey);
  EXPECT_EQ(image.getPixel(40, 50), kGrey);
  EXPECT_EQ(image.getPixel(24, 50), kGrey);

  goal->completed = true;
  goal->Update(Timespan(1000000000));  // the green squares stand still
  target.clear(kGrey);
  level.DrawEntities(target);
  image = Picture();
  // Scales 1.5 and 0.75: 30 to 36 and 15 to 18 from the centre.
  const sf::Color green(0, 197, 0);
  EXPECT_EQ(image.getPixel(17, 50), green);
  EXPECT_EQ(image.getPixel(33, 50), green);
  EXPECT_EQ(image.getPixel(25, 50), kGrey);
  EXPECT_EQ(image.getPixel(50, 17), green);
  EXPECT_EQ(image.getPixel(12, 50), kGrey);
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
