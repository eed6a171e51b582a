// Preserved types, followed objects, and the save and follow steps of a reload.

#include <algorithm>
#include <functional>
#include <unordered_set>
#include <vector>

#include "script/ScriptManager.h"
#include "script/ScriptObjects.h"
#include "script/StateSnapshot.h"

using namespace AngelScript;

void ScriptManager::AddPreservedType(const std::string& name, PreserverFactory factory) {
  preservedTypes[name] = std::move(factory);
}

void ScriptManager::TrackObject(asIScriptObject* object, ReplacedCallback onReplaced) {
  if (!object) return;
  for (auto entry = trackedObjects.begin(); entry != trackedObjects.end(); ++entry) {
    if (entry->object != object) continue;
    if (!entry->weakFlag->Get()) return;  // the first registration wins
    // A dead object's entry whose address a new object now has: it is not this one.
    entry->weakFlag->Release();
    trackedObjects.erase(entry);
    break;
  }
  if (RunsItsDestructor(object)) return;
  // Once its reference count has reached zero an object has no flag or a set one.
  asILockableSharedBool* flag = object->GetWeakRefFlag();
  if (!flag || flag->Get()) return;
  flag->AddRef();
  trackedObjects.push_back(TrackedObject{flag, object, std::move(onReplaced)});
}

void ScriptManager::UntrackObject(asIScriptObject* object) {
  // The object may be gone already: only its address is compared.
  const auto entry =
      std::find_if(trackedObjects.begin(), trackedObjects.end(),
                   [object](const TrackedObject& tracked) { return tracked.object == object; });
  if (entry == trackedObjects.end()) return;
  entry->weakFlag->Release();
  trackedObjects.erase(entry);
}

void ScriptManager::SaveState(asIScriptModule* old, StateSnapshot& snapshot,
                              std::list<TrackedObject>& pending) {
  for (auto entry = trackedObjects.begin(); entry != trackedObjects.end();) {
    const auto next = std::next(entry);
    if (entry->weakFlag->Get()) {
      entry->weakFlag->Release();
      trackedObjects.erase(entry);
    } else if (entry->object->GetObjectType()->GetModule() == old) {
      // Kept alive by the pending list until its copy has taken over.
      entry->object->AddRef();
      snapshot.AddExtraObject(entry->object);
      pending.splice(pending.end(), trackedObjects, entry);
    }
    entry = next;
  }
  snapshot.Store(old);
}

void ScriptManager::FollowRestoredObjects(StateSnapshot& snapshot,
                                          std::list<TrackedObject>& pending) {
  while (!pending.empty()) {
    TrackedObject entry = std::move(pending.front());
    pending.pop_front();
    if (asIScriptObject* copy = snapshot.RestoredCopy(entry.object)) {
      // A holder's failure must not stop the others from following their objects.
      try {
        if (entry.onReplaced) entry.onReplaced(copy);
      } catch (...) {
      }
      if (entry.movesHooks) {
        TrackForHooks(copy);  // its callback has moved the bindings and follows the copy
      } else {
        // Followed by another holder: its hooks still move to the copy, which then
        // keeps that holder's callback.
        MoveFirstBindings(entry.object, copy);
        TrackObject(copy, entry.onReplaced);
      }
    } else {
      // Its class is gone: nothing can take its place, so nothing calls it any more.
      DropBindingsOf(entry.object);
    }
    entry.object->Release();
    entry.weakFlag->Release();
  }
  DropDuplicateBindings();
}

void ScriptManager::PutBackTracked(std::list<TrackedObject>& pending) {
  std::vector<asIScriptObject*> held;
  for (const TrackedObject& entry : pending) held.push_back(entry.object);
  trackedObjects.splice(trackedObjects.end(), pending);
  for (asIScriptObject* object : held) object->Release();
}

void ScriptManager::DropBindingsOf(asIScriptObject* object) {
  int references = 0;
  for (auto& hook : hookBindings) {
    std::vector<HookBinding>& list = hook.second;
    const auto end = std::remove_if(list.begin(), list.end(),
                                    [object](const HookBinding& b) { return b.object == object; });
    references += static_cast<int>(list.end() - end);
    list.erase(end, list.end());
  }
  // Released only now: a destructor that runs may change the bindings.
  for (int i = 0; i < references; ++i) object->Release();
}

void ScriptManager::DropDuplicateBindings() {
  // A copy may be an object that the new module's initialisers bound already (a
  // global held by value whose constructor binds it): the binding moved onto it from
  // the old object is then the same pair twice, and would call the method twice.
  struct PairHash {
    std::size_t operator()(const HookBinding& b) const {
      return std::hash<const void*>()(b.function) ^ (std::hash<const void*>()(b.object) << 1);
    }
  };
  std::vector<asIScriptObject*> released;
  std::unordered_set<HookBinding, PairHash> seen;
  for (auto& hook : hookBindings) {
    std::vector<HookBinding>& list = hook.second;
    if (list.size() < 2) continue;
    seen.clear();
    std::size_t kept = 0;
    for (const HookBinding& binding : list) {
      if (seen.insert(binding).second)
        list[kept++] = binding;
      else
        released.push_back(binding.object);
    }
    list.resize(kept);
  }
  for (asIScriptObject* object : released) object->Release();
}
