#pragma once
// What a reload carries over besides the globals: the objects that native holders
// follow (hook bindings, scripted entities), each with the callback that moves its
// holder to the object's copy, and the preserved types that say how application values
// are saved. The bindings themselves belong to the hook table, which the reload steps
// reach through BindingMover.

#include <angelscript.h>
#include <serializer.h>

#include <functional>
#include <list>
#include <string>
#include <unordered_map>

class StateSnapshot;

class ReloadTracker {
 public:
  using ReplacedCallback = std::function<void(AngelScript::asIScriptObject*)>;
  using PreserverFactory = std::function<AngelScript::CUserType*()>;

  struct TrackedObject {
    AngelScript::asILockableSharedBool* weakFlag;  // one reference held by the entry
    AngelScript::asIScriptObject* object;          // not referenced
    ReplacedCallback onReplaced;
    bool movesHooks = false;  // onReplaced is the hooks' own, which moves the bindings
  };

  // What a reload asks of the hook bindings of the objects it replaces.
  class BindingMover {
   public:
    virtual ~BindingMover() = default;
    // Follows the copy for the hooks, with their own callback.
    virtual void FollowForHooks(AngelScript::asIScriptObject* copy) = 0;
    // Moves the object's first binding of each hook to the copy.
    virtual void MoveFirstBindings(AngelScript::asIScriptObject* old,
                                   AngelScript::asIScriptObject* copy) = 0;
    virtual void DropBindingsOf(AngelScript::asIScriptObject* object) = 0;
    virtual void DropDuplicateBindings() = 0;
  };

  ReloadTracker() = default;
  ~ReloadTracker();
  ReloadTracker(const ReloadTracker&) = delete;
  ReloadTracker& operator=(const ReloadTracker&) = delete;

  void AddPreservedType(const std::string& name, PreserverFactory factory);
  const std::unordered_map<std::string, PreserverFactory>& PreservedTypes() const {
    return preservedTypes;
  }

  // The first registration of a living object wins; movesHooks marks the hooks' own.
  void TrackObject(AngelScript::asIScriptObject* object, ReplacedCallback onReplaced,
                   bool movesHooks = false);
  void UntrackObject(AngelScript::asIScriptObject* object);
  bool IsTracked(AngelScript::asIScriptObject* object) const;

  // The reload's steps. SaveState moves the old module's followed objects to `pending`,
  // held, and stores the module's state; on success FollowRestoredObjects hands each
  // holder its object's copy, on failure PutBackTracked restores the list.
  void SaveState(AngelScript::asIScriptModule* old, StateSnapshot& snapshot,
                 std::list<TrackedObject>& pending);
  void FollowRestoredObjects(StateSnapshot& snapshot, std::list<TrackedObject>& pending,
                             BindingMover& bindings);
  void PutBackTracked(std::list<TrackedObject>& pending);
  // Forgets the objects of a module that goes, and every dead object.
  void ForgetObjectsOf(AngelScript::asIScriptModule* module);
  void Clear();

 private:
  std::list<TrackedObject> trackedObjects;
  std::unordered_map<std::string, PreserverFactory> preservedTypes;
};
