// sf::Vec2 and sf::Vec3: the script faces of the library's float vectors.
#include <SFML/System/Vector2.hpp>
#include <SFML/System/Vector3.hpp>
#include <cmath>
#include <new>

#include "script_api/Namespace.h"
#include "script_api/ValueTypes.h"

using namespace AngelScript;

namespace {

using sf::Vector2f;
using sf::Vector3f;

// The library has no component-wise product or quotient of two vectors.
Vector2f Mul(const Vector2f& a, const Vector2f& b) { return {a.x * b.x, a.y * b.y}; }
Vector3f Mul(const Vector3f& a, const Vector3f& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
// Plain float division: a zero component in b gives an infinity, or NaN for 0/0, and raises no
// error in the script.
Vector2f Div(const Vector2f& a, const Vector2f& b) { return {a.x / b.x, a.y / b.y}; }
Vector3f Div(const Vector3f& a, const Vector3f& b) { return {a.x / b.x, a.y / b.y, a.z / b.z}; }
// Overloaded by vector type, so the Length template picks the two- or three-component sum from its
// argument.
float Dot(const Vector2f& a, const Vector2f& b) { return a.x * b.x + a.y * b.y; }
float Dot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Squares summed in single precision, the root taken in double.
template <typename V>
float Length(const V& v) {
  // Vec2 (3, 4) sums to 25 and gives 5. The sum can overflow first: a component of 1e20 squares to
  // 1e40, beyond a float, so the length comes out infinite.
  return static_cast<float>(std::sqrt(static_cast<double>(Dot(v, v))));
}

// Radians from the positive X axis towards positive Y, between -pi and pi: (0, 1) gives about
// 1.5708. A Vec3's z plays no part.
template <typename V>
float GetAngle(const V& v) {
  return static_cast<float>(std::atan2(static_cast<double>(v.y), static_cast<double>(v.x)));
}

// For Vec3 the full length goes into the XY part and Z is kept.
template <typename V>
void SetAngle(V& v, float angle) {
  // Must be read before x is overwritten, since both components are scaled by it. Vec3 (3, 0, 4)
  // has length 5, so angle 0 turns it into (5, 0, 4). A zero vector stays zero and the angle is
  // lost.
  const float length = Length(v);
  v.x = static_cast<float>(std::cos(static_cast<double>(angle))) * length;
  v.y = static_cast<float>(std::sin(static_cast<double>(angle))) * length;
}

template <typename V>
void SetLength(V& v, float length) {
  const float current = Length(v);
  // A zero vector has no direction to stretch, and dividing by its length would fill it with NaN,
  // so it is left as it is.
  if (current == 0.0f) return;
  // Scaling keeps the direction: (3, 4) set to length 10 is multiplied by 2 and becomes (6, 8). A
  // negative length turns the vector round.
  v *= length / current;
}

template <typename V>
void Construct(V* memory) {
  // The engine supplies raw memory, so the object is built in place rather than allocated; V()
  // sets the components to zero.
  new (memory) V();
}
template <typename V>
void CopyConstruct(const V& other, V* memory) {
  new (memory) V(other);
}
// The memory pointer comes after the script's arguments because the constructors are registered
// with asCALL_CDECL_OBJLAST.
void Construct2(float x, float y, Vector2f* memory) { new (memory) Vector2f(x, y); }
void Construct3(float x, float y, float z, Vector3f* memory) { new (memory) Vector3f(x, y, z); }
// Nothing to release: the vectors hold only floats, and the memory belongs to the engine.
template <typename V>
void Destruct(V*) {}

// From here on the wrappers take the object as their first parameter, which is what OBJFIRST
// promises the engine. The assigning ones return self by reference, so scripts can chain them.
template <typename V>
V& Assign(V& self, const V& other) {
  return self = other;
}
// Exact comparison of components with no tolerance, so values that differ only by rounding are
// unequal, and a vector holding NaN does not equal itself.
template <typename V>
bool Equals(const V& self, const V& other) {
  return self == other;
}
template <typename V>
V Add(const V& self, const V& other) {
  return self + other;
}
template <typename V>
V Sub(const V& self, const V& other) {
  return self - other;
}
// Component by component: (8, 9) / (2, 3) gives (4, 3).
template <typename V>
V DivVec(const V& self, const V& other) {
  return Div(self, other);
}
template <typename V>
V DivScalar(const V& self, float f) {
  return self / f;
}
template <typename V>
V MulVec(const V& self, const V& other) {
  return Mul(self, other);
}
template <typename V>
V MulScalar(const V& self, float f) {
  return self * f;
}
template <typename V>
V& AddAssign(V& self, const V& other) {
  return self += other;
}
template <typename V>
V& SubAssign(V& self, const V& other) {
  return self -= other;
}
// Div finishes a separate result before self is written, so the answer holds even if both
// references name the same vector: (2, 4) gives (1, 1).
template <typename V>
V& DivAssignVec(V& self, const V& other) {
  return self = Div(self, other);
}
template <typename V>
V& DivAssignScalar(V& self, float f) {
  return self /= f;
}
template <typename V>
V& MulAssignVec(V& self, const V& other) {
  return self = Mul(self, other);
}
template <typename V>
V& MulAssignScalar(V& self, float f) {
  return self *= f;
}
// Dot is overloaded, and asFUNCTION cannot choose between overloads; DotWith<V> names exactly one
// function.
template <typename V>
float DotWith(const V& self, const V& other) {
  return Dot(self, other);
}

// ALLFLOATS describes the members to AngelScript's native calling code, which needs it on some
// platforms to pass and return these types by value in the right registers. It holds only while
// every member is a float.
constexpr asDWORD kVectorFlags = asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS_ALLFLOATS;

}  // namespace

// Expands to two arguments, the function pointer and its calling convention, so it fits only at
// the end of a RegisterObjectMethod call.
#define OBJFIRST(f) asFUNCTION(f), asCALL_CDECL_OBJFIRST

// The type has to be registered before its behaviours, properties and methods, because those calls
// look it up by name. Each declaration string must match the C++ wrapper beside it in parameters,
// constness and return type; the C++ compiler cannot check that.
void RegisterVec2(asIScriptEngine* e) {
  using V = Vector2f;
  NamespaceGuard ns(e, "sf");
  // asGetTypeTraits adds the flags for the constructors, destructor and assignment the C++ type
  // really has, which also affect how it is passed by value.
  e->RegisterObjectType("Vec2", sizeof(V), kVectorFlags | asGetTypeTraits<V>());
  e->RegisterObjectBehaviour("Vec2", asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(Construct<V>),
                             asCALL_CDECL_OBJLAST);
  e->RegisterObjectBehaviour("Vec2", asBEHAVE_CONSTRUCT, "void f(float x, float y)",
                             asFUNCTION(Construct2), asCALL_CDECL_OBJLAST);
  e->RegisterObjectBehaviour("Vec2", asBEHAVE_CONSTRUCT, "void f(const Vec2&in)",
                             asFUNCTION(CopyConstruct<V>), asCALL_CDECL_OBJLAST);
  e->RegisterObjectBehaviour("Vec2", asBEHAVE_DESTRUCT, "void f()", asFUNCTION(Destruct<V>),
                             asCALL_CDECL_OBJLAST);
  // Scripts reach the C++ fields directly through these byte offsets, so a write to X needs no
  // wrapper call.
  e->RegisterObjectProperty("Vec2", "float X", asOFFSET(V, x));
  e->RegisterObjectProperty("Vec2", "float Y", asOFFSET(V, y));
  e->RegisterObjectMethod("Vec2", "Vec2& opAssign(const Vec2&in)", OBJFIRST(Assign<V>));
  e->RegisterObjectMethod("Vec2", "bool opEquals(const Vec2&in) const", OBJFIRST(Equals<V>));
  e->RegisterObjectMethod("Vec2", "Vec2 opAdd(const Vec2&in) const", OBJFIRST(Add<V>));
  e->RegisterObjectMethod("Vec2", "Vec2 opSub(const Vec2&in) const", OBJFIRST(Sub<V>));
  // The vector and float forms share one operator name; the script compiler picks by argument
  // type.
  e->RegisterObjectMethod("Vec2", "Vec2 opDiv(const Vec2&in) const", OBJFIRST(DivVec<V>));
  e->RegisterObjectMethod("Vec2", "Vec2 opDiv(float) const", OBJFIRST(DivScalar<V>));
  e->RegisterObjectMethod("Vec2", "Vec2 opMul(const Vec2&in) const", OBJFIRST(MulVec<V>));
  e->RegisterObjectMethod("Vec2", "Vec2 opMul(float) const", OBJFIRST(MulScalar<V>));
  e->RegisterObjectMethod("Vec2", "Vec2& opAddAssign(const Vec2&in)", OBJFIRST(AddAssign<V>));
  e->RegisterObjectMethod("Vec2", "Vec2& opSubAssign(const Vec2&in)", OBJFIRST(SubAssign<V>));
  e->RegisterObjectMethod("Vec2", "Vec2& opDivAssign(const Vec2&in)", OBJFIRST(DivAssignVec<V>));
  e->RegisterObjectMethod("Vec2", "Vec2& opDivAssign(float)", OBJFIRST(DivAssignScalar<V>));
  e->RegisterObjectMethod("Vec2", "Vec2& opMulAssign(const Vec2&in)", OBJFIRST(MulAssignVec<V>));
  e->RegisterObjectMethod("Vec2", "Vec2& opMulAssign(float)", OBJFIRST(MulAssignScalar<V>));
  // The get_ and set_ names follow AngelScript's property accessor pattern. Neither angle nor
  // length is stored: both are worked out from the components on each call.
  e->RegisterObjectMethod("Vec2", "float get_Angle() const", OBJFIRST(GetAngle<V>));
  e->RegisterObjectMethod("Vec2", "void set_Angle(float ang)", OBJFIRST(SetAngle<V>));
  e->RegisterObjectMethod("Vec2", "float get_Length() const", OBJFIRST(Length<V>));
  e->RegisterObjectMethod("Vec2", "void set_Length(float len)", OBJFIRST(SetLength<V>));
  e->RegisterObjectMethod("Vec2", "float Dot(const Vec2&in) const", OBJFIRST(DotWith<V>));
}

// Uses the same templates as RegisterVec2 with V as Vector3f, so a change to a wrapper reaches
// both types. Only the three-float constructor and the Z property are particular to Vec3.
void RegisterVec3(asIScriptEngine* e) {
  using V = Vector3f;
  NamespaceGuard ns(e, "sf");
  e->RegisterObjectType("Vec3", sizeof(V), kVectorFlags | asGetTypeTraits<V>());
  e->RegisterObjectBehaviour("Vec3", asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(Construct<V>),
                             asCALL_CDECL_OBJLAST);
  e->RegisterObjectBehaviour("Vec3", asBEHAVE_CONSTRUCT, "void f(float x, float y, float z)",
                             asFUNCTION(Construct3), asCALL_CDECL_OBJLAST);
  e->RegisterObjectBehaviour("Vec3", asBEHAVE_CONSTRUCT, "void f(const Vec3&in)",
                             asFUNCTION(CopyConstruct<V>), asCALL_CDECL_OBJLAST);
  e->RegisterObjectBehaviour("Vec3", asBEHAVE_DESTRUCT, "void f()", asFUNCTION(Destruct<V>),
                             asCALL_CDECL_OBJLAST);
  e->RegisterObjectProperty("Vec3", "float X", asOFFSET(V, x));
  e->RegisterObjectProperty("Vec3", "float Y", asOFFSET(V, y));
  e->RegisterObjectProperty("Vec3", "float Z", asOFFSET(V, z));
  e->RegisterObjectMethod("Vec3", "Vec3& opAssign(const Vec3&in)", OBJFIRST(Assign<V>));
  e->RegisterObjectMethod("Vec3", "bool opEquals(const Vec3&in) const", OBJFIRST(Equals<V>));
  e->RegisterObjectMethod("Vec3", "Vec3 opAdd(const Vec3&in) const", OBJFIRST(Add<V>));
  e->RegisterObjectMethod("Vec3", "Vec3 opSub(const Vec3&in) const", OBJFIRST(Sub<V>));
  e->RegisterObjectMethod("Vec3", "Vec3 opDiv(const Vec3&in) const", OBJFIRST(DivVec<V>));
  e->RegisterObjectMethod("Vec3", "Vec3 opDiv(float) const", OBJFIRST(DivScalar<V>));
  e->RegisterObjectMethod("Vec3", "Vec3 opMul(const Vec3&in) const", OBJFIRST(MulVec<V>));
  e->RegisterObjectMethod("Vec3", "Vec3 opMul(float) const", OBJFIRST(MulScalar<V>));
  e->RegisterObjectMethod("Vec3", "Vec3& opAddAssign(const Vec3&in)", OBJFIRST(AddAssign<V>));
  e->RegisterObjectMethod("Vec3", "Vec3& opSubAssign(const Vec3&in)", OBJFIRST(SubAssign<V>));
  e->RegisterObjectMethod("Vec3", "Vec3& opDivAssign(const Vec3&in)", OBJFIRST(DivAssignVec<V>));
  e->RegisterObjectMethod("Vec3", "Vec3& opMulAssign(const Vec3&in)", OBJFIRST(MulAssignVec<V>));
  e->RegisterObjectMethod("Vec3", "Vec3& opDivAssign(float)", OBJFIRST(DivAssignScalar<V>));
  e->RegisterObjectMethod("Vec3", "Vec3& opMulAssign(float)", OBJFIRST(MulAssignScalar<V>));
  // Angle concerns only X and Y here, while Length covers all three components.
  e->RegisterObjectMethod("Vec3", "float get_Angle() const", OBJFIRST(GetAngle<V>));
  e->RegisterObjectMethod("Vec3", "void set_Angle(float ang)", OBJFIRST(SetAngle<V>));
  e->RegisterObjectMethod("Vec3", "float get_Length() const", OBJFIRST(Length<V>));
  e->RegisterObjectMethod("Vec3", "void set_Length(float len)", OBJFIRST(SetLength<V>));
  e->RegisterObjectMethod("Vec3", "float Dot(const Vec3&in) const", OBJFIRST(DotWith<V>));
}
