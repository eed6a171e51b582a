/*
 * Turns a C++ type and a script type name into a set of engine registrations. Each block
 * instantiates one small wrapper per accessor and passes it to Method, which registers it and
 * throws through Check when the engine refuses. A caller declares the type first, with ValueType
 * for instance, since behaviours and methods attach to a name the engine already knows. The
 * declarations also use Vec2, Rect, Color and Renderer, so those must be registered before the
 * blocks that mention them.
 */
#pragma once
// Registration pieces shared by the drawable groups: the value-type behaviours, the
// transform accessors, bounds and drawing, and the shape accessors. Every native
// function is a free wrapper taking the object last, so no member pointer of a base
// class (Transformable sits second in the drawables' bases) is ever handed to the engine.

#include <angelscript.h>

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Shape.hpp>
#include <new>
#include <stdexcept>
#include <string>

#include "script_api/Render.h"

namespace drawing {

using AngelScript::asFunctionPtr;  // named by asFUNCTION

// Registration failures are otherwise only a line on standard error; throwing lets the
// host report the group as not registered.
inline void Check(int result, const std::string& what) {
  // The engine reports errors as negative codes. Zero and positive results are successes and may
  // be ids, so a test for non-zero would reject good registrations.
  if (result < 0)
    throw std::runtime_error("Could not register " + what + " (error " + std::to_string(result) +
                             ")");
}

// The convention is fixed to object last, and asFUNCTION erases the C++ signature. A wrapper with
// another parameter order would still compile and register, then read the wrong arguments when
// called.
inline void Method(AngelScript::asIScriptEngine* engine, const char* type, const std::string& decl,
                   const AngelScript::asSFuncPtr& function) {
  Check(
      engine->RegisterObjectMethod(type, decl.c_str(), function, AngelScript::asCALL_CDECL_OBJLAST),
      std::string(type) + "::" + decl);
}

// Serves constructors and destructors, whose wrappers receive the object's memory as their last
// parameter.
inline void Behaviour(AngelScript::asIScriptEngine* engine, const char* type,
                      AngelScript::asEBehaviours behaviour, const std::string& decl,
                      const AngelScript::asSFuncPtr& function) {
  Check(engine->RegisterObjectBehaviour(type, behaviour, decl.c_str(), function,
                                        AngelScript::asCALL_CDECL_OBJLAST),
        std::string(type) + " behaviour " + decl);
}

// A library object held by value in scripts: its own size and the traits of its C++ type.
template <typename T>
void ValueType(AngelScript::asIScriptEngine* engine, const char* type) {
  // Without asOBJ_POD the engine does not treat the object as plain bytes. It depends on the
  // constructors, destructor and opAssign that the caller registers next.
  Check(engine->RegisterObjectType(type, sizeof(T),
                                   AngelScript::asOBJ_VALUE | AngelScript::asGetTypeTraits<T>()),
        type);
}

template <typename T>
void Construct(T* memory) {
  // The memory is raw at this point, so the object is built in place; assigning to it would use an
  // object that does not exist yet.
  new (memory) T();
}
template <typename T>
void CopyConstruct(const T& other, T* memory) {
  new (memory) T(other);
}
template <typename T>
void Destruct(T* self) {
  // Only the destructor runs. The storage belongs to the engine and must not be deleted here.
  self->~T();
}
template <typename T>
T& Assign(const T& other, T* self) {
  // The right-hand side comes first in the parameters because the object is last; returning the
  // object lets scripts chain assignments.
  return *self = other;
}

// Adds only the copy constructor, for "Sprite" as "void f(const Sprite&in)". The default
// constructor and the destructor are left to the caller.
template <typename T>
void CopyBehaviours(AngelScript::asIScriptEngine* engine, const char* type) {
  Behaviour(engine, type, AngelScript::asBEHAVE_CONSTRUCT,
            std::string("void f(const ") + type + "&in)", asFUNCTION(CopyConstruct<T>));
}

template <typename T>
void AssignMethod(AngelScript::asIScriptEngine* engine, const char* type) {
  Method(engine, type, std::string(type) + "& opAssign(const " + type + "&in)",
         asFUNCTION(Assign<T>));
}

// Block T: the transform accessors.
template <typename T>
const sf::Vector2f& GetOrigin(const T* self) {
  // The reference points into the object itself, so it is good only while that object lives.
  return self->getOrigin();
}
template <typename T>
void SetOrigin(const sf::Vector2f& origin, T* self) {
  self->setOrigin(origin);
}
template <typename T>
const sf::Vector2f& GetPosition(const T* self) {
  return self->getPosition();
}
template <typename T>
void SetPosition(const sf::Vector2f& position, T* self) {
  self->setPosition(position);
}
template <typename T>
float GetRotation(const T* self) {
  return self->getRotation();
}
template <typename T>
void SetRotation(float degrees, T* self) {
  // The library keeps the angle within 0 to 360, so setting -90 reads back as 270.
  self->setRotation(degrees);
}
template <typename T>
const sf::Vector2f& GetScale(const T* self) {
  return self->getScale();
}
template <typename T>
void SetScale(const sf::Vector2f& factors, T* self) {
  self->setScale(factors);
}
template <typename T>
void Move(const sf::Vector2f& offset, T* self) {
  // Adds to the position, where SetPosition replaces it: (10, 5) moved by (2, 3) is (12, 8).
  self->move(offset);
}
template <typename T>
void Rotate(float degrees, T* self) {
  // Adds to the current angle, which wraps as in SetRotation: 350 rotated by 20 reads 10.
  self->rotate(degrees);
}
template <typename T>
void ScaleBy(const sf::Vector2f& factors, T* self) {
  // Multiplies the current factors, where SetScale replaces them: a factor of 2 scaled by 3
  // becomes 6.
  self->scale(factors);
}

// T needs the interface of sf::Transformable. Vec2 must be registered first, or the first Method
// call throws and none of the block is added.
template <typename T>
void RegisterTransformBlock(AngelScript::asIScriptEngine* engine, const char* type) {
  Method(engine, type, "const Vec2& get_Origin() const", asFUNCTION(GetOrigin<T>));
  Method(engine, type, "void set_Origin(const Vec2&in)", asFUNCTION(SetOrigin<T>));
  Method(engine, type, "const Vec2& get_Position() const", asFUNCTION(GetPosition<T>));
  Method(engine, type, "void set_Position(const Vec2&in)", asFUNCTION(SetPosition<T>));
  Method(engine, type, "float get_Rotation() const", asFUNCTION(GetRotation<T>));
  Method(engine, type, "void set_Rotation(float)", asFUNCTION(SetRotation<T>));
  Method(engine, type, "const Vec2& get_Scale() const", asFUNCTION(GetScale<T>));
  Method(engine, type, "void set_Scale(const Vec2&in)", asFUNCTION(SetScale<T>));
  Method(engine, type, "void Move(const Vec2&in)", asFUNCTION(Move<T>));
  Method(engine, type, "void Rotate(float)", asFUNCTION(Rotate<T>));
  Method(engine, type, "void Scale(const Vec2&in)", asFUNCTION(ScaleBy<T>));
}

// Block B: bounds, and the renderer's draw method for the type.
template <typename T>
sf::FloatRect GetLocalBounds(const T* self) {
  return self->getLocalBounds();
}
template <typename T>
sf::FloatRect GetGlobalBounds(const T* self) {
  // Includes the object's transform, which the local bounds leave out: an unrotated object 10 wide
  // with a scale of 2 gives 20 here and 10 there.
  return self->getGlobalBounds();
}
// The script calls this on the renderer, so the target is the object and comes last, while the
// thing drawn is an ordinary argument.
template <typename T>
void DrawOnRenderer(const T& object, bool useAttachedStates, sf::RenderTarget* target) {
  DrawFromScript(*target, object, useAttachedStates);
}

template <typename T>
void RegisterBoundsBlock(AngelScript::asIScriptEngine* engine, const char* type) {
  Method(engine, type, "Rect get_LocalBounds() const", asFUNCTION(GetLocalBounds<T>));
  Method(engine, type, "Rect get_GlobalBounds() const", asFUNCTION(GetGlobalBounds<T>));
  // This method goes on Renderer, not on the type itself: each type that uses the block adds one
  // more Draw overload. With the default argument, Draw(x) passes true for useAttachedStates.
  Method(engine, "Renderer", std::string("void Draw(const ") + type + "&in,bool=true)",
         asFUNCTION(DrawOnRenderer<T>));
}

// Block S: the shape accessors. A shape's point index is range-checked by the shape
// type's own getter (see PointAt); the other two shapes define every index.
template <typename T>
const sf::Color& GetFillColor(const T* self) {
  return self->getFillColor();
}
template <typename T>
void SetFillColor(const sf::Color& color, T* self) {
  self->setFillColor(color);
}
template <typename T>
const sf::Color& GetOutlineColor(const T* self) {
  return self->getOutlineColor();
}
template <typename T>
void SetOutlineColor(const sf::Color& color, T* self) {
  self->setOutlineColor(color);
}
template <typename T>
float GetOutlineThickness(const T* self) {
  return self->getOutlineThickness();
}
template <typename T>
void SetOutlineThickness(float thickness, T* self) {
  self->setOutlineThickness(thickness);
}
template <typename T>
unsigned GetPointCount(const T* self) {
  // The library counts in size_t, but a script uint has 32 bits.
  return static_cast<unsigned>(self->getPointCount());
}
template <typename T>
sf::Vector2f PointAt(unsigned index, const T* self) {
  return self->getPoint(index);
}

// A shape whose index needs checking passes its own pointAt. That function must have the same
// parameters and result as PointAt<T>, since the function pointer type no longer shows them.
template <typename T>
void RegisterShapeBlock(AngelScript::asIScriptEngine* engine, const char* type,
                        const AngelScript::asSFuncPtr& pointAt = asFUNCTION(PointAt<T>)) {
  Method(engine, type, "const Color& get_FillColor() const", asFUNCTION(GetFillColor<T>));
  Method(engine, type, "void set_FillColor(const Color&in)", asFUNCTION(SetFillColor<T>));
  Method(engine, type, "const Color& get_OutlineColor() const", asFUNCTION(GetOutlineColor<T>));
  Method(engine, type, "void set_OutlineColor(const Color&in)", asFUNCTION(SetOutlineColor<T>));
  Method(engine, type, "float get_OutlineThickness() const", asFUNCTION(GetOutlineThickness<T>));
  Method(engine, type, "void set_OutlineThickness(float)", asFUNCTION(SetOutlineThickness<T>));
  Method(engine, type, "uint get_PointCount() const", asFUNCTION(GetPointCount<T>));
  // Only a getter is registered for the index, so this block lets scripts read points but not set
  // them.
  Method(engine, type, "Vec2 get_opIndex(uint) const", pointAt);
}

}  // namespace drawing
