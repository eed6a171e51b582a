// Drawables with real textures and fonts: what scripts read back, what they draw, and
// the misuse that raises script exceptions.

#include "script_api/Drawables.h"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <cmath>
#include <filesystem>
#include <list>
#include <sstream>
#include <vector>

#include "DrawingFixture.h"
#include "script_api/UserData.h"

using namespace AngelScript;

namespace {

// Scripts get textures from MakeTexture(width, height) (opaque white, owned here) and
// the test font from TestFont(), in place of the resource manager.
class DrawablesTest : public DrawingTest {
 protected:
  // The base constructor runs first and adds the graphics groups, so the sf::Texture and sf::Font
  // types these declarations name stand ahead of them in the extension list. The lambda captures
  // this, and the engine calls both functions on this very fixture object.
  DrawablesTest() {
    h.scripts.AddExtension("Test resources", [this](asIScriptEngine* e) {
      e->RegisterGlobalFunction("sf::Texture@ MakeTexture(uint, uint)",
                                asMETHOD(DrawablesTest, MakeTexture), asCALL_THISCALL_ASGLOBAL,
                                this);
      e->RegisterGlobalFunction("sf::Font@ TestFont()", asMETHOD(DrawablesTest, TestFont),
                                asCALL_THISCALL_ASGLOBAL, this);
    });
  }

  void SetUp() override {
    // The font is loaded before the base sets up the engine. A failed ASSERT returns from SetUp at
    // once, and googletest then skips the test body, so no script runs with an unloaded font.
    ASSERT_TRUE(font.loadFromFile(CONTENT_DIR "/FiraSans-Regular.otf"));
    DrawingTest::SetUp();
  }

  // The script gets a bare pointer while the fixture keeps ownership, so a texture lives until the
  // test ends whatever the script does with its handle. Textures stay in creation order, which
  // lets a test find them again with front() and back().
  sf::Texture* MakeTexture(unsigned width, unsigned height) {
    sf::Image white;
    white.create(width, height, sf::Color::White);
    textures.emplace_back();
    textures.back().loadFromImage(white);
    return &textures.back();
  }
  sf::Font* TestFont() { return &font; }

  // Attaches the font to the engine without taking ownership. It needs the engine that SetUp
  // creates, and it must be called before the texts that are to use the font are constructed,
  // because a text takes its font at that moment.
  void SetDefaultFont(sf::Font* defaultFont) {
    user_data::Set<user_data::kDefaultFont>(h.Engine(), defaultFont);
  }

  // A list, because adding an element never moves the others: the pointers already given to
  // scripts and sprites stay valid. A vector could reallocate and leave them dangling.
  std::list<sf::Texture> textures;
  sf::Font font;
};

// Script helpers printing vectors and rectangles to three decimals.
const std::string kFormat =
    "string F(float v) { v = floor(v * 1000 + 0.5) / 1000; if (v == 0) v = 0; return '' + v; }\n"
    "string V(const sf::Vec2&in v) { return F(v.X) + ',' + F(v.Y); }\n"
    "string R(const sf::Rect&in r) {\n"
    "  return F(r.Left) + ',' + F(r.Top) + ',' + F(r.Width) + ',' + F(r.Height);\n"
    "}\n";

// The first SetTexture fills the empty rectangle with 0,0,64,32. The second swaps in a 16 x 16
// texture yet leaves that rectangle alone. Sprite t has its rectangle set before it gets any
// texture, and 1,2,3,4 survives as well.
TEST_F(DrawablesTest, SpriteTakesTheWholeTextureOnlyWhileItHasNone) {
  ASSERT_TRUE(Paint(kFormat +
                    "void Paint(sf::Renderer@) {\n"
                    "  sf::Sprite s;\n"
                    "  println(s.Texture is null);\n"
                    "  sf::Texture@ wide = MakeTexture(64, 32);\n"
                    "  println(V(wide.Size));\n"
                    "  s.SetTexture(wide);\n"
                    "  println(R(s.TextureRect) + ' ' + (s.Texture is wide));\n"
                    "  sf::Texture@ other = MakeTexture(16, 16);\n"
                    "  s.SetTexture(other);\n"
                    "  println(R(s.TextureRect) + ' ' + (s.Texture is other));\n"
                    "  println(R(s.LocalBounds) + ' ' + R(s.GlobalBounds));\n"
                    "  sf::Sprite t;\n"
                    "  t.TextureRect = sf::Rect(1, 2, 3, 4);\n"
                    "  t.SetTexture(other);\n"
                    "  println(R(t.TextureRect));\n"
                    "  wide.Smooth = true;\n"
                    "  other.Repeated = true;\n"
                    "  println('' + wide.Smooth + wide.Repeated + other.Smooth + other.Repeated);\n"
                    "}\n"))
      << exception;
  // The sprite is never moved, scaled or rotated, so its local and global bounds print the same
  // numbers.
  EXPECT_EQ(h.Out(),
            "true\n64,32\n0,0,64,32 true\n0,0,64,32 true\n0,0,64,32 0,0,64,32\n1,2,3,4\n"
            "truefalsefalsetrue\n");
  // wide was made first and other last. Reading the flags from the native objects shows that the
  // script changed the fixture's own textures and not copies of them.
  EXPECT_TRUE(textures.front().isSmooth());
  EXPECT_TRUE(textures.back().isRepeated());
}

TEST_F(DrawablesTest, GlobalViewsAndDrawablesKeepTheirValuesAcrossAReload) {
  // Must come before the first Load, since the global text looks for the engine's font when it is
  // constructed.
  SetDefaultFont(&font);
  const std::string globals =
      "sf::View view;\nsf::CircleShape circle;\nsf::Sprite sprite;\nsf::Text text;\n";
  ASSERT_TRUE(h.Load(globals + "void Set() {\n"
                               "  view.Center = sf::Vec2(1, 2);\n"
                               "  circle.Radius = 5;\n"
                               "  circle.FillColor = sf::Color::Red;\n"
                               "  sprite.SetTexture(MakeTexture(4, 2));\n"
                               "  sprite.Position = sf::Vec2(3, 4);\n"
                               "  text.String = 'kept';\n"
                               "}\n"))
      << h.Err();
  ASSERT_TRUE(h.Run("void Set()")) << h.exception;
  // This version declares the same four globals but assigns nothing, so the values it prints can
  // only have been carried over from the module that ran Set.
  ASSERT_TRUE(h.Load(globals +
                     "void Show() {\n"
                     "  println('' + view.Center.X + view.Center.Y + ' ' + circle.Radius +\n"
                     "          ' ' + circle.FillColor.G + ' ' + sprite.TextureRect.Width +\n"
                     "          ' ' + sprite.Position.Y + ' ' + (sprite.Texture is null) +\n"
                     "          ' ' + text.String + ' ' + (text.Font is TestFont()));\n"
                     "}\n"))
      << h.Err();
  ASSERT_TRUE(h.Run("void Show()")) << h.exception;
  // The leading 12 is Center.X and Center.Y printed side by side. Green is 0 for the red fill but
  // would be 255 for a shape's default white, so the 0 shows that the colour was kept too.
  EXPECT_EQ(h.Out(), "12 5 0 4 4 false kept true\n");
}

TEST_F(DrawablesTest, NullTextureOrFontIsAScriptException) {
  struct Case {
    const char* statement;
    const char* message;
  } cases[] = {
      {"sf::Sprite s; s.SetTexture(null)", "SetTexture: the texture is null"},
      {"sf::Text t; t.SetFont(null)", "SetFont: the font is null"},
  };
  // Paint also returns false when the script does not build. Comparing the message tells the two
  // apart, since a build failure would begin with "build failed".
  for (const Case& c : cases) {
    EXPECT_FALSE(Paint(std::string("void Paint(sf::Renderer@) { ") + c.statement + "; }"))
        << c.statement;
    EXPECT_EQ(exception, c.message);
  }
}

TEST_F(DrawablesTest, SpriteDrawsItsTextureRectTintedByItsColor) {
  // The rectangle is truncated to (0, 0, 4, 3) texels, drawn at (10, 20) scaled by 2.
  ASSERT_TRUE(
      Paint("void Paint(sf::Renderer@ r) {\n"
            "  sf::Sprite s;\n"
            "  s.SetTexture(MakeTexture(16, 16));\n"
            "  s.TextureRect = sf::Rect(0.9, 0.5, 4.7, 3.2);\n"
            "  s.Color = sf::Color::Green;\n"
            "  s.Position = sf::Vec2(10, 20);\n"
            "  s.Scale = sf::Vec2(2, 2);\n"
            "  r.Draw(s);\n"
            "}\n"))
      << exception;
  const sf::Image image = Pixels();
  // Four by three texels at scale 2 cover 8 x 6 pixels: x 10 to 17 and y 20 to 25. The first two
  // checks are opposite corners of that area, the other three lie just outside it. Were the width
  // 4.7 rounded up to 5, pixel (18, 20) would be green. The white texture multiplied by the
  // sprite's colour gives exactly that colour.
  EXPECT_TRUE(Is(image, 10, 20, sf::Color::Green));
  EXPECT_TRUE(Is(image, 17, 25, sf::Color::Green));
  EXPECT_TRUE(Is(image, 18, 20, sf::Color::Black));
  EXPECT_TRUE(Is(image, 10, 26, sf::Color::Black));
  EXPECT_TRUE(Is(image, 9, 20, sf::Color::Black));
}

struct ShapeCase {
  const char* name;
  const char* build;  // makes `s` and places it
  // Pixel positions, which must stay below kSize because getPixel does not check its range.
  std::vector<sf::Vector2u> inside, outside;
};

// Shapes need neither textures nor a font, so the plain drawing fixture is enough. It already
// derives from ::testing::Test, hence WithParamInterface in place of TestWithParam.
class ShapeDrawing : public DrawingTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapeDrawing, FillsItsOutlineOnly) {
  const ShapeCase& c = GetParam();
  // The case's text is pasted in as the start of Paint's body, so it has to declare a variable
  // called s and end its last statement. The fill colour and the draw call are the same for all
  // cases.
  ASSERT_TRUE(Paint(std::string("void Paint(sf::Renderer@ r) {\n") + c.build +
                    "  s.FillColor = sf::Color::Red;\n  r.Draw(s);\n}\n"))
      << exception;
  const sf::Image image = Pixels();
  for (const sf::Vector2u& p : c.inside)
    EXPECT_TRUE(Is(image, p.x, p.y, sf::Color::Red)) << p.x << "," << p.y;
  for (const sf::Vector2u& p : c.outside)
    EXPECT_TRUE(Is(image, p.x, p.y, sf::Color::Black)) << p.x << "," << p.y;
}

// The triangle's long side lies on x + y = 80: pixel (45, 32), with its centre at 45.5 + 32.5 =
// 78, is filled, while (41, 41) at 83 is not. With y pointing down, the quarter turn sends the
// rectangle's corner (20, 0) to (0, 20) and (0, 10) to (-10, 0), so it extends left and down from
// (40, 10). The lambda turns each case's name into its test name, so names must be unique and
// contain no spaces.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeDrawing,
    ::testing::Values(
        // Radius 8 at (20, 20): centre (28, 28); the box's corners lie outside the circle.
        ShapeCase{"Circle",
                  "sf::CircleShape s(8);\n s.Position = sf::Vec2(20, 20);\n",
                  {{28, 28}, {21, 28}, {28, 34}},
                  {{20, 20}, {35, 35}, {37, 28}}},
        // The right-angled triangle (0,0) (20,0) (0,20) placed at (30, 30).
        ShapeCase{"Convex",
                  "sf::ConvexShape s(3);\n s[1] = sf::Vec2(20, 0);\n s[2] = sf::Vec2(0, 20);\n"
                  " s.Position = sf::Vec2(30, 30);\n",
                  {{31, 31}, {45, 32}, {32, 45}},
                  {{29, 31}, {45, 45}, {41, 41}}},
        // A 20 x 10 rectangle rotated a quarter turn about its origin (0, 0) at (40, 10):
        // it covers x 30..40, y 10..30.
        ShapeCase{"RotatedRectangle",
                  "sf::RectangleShape s(sf::Vec2(20, 10));\n s.Position = sf::Vec2(40, 10);\n"
                  " s.Rotate(90);\n",
                  {{30, 10}, {39, 29}},
                  {{41, 10}, {45, 15}, {35, 31}}}),
    [](const ::testing::TestParamInfo<ShapeCase>& paramInfo) { return paramInfo.param.name; });

// The same script runs twice, first without an engine font and then with one. Text c shows that a
// font given explicitly works in both runs.
TEST_F(DrawablesTest, TextTakesTheEngineFontWhenThereIsOne) {
  const std::string script =
      "void Paint(sf::Renderer@) {\n"
      "  sf::Text a, b('Hi');\n"
      "  println('' + (a.Font is TestFont()) + (b.Font is TestFont()) + (a.Font is null));\n"
      "  println('' + a.CharacterSize + ' ' + b.CharacterSize + ' ' + b.String);\n"
      "  sf::Text c = b;\n"
      "  c.SetFont(TestFont());\n"
      "  println(c.Font is TestFont());\n"
      "}\n";
  ASSERT_TRUE(Paint(script)) << exception;
  SetDefaultFont(&font);
  ASSERT_TRUE(Paint(script)) << exception;
  // Output is cleared in SetUp and not between the two Paint calls, so both runs appear here one
  // after the other. 30 is SFML's default character size.
  EXPECT_EQ(h.Out(), "falsefalsetrue\n30 30 Hi\ntrue\ntruetruefalse\n30 30 Hi\ntrue\n");
}

TEST_F(DrawablesTest, FontFamilyAndRoundedMetrics) {
  ASSERT_TRUE(
      Paint("void Paint(sf::Renderer@) {\n"
            "  const sf::Font@ f = TestFont();\n"
            "  println(f.Family);\n"
            "  for (uint size = 10; size <= 40; size += 15)\n"
            "    println('' + f.GetLineSpacing(size) + ' ' + f.GetUnderlinePosition(size) +\n"
            "            ' ' + f.GetUnderlineThickness(size));\n"
            "}\n"))
      << exception;
  // The expected numbers come from the same font object the script queries, so they follow
  // whatever the font library measures. Scripts see whole numbers, with halves rounded away from
  // zero as lround does.
  std::string expected = "Fira Sans\n";
  for (unsigned size = 10; size <= 40; size += 15)
    expected += std::to_string(std::lround(font.getLineSpacing(size))) + " " +
                std::to_string(std::lround(font.getUnderlinePosition(size))) + " " +
                std::to_string(std::lround(font.getUnderlineThickness(size))) + "\n";
  EXPECT_EQ(h.Out(), expected);
}

TEST_F(DrawablesTest, TextDrawsInsideItsGlobalBounds) {
  SetDefaultFont(&font);
  ASSERT_TRUE(Paint(kFormat + "void Paint(sf::Renderer@ r) {\n"
                              "  sf::Text t('Hm');\n"
                              "  t.CharacterSize = 20;\n"
                              "  t.Style = sf::Text::Bold;\n"
                              "  t.Position = sf::Vec2(10, 12);\n"
                              "  println(R(t.LocalBounds) + ' ' + R(t.GlobalBounds));\n"
                              "  r.Draw(t);\n"
                              "}\n"))
      << exception;
  // A native text with the same string, font, size, style and position serves as the reference.
  // All of these must match the script's, since each one affects the bounds.
  sf::Text native("Hm", font, 20);
  native.setStyle(sf::Text::Bold);
  native.setPosition(10, 12);
  const sf::FloatRect bounds = native.getGlobalBounds();
  // As the script's F: rounded to three decimals, printed as a float.
  const auto f = [](float v) {
    // The product is taken in float and the rest in double before narrowing again, as rounding at
    // another precision could change the last digit. For example 1.23456 becomes 1234.56, then
    // 1235 after adding 0.5 and flooring, then 1.235.
    const float thousandths = v * 1000.f;
    float rounded = static_cast<float>(std::floor(thousandths + 0.5) / 1000);
    // Negative zero compares equal to 0, so this assignment keeps it from printing as "-0", as the
    // script's F does.
    if (rounded == 0) rounded = 0;
    std::ostringstream text;
    text << rounded;
    return text.str();
  };
  const sf::FloatRect local = native.getLocalBounds();
  EXPECT_EQ(h.Out(), f(local.left) + "," + f(local.top) + "," + f(local.width) + "," +
                         f(local.height) + " " + f(bounds.left) + "," + f(bounds.top) + "," +
                         f(bounds.width) + "," + f(bounds.height) + "\n");

  // Smoothing may leave a faint fringe one pixel around the glyphs' bounds; nothing lies
  // beyond it.
  const sf::Image image = Pixels();
  int lit = 0, stray = 0;
  for (unsigned y = 0; y < kSize; ++y)
    for (unsigned x = 0; x < kSize; ++x) {
      if (image.getPixel(x, y) == sf::Color::Black) continue;
      // A pixel x covers x to x + 1, so it touches the bounds widened by one pixel when x + 1 >
      // left - 1 and x < right + 1. With left at 11.5, column 10 still counts as inside and column
      // 9 is stray.
      const bool inside = x + 2 > bounds.left && x < bounds.left + bounds.width + 1 &&
                          y + 2 > bounds.top && y < bounds.top + bounds.height + 1;
      (inside ? lit : stray)++;
    }
  // Without this check a text that drew nothing at all would pass, since it leaves no stray pixels
  // either.
  EXPECT_GT(lit, 20);
  EXPECT_EQ(stray, 0);
}

// With the whole game interface: what the resource handles give is what drawables take.
TEST(DrawablesWithResources, SpriteAndTextUseLoadedTextureAndFont) {
  // GetTexture takes a path, so the picture has to exist as a real file. The path is pasted into a
  // single-quoted script string and therefore must not contain a quote.
  const std::string image =
      (std::filesystem::temp_directory_path() / "drawables_resources_test.png").string();
  sf::Image pixels;
  pixels.create(6, 3, sf::Color::Blue);
  ASSERT_TRUE(pixels.saveToFile(image));

  // A harness of its own instead of the fixture, as the Resources functions belong to the whole
  // game interface and not to the graphics groups the fixture adds.
  ScriptHarness h(ScriptHarness::Api::Game);
  h.Init();
  h.ClearOutput();
  ASSERT_TRUE(
      h.Load("Resources::Texture texture = Resources::GetTexture('" + image +
             "');\n"
             "Resources::Font font = Resources::GetFont('" CONTENT_DIR "/FiraSans-Regular.otf');\n"
             "void main() {\n"
             "  sf::Sprite s;\n"
             "  s.SetTexture(texture.get_Texture());\n"
             "  sf::Rect r = s.get_TextureRect();\n"
             "  sf::Text t('x');\n"
             "  t.SetFont(font.get_Font());\n"
             "  println('' + r.Width + 'x' + r.Height + ' ' +\n"
             "          (s.get_Texture() is texture.get_Texture()) + ' ' +\n"
             "          t.get_Font().get_Family() + ' ' + texture.get_Texture().get_Size().X);\n"
             "}\n"))
      << h.Err();
  // EXPECT and not ASSERT, so that a script that raises does not skip the removal of the image at
  // the end.
  EXPECT_TRUE(h.Run("void main()")) << h.exception;
  // 6x3 is the sprite's rectangle, taken from the loaded image's size. The final 6 is the width
  // read from the texture itself.
  EXPECT_EQ(h.Out(), "6x3 true Fira Sans 6\n");
  std::filesystem::remove(image);
}

}  // namespace
