// The renderer as scripts use it: drawing on the target, attached render states, and
// the target's current view.

#include <SFML/Graphics/Transform.hpp>
#include <SFML/Graphics/View.hpp>
#include <cmath>

#include "DrawingFixture.h"

namespace {

// A 10 x 10 red square at (20, 30), drawn with the call given.
std::string SquareScript(const std::string& drawCall) {
  // The call is pasted in without its semicolon, which is added here. It can refer to the renderer
  // as r and to the shape as s.
  return "void Paint(sf::Renderer@ r) {\n"
         "  sf::RectangleShape s(sf::Vec2(10, 10));\n"
         "  s.FillColor = sf::Color::Red;\n"
         "  s.Position = sf::Vec2(20, 30);\n"
         "  " +
         drawCall +
         ";\n"
         "}\n";
}

// One way of calling Draw and the place where the square must then appear. The name becomes part
// of the test's name, and attach says whether native code hands over render states along with the
// call.
struct StatesCase {
  const char* name;
  const char* drawCall;
  bool attach;
  unsigned x, y;  // top left corner of the square as drawn
};

class RendererDraw : public DrawingTest, public ::testing::WithParamInterface<StatesCase> {};

// Paints the square once, then probes single pixels just inside and just outside its edges, so a
// shift of one pixel in either direction fails.
TEST_P(RendererDraw, SquareLandsWhereTheStatesPutIt) {
  const StatesCase& c = GetParam();
  sf::RenderStates states;
  // Moves the square from (20, 30) to (30, 35) whenever the states are applied.
  states.transform.translate(10, 5);
  ASSERT_TRUE(Paint(SquareScript(c.drawCall), c.attach ? &states : nullptr)) << exception;

  const sf::Image image = Pixels();
  // Ten pixels from x cover x to x + 9, so x + 10 is the first one outside. For the square at (30,
  // 35) that means red from 30 to 39 across and from 35 to 44 down.
  EXPECT_TRUE(Is(image, c.x, c.y, sf::Color::Red));
  EXPECT_TRUE(Is(image, c.x + 9, c.y + 9, sf::Color::Red));
  EXPECT_TRUE(Is(image, c.x - 1, c.y, sf::Color::Black));
  EXPECT_TRUE(Is(image, c.x + 10, c.y, sf::Color::Black));
  EXPECT_TRUE(Is(image, c.x, c.y - 1, sf::Color::Black));
  EXPECT_TRUE(Is(image, c.x, c.y + 10, sf::Color::Black));
  // Drawn once: with states the untranslated place stays empty, and the other way round.
  if (c.x != 20) {
    EXPECT_TRUE(Is(image, 20, 30, sf::Color::Black));
  } else {
    // The untranslated square ends at column 29, so (30, 35) lies just beside it and turns red
    // only if a translated copy was drawn too.
    EXPECT_TRUE(Is(image, 30, 35, sf::Color::Black));
  }
}

// Attached states apply by default and with a true flag, while false ignores them and gives the
// same place as having none. The generator at the end uses the case names, which GoogleTest
// requires to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    States, RendererDraw,
    ::testing::Values(StatesCase{"NoneAttached", "r.Draw(s)", false, 20, 30},
                      StatesCase{"NoneAttachedFlagFalse", "r.Draw(s, false)", false, 20, 30},
                      StatesCase{"AttachedByDefault", "r.Draw(s)", true, 30, 35},
                      StatesCase{"AttachedFlagTrue", "r.Draw(s, true)", true, 30, 35},
                      StatesCase{"AttachedFlagFalse", "r.Draw(s, false)", true, 20, 30}),
    [](const ::testing::TestParamInfo<StatesCase>& paramInfo) { return paramInfo.param.name; });

TEST_F(DrawingTest, AttachedStatesReachOnlyTheCallTheyAreAttachedTo) {
  sf::RenderStates states;
  states.transform.translate(10, 5);
  ASSERT_TRUE(Paint(SquareScript("r.Draw(s)"), &states)) << exception;
  // Wipes the first, translated square. Without this its red pixel at (30, 35) would remain and
  // the last check would fail.
  target.clear(sf::Color::Black);
  ASSERT_TRUE(Paint(SquareScript("r.Draw(s)"))) << exception;
  const sf::Image image = Pixels();
  EXPECT_TRUE(Is(image, 20, 30, sf::Color::Red));
  EXPECT_TRUE(Is(image, 30, 35, sf::Color::Black));
}

TEST_F(DrawingTest, ViewSetThroughTheRendererShapesTheDrawing) {
  // A view of 32 x 32 units on the 64 x 64 target: every unit is two pixels.
  ASSERT_TRUE(
      Paint("void Paint(sf::Renderer@ r) {\n"
            "  r.View = sf::View(sf::Rect(0, 0, 32, 32));\n"
            "  sf::RectangleShape s(sf::Vec2(8, 8));\n"
            "  s.FillColor = sf::Color::Green;\n"
            "  r.Draw(s);\n"
            "}\n"))
      << exception;
  // Eight units at two pixels each make 16 pixels, so 15 is the last green row and column and 16
  // the first black one.
  const sf::Image image = Pixels();
  EXPECT_TRUE(Is(image, 0, 0, sf::Color::Green));
  EXPECT_TRUE(Is(image, 15, 15, sf::Color::Green));
  EXPECT_TRUE(Is(image, 16, 0, sf::Color::Black));
  EXPECT_TRUE(Is(image, 0, 16, sf::Color::Black));
}

// Starts from a view with an unusual rotation and viewport. A setter that built a new view from
// centre and size alone would lose both, which the last two checks would show.
TEST_F(DrawingTest, RendererCenterAndSizeChangeOnlyThemselves) {
  sf::View view(sf::Vector2f(1, 2), sf::Vector2f(100, 50));
  view.setRotation(30);
  view.setViewport(sf::FloatRect(0, 0, 0.5f, 0.25f));
  target.setView(view);

  ASSERT_TRUE(
      Paint("void Paint(sf::Renderer@ r) {\n"
            "  sf::Vec2 c = r.Center, s = r.Size;\n"
            "  println('' + c.X + ' ' + c.Y + ' ' + s.X + ' ' + s.Y);\n"
            "  r.Center = sf::Vec2(7, 8);\n"
            "  println('' + r.Center.X + ' ' + r.Size.X);\n"
            "  r.Size = sf::Vec2(40, 30);\n"
            "  println('' + r.Center.X + ' ' + r.Size.X + ' ' + r.View.Size.Y);\n"
            "}\n"))
      << exception;
  // The second line shows the size still at 100 after the centre changed, and the third shows the
  // centre still at 7 after the size changed.
  EXPECT_EQ(h.Out(), "1 2 100 50\n7 100\n7 40 30\n");
  const sf::View& now = target.getView();
  EXPECT_EQ(now.getCenter(), sf::Vector2f(7, 8));
  EXPECT_EQ(now.getSize(), sf::Vector2f(40, 30));
  EXPECT_FLOAT_EQ(now.getRotation(), 30);
  EXPECT_EQ(now.getViewport(), sf::FloatRect(0, 0, 0.5f, 0.25f));
}

// Copies are checked in both directions: moving v after the assignment must not move the target's
// view, and zooming the view read back into kept must not resize it.
TEST_F(DrawingTest, ViewGivenToTheRendererIsCopied) {
  ASSERT_TRUE(
      Paint("sf::View kept;\n"
            "void Paint(sf::Renderer@ r) {\n"
            "  sf::View v(sf::Vec2(10, 20), sf::Vec2(30, 40));\n"
            "  v.Rotation = 45;\n"
            "  r.View = v;\n"
            "  v.Move(sf::Vec2(100, 100));\n"
            "  kept = r.View;\n"
            "  kept.Zoom(2);\n"
            "  println('' + r.View.Center.X + ' ' + r.View.Size.X + ' ' + r.View.Rotation);\n"
            "}\n"))
      << exception;
  EXPECT_EQ(h.Out(), "10 30 45\n");
  EXPECT_EQ(target.getView().getCenter(), sf::Vector2f(10, 20));
  EXPECT_EQ(target.getView().getSize(), sf::Vector2f(30, 40));
  // Zoom(2) doubled the script's own copy from 30 x 40 to 60 x 80, while the target's view stayed
  // as it was.
  EXPECT_EQ(h.Global<sf::View>("kept")->getSize(), sf::Vector2f(60, 80));
}

// Pixels to coordinates and back through the target's current view (turned, zoomed, on
// a viewport): whole pixels land where the library maps them, partal ones are kept,
// and the window size is the target's, whatever the view.
TEST_F(DrawingTest, RendererMapsPixelsAndCoordinatesThroughItsView) {
  sf::View view(sf::Vector2f(100, 50), sf::Vector2f(40, 20));
  view.setRotation(30);
  // On the 64 x 64 target this viewport begins at pixel (16, 32) and is 32 x 32 pixels large. Its
  // centre is therefore (32, 48), where the view's centre (100, 50) must land.
  view.setViewport(sf::FloatRect(0.25f, 0.5f, 0.5f, 0.5f));
  target.setView(view);
  ASSERT_TRUE(
      Paint("sf::Vec2 corner, middle, part, back, pixel, size;\n"
            "void Paint(sf::Renderer@ r) {\n"
            "  corner = r.MapPixelToCoords(sf::Vec2(16, 32));\n"
            "  middle = r.MapPixelToCoords(sf::Vec2(40, 50));\n"
            "  part = r.MapPixelToCoords(sf::Vec2(20.25, 40.5));\n"
            "  back = r.MapCoordsToPixel(part);\n"
            "  pixel = r.MapCoordsToPixel(sf::Vec2(100, 50));\n"
            "  size = r.WindowSize;\n"
            "}\n"))
      << exception;
  // The rotation brings in rounding errors, so mapped points are compared within a thousandth
  // instead of exactly.
  const auto near = [](const sf::Vector2f& a, const sf::Vector2f& b) {
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f;
  };
  const auto global = [this](const char* name) { return *h.Global<sf::Vector2f>(name); };
  EXPECT_TRUE(near(global("corner"), target.mapPixelToCoords(sf::Vector2i(16, 32))));
  EXPECT_TRUE(near(global("middle"), target.mapPixelToCoords(sf::Vector2i(40, 50))));
  // The library's call takes whole pixels. If the script's fraction were cut off, this point would
  // equal the one for (20, 40); a quarter pixel across is already about 0.3 units here, far above
  // the tolerance.
  EXPECT_FALSE(near(global("part"), target.mapPixelToCoords(sf::Vector2i(20, 40))));
  EXPECT_TRUE(near(global("back"), sf::Vector2f(20.25f, 40.5f)));
  EXPECT_TRUE(near(global("pixel"), sf::Vector2f(32, 48)));  // the viewport's centre
  EXPECT_EQ(global("size"), sf::Vector2f(kSize, kSize));
}

}  // namespace
