/*
 * Exposes views and the render target to scripts and draws objects on their behalf. A View is a
 * value that scripts build and change freely, and it affects drawing only once it is assigned to a
 * Renderer. A Renderer is a handle to a target owned by the host, and its centre and size are
 * those of the target's current view. The small wrapper functions take the object as their last
 * parameter, and the Register functions bind them by declaration text. DrawFromScript is for C++
 * callers and picks up render states attached to the running script context.
 */
#include "script_api/Render.h"

#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/View.hpp>
#include <new>

#include "script_api/DrawableBlocks.h"
#include "script_api/Namespace.h"
#include "script_api/UserData.h"

using namespace AngelScript;
using drawing::Behaviour;
using drawing::Method;

namespace {

// The constructors build the view in memory the engine has already set aside, so they use
// placement new and allocate nothing for the object itself. The matching destructor is registered
// in RegisterView.
void ConstructView(sf::View* memory) { new (memory) sf::View(); }
void ConstructViewOfRect(const sf::FloatRect& shown, sf::View* memory) {
  new (memory) sf::View(shown);
}
void ConstructViewAt(const sf::Vector2f& center, const sf::Vector2f& size, sf::View* memory) {
  new (memory) sf::View(center, size);
}

// The getters that return references point into the view itself, so a result is valid only while
// that view lives and shows later changes to it.
const sf::FloatRect& GetViewport(const sf::View* view) { return view->getViewport(); }
void SetViewport(const sf::FloatRect& viewport, sf::View* view) { view->setViewport(viewport); }
const sf::Vector2f& GetCenter(const sf::View* view) { return view->getCenter(); }
void SetCenter(const sf::Vector2f& center, sf::View* view) { view->setCenter(center); }
const sf::Vector2f& GetSize(const sf::View* view) { return view->getSize(); }
void SetSize(const sf::Vector2f& size, sf::View* view) { view->setSize(size); }
float GetRotation(const sf::View* view) { return view->getRotation(); }
void SetRotation(float degrees, sf::View* view) { view->setRotation(degrees); }
void MoveView(const sf::Vector2f& offset, sf::View* view) { view->move(offset); }
void RotateView(float degrees, sf::View* view) { view->rotate(degrees); }
// The factor multiplies the view's size, so a smaller one magnifies: 0.5 turns a 1000 by 600 view
// into 500 by 300.
void ZoomView(float factor, sf::View* view) { view->zoom(factor); }

// The renderer works on the target's current view; writes replace it with a changed copy.
const sf::Vector2f& GetTargetCenter(const sf::RenderTarget* target) {
  return target->getView().getCenter();
}
// The target hands out its view as const, hence the copy. Starting from the current view keeps its
// size, rotation and viewport, and nothing changes on the target until setView.
void SetTargetCenter(const sf::Vector2f& center, sf::RenderTarget* target) {
  sf::View view = target->getView();
  view.setCenter(center);
  target->setView(view);
}
const sf::Vector2f& GetTargetSize(const sf::RenderTarget* target) {
  return target->getView().getSize();
}
void SetTargetSize(const sf::Vector2f& size, sf::RenderTarget* target) {
  sf::View view = target->getView();
  view.setSize(size);
  target->setView(view);
}
const sf::View& GetTargetView(const sf::RenderTarget* target) { return target->getView(); }
// The target stores its own copy, so changing the script's View afterwards has no effect until it
// is set again.
void SetTargetView(const sf::View& view, sf::RenderTarget* target) { target->setView(view); }

// Both ways through the target's current view, as the library maps them but in floating
// point: fractional pixels are kept, and each mapping undoes the other.
sf::Vector2f MapPixelToCoords(const sf::Vector2f& pixel, const sf::RenderTarget* target) {
  const sf::View& view = target->getView();
  const sf::FloatRect viewport(target->getViewport(view));
  // Pixels become the range -1 to 1 with y turned upwards. In an 800 by 600 viewport at the
  // origin, pixel (200, 150) gives (-0.5, 0.5); an unrotated view centred on (400, 300) with size
  // 400 by 300 then maps that to (300, 225).
  const sf::Vector2f normalized(-1.0f + 2.0f * (pixel.x - viewport.left) / viewport.width,
                                1.0f - 2.0f * (pixel.y - viewport.top) / viewport.height);
  return view.getInverseTransform().transformPoint(normalized);
}
sf::Vector2f MapCoordsToPixel(const sf::Vector2f& point, const sf::RenderTarget* target) {
  const sf::View& view = target->getView();
  const sf::FloatRect viewport(target->getViewport(view));
  const sf::Vector2f normalized = view.getTransform().transformPoint(point);
  // Runs the steps of MapPixelToCoords backwards, including the flip of y: in the same example
  // (300, 225) gives (-0.5, 0.5) and then pixel (200, 150). A change to one function must be
  // mirrored in the other.
  return sf::Vector2f((normalized.x + 1.0f) / 2.0f * viewport.width + viewport.left,
                      (-normalized.y + 1.0f) / 2.0f * viewport.height + viewport.top);
}
// The whole target in pixels, whatever the view; get_Size is the extent of the view instead.
sf::Vector2f GetWindowSize(const sf::RenderTarget* target) {
  return sf::Vector2f(target->getSize());
}

}  // namespace

// Vec2 and Rect must be registered first, because the constructors and accessors name them. The
// type itself comes before its behaviours and methods for the same reason.
void RegisterView(asIScriptEngine* engine) {
  NamespaceGuard sf(engine, "sf");
  drawing::ValueType<sf::View>(engine, "View");
  const char* type = "View";
  Behaviour(engine, type, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(ConstructView));
  Behaviour(engine, type, asBEHAVE_CONSTRUCT, "void f(const sf::Rect&in)",
            asFUNCTION(ConstructViewOfRect));
  Behaviour(engine, type, asBEHAVE_CONSTRUCT, "void f(const sf::Vec2&in, const sf::Vec2&in)",
            asFUNCTION(ConstructViewAt));
  Behaviour(engine, type, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(drawing::Destruct<sf::View>));
  drawing::AssignMethod<sf::View>(engine, type);
  Method(engine, type, "const Rect& get_Viewport() const", asFUNCTION(GetViewport));
  Method(engine, type, "void set_Viewport(const Rect&in)", asFUNCTION(SetViewport));
  Method(engine, type, "const Vec2& get_Center() const", asFUNCTION(GetCenter));
  Method(engine, type, "void set_Center(const Vec2&in)", asFUNCTION(SetCenter));
  Method(engine, type, "const Vec2& get_Size() const", asFUNCTION(GetSize));
  Method(engine, type, "void set_Size(const Vec2&in)", asFUNCTION(SetSize));
  Method(engine, type, "float get_Rotation() const", asFUNCTION(GetRotation));
  Method(engine, type, "void set_Rotation(float)", asFUNCTION(SetRotation));
  Method(engine, type, "void Move(const Vec2&in)", asFUNCTION(MoveView));
  Method(engine, type, "void Rotate(float)", asFUNCTION(RotateView));
  Method(engine, type, "void Zoom(float)", asFUNCTION(ZoomView));
}

// Needs View and Vec2 registered beforehand. Handles to this type are not counted, so a script
// holding one does not keep the target alive; its lifetime is the host's concern.
void RegisterRenderer(asIScriptEngine* engine) {
  NamespaceGuard sf(engine, "sf");
  // Scripts only get the handles the engine passes them (the hooks' render target).
  drawing::Check(engine->RegisterObjectType("Renderer", 0, asOBJ_REF | asOBJ_NOCOUNT), "Renderer");
  const char* type = "Renderer";
  Method(engine, type, "const Vec2& get_Center() const", asFUNCTION(GetTargetCenter));
  Method(engine, type, "void set_Center(const Vec2&in)", asFUNCTION(SetTargetCenter));
  Method(engine, type, "const Vec2& get_Size() const", asFUNCTION(GetTargetSize));
  Method(engine, type, "void set_Size(const Vec2&in)", asFUNCTION(SetTargetSize));
  Method(engine, type, "const View& get_View() const", asFUNCTION(GetTargetView));
  Method(engine, type, "void set_View(const View&in)", asFUNCTION(SetTargetView));
  Method(engine, type, "Vec2 MapPixelToCoords(const Vec2&in) const", asFUNCTION(MapPixelToCoords));
  Method(engine, type, "Vec2 MapCoordsToPixel(const Vec2&in) const", asFUNCTION(MapCoordsToPixel));
  Method(engine, type, "Vec2 get_WindowSize() const", asFUNCTION(GetWindowSize));
}

// Default states are used when the caller declines the attached ones, when no script is running,
// or when the running context has none attached. The states belong to the context rather than the
// engine, so each context can carry its own.
void DrawFromScript(sf::RenderTarget& target, const sf::Drawable& object, bool useAttachedStates) {
  asIScriptContext* context = useAttachedStates ? asGetActiveContext() : nullptr;
  const sf::RenderStates* attached =
      context ? user_data::Get<user_data::kRenderStates>(context) : nullptr;
  target.draw(object, attached ? *attached : sf::RenderStates::Default);
}
