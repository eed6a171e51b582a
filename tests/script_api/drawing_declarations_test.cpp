// The graphics types as registered: declarations in order, type kinds and sizes, the text
// styles, and the Scale method that scripts cannot reach by name (the Scale property
// hides it), called here through the engine.

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/ConvexShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/View.hpp>
#include <functional>

#include "DrawingFixture.h"
#include "declaration_order.h"

using namespace AngelScript;

namespace {

using List = std::vector<std::string>;

// Works on a copy of the first list, so the shared blocks below can be reused from one type to the
// next.
List Concat(List a, const List& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Eleven methods shared by the three shapes, the sprite and the text. The last, Scale, is the one
// that has to be called through the engine in the final test.
const List kTransform = {"const Vec2& get_Origin() const",   "void set_Origin(const Vec2&in)",
                         "const Vec2& get_Position() const", "void set_Position(const Vec2&in)",
                         "float get_Rotation() const",       "void set_Rotation(float)",
                         "const Vec2& get_Scale() const",    "void set_Scale(const Vec2&in)",
                         "void Move(const Vec2&in)",         "void Rotate(float)",
                         "void Scale(const Vec2&in)"};
// Follows the assignment operator directly in each of the five drawables, ahead of any shape or
// transform methods.
const List kBounds = {"Rect get_LocalBounds() const", "Rect get_GlobalBounds() const"};
// Only reading the point count and points is common to the shapes. Circle and convex shapes add a
// count setter at the end of their lists, and the convex shape a point setter too; a rectangle has
// neither.
const List kShape = {
    "const Color& get_FillColor() const",    "void set_FillColor(const Color&in)",
    "const Color& get_OutlineColor() const", "void set_OutlineColor(const Color&in)",
    "float get_OutlineThickness() const",    "void set_OutlineThickness(float)",
    "uint get_PointCount() const",           "Vec2 get_opIndex(uint) const"};

class DrawingDeclarations : public ::testing::Test {
 protected:
  // The groups are added before Init, which sets up the engine with them. GoogleTest builds a new
  // fixture for each test, so each gets a fresh engine.
  DrawingDeclarations() {
    AddGraphicsGroups(h);
    h.Init();
  }
  ScriptHarness h;
};

TEST_F(DrawingDeclarations, RegisteredInOrderWithNothingElse) {
  asIScriptEngine* e = h.Engine();
  // Looked at before the lists, so that a registration problem is reported in its own words and
  // not just as a missing method further down.
  EXPECT_EQ(h.Err(), "");
  EXPECT_EQ(h.Out().find("Failed"), std::string::npos) << h.Out();

  // ExpectMethodsInOrder checks that each method exists, that the indexes rise and that the total
  // matches. Adding, removing or moving a registration therefore means changing the list here.
  ExpectMethodsInOrder(
      e, "sf::View",
      {"View& opAssign(const View&in)", "const Rect& get_Viewport() const",
       "void set_Viewport(const Rect&in)", "const Vec2& get_Center() const",
       "void set_Center(const Vec2&in)", "const Vec2& get_Size() const",
       "void set_Size(const Vec2&in)", "float get_Rotation() const", "void set_Rotation(float)",
       "void Move(const Vec2&in)", "void Rotate(float)", "void Zoom(float)"});
  // The draw methods come from the drawable groups, in the binding table's order.
  ExpectMethodsInOrder(
      e, "sf::Renderer",
      {"const Vec2& get_Center() const", "void set_Center(const Vec2&in)",
       "const Vec2& get_Size() const", "void set_Size(const Vec2&in)",
       "const View& get_View() const", "void set_View(const View&in)",
       "Vec2 MapPixelToCoords(const Vec2&in) const", "Vec2 MapCoordsToPixel(const Vec2&in) const",
       "Vec2 get_WindowSize() const", "void Draw(const CircleShape&in,bool=true)",
       "void Draw(const RectangleShape&in,bool=true)", "void Draw(const ConvexShape&in,bool=true)",
       "void Draw(const Sprite&in,bool=true)", "void Draw(const Text&in,bool=true)"});
  ExpectMethodsInOrder(
      e, "sf::Texture",
      {"bool get_Repeated() const", "void set_Repeated(bool)", "bool get_Smooth() const",
       "void set_Smooth(bool)", "Vec2 get_Size() const"});
  // The blocks follow each other as assignment, bounds, shape, transform, then the circle's own: 1
  // + 2 + 8 + 11 + 3 = 25 methods.
  ExpectMethodsInOrder(
      e, "sf::CircleShape",
      Concat(Concat(Concat({"CircleShape& opAssign(const CircleShape&in)"}, kBounds), kShape),
             Concat(kTransform, {"void set_PointCount(uint)", "float get_Radius() const",
                                 "void set_Radius(float)"})));
  ExpectMethodsInOrder(
      e, "sf::RectangleShape",
      Concat(Concat(Concat({"RectangleShape& opAssign(const RectangleShape&in)"}, kBounds), kShape),
             Concat(kTransform, {"const Vec2& get_Size() const", "void set_Size(const Vec2&in)"})));
  ExpectMethodsInOrder(
      e, "sf::ConvexShape",
      Concat(Concat(Concat({"ConvexShape& opAssign(const ConvexShape&in)"}, kBounds), kShape),
             Concat(kTransform,
                    {"void set_PointCount(uint)", "void set_opIndex(uint,const Vec2&in)"})));
  // Not a shape, so the transform block follows the bounds directly: 1 + 2 + 11 + 6 = 20 methods.
  ExpectMethodsInOrder(
      e, "sf::Sprite",
      Concat(Concat(Concat({"Sprite& opAssign(const Sprite&in)"}, kBounds), kTransform),
             {"void set_Color(const Color&in)", "const Color& get_Color() const",
              "void SetTexture(const Texture@)", "const Texture@ get_Texture() const",
              "void set_TextureRect(const Rect&in)", "Rect get_TextureRect() const"}));
  ExpectMethodsInOrder(
      e, "sf::Font",
      {"string get_Family() const", "uint GetLineSpacing(uint) const",
       "uint GetUnderlinePosition(uint) const", "uint GetUnderlineThickness(uint) const"});
  ExpectMethodsInOrder(
      e, "sf::Text",
      Concat(Concat(Concat({"Text& opAssign(const Text&in)"}, kBounds), kTransform),
             {"const Font@ get_Font() const", "void SetFont(const Font@)",
              "uint get_CharacterSize() const", "void set_CharacterSize(uint)",
              "const Color& get_Color() const", "void set_Color(const Color&in)",
              "::string get_String() const", "void set_String(const ::string&in)",
              "uint get_Style() const", "void set_Style(uint)"}));
  // The styles are separate bits, so they can be combined in the uint that set_Style takes: Bold
  // with Underlined is 1 + 4 = 5.
  ExpectEnumValues(
      e, "sf::Text::Style",
      {{"Regular", 0}, {"Bold", 1}, {"Italic", 2}, {"Underlined", 4}, {"StrikeThrough", 8}});
}

TEST_F(DrawingDeclarations, ValueTypesHaveTheLibrarySizesAndHandlesAreUncounted) {
  // Sizes are taken from the native classes and not written as numbers, since they vary with
  // platform and library build.
  const struct {
    const char* type;
    std::size_t size;
  } values[] = {{"sf::View", sizeof(sf::View)},
                {"sf::CircleShape", sizeof(sf::CircleShape)},
                {"sf::RectangleShape", sizeof(sf::RectangleShape)},
                {"sf::ConvexShape", sizeof(sf::ConvexShape)},
                {"sf::Sprite", sizeof(sf::Sprite)},
                {"sf::Text", sizeof(sf::Text)}};
  for (const auto& v : values) {
    asITypeInfo* info = h.Engine()->GetTypeInfoByDecl(v.type);
    ASSERT_NE(info, nullptr) << v.type;
    EXPECT_TRUE(info->GetFlags() & asOBJ_VALUE) << v.type;
    // The engine sets aside this many bytes for a script variable, and the native object is built
    // in them, so a smaller size would let it write past its space.
    EXPECT_EQ(info->GetSize(), v.size) << v.type;
  }
  for (const char* type : {"sf::Renderer", "sf::Texture", "sf::Font"}) {
    asITypeInfo* info = h.Engine()->GetTypeInfoByDecl(type);
    ASSERT_NE(info, nullptr) << type;
    // Compares with both flags, because a plain non-zero test would pass with only one of them
    // set.
    EXPECT_EQ(info->GetFlags() & (asOBJ_REF | asOBJ_NOCOUNT), asOBJ_REF | asOBJ_NOCOUNT) << type;
    // Without a factory scripts cannot create these objects; they can only use handles given to
    // them.
    EXPECT_EQ(info->GetFactoryCount(), 0u) << type;
  }
}

TEST_F(DrawingDeclarations, ScaleMethodMultipliesTheScale) {
  const struct {
    const char* type;
    // The engine hands out a void pointer, which has to be cast to the exact class. These classes
    // have several bases, so a direct cast to the transform base could point at the wrong address.
    std::function<sf::Vector2f(void*)> scaleOf;
  } cases[] = {
      {"sf::CircleShape", [](void* o) { return static_cast<sf::CircleShape*>(o)->getScale(); }},
      {"sf::RectangleShape",
       [](void* o) { return static_cast<sf::RectangleShape*>(o)->getScale(); }},
      {"sf::ConvexShape", [](void* o) { return static_cast<sf::ConvexShape*>(o)->getScale(); }},
      {"sf::Sprite", [](void* o) { return static_cast<sf::Sprite*>(o)->getScale(); }},
      {"sf::Text", [](void* o) { return static_cast<sf::Text*>(o)->getScale(); }},
  };
  asIScriptEngine* e = h.Engine();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    asITypeInfo* info = e->GetTypeInfoByDecl(c.type);
    ASSERT_NE(info, nullptr);
    asIScriptFunction* scale = info->GetMethodByDecl("void Scale(const sf::Vec2&in)");
    ASSERT_NE(scale, nullptr);
    // Runs the type's default constructor, so the scale starts at (1, 1). The reference returned
    // belongs to this test and is released at the end of the loop.
    void* object = e->CreateScriptObject(info);
    asIScriptContext* context = e->RequestContext();
    sf::Vector2f factors(2, 3);
    // Two rounds tell multiplying from setting: (1, 1) becomes (2, 3) and then (4, 9), whereas a
    // setter would stay at (2, 3).
    for (int round = 0; round < 2; ++round) {
      // Needed before every run. The object and argument are set after it, because preparing the
      // context clears those of the previous call.
      context->Prepare(scale);
      context->SetObject(object);
      context->SetArgObject(0, &factors);
      EXPECT_EQ(context->Execute(), asEXECUTION_FINISHED);
    }
    // The context is borrowed from the engine and goes back once per case, after both rounds.
    e->ReturnContext(context);
    EXPECT_EQ(c.scaleOf(object), sf::Vector2f(4, 9));
    // Comes after the scale is read, since releasing the last reference destroys the object.
    e->ReleaseScriptObject(object, info);
  }
}

}  // namespace
