#pragma once
// The hook table's reload side: what a reload asks of the bindings (ReloadTracker's
// BindingMover), kept apart from the table and its calls. It moves an object's bindings
// to the object's copy, drops those whose class or method is gone with one line for the
// author, and follows every bound object so that the next reload finds it.

#include <angelscript.h>

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "script/hooks/HookBinding.h"
#include "script/reload/ReloadTracker.h"

class HookRebinder : public ReloadTracker::BindingMover {
 public:
  // Both are the table's, which owns this rebinder and outlives it.
  HookRebinder(HookBindings& tableBindings, ReloadTracker& hostTracker)
      : bindings(tableBindings), tracker(hostTracker) {}
  HookRebinder(const HookRebinder&) = delete;
  HookRebinder& operator=(const HookRebinder&) = delete;

  // Said by the table whenever a list changes other than by a move.
  void ForgetPositions() { firstBindingAt.clear(); }

  // BindingMover: what a reload asks of the bindings. FollowForHooks also follows an
  // object the table has just bound.
  void FollowForHooks(AngelScript::asIScriptObject* copy) override;
  void MoveFirstBindings(AngelScript::asIScriptObject* old,
                         AngelScript::asIScriptObject* copy) override;
  void DropBindingsOf(AngelScript::asIScriptObject* object, const std::string& why) override;
  void DropDuplicateBindings() override;
  void SetReloadingFile(const std::string* file) override {
    reloadingFile = file;
    firstBindingAt.clear();
    methodInCopy.clear();
  }

 private:
  void RebindHooks(AngelScript::asIScriptObject* old, AngelScript::asIScriptObject* copy);
  void TrackForHooks(AngelScript::asIScriptObject* object);
  // One line for the author: a reload left a binding without its method.
  void ReportDropped(const std::string& hook, AngelScript::asIScriptFunction* method,
                     const std::string& why) const;

  HookBindings& bindings;                      // the table's
  ReloadTracker& tracker;                      // the host's, outlives the table
  const std::string* reloadingFile = nullptr;  // the loader's, during a reload only
  // During a reload, where each object's first binding is in each long list, so that
  // moving the bindings of many objects is not a scan of the list per object. Made on
  // first use; forgotten whenever a list changes other than by a move. kMoved: that
  // binding moved, and another of the object's, if any, is searched for.
  static constexpr std::size_t kMoved = static_cast<std::size_t>(-1);
  std::unordered_map<const std::vector<HookBinding>*,
                     std::unordered_map<const AngelScript::asIScriptObject*, std::size_t>>
      firstBindingAt;
  std::vector<HookBinding>::iterator FirstBindingOf(std::vector<HookBinding>& list,
                                                    const AngelScript::asIScriptObject* object);
  // During a reload, the method of the reloaded class that takes over a bound method
  // (null where it has none): the objects of one class all ask the same. The old
  // methods live as long as the old objects, which the reload holds until it ends.
  std::map<std::pair<AngelScript::asIScriptFunction*, AngelScript::asITypeInfo*>,
           AngelScript::asIScriptFunction*>
      methodInCopy;
  AngelScript::asIScriptFunction* MethodInCopy(AngelScript::asIScriptFunction* bound,
                                               AngelScript::asITypeInfo* copyType);
};
