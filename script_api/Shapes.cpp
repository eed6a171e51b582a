// The three shapes: sf::CircleShape, sf::RectangleShape, sf::ConvexShape.

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/ConvexShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <new>
#include <stdexcept>

#include "script_api/DrawableBlocks.h"
#include "script_api/Drawables.h"
#include "script_api/Namespace.h"

using namespace AngelScript;
using drawing::Behaviour;
using drawing::Method;

namespace {

// Construction, copy, destruction and assignment, then blocks B, S and T.
template <typename T>
void RegisterShapeCommon(asIScriptEngine* engine, const char* type,
                         const asSFuncPtr& pointAt = asFUNCTION(drawing::PointAt<T>)) {
  // The type must already be registered under this name, which is why callers run
  // drawing::ValueType first.
  drawing::CopyBehaviours<T>(engine, type);
  Behaviour(engine, type, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(drawing::Destruct<T>));
  drawing::AssignMethod<T>(engine, type);
  drawing::RegisterBoundsBlock<T>(engine, type);
  // The point reader is a parameter so that a shape can bring its own; ConvexShape passes one that
  // checks the index.
  drawing::RegisterShapeBlock<T>(engine, type, pointAt);
  drawing::RegisterTransformBlock<T>(engine, type);
}

// A draw hands the graphics driver 40 bytes of vertices for each point (fill and
// outline); far beyond this it crashes inside the driver instead of failing.
constexpr unsigned kMostPoints = 1u << 24;
// The limit itself is allowed: 16777216 points pass and 16777217 throw. At 40 bytes a point the
// limit already means 640 MiB of vertices. Callers must check before they hand the count to the
// library.
void CheckPointCount(unsigned count) {
  if (count > kMostPoints) throw std::length_error("Too many points");
}

// The shape is whole before a count is refused, whatever the engine then does with it.
void ConstructCircle(float radius, sf::CircleShape* memory) {
  new (memory) sf::CircleShape(radius);
}
void ConstructCircleWithPoints(float radius, unsigned points, sf::CircleShape* memory) {
  // Starts with no points, because passing the count here would make the library build that many
  // before the check. A refused count leaves a valid circle without points.
  new (memory) sf::CircleShape(radius, 0);
  CheckPointCount(points);
  memory->setPointCount(points);
}
void SetCirclePointCount(unsigned count, sf::CircleShape* self) {
  // Checked first, so a refused count leaves the circle as it was.
  CheckPointCount(count);
  self->setPointCount(count);
}
float GetRadius(const sf::CircleShape* self) { return self->getRadius(); }
void SetRadius(float radius, sf::CircleShape* self) { self->setRadius(radius); }

void ConstructRectangle(const sf::Vector2f& size, sf::RectangleShape* memory) {
  new (memory) sf::RectangleShape(size);
}
// Refers to the size inside the shape, so it is good only while the shape lives.
const sf::Vector2f& GetRectangleSize(const sf::RectangleShape* self) { return self->getSize(); }
void SetRectangleSize(const sf::Vector2f& size, sf::RectangleShape* self) { self->setSize(size); }

void ConstructConvex(unsigned points, sf::ConvexShape* memory) {
  // Built empty for the same reason as the circle. The points added below all start at (0, 0), so
  // the shape has no area until a script places them.
  new (memory) sf::ConvexShape(0);
  CheckPointCount(points);
  memory->setPointCount(points);
}
void SetConvexPointCount(unsigned count, sf::ConvexShape* self) {
  CheckPointCount(count);
  // Growing keeps the old points and adds new ones at (0, 0); shrinking drops the last ones. Going
  // from 3 to 5 keeps indices 0 to 2 and adds 3 and 4.
  self->setPointCount(count);
}
// The library indexes its point list unchecked; a bad index from a script must not
// read or write past it.
void CheckConvexIndex(unsigned index, const sf::ConvexShape* self) {
  // With 4 points, indices 0 to 3 pass and 4 throws. A -1 converted to unsigned becomes 4294967295
  // and is refused too, and an empty shape refuses every index.
  if (index >= self->getPointCount()) throw std::out_of_range("Index out of bounds");
}
sf::Vector2f GetConvexPoint(unsigned index, const sf::ConvexShape* self) {
  CheckConvexIndex(index, self);
  return self->getPoint(index);
}
// Goes through setPoint because the library rebuilds its fill and outline when a point changes.
void SetConvexPoint(unsigned index, const sf::Vector2f& point, sf::ConvexShape* self) {
  CheckConvexIndex(index, self);
  self->setPoint(index, point);
}

}  // namespace

void RegisterCircleShape(asIScriptEngine* engine) {
  NamespaceGuard sf(engine, "sf");
  const char* type = "CircleShape";
  drawing::ValueType<sf::CircleShape>(engine, type);
  Behaviour(engine, type, asBEHAVE_CONSTRUCT, "void f()",
            asFUNCTION(drawing::Construct<sf::CircleShape>));
  Behaviour(engine, type, asBEHAVE_CONSTRUCT, "void f(float)", asFUNCTION(ConstructCircle));
  Behaviour(engine, type, asBEHAVE_CONSTRUCT, "void f(float,uint)",
            asFUNCTION(ConstructCircleWithPoints));
  RegisterShapeCommon<sf::CircleShape>(engine, type);
  // Set apart from the common part because the count cannot be changed for every shape: a
  // rectangle has none to set.
  Method(engine, type, "void set_PointCount(uint)", asFUNCTION(SetCirclePointCount));
  Method(engine, type, "float get_Radius() const", asFUNCTION(GetRadius));
  Method(engine, type, "void set_Radius(float)", asFUNCTION(SetRadius));
}

void RegisterRectangleShape(asIScriptEngine* engine) {
  NamespaceGuard sf(engine, "sf");
  const char* type = "RectangleShape";
  drawing::ValueType<sf::RectangleShape>(engine, type);
  Behaviour(engine, type, asBEHAVE_CONSTRUCT, "void f()",
            asFUNCTION(drawing::Construct<sf::RectangleShape>));
  Behaviour(engine, type, asBEHAVE_CONSTRUCT, "void f(const Vec2&in)",
            asFUNCTION(ConstructRectangle));
  // Keeps the default point reader; the corners follow from the size, so there is no setter for
  // points or their count.
  RegisterShapeCommon<sf::RectangleShape>(engine, type);
  Method(engine, type, "const Vec2& get_Size() const", asFUNCTION(GetRectangleSize));
  Method(engine, type, "void set_Size(const Vec2&in)", asFUNCTION(SetRectangleSize));
}

void RegisterConvexShape(asIScriptEngine* engine) {
  NamespaceGuard sf(engine, "sf");
  const char* type = "ConvexShape";
  drawing::ValueType<sf::ConvexShape>(engine, type);
  Behaviour(engine, type, asBEHAVE_CONSTRUCT, "void f()",
            asFUNCTION(drawing::Construct<sf::ConvexShape>));
  Behaviour(engine, type, asBEHAVE_CONSTRUCT, "void f(uint)", asFUNCTION(ConstructConvex));
  // Replaces the default reader, so that reads get the same index check as writes.
  RegisterShapeCommon<sf::ConvexShape>(engine, type, asFUNCTION(GetConvexPoint));
  Method(engine, type, "void set_PointCount(uint)", asFUNCTION(SetConvexPointCount));
  // Writing by index is a setter and not a reference into the point list; a write through a
  // reference would bypass both the check and the rebuild.
  Method(engine, type, "void set_opIndex(uint,const Vec2&in)", asFUNCTION(SetConvexPoint));
}
