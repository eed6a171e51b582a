#pragma once
// The types a reload meets, looked up once each: the old types' facts (declaration,
// preserver, members, layout), their type ids, the new module's types by declaration,
// and which old member fills which new one. Look-ups come in runs of a few types, so
// each map has the last answers it gave beside it (RecentCache).

#include <angelscript.h>
#include <serializer.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "script/reload/RecentCache.h"
#include "script/reload/SavedGraph.h"
#include "script/reload/StateSnapshot.h"
#include "script/reload/TypeFacts.h"

namespace reload_state {

class TypeTable {
 public:
  // `factories` (script type name to preserver factory) must outlive the table.
  TypeTable(AngelScript::asIScriptEngine* scriptEngine,
            const StateSnapshot::PreserverFactories& preserverFactories);
  TypeTable(const TypeTable&) = delete;
  TypeTable& operator=(const TypeTable&) = delete;

  // Old types: what the walks need of them.
  TypeFacts& Facts(AngelScript::asITypeInfo* type);
  const std::string* OldName(AngelScript::asITypeInfo* type);
  const std::vector<std::string>& MemberNames(AngelScript::asITypeInfo* type, TypeFacts& facts);
  // Where its objects point at others, for asking for those ahead of the walk.
  const TypeFacts::Layout& LayoutOf(AngelScript::asITypeInfo* type, TypeFacts& facts);
  // The preserver made for this reload of the type's name; null where there is none.
  AngelScript::CUserType* PreserverFor(AngelScript::asITypeInfo* type);
  // Lets the preservers go (after they cleaned up what they kept).
  void ForgetPreservers() { preservers.clear(); }

  // The engine's type of an id (handle flags aside), remembered for the walk.
  AngelScript::asITypeInfo* TypeById(int typeId);
  // Types the old module alone had may be gone with it: ids are looked up anew.
  void ForgetTypeIds();
  // The old type's declaration of a saved value's type id, noted as it is saved (the
  // type may be gone by the restore); null for primitives.
  void NoteOldName(int typeId, AngelScript::asITypeInfo* type);
  const std::string* OldTypeName(int typeId);

  // New types: of the module being restored into.
  void SetNewModule(AngelScript::asIScriptModule* module) { newModule = module; }
  bool HasNewModule() const { return newModule != nullptr; }
  AngelScript::asITypeInfo* NewType(const std::string& name);
  const std::string& NewName(AngelScript::asITypeInfo* type);
  // The old members, by index, that the new class's properties take their values from
  // (-1: none), worked out once per pair of classes.
  const std::vector<int>& MemberMatch(TypeFacts& old, AngelScript::asITypeInfo* type);
  // The type of a node's `restored`; null while there is none.
  AngelScript::asITypeInfo* RestoredType(const Node& node);

 private:
  using MatchKey = std::pair<const TypeFacts*, AngelScript::asITypeInfo*>;

  AngelScript::asIScriptEngine* engine;
  const StateSnapshot::PreserverFactories& factories;
  AngelScript::asIScriptModule* newModule = nullptr;

  // Preservers made for this snapshot, by type name; null where there is none.
  std::unordered_map<std::string, std::unique_ptr<AngelScript::CUserType>> preservers;
  std::unordered_map<AngelScript::asITypeInfo*, std::string> oldNames;
  std::unordered_map<AngelScript::asITypeInfo*, std::string> newNames;
  std::unordered_map<std::string, AngelScript::asITypeInfo*> newTypes;
  std::unordered_map<AngelScript::asITypeInfo*, TypeFacts> typeFacts;
  std::unordered_map<int, AngelScript::asITypeInfo*> typesById;
  std::unordered_map<int, const std::string*> oldNamesById;
  std::map<MatchKey, std::vector<int>> memberMatches;
  // Objects mostly come in runs of one class; a state's values take turns among a few
  // types (a graph's vertices, their arrays, the handles in them): eight old names.
  RecentCache<AngelScript::asITypeInfo*, TypeFacts> recentFacts;
  RecentCache<int, AngelScript::asITypeInfo> recentTypeById;
  RecentCache<int, const std::string, 8> recentOldNames;
  RecentCache<AngelScript::asITypeInfo*, const std::string> recentNewName;
  RecentCache<MatchKey, const std::vector<int>> recentMatch;
};

}  // namespace reload_state
