#pragma once
// Frees garbage chains in one collection pass. The collector frees an object only when
// it holds the last reference to it, one pass over every collectable object at a time,
// so a chain of garbage (a list, a tree's spine, a ring of a graph) would take one pass
// per link: quadratic in its length. Releasing the handles those objects hold, as the
// collector itself does with the garbage it finds in cycles, lets one pass free them
// all. Only objects known to be garbage may be given: nothing else may see them again
// but their destructors, and objects of classes with a script destructor are refused.

#include <angelscript.h>

#include <unordered_map>
#include <utility>
#include <vector>

#include "script/reload/RecentCache.h"

class ChainBreaker {
 public:
  explicit ChainBreaker(AngelScript::asIScriptEngine* scriptEngine) : engine(scriptEngine) {}
  // Releases the handles of every object given, then the breaker's own holds on them.
  ~ChainBreaker();
  ChainBreaker(const ChainBreaker&) = delete;
  ChainBreaker& operator=(const ChainBreaker&) = delete;

  // Whether the breaker takes objects of the type: script classes without a script
  // destructor, and the game's arrays.
  bool Takes(AngelScript::asITypeInfo* type);
  // A destructor of the script sees the object's members as they were.
  bool HasScriptDestructor(AngelScript::asITypeInfo* type);
  // Holds the object until the breaker ends; one it does not take is left alone.
  void Add(void* object, AngelScript::asITypeInfo* type);

  // The same for a caller that keeps the list of objects itself (a large state's would
  // be tens of megabytes more): three passes over it, each object that Hold takes
  // (true) to Hold, then to Break, then to LetGo. AskAhead, a few objects before one is
  // broken, asks for what it points at.
  bool Hold(void* object, AngelScript::asITypeInfo* type);
  void AskAhead(void* object, AngelScript::asITypeInfo* type);
  void Break(void* object, AngelScript::asITypeInfo* type);
  void LetGo(void* object, AngelScript::asITypeInfo* type);

  // On quitting, once nothing but the engine holds script objects: breaks every chain,
  // unless some class has a script destructor (false; nothing is touched then).
  static bool BreakEverything(AngelScript::asIScriptEngine* engine);

 private:
  // What breaking an object of a type takes, worked out once per type.
  struct Layout {
    bool script = false;
    // Script classes: the handle properties, by offset and type.
    std::vector<std::pair<int, AngelScript::asITypeInfo*>> handles;
    // Arrays: the type of their elements' handles; null when the elements are not
    // handles (they are then released by the array itself).
    AngelScript::asITypeInfo* elementHandleType = nullptr;
  };
  struct Held {
    void* object;
    AngelScript::asITypeInfo* type;
    const Layout* layout;
  };

  const Layout& LayoutOf(AngelScript::asITypeInfo* type);
  // The steps ahead of breaking an object: asking for what it points at.
  static void AskForTargets(const Held& held);
  static void AskForElementTargets(const Held& held);
  void Break(const Held& held);

  AngelScript::asIScriptEngine* engine;
  // The objects given; the breaker holds a reference to those the collector does not.
  std::vector<Held> held;
  std::unordered_map<AngelScript::asITypeInfo*, Layout> layouts;
  std::unordered_map<AngelScript::asITypeInfo*, bool> destructors;
  // The types asked about last (objects of a few types take turns: a graph's vertices
  // and their arrays): their layout, or kRefused for a type the breaker does not take;
  // and the layout of the last one.
  static const Layout kRefused;
  RecentCache<AngelScript::asITypeInfo*, const Layout, 4> recentTypes;
  const Layout* lastLayout = nullptr;
};
