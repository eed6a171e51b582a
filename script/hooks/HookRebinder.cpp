#include "script/hooks/HookRebinder.h"

#include <algorithm>
#include <unordered_set>

#include "script/calls/FaultLog.h"

using namespace AngelScript;

void HookRebinder::RebindHooks(asIScriptObject* old, asIScriptObject* copy) {
  MoveFirstBindings(old, copy);
  // Always followed with its own callback: the caller would otherwise follow the copy
  // with the callback that names the old object, which is gone by the next reload.
  TrackForHooks(copy);
}

std::vector<HookBinding>::iterator HookRebinder::FirstBindingOf(std::vector<HookBinding>& list,
                                                                const asIScriptObject* object) {
  const auto scan = [&list, object] {
    return std::find_if(list.begin(), list.end(),
                        [object](const HookBinding& binding) { return binding.object == object; });
  };
  constexpr std::size_t kShort = 16;
  if (!reloadingFile || list.size() <= kShort) return scan();
  auto index = firstBindingAt.try_emplace(&list);
  if (index.second) {
    index.first->second.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
      index.first->second.try_emplace(list[i].object, i);
  }
  const auto found = index.first->second.find(object);
  if (found == index.first->second.end()) return list.end();
  if (found->second == kMoved) return scan();
  const auto first = list.begin() + static_cast<std::ptrdiff_t>(found->second);
  found->second = kMoved;
  return first;
}

void HookRebinder::MoveFirstBindings(asIScriptObject* old, asIScriptObject* copy) {
  for (auto& entry : bindings) {
    std::vector<HookBinding>& list = entry.second;
    const auto first = FirstBindingOf(list, old);
    if (first == list.end()) continue;
    if (first->function) {
      asIScriptFunction* method = MethodInCopy(first->function, copy->GetObjectType());
      if (!method)
        ReportDropped(entry.first, first->function,
                      "class '" + std::string(copy->GetObjectType()->GetName()) +
                          "' has no method '" +
                          first->function->GetDeclaration(false, false, false) +
                          "' any more (removed, or its signature changed)");
      first->function = method;
    }
    old->Release();
    tracker.UntrackObject(old);
    first->object = copy;
    copy->AddRef();
  }
}

asIScriptFunction* HookRebinder::MethodInCopy(asIScriptFunction* bound, asITypeInfo* copyType) {
  const auto key = std::make_pair(bound, copyType);
  if (reloadingFile) {
    const auto known = methodInCopy.find(key);
    if (known != methodInCopy.end()) return known->second;
  }
  // Copied: the engine reuses the buffer it returns declarations in.
  const std::string declaration = bound->GetDeclaration(false, false, false);
  asIScriptFunction* method = copyType->GetMethodByDecl(declaration.c_str(), true);
  if (reloadingFile) methodInCopy.emplace(key, method);
  return method;
}

void HookRebinder::TrackForHooks(asIScriptObject* object) {
  // Only an entry made here carries the hooks' callback; another holder's (a scripted
  // entity's) keeps its own, and the reload moves the bindings for it.
  const bool followed = tracker.IsTracked(object);
  tracker.TrackObject(
      object, [this, object](asIScriptObject* copy) { RebindHooks(object, copy); },
      followed ? ReloadTracker::Holder::kFollows : ReloadTracker::Holder::kHooks);
}

void HookRebinder::ReportDropped(const std::string& hook, asIScriptFunction* method,
                                 const std::string& why) const {
  if (!method) return;  // dropped already, and said so then
  FaultLog* log = FaultLog::Of(method->GetEngine());
  if (!log) return;
  const char* section = method->GetScriptSectionName();
  const std::string file = reloadingFile ? *reloadingFile : section ? section : "";
  log->ReportProblem(file, 0,
                     "the binding of hook '" + hook + "' to '" +
                         method->GetDeclaration(true, false, false) + "' is dropped: " + why,
                     Now());
}

void HookRebinder::FollowForHooks(asIScriptObject* copy) { TrackForHooks(copy); }

void HookRebinder::DropBindingsOf(asIScriptObject* object, const std::string& why) {
  const std::string reason = !why.empty()
                                 ? why
                                 : "class '" + std::string(object->GetObjectType()->GetName()) +
                                       "' is gone from the reloaded script";
  int references = 0;
  for (auto& hook : bindings) {
    std::vector<HookBinding>& list = hook.second;
    for (const HookBinding& binding : list)
      if (binding.object == object) ReportDropped(hook.first, binding.function, reason);
    const auto end = std::remove_if(list.begin(), list.end(),
                                    [object](const HookBinding& b) { return b.object == object; });
    references += static_cast<int>(list.end() - end);
    if (end != list.end()) firstBindingAt.clear();
    list.erase(end, list.end());
  }
  // Released only now: a destructor that runs may change the bindings.
  for (int i = 0; i < references; ++i) object->Release();
}

void HookRebinder::DropDuplicateBindings() {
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
  for (auto& hook : bindings) {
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
    if (kept != list.size()) firstBindingAt.clear();
    list.resize(kept);
  }
  for (asIScriptObject* object : released) object->Release();
}
