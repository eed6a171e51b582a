// sf::Color: the script face of the library's 8-bit RGBA colour, and its named constants.
#include <SFML/Graphics/Color.hpp>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "script_api/Namespace.h"
#include "script_api/ValueTypes.h"

using namespace AngelScript;

namespace {

using sf::Color;
using sf::Uint8;

// The channel scaled in single precision, truncated to a 32-bit integer and cut to its low
// 8 bits, unclamped: 200 * 2 is 400, which keeps 144. A product outside the 32-bit range
// (or NaN) gives what the processor's truncation gives there, the low byte of INT32_MIN: 0.
Uint8 LowByte(float value) {
  // As a float, -2147483649 rounds to -2147483648, so that exact value is turned away too; its low
  // byte is 0 anyway. NaN fails both comparisons and also ends here.
  if (!(value > -2147483649.0f && value < 2147483648.0f)) return 0;
  // Going through the unsigned type keeps the bit pattern of a negative number: -1 becomes
  // 0xFFFFFFFF, whose low byte is 255.
  return static_cast<Uint8>(static_cast<std::uint32_t>(static_cast<std::int32_t>(value)));
}
// The fraction is dropped, not rounded: 101 * 0.5 is 50.5 and gives 50.
Uint8 Scale(Uint8 channel, float factor) { return LowByte(static_cast<float>(channel) * factor); }
// A zero divisor does not throw here, unlike in Quotient: the float division gives infinity, or
// NaN for 0 / 0, and LowByte turns both into 0.
Uint8 Shrink(Uint8 channel, float divisor) {
  return LowByte(static_cast<float>(channel) / divisor);
}

// The integer quotient times 255, low 8 bits kept: 1 gives 255, 2 gives 254.
Uint8 Quotient(Uint8 a, Uint8 b) {
  // Integer division by zero is undefined in C++, so it has to be stopped before the next line.
  if (b == 0) throw std::domain_error("Color division by zero");
  // The division is done in integers first, so a smaller a gives 0 and equal channels give 255.
  // For 10 / 3 the quotient is 3, and 3 * 255 = 765 keeps 253.
  return static_cast<Uint8>((a / b) * 255);
}

// The engine passes raw memory, so the colour is built in place; the library's default is opaque
// black.
void Construct(Color* memory) { new (memory) Color(); }
// Alpha is not a parameter and takes the library's default of 255.
void ConstructRgb(Uint8 r, Uint8 g, Uint8 b, Color* memory) { new (memory) Color(r, g, b); }
void Destruct(Color*) {}

Color& Assign(Color& self, const Color& other) { return self = other; }
bool Equals(const Color& self, const Color& other) { return self == other; }
// The library's own operators: + and - saturate per channel, * modulates (a * b / 255).
Color Add(const Color& self, const Color& other) { return self + other; }
// Alpha is subtracted as well, so the difference of two opaque colours has A = 0.
Color Sub(const Color& self, const Color& other) { return self - other; }
// Half intensity times half intensity: 128 * 128 / 255 gives 64.
Color Mul(const Color& self, const Color& other) { return self * other; }
// All four channels are divided, so one zero channel in the divisor, alpha included, throws.
// Dividing by opaque red (255, 0, 0) therefore fails on its green channel.
Color Div(const Color& self, const Color& other) {
  return Color(Quotient(self.r, other.r), Quotient(self.g, other.g), Quotient(self.b, other.b),
               Quotient(self.a, other.a));
}
// The value forms make an opaque colour; the in-place forms keep A.
Color MulScalar(const Color& self, float f) {
  return Color(Scale(self.r, f), Scale(self.g, f), Scale(self.b, f));
}
Color DivScalar(const Color& self, float f) {
  return Color(Shrink(self.r, f), Shrink(self.g, f), Shrink(self.b, f));
}
Color& AddAssign(Color& self, const Color& other) { return self += other; }
Color& SubAssign(Color& self, const Color& other) { return self -= other; }
Color& MulAssign(Color& self, const Color& other) { return self *= other; }
// A is left out on purpose of the three assignments: a colour with A = 100 still has it
// afterwards, while MulScalar would return 255.
Color& MulAssignScalar(Color& self, float f) {
  self.r = Scale(self.r, f);
  self.g = Scale(self.g, f);
  self.b = Scale(self.b, f);
  return self;
}
Color& DivAssignScalar(Color& self, float f) {
  self.r = Shrink(self.r, f);
  self.g = Shrink(self.g, f);
  self.b = Shrink(self.b, f);
  return self;
}

// The engine keeps the address, so the colour must outlive it. The cast drops const, which leaves
// the const in the declaration as the only thing that stops scripts from writing to the object.
void RegisterConstant(asIScriptEngine* e, const char* declaration, const Color& color) {
  // Bound to the library's own object; the script sees it read-only.
  e->RegisterGlobalProperty(declaration, const_cast<Color*>(&color));
}

}  // namespace

// Expands to two arguments, the function and its calling convention, for wrappers that take the
// object first. The constructors take it last and spell out their convention. asFUNCTION picks a
// function by name alone, which is why the colour and scalar forms have different names.
#define OBJFIRST(f) asFUNCTION(f), asCALL_CDECL_OBJFIRST

void RegisterColor(asIScriptEngine* e) {
  {
    // The inner block ends this guard before the one for the constants begins.
    NamespaceGuard ns(e, "sf");
    // asOBJ_APP_CLASS_ALLINTS tells the engine that all members are integers, which on some
    // platforms decides how a Color is passed and returned by value in native calls.
    e->RegisterObjectType(
        "Color", sizeof(Color),
        asOBJ_VALUE | asOBJ_POD | asGetTypeTraits<Color>() | asOBJ_APP_CLASS_ALLINTS);
    e->RegisterObjectBehaviour("Color", asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(Construct),
                               asCALL_CDECL_OBJLAST);
    e->RegisterObjectBehaviour("Color", asBEHAVE_CONSTRUCT, "void f(uint8,uint8,uint8)",
                               asFUNCTION(ConstructRgb), asCALL_CDECL_OBJLAST);
    e->RegisterObjectBehaviour("Color", asBEHAVE_DESTRUCT, "void f()", asFUNCTION(Destruct),
                               asCALL_CDECL_OBJLAST);
    e->RegisterObjectProperty("Color", "uint8 R", asOFFSET(Color, r));
    e->RegisterObjectProperty("Color", "uint8 G", asOFFSET(Color, g));
    e->RegisterObjectProperty("Color", "uint8 B", asOFFSET(Color, b));
    e->RegisterObjectProperty("Color", "uint8 A", asOFFSET(Color, a));
    e->RegisterObjectMethod("Color", "Color& opAssign(const Color&in)", OBJFIRST(Assign));
    e->RegisterObjectMethod("Color", "bool opEquals(const Color&in) const", OBJFIRST(Equals));
    e->RegisterObjectMethod("Color", "Color opAdd(const Color&in) const", OBJFIRST(Add));
    e->RegisterObjectMethod("Color", "Color opSub(const Color&in) const", OBJFIRST(Sub));
    e->RegisterObjectMethod("Color", "Color opMul(const Color&in) const", OBJFIRST(Mul));
    e->RegisterObjectMethod("Color", "Color opDiv(const Color&in) const", OBJFIRST(Div));
    // Scripts choose between this opMul and the one above by the type of the right operand.
    e->RegisterObjectMethod("Color", "Color opMul(float) const", OBJFIRST(MulScalar));
    e->RegisterObjectMethod("Color", "Color opDiv(float) const", OBJFIRST(DivScalar));
    e->RegisterObjectMethod("Color", "Color& opAddAssign(const Color&in)", OBJFIRST(AddAssign));
    e->RegisterObjectMethod("Color", "Color& opSubAssign(const Color&in)", OBJFIRST(SubAssign));
    e->RegisterObjectMethod("Color", "Color& opMulAssign(const Color&in)", OBJFIRST(MulAssign));
    e->RegisterObjectMethod("Color", "Color& opMulAssign(float)", OBJFIRST(MulAssignScalar));
    e->RegisterObjectMethod("Color", "Color& opDivAssign(float)", OBJFIRST(DivAssignScalar));
  }
  // The constants come after the type because their declarations name it, written in full as
  // sf::Color.
  NamespaceGuard ns(e, "sf::Color");
  RegisterConstant(e, "const sf::Color Red", Color::Red);
  RegisterConstant(e, "const sf::Color Green", Color::Green);
  RegisterConstant(e, "const sf::Color Blue", Color::Blue);
  RegisterConstant(e, "const sf::Color Cyan", Color::Cyan);
  RegisterConstant(e, "const sf::Color Magenta", Color::Magenta);
  RegisterConstant(e, "const sf::Color Yellow", Color::Yellow);
  RegisterConstant(e, "const sf::Color White", Color::White);
  RegisterConstant(e, "const sf::Color Black", Color::Black);
  RegisterConstant(e, "const sf::Color Transparent", Color::Transparent);
}
