#pragma once
// The script state that a reload carries from the old module into the new one: every
// global variable and every extra (tracked) object, with the objects they reach through
// handles. Values are matched the way the script library's serializer add-on matches
// them (primitives by type id; other types by kind and full declaration; members of
// script classes by name; preserved types through their CUserType; plain-old-data
// bytewise; anything else keeps its new initial value with "Cannot restore type '...'").
//
// The walk is the host's own rather than the add-on's, which crashes on handles of
// template instances and of types in a namespace, loses objects behind handles of
// registered types, and recurses along handle chains. This one never follows a handle
// by recursion, checks every type it looks up, and assigns a handle only to an object
// that the new handle type accepts. Beyond the add-on's rules: constants take the new
// text's value; objects of other modules' classes and of registered reference types
// are kept as they are (the same object); preservers apply to value types, templates
// and reference types of the global namespace only, since their names carry no namespace.
//
// Its parts (namespace reload_state): the saved graph and its arena (SavedGraph), the
// types it meets (TypeTable), the store, restore and garbage walks (StoreWalk,
// RestoreWalk, GarbageWalk) and the records preservers see (PreserverRecords).

#include <angelscript.h>
#include <serializer.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

class StateSnapshot {
 public:
  using PreserverFactory = std::function<AngelScript::CUserType*()>;
  using PreserverFactories = std::unordered_map<std::string, PreserverFactory>;

  // `factories` (script type name to preserver factory) must outlive the snapshot.
  StateSnapshot(AngelScript::asIScriptEngine* engine, const PreserverFactories& factories);
  // Frees what the preservers kept and every reference the snapshot holds, among them
  // the one on each recreated object: a copy nothing else took dies here.
  ~StateSnapshot();
  StateSnapshot(const StateSnapshot&) = delete;
  StateSnapshot& operator=(const StateSnapshot&) = delete;

  // An object of the module's classes to keep even if no global reaches it. Before Store.
  void AddExtraObject(AngelScript::asIScriptObject* object);
  // Saves the module's global variables and the extra objects.
  void Store(AngelScript::asIScriptModule* module);
  // Puts the saved values into the new module's global variables and recreates the
  // extra objects whose class the new module has, naming `file` in what it reports (the
  // script as spelled on disk).
  void Restore(AngelScript::asIScriptModule* module, const std::string& file);
  // Who else may hold the module's objects when it goes: anyone (their references are
  // counted, and an object something else holds is left whole with all it reaches), or
  // no one (on quitting, once the host let go of everything).
  enum class Holders { kCounted, kNone };
  // Before the old module goes, and after the new one made its globals: releases the
  // handles held by the old module's objects that nothing but its own state reaches
  // (they die with it), so that they are freed together rather than one link of a
  // chain per collection pass. Objects of classes with a destructor, and all they
  // reach, are left as they are.
  void BreakGarbageChains(Holders holders);
  // After the old module went, before Restore: frees the old state that died, so that
  // the copies take its place. Where the state held nothing the garbage collector keeps
  // track of (objects of collectable types, function handles), it died by its reference
  // counts alone, and the pass, which would only go over other modules' objects, is
  // skipped.
  void FreeOldState();
  // The restored copy of an extra object; null when its class is gone. The snapshot
  // holds the copy's reference until it ends.
  AngelScript::asIScriptObject* RestoredCopy(AngelScript::asIScriptObject* original);

 private:
  struct Parts;
  AngelScript::asIScriptEngine* engine;
  std::unique_ptr<Parts> parts;  // owned; made with the snapshot
};
