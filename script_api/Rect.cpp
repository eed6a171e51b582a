// sf::Rect: the script face of the library's float rectangle.
#include <SFML/Graphics/Rect.hpp>
#include <new>

#include "script_api/Namespace.h"
#include "script_api/ValueTypes.h"

using namespace AngelScript;

namespace {

using sf::FloatRect;
using sf::Vector2f;

// The constructors build in place, in memory the engine has already set aside, so they must not
// allocate. The object pointer comes last to match asCALL_CDECL_OBJLAST in RegisterRect.
void Construct(FloatRect* memory) { new (memory) FloatRect(); }
void CopyConstruct(const FloatRect& other, FloatRect* memory) { new (memory) FloatRect(other); }
void ConstructPosSize(const Vector2f& position, const Vector2f& size, FloatRect* memory) {
  new (memory) FloatRect(position, size);
}
void ConstructFields(float left, float top, float width, float height, FloatRect* memory) {
  new (memory) FloatRect(left, top, width, height);
}
// Four floats own nothing, so there is nothing to release.
void Destruct(FloatRect*) {}

FloatRect& Assign(FloatRect& self, const FloatRect& other) { return self = other; }
// Compares the four fields exactly, with no tolerance; a rectangle holding a NaN is not even equal
// to itself.
bool Equals(const FloatRect& self, const FloatRect& other) { return self == other; }

// Moves the rectangle and keeps its size: with a size of (10, 4), a center of (20, 10) gives left
// 15 and top 8. The present size is used, so a script that sets both must set the size first.
void SetCenter(FloatRect& self, const Vector2f& center) {
  self.left = center.x - self.width * 0.5f;
  self.top = center.y - self.height * 0.5f;
}
Vector2f GetCenter(const FloatRect& self) {
  return {self.left + self.width * 0.5f, self.top + self.height * 0.5f};
}
void SetPosition(FloatRect& self, const Vector2f& position) {
  self.left = position.x;
  self.top = position.y;
}
Vector2f GetPosition(const FloatRect& self) { return {self.left, self.top}; }
// Left and top stay fixed, so a new size also moves the center that GetCenter reports.
void SetSize(FloatRect& self, const Vector2f& size) {
  self.width = size.x;
  self.height = size.y;
}
Vector2f GetSize(const FloatRect& self) { return {self.width, self.height}; }

// The library's containment and overlap order each axis's two edges, so negative sizes work,
// leave the right and bottom edges out and write an empty overlap as (0, 0, 0, 0).
bool ContainsXY(const FloatRect& self, float x, float y) { return self.contains(x, y); }
bool ContainsPoint(const FloatRect& self, const Vector2f& point) { return self.contains(point); }
bool Intersects(const FloatRect& self, const FloatRect& other) { return self.intersects(other); }
// The overlap is written on a hit and on a miss alike. For (0, 0, 10, 10) and (6, 4, 10, 10) it is
// (6, 4, 4, 6).
bool IntersectsOut(const FloatRect& self, const FloatRect& other, FloatRect& overlap) {
  return self.intersects(other, overlap);
}

}  // namespace

// Expands to two arguments, the function and its calling convention. Functions passed through it
// take the object first, unlike the constructors above.
#define OBJFIRST(f) asFUNCTION(f), asCALL_CDECL_OBJFIRST

void RegisterRect(asIScriptEngine* e) {
  NamespaceGuard ns(e, "sf");
  // The ALLFLOATS flag tells the engine how the native calling convention passes this struct by
  // value, so it holds only while every member is a float. The type has to exist before its
  // behaviours, and Vec2 before the signatures that name it.
  e->RegisterObjectType(
      "Rect", sizeof(FloatRect),
      asOBJ_VALUE | asOBJ_POD | asGetTypeTraits<FloatRect>() | asOBJ_APP_CLASS_ALLFLOATS);
  e->RegisterObjectBehaviour("Rect", asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(Construct),
                             asCALL_CDECL_OBJLAST);
  e->RegisterObjectBehaviour("Rect", asBEHAVE_CONSTRUCT, "void f(const Rect&in)",
                             asFUNCTION(CopyConstruct), asCALL_CDECL_OBJLAST);
  e->RegisterObjectBehaviour("Rect", asBEHAVE_CONSTRUCT,
                             "void f(const Vec2&in pos, const Vec2&in size)",
                             asFUNCTION(ConstructPosSize), asCALL_CDECL_OBJLAST);
  e->RegisterObjectBehaviour("Rect", asBEHAVE_CONSTRUCT,
                             "void f(float left, float top, float width, float height)",
                             asFUNCTION(ConstructFields), asCALL_CDECL_OBJLAST);
  e->RegisterObjectBehaviour("Rect", asBEHAVE_DESTRUCT, "void f()", asFUNCTION(Destruct),
                             asCALL_CDECL_OBJLAST);
  // Scripts read and write these fields directly at their offsets, with no function in between.
  e->RegisterObjectProperty("Rect", "float Left", asOFFSET(FloatRect, left));
  e->RegisterObjectProperty("Rect", "float Top", asOFFSET(FloatRect, top));
  e->RegisterObjectProperty("Rect", "float Width", asOFFSET(FloatRect, width));
  e->RegisterObjectProperty("Rect", "float Height", asOFFSET(FloatRect, height));
  e->RegisterObjectMethod("Rect", "Rect& opAssign(const Rect&in)", OBJFIRST(Assign));
  e->RegisterObjectMethod("Rect", "bool opEquals(const Rect&in) const", OBJFIRST(Equals));
  // The set_ and get_ prefixes follow the engine's naming for property accessors, so each pair
  // stands for one property.
  e->RegisterObjectMethod("Rect", "void set_Center(const Vec2&in)", OBJFIRST(SetCenter));
  e->RegisterObjectMethod("Rect", "Vec2 get_Center() const", OBJFIRST(GetCenter));
  e->RegisterObjectMethod("Rect", "void set_Position(const Vec2&in)", OBJFIRST(SetPosition));
  e->RegisterObjectMethod("Rect", "Vec2 get_Position() const", OBJFIRST(GetPosition));
  e->RegisterObjectMethod("Rect", "void set_Size(const Vec2&in)", OBJFIRST(SetSize));
  e->RegisterObjectMethod("Rect", "Vec2 get_Size() const", OBJFIRST(GetSize));
  e->RegisterObjectMethod("Rect", "bool Contains(float x, float y) const", OBJFIRST(ContainsXY));
  e->RegisterObjectMethod("Rect", "bool Contains(const Vec2&in) const", OBJFIRST(ContainsPoint));
  e->RegisterObjectMethod("Rect", "bool Intersects(const Rect&in) const", OBJFIRST(Intersects));
  // With Rect&out the engine passes a temporary and copies it to the script's variable after the
  // call.
  e->RegisterObjectMethod("Rect", "bool Intersects(const Rect&in, Rect&out) const",
                          OBJFIRST(IntersectsOut));
}
