// sf::Vec2, sf::Vec3, sf::Rect and sf::Color as registered: declarations, order, layout and
// constants; values crossing between script and native code; global values across a reload.
// Their arithmetic is covered by the vec*, rect_* and color_* script files.
#include <gtest/gtest.h>

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/System/Vector3.hpp>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "script_api/Namespace.h"
#include "script_api/ValueTypes.h"
#include "support/ScriptHarness.h"

using namespace AngelScript;

namespace {

// Declarations as the engine writes them back, in the registered spelling: types unqualified
// and no space after a comma.
std::string Normalised(std::string text) {
  // Each pass removes one match and searches again until none is left. The second loop erases just
  // the space after the comma: "const sf::Vec2&in pos, const sf::Vec2&in size" becomes "const
  // Vec2&in pos,const Vec2&in size".
  for (std::size_t at; (at = text.find("sf::")) != std::string::npos;) text.erase(at, 4);
  for (std::size_t at; (at = text.find(", ")) != std::string::npos;) text.erase(at + 1, 1);
  return text;
}

struct Property {
  const char* declaration;
  int offset;
};

// One type as it must appear in the engine. The lists are compared position by position, so their
// order is part of what is tested.
struct TypeCase {
  const char* name;
  int size;
  asQWORD flags;  // besides asOBJ_VALUE, asOBJ_POD, asOBJ_APP_CLASS and its constructor
  // Written in the "void f(...)" form used to register constructors; the test swaps the "void f"
  // for the type's name before comparing.
  std::vector<const char*> constructors;
  std::vector<Property> properties;
  std::vector<const char*> methods;
};

// Keep the entries in registration order, even where the types differ: Vec2 lists both opDivAssign
// overloads together, while Vec3 has its vector overloads before the float ones.
const TypeCase kTypes[] = {
    {"Vec2",
     sizeof(sf::Vector2f),
     asOBJ_APP_CLASS_ALLFLOATS,
     {"void f()", "void f(float x,float y)", "void f(const Vec2&in)"},
     {{"float X", 0}, {"float Y", 4}},
     {"Vec2& opAssign(const Vec2&in)", "bool opEquals(const Vec2&in) const",
      "Vec2 opAdd(const Vec2&in) const", "Vec2 opSub(const Vec2&in) const",
      "Vec2 opDiv(const Vec2&in) const", "Vec2 opDiv(float) const",
      "Vec2 opMul(const Vec2&in) const", "Vec2 opMul(float) const",
      "Vec2& opAddAssign(const Vec2&in)", "Vec2& opSubAssign(const Vec2&in)",
      "Vec2& opDivAssign(const Vec2&in)", "Vec2& opDivAssign(float)",
      "Vec2& opMulAssign(const Vec2&in)", "Vec2& opMulAssign(float)", "float get_Angle() const",
      "void set_Angle(float ang)", "float get_Length() const", "void set_Length(float len)",
      "float Dot(const Vec2&in) const"}},
    {"Vec3",
     sizeof(sf::Vector3f),
     asOBJ_APP_CLASS_ALLFLOATS,
     {"void f()", "void f(float x,float y,float z)", "void f(const Vec3&in)"},
     {{"float X", 0}, {"float Y", 4}, {"float Z", 8}},
     {"Vec3& opAssign(const Vec3&in)", "bool opEquals(const Vec3&in) const",
      "Vec3 opAdd(const Vec3&in) const", "Vec3 opSub(const Vec3&in) const",
      "Vec3 opDiv(const Vec3&in) const", "Vec3 opDiv(float) const",
      "Vec3 opMul(const Vec3&in) const", "Vec3 opMul(float) const",
      "Vec3& opAddAssign(const Vec3&in)", "Vec3& opSubAssign(const Vec3&in)",
      "Vec3& opDivAssign(const Vec3&in)", "Vec3& opMulAssign(const Vec3&in)",
      "Vec3& opDivAssign(float)", "Vec3& opMulAssign(float)", "float get_Angle() const",
      "void set_Angle(float ang)", "float get_Length() const", "void set_Length(float len)",
      "float Dot(const Vec3&in) const"}},
    {"Rect",
     sizeof(sf::FloatRect),
     asOBJ_APP_CLASS_ALLFLOATS,
     {"void f()", "void f(const Rect&in)", "void f(const Vec2&in pos,const Vec2&in size)",
      "void f(float left,float top,float width,float height)"},
     {{"float Left", 0}, {"float Top", 4}, {"float Width", 8}, {"float Height", 12}},
     {"Rect& opAssign(const Rect&in)", "bool opEquals(const Rect&in) const",
      "void set_Center(const Vec2&in)", "Vec2 get_Center() const",
      "void set_Position(const Vec2&in)", "Vec2 get_Position() const",
      "void set_Size(const Vec2&in)", "Vec2 get_Size() const",
      "bool Contains(float x,float y) const", "bool Contains(const Vec2&in) const",
      "bool Intersects(const Rect&in) const", "bool Intersects(const Rect&in,Rect&out) const"}},
    {"Color",
     sizeof(sf::Color),
     asOBJ_APP_CLASS_ALLINTS,
     {"void f()", "void f(uint8,uint8,uint8)"},
     {{"uint8 R", 0}, {"uint8 G", 1}, {"uint8 B", 2}, {"uint8 A", 3}},
     {"Color& opAssign(const Color&in)", "bool opEquals(const Color&in) const",
      "Color opAdd(const Color&in) const", "Color opSub(const Color&in) const",
      "Color opMul(const Color&in) const", "Color opDiv(const Color&in) const",
      "Color opMul(float) const", "Color opDiv(float) const", "Color& opAddAssign(const Color&in)",
      "Color& opSubAssign(const Color&in)", "Color& opMulAssign(const Color&in)",
      "Color& opMulAssign(float)", "Color& opDivAssign(float)"}},
};

class ValueTypesTest : public ::testing::Test {
 protected:
  // Gives each test its own engine and drops whatever Init printed.
  void SetUp() override {
    h.Init();
    h.ClearOutput();
  }
  ScriptHarness h{ScriptHarness::Api::Game};
};

TEST_F(ValueTypesTest, TypesAreRegisteredAsDeclaredInOrder) {
  for (const TypeCase& c : kTypes) {
    SCOPED_TRACE(c.name);
    asITypeInfo* type = h.Engine()->GetTypeInfoByDecl((std::string("sf::") + c.name).c_str());
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->GetNamespace(), "sf");
    EXPECT_EQ(type->GetSize(), static_cast<asUINT>(c.size));
    // All-floats or all-ints matters for native calls by value, because some calling conventions
    // pass small structures in floating-point or integer registers depending on their members.
    // Color, with four bytes, is the all-ints one.
    EXPECT_EQ(type->GetFlags(), asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS_C | c.flags);

    std::vector<std::string> constructors;
    bool destructor = false;
    // The behaviour list mixes constructors with other kinds, so it is sorted out here:
    // constructors are collected in their order and the destructor is just noted as present.
    for (asUINT i = 0; i < type->GetBehaviourCount(); ++i) {
      asEBehaviours behaviour;
      asIScriptFunction* f = type->GetBehaviourByIndex(i, &behaviour);
      if (behaviour == asBEHAVE_DESTRUCT) destructor = true;
      if (behaviour == asBEHAVE_CONSTRUCT)
        constructors.push_back(Normalised(f->GetDeclaration(false, false, true)));
    }
    EXPECT_TRUE(destructor);
    ASSERT_EQ(constructors.size(), c.constructors.size());
    for (std::size_t i = 0; i < constructors.size(); ++i) {
      std::string expected = c.constructors[i];
      // Turns "void f(float x,float y)" into "Vec2(float x,float y)", the way the engine writes a
      // constructor.
      expected.replace(0, std::strlen("void f"), c.name);
      EXPECT_EQ(constructors[i], expected);
    }

    ASSERT_EQ(type->GetPropertyCount(), c.properties.size());
    for (asUINT i = 0; i < c.properties.size(); ++i) {
      int offset = -1;
      // Scripts reach a member by its byte offset in the native object, so a wrong one would read
      // a neighbouring member. offset starts at -1 so that a failed query cannot pass for the
      // first member at 0.
      type->GetProperty(i, nullptr, nullptr, nullptr, nullptr, &offset);
      EXPECT_EQ(std::string(type->GetPropertyDeclaration(i)), c.properties[i].declaration);
      EXPECT_EQ(offset, c.properties[i].offset) << c.properties[i].declaration;
    }

    // The count is asserted before the loop so that the indexes stay valid for both the engine and
    // the table.
    ASSERT_EQ(type->GetMethodCount(), c.methods.size());
    for (asUINT i = 0; i < c.methods.size(); ++i)
      EXPECT_EQ(Normalised(type->GetMethodByIndex(i)->GetDeclaration(false, false, true)),
                c.methods[i]);
  }
}

TEST_F(ValueTypesTest, ColourConstantsAreTheLibrarysOwnObjectsReadOnly) {
  const std::pair<const char*, const sf::Color*> expected[] = {
      {"Red", &sf::Color::Red},
      {"Green", &sf::Color::Green},
      {"Blue", &sf::Color::Blue},
      {"Cyan", &sf::Color::Cyan},
      {"Magenta", &sf::Color::Magenta},
      {"Yellow", &sf::Color::Yellow},
      {"White", &sf::Color::White},
      {"Black", &sf::Color::Black},
      {"Transparent", &sf::Color::Transparent},
  };
  const int colorType = h.Engine()->GetTypeIdByDecl("sf::Color");
  std::vector<std::string> names;
  for (asUINT i = 0; i < h.Engine()->GetGlobalPropertyCount(); ++i) {
    const char* name;
    const char* ns;
    int typeId;
    bool isConst;
    void* address;
    h.Engine()->GetGlobalPropertyByIndex(i, &name, &ns, &typeId, &isConst, nullptr, &address);
    // The engine's other global properties share this list, so everything outside the sf::Color
    // namespace is passed over.
    if (std::string(ns) != "sf::Color") continue;
    // Taken before the name is added, so it is the position among the colours found so far and
    // picks the matching expected entry.
    const std::size_t at = names.size();
    names.push_back(name);
    // Stops at a surplus colour before expected is read past its end. Too few colours are caught
    // by the count after the loop.
    ASSERT_LT(at, std::size(expected));
    EXPECT_STREQ(name, expected[at].first);
    // The address must be that of the library's object, not of a copy. A script that could write
    // to it would change the colour for native code as well, which is why the constants have to be
    // read-only.
    EXPECT_EQ(address, expected[at].second) << name;
    EXPECT_EQ(typeId, colorType) << name;
    EXPECT_TRUE(isConst) << name;
  }
  EXPECT_EQ(names.size(), std::size(expected));
  // Both ways of writing are tried: replacing the whole colour and changing a single component.
  EXPECT_FALSE(h.Load("void main() { sf::Color::Red = sf::Color(1, 2, 3); }"));
  EXPECT_FALSE(h.Load("void main() { sf::Color::White.R = 0; }"));
}

// Gets its string through the untyped pointer given to SetMessageCallback, so that pointer has to
// be a std::string that lives as long as the engine may report.
void CollectMessage(const asSMessageInfo* message, void* messages) {
  static_cast<std::string*>(messages)->append(message->message).append("\n");
}

TEST(ValueTypesRegistration, EachGroupRegistersCleanlyAndRestoresTheDefaultNamespace) {
  asIScriptEngine* engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
  ASSERT_NE(engine, nullptr);
  std::string messages;
  engine->SetMessageCallback(asFUNCTION(CollectMessage), &messages, asCALL_CDECL);
  {
    // The default namespace is set to something other than the empty one, so a registration that
    // merely reset it, instead of restoring it, would be noticed.
    NamespaceGuard outer(engine, "outer");
    // Vec2 comes before Rect because the declarations of Rect use Vec2 and the engine must know a
    // type before it is named.
    for (auto registration : {&RegisterVec2, &RegisterVec3, &RegisterRect, &RegisterColor}) {
      registration(engine);
      EXPECT_STREQ(engine->GetDefaultNamespace(), "outer");
    }
  }
  EXPECT_STREQ(engine->GetDefaultNamespace(), "");
  // The engine reports a refused registration through the message callback, so an empty text means
  // that all four groups were accepted.
  EXPECT_EQ(messages, "");
  EXPECT_NE(engine->GetTypeInfoByDecl("sf::Rect"), nullptr);
  EXPECT_EQ(engine->GetTypeInfoByDecl("outer::Rect"), nullptr);
  engine->ShutDownAndRelease();
}

// Runs a script function that takes one T and returns a T, in the module loaded last. Failures are
// recorded without stopping the test, and the caller then gets a value-initialised T.
template <typename T>
T Call(ScriptHarness& h, const char* declaration, T argument) {
  T result{};
  asIScriptFunction* f = h.Module()->GetFunctionByDecl(declaration);
  EXPECT_NE(f, nullptr) << declaration;
  if (!f) return result;
  asIScriptContext* context = h.Engine()->RequestContext();
  context->Prepare(f);
  // Serves parameters taken by value and by &in alike; the callers below use both.
  context->SetArgObject(0, &argument);
  EXPECT_EQ(context->Execute(), asEXECUTION_FINISHED) << declaration;
  // Copied while the context still holds the returned object, before it is handed back for reuse.
  if (void* returned = context->GetReturnObject()) result = *static_cast<T*>(returned);
  h.Engine()->ReturnContext(context);
  return result;
}

TEST_F(ValueTypesTest, ValuesPassBetweenScriptAndNativeCode) {
  ASSERT_TRUE(
      h.Load("sf::Vec2 Twice(sf::Vec2 v) { return v * 2.0f; }"
             "sf::Vec3 Flip(const sf::Vec3&in v) { return sf::Vec3(v.Z, v.Y, v.X); }"
             "sf::Rect Grow(sf::Rect r) { return sf::Rect(r.Left - 1, r.Top - 1, r.Width + 2,"
             " r.Height + 2); }"
             "sf::Color Darker(sf::Color c) { return c * 0.5f; }"))
      << h.Err();
  EXPECT_EQ(Call(h, "sf::Vec2 Twice(sf::Vec2)", sf::Vector2f(1.5f, -2)), sf::Vector2f(3, -4));
  // Swapping X and Z makes a mix-up of the components visible, which equal or symmetric values
  // would hide.
  EXPECT_EQ(Call(h, "sf::Vec3 Flip(const sf::Vec3&in)", sf::Vector3f(1, 2, 3)),
            sf::Vector3f(3, 2, 1));
  EXPECT_EQ(Call(h, "sf::Rect Grow(sf::Rect)", sf::FloatRect(1, 2, 3, 4)),
            sf::FloatRect(0, 1, 5, 6));
  // The three colour components are halved, but alpha is not: the 10 passed in comes back as 255.
  EXPECT_EQ(Call(h, "sf::Color Darker(sf::Color)", sf::Color(200, 100, 50, 10)),
            sf::Color(100, 50, 25, 255));
}

TEST_F(ValueTypesTest, GlobalValuesKeepTheirValuesAcrossAReload) {
  const std::string script =
      "sf::Vec2 v; sf::Vec3 w; sf::Rect r; sf::Color c;"
      "void main() { v = sf::Vec2(1, 2); w = sf::Vec3(3, 4, 5); r = sf::Rect(6, 7, 8, 9);"
      " c = sf::Color(10, 11, 12); c.A = 13; }";
  ASSERT_TRUE(h.Load(script));
  ASSERT_TRUE(h.Run("void main()"));
  // The new variable stands in front of the old ones and shifts their positions, so values
  // restored by index would end up in the wrong variables. main is not run again, so the values
  // can only come from the first module.
  ASSERT_TRUE(h.Load("int before;" + script));
  EXPECT_EQ(*h.Global<sf::Vector2f>("v"), sf::Vector2f(1, 2));
  EXPECT_EQ(*h.Global<sf::Vector3f>("w"), sf::Vector3f(3, 4, 5));
  EXPECT_EQ(*h.Global<sf::FloatRect>("r"), sf::FloatRect(6, 7, 8, 9));
  EXPECT_EQ(*h.Global<sf::Color>("c"), sf::Color(10, 11, 12, 13));
  // Other text in the error output is tolerated; just the message about a value that could not be
  // restored counts as a failure.
  EXPECT_EQ(h.Err().find("Cannot restore"), std::string::npos) << h.Err();
}

// The accessors are named get_X and set_X without the "property" keyword; with the engine
// taking such accessors as properties, scripts read and write them as such.
TEST(ValueTypesAccessors, ReadAndWriteAsProperties) {
  ScriptHarness h(ScriptHarness::Api::Game);
  h.Init();
  // Needs the engine that Init creates, and has to come before Load because property access is
  // decided while compiling.
  h.Engine()->SetEngineProperty(asEP_PROPERTY_ACCESSOR_MODE, 2);
  ASSERT_TRUE(h.Load(R"(
      float angle, length, setAngle; sf::Vec2 center, position, size; sf::Rect r;
      void main() {
        sf::Vec2 v(0, 2);
        angle = v.Angle;
        v.Length = 4;
        length = v.Length;
        v.Angle = 0;
        setAngle = v.X;
        sf::Vec3 w(0, 0, 2);
        w.Angle = 0;
        w.Length = w.Length * 2;
        r = sf::Rect(0, 0, 10, 20);
        r.Center = sf::Vec2(0, 0);
        center = r.Center;
        position = r.Position;
        r.Size = sf::Vec2(w.X, w.Z);
        size = r.Size;
        r.Position = sf::Vec2(1, 1);
      })"))
      << h.Err();
  ASSERT_TRUE(h.Run("void main()")) << h.exception;
  // (0, 2) points along Y, so the angle is a quarter turn in radians, about 1.5708.
  EXPECT_EQ(*h.Global<float>("angle"), static_cast<float>(std::atan2(2.0, 0.0)));
  EXPECT_EQ(*h.Global<float>("length"), 4.0f);
  // Length = 4 stretches (0, 2) to (0, 4), and Angle = 0 then turns it onto the X axis with its
  // length kept, so X reads 4.
  EXPECT_EQ(*h.Global<float>("setAngle"), 4.0f);
  EXPECT_EQ(*h.Global<sf::Vector2f>("center"), sf::Vector2f(0, 0));
  // Centring a 10 x 20 rectangle on the origin puts its corner at (-5, -10), half its size back.
  EXPECT_EQ(*h.Global<sf::Vector2f>("position"), sf::Vector2f(-5, -10));
  EXPECT_EQ(*h.Global<sf::Vector2f>("size"), sf::Vector2f(4, 4));
  // Size and Position are set last, one after the other, and each must leave the other's numbers
  // alone.
  EXPECT_EQ(*h.Global<sf::FloatRect>("r"), sf::FloatRect(1, 1, 4, 4));
}

}  // namespace
