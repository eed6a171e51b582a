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

#include "base/ScriptName.h"

class StateSnapshot;

class ReloadTracker {
 public:
  using ReplacedCallback = std::function<void(AngelScript::asIScriptObject*)>;
  using PreserverFactory = std::function<AngelScript::CUserType*()>;
  // Why a holder that keeps its object cannot take the given copy; empty when it can.
  using CopyRefusal = std::function<std::string(AngelScript::asIScriptObject*)>;

  // Who follows an object across reloads. The hooks' own entry moves the bindings in its
  // callback; a holder that keeps the object alive itself (a level's entity) is told with
  // null when a build has no class for it, and rests until one has.
  enum class Holder { kFollows, kHooks, kKeepsIt };

  struct TrackedObject {
    AngelScript::asILockableSharedBool* weakFlag;  // one reference held by the entry
    AngelScript::asIScriptObject* object;          // not referenced
    ReplacedCallback onReplaced;
    bool movesHooks = false;  // onReplaced is the hooks' own, which moves the bindings
    bool inert = false;       // its class is gone, and its holder was told
    bool holderKeepsIt = false;
    CopyRefusal refuses;  // null: every copy is taken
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
    // `why` says why they go; empty: the object's class is gone.
    virtual void DropBindingsOf(AngelScript::asIScriptObject* object, const std::string& why) = 0;
    virtual void DropDuplicateBindings() = 0;
    // The file whose reload moves the bindings, for what is said of those dropped;
    // null once the reload is over.
    virtual void SetReloadingFile(const std::string* file) = 0;
  };

  ReloadTracker() = default;
  ~ReloadTracker();
  ReloadTracker(const ReloadTracker&) = delete;
  ReloadTracker& operator=(const ReloadTracker&) = delete;

  void AddPreservedType(const std::string& name, PreserverFactory factory);
  const std::unordered_map<std::string, PreserverFactory>& PreservedTypes() const {
    return preservedTypes;
  }

  // The first registration of a living object wins. After a reload the callback gets
  // the object's copy. A holder of kind kKeepsIt is also called, with null, when the new
  // build has no class for it; the object is then offered to each later reload of its
  // file, and the callback gets the copy once there is one. A copy that `refuses` gives
  // a reason for (its class is no longer what the holder can take) is handed over all
  // the same, with the object's hooks dropped and one fault: the holder rests, keeping
  // it, and it is followed on until a build can take its copy.
  void TrackObject(AngelScript::asIScriptObject* object, ReplacedCallback onReplaced,
                   Holder holder = Holder::kFollows, CopyRefusal refuses = {});
  // Also drops the orphans of the object.
  void UntrackObject(AngelScript::asIScriptObject* object);
  bool IsTracked(AngelScript::asIScriptObject* object) const;

  // The reload's steps. SaveState moves the old module's followed objects to `pending`,
  // held, and stores the module's state; on success FollowRestoredObjects hands each
  // holder its object's copy, on failure PutBackTracked restores the list.
  void SaveState(AngelScript::asIScriptModule* old, StateSnapshot& snapshot,
                 std::list<TrackedObject>& pending, const ScriptName& file);
  void FollowRestoredObjects(StateSnapshot& snapshot, std::list<TrackedObject>& pending,
                             BindingMover& bindings, const ScriptName& file);
  void PutBackTracked(std::list<TrackedObject>& pending);
  // Forgets the objects of a module that goes (and the orphans of its file), and every
  // dead object.
  void ForgetObjectsOf(AngelScript::asIScriptModule* module, const ScriptName& file);
  void Clear();

 private:
  // Says once, for the file's reload, that a kept object rests: its class is gone, or the
  // holder refused its copy for the reason given.
  void ReportResting(const TrackedObject& entry, const ScriptName& file,
                     const std::string& refused) const;
  // Takes the entry out of the index when it is the one indexed.
  void Unindex(std::list<TrackedObject>::iterator entry);
  // Erases the entry from the list and, when it is the one indexed, from the index.
  std::list<TrackedObject>::iterator Erase(std::list<TrackedObject>::iterator entry);

  std::list<TrackedObject> trackedObjects;
  // Each tracked object's entry, so that following, unfollowing and asking cost the same
  // however many objects are followed.
  std::unordered_map<AngelScript::asIScriptObject*, std::list<TrackedObject>::iterator> entries;
  // Objects whose class a reload of their file took away while a holder other than the
  // hooks kept them (a level's entity): each following reload of that file tries again.
  struct Orphan {
    TrackedObject entry;
    ScriptName file;
  };
  std::list<Orphan> orphans;
  std::unordered_map<std::string, PreserverFactory> preservedTypes;
};
