#include "script/reload/ReloadTracker.h"

#include <algorithm>
#include <exception>
#include <string>

#include "script/calls/FaultLog.h"
#include "script/calls/ScriptObjects.h"
#include "script/reload/StateSnapshot.h"

using namespace AngelScript;

ReloadTracker::~ReloadTracker() { Clear(); }

void ReloadTracker::Clear() {
  for (const TrackedObject& tracked : trackedObjects) tracked.weakFlag->Release();
  trackedObjects.clear();
  entries.clear();
  for (const Orphan& orphan : orphans) orphan.entry.weakFlag->Release();
  orphans.clear();
}

void ReloadTracker::AddPreservedType(const std::string& name, PreserverFactory factory) {
  preservedTypes[name] = std::move(factory);
}

void ReloadTracker::TrackObject(asIScriptObject* object, ReplacedCallback onReplaced, Holder holder,
                                CopyRefusal refuses) {
  if (!object) return;
  const auto known = entries.find(object);
  if (known != entries.end()) {
    if (!known->second->weakFlag->Get()) return;  // the first registration wins
    // A dead object's entry whose address a new object now has: it is not this one.
    known->second->weakFlag->Release();
    Erase(known->second);
  }
  if (RunsItsDestructor(object)) return;
  // Once its reference count has reached zero an object has no flag or a set one.
  asILockableSharedBool* flag = object->GetWeakRefFlag();
  if (!flag || flag->Get()) return;
  flag->AddRef();
  trackedObjects.push_back(TrackedObject{flag, object, std::move(onReplaced),
                                         holder == Holder::kHooks, false,
                                         holder == Holder::kKeepsIt, std::move(refuses)});
  entries.emplace(object, std::prev(trackedObjects.end()));
}

void ReloadTracker::Unindex(std::list<TrackedObject>::iterator entry) {
  const auto indexed = entries.find(entry->object);
  if (indexed != entries.end() && indexed->second == entry) entries.erase(indexed);
}

std::list<ReloadTracker::TrackedObject>::iterator ReloadTracker::Erase(
    std::list<TrackedObject>::iterator entry) {
  Unindex(entry);
  return trackedObjects.erase(entry);
}

void ReloadTracker::UntrackObject(asIScriptObject* object) {
  // The object may be gone already: only its address is compared. A holder that lets go
  // of an object it keeps (a resting entity's copy) may outlive no orphan of it either.
  for (auto orphan = orphans.begin(); orphan != orphans.end();) {
    if (orphan->entry.object == object) {
      orphan->entry.weakFlag->Release();
      orphan = orphans.erase(orphan);
    } else {
      ++orphan;
    }
  }
  const auto entry = entries.find(object);
  if (entry == entries.end()) return;
  entry->second->weakFlag->Release();
  Erase(entry->second);
}

bool ReloadTracker::IsTracked(asIScriptObject* object) const { return entries.count(object) != 0; }

void ReloadTracker::SaveState(asIScriptModule* old, StateSnapshot& snapshot,
                              std::list<TrackedObject>& pending, const ScriptName& file) {
  // The file's orphans come back into the reload: its new build may have their class.
  for (auto orphan = orphans.begin(); orphan != orphans.end();) {
    const auto next = std::next(orphan);
    if (orphan->entry.weakFlag->Get()) {
      orphan->entry.weakFlag->Release();
      orphans.erase(orphan);
    } else if (orphan->file == file) {
      orphan->entry.object->AddRef();
      snapshot.AddExtraObject(orphan->entry.object);
      pending.push_back(std::move(orphan->entry));
      orphans.erase(orphan);
    }
    orphan = next;
  }
  for (auto entry = trackedObjects.begin(); entry != trackedObjects.end();) {
    const auto next = std::next(entry);
    if (entry->weakFlag->Get()) {
      entry->weakFlag->Release();
      Erase(entry);
    } else if (entry->object->GetObjectType()->GetModule() == old) {
      // Kept alive by the pending list until its copy has taken over.
      entry->object->AddRef();
      snapshot.AddExtraObject(entry->object);
      Unindex(entry);
      pending.splice(pending.end(), trackedObjects, entry);
    }
    entry = next;
  }
  snapshot.Store(old);
}

void ReloadTracker::ReportResting(const TrackedObject& entry, const ScriptName& file,
                                  const std::string& refused) const {
  if (entry.inert) return;  // said when it began to rest
  FaultLog* log = FaultLog::Of(entry.object->GetEngine());
  if (!log) return;
  const std::string what = "an object of class '" +
                           std::string(entry.object->GetObjectType()->GetName()) +
                           "' that the game holds (a level's entity) ";
  log->ReportProblem(file.Shown(), 0,
                     refused.empty()
                         ? what +
                               "has no class in the reloaded script: it rests until its class "
                               "is back"
                         : what + "is not carried over to the reloaded script (" + refused +
                               "): it rests until its class is back",
                     Now());
}

void ReloadTracker::FollowRestoredObjects(StateSnapshot& snapshot,
                                          std::list<TrackedObject>& pending, BindingMover& bindings,
                                          const ScriptName& file) {
  bindings.SetReloadingFile(&file.Shown());
  while (!pending.empty()) {
    TrackedObject entry = std::move(pending.front());
    pending.pop_front();
    asIScriptObject* copy = snapshot.RestoredCopy(entry.object);
    std::string refused;
    if (copy && entry.holderKeepsIt && entry.refuses) refused = entry.refuses(copy);
    if (copy) {
      // A copy the holder cannot take (its class is no longer an entity): the old object
      // must not run on, so nothing of it is called any more, and the holder rests. It
      // keeps the copy, which is followed on, so that the first build able to take a copy
      // of it links the one the globals see.
      if (!refused.empty()) {
        bindings.DropBindingsOf(entry.object, "its holder rests: " + refused);
        ReportResting(entry, file, refused);
      }
      // A holder's failure must not stop the others from following their objects.
      try {
        if (entry.onReplaced) entry.onReplaced(copy);
      } catch (const std::exception& e) {
        copy->GetEngine()->WriteMessage(copy->GetObjectType()->GetName(), 0, 0, asMSGTYPE_WARNING,
                                        (std::string("The holder of an object of this class "
                                                     "could not follow it across the reload: ") +
                                         e.what())
                                            .c_str());
      }
      if (entry.movesHooks) {
        bindings.FollowForHooks(copy);  // its callback has moved the bindings
      } else {
        // Followed by another holder: its hooks still move to the copy, which then
        // keeps that holder's callback.
        if (refused.empty()) bindings.MoveFirstBindings(entry.object, copy);
        TrackObject(copy, entry.onReplaced,
                    entry.holderKeepsIt ? Holder::kKeepsIt : Holder::kFollows, entry.refuses);
        const auto followed = entries.find(copy);
        if (!refused.empty() && followed != entries.end()) followed->second->inert = true;
      }
    } else {
      // Its class is gone: nothing can take its place, so nothing calls it any more.
      bindings.DropBindingsOf(entry.object, "");
      if (entry.holderKeepsIt && entry.onReplaced) {
        // A holder of its own keeps it: told, it rests, and a later build may bring
        // the class back.
        ReportResting(entry, file, "");
        entry.inert = true;
        entry.onReplaced(nullptr);
        entry.object->Release();
        orphans.push_back(Orphan{std::move(entry), file});
        continue;
      }
    }
    entry.object->Release();
    entry.weakFlag->Release();
  }
  bindings.DropDuplicateBindings();
  bindings.SetReloadingFile(nullptr);
}

void ReloadTracker::PutBackTracked(std::list<TrackedObject>& pending) {
  std::vector<asIScriptObject*> held;
  for (const TrackedObject& entry : pending) held.push_back(entry.object);
  if (!pending.empty()) {
    const auto first = pending.begin();
    trackedObjects.splice(trackedObjects.end(), pending);
    // An entry of the same address made meanwhile came first, and stays the one found.
    for (auto entry = first; entry != trackedObjects.end(); ++entry)
      entries.emplace(entry->object, entry);
  }
  for (asIScriptObject* object : held) object->Release();
}

void ReloadTracker::ForgetObjectsOf(asIScriptModule* module, const ScriptName& file) {
  for (auto orphan = orphans.begin(); orphan != orphans.end();) {
    if (orphan->entry.weakFlag->Get() || orphan->file == file) {
      orphan->entry.weakFlag->Release();
      orphan = orphans.erase(orphan);
    } else {
      ++orphan;
    }
  }
  // The flag is read first: a dead object's type must not be asked for.
  for (auto entry = trackedObjects.begin(); entry != trackedObjects.end();) {
    const bool drop =
        entry->weakFlag->Get() || entry->object->GetObjectType()->GetModule() == module;
    if (drop) {
      entry->weakFlag->Release();
      entry = Erase(entry);
    } else {
      ++entry;
    }
  }
}
