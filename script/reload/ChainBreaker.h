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

class ChainBreaker {
 public:
  explicit ChainBreaker(AngelScript::asIScriptEngine* engine) : engine(engine) {}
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

  // On quitting, once nothing but the engine holds script objects: breaks every chain,
  // unless some class has a script destructor (false; nothing is touched then).
  static bool BreakEverything(AngelScript::asIScriptEngine* engine);

 private:
  // The handle properties of a script class, by offset and type; empty for others.
  const std::vector<std::pair<int, AngelScript::asITypeInfo*>>& HandlesOf(
      AngelScript::asITypeInfo* type);
  AngelScript::asIScriptEngine* engine;
  // The objects given; the breaker holds a reference to those the collector does not.
  std::vector<std::pair<void*, AngelScript::asITypeInfo*>> held;
  std::unordered_map<AngelScript::asITypeInfo*,
                     std::vector<std::pair<int, AngelScript::asITypeInfo*>>>
      handles;
  std::unordered_map<AngelScript::asITypeInfo*, bool> destructors;
  // The last type asked about, and whether the breaker takes it.
  AngelScript::asITypeInfo* lastType = nullptr;
  bool lastTakes = false;
};
