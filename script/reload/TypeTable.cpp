/*
 * Answers the walks' questions about types and remembers each answer, because the same few types
 * recur for a great many values. Most lookups try a small recent cache, then a map, and ask the
 * engine or module only on a first miss. While storing, old types are recorded with their
 * declarations; while restoring, those declarations are looked up in the new module and members
 * are paired by name.
 */
#include "script/reload/TypeTable.h"

#include "script/reload/ObjectReferences.h"
#include "script/reload/PreserverRecords.h"

using namespace AngelScript;

namespace reload_state {

TypeTable::TypeTable(asIScriptEngine* scriptEngine,
                     const StateSnapshot::PreserverFactories& preserverFactories)
    : engine(scriptEngine), factories(preserverFactories) {}

const std::string* TypeTable::OldName(asITypeInfo* type) { return Facts(type).name; }

// The recent cache, the saved nodes and the keys of MemberMatch all keep pointers to these
// entries, so an entry must stay at its address while the map grows.
TypeFacts& TypeTable::Facts(asITypeInfo* type) {
  if (TypeFacts* recent = recentFacts.Find(type)) return *recent;
  auto slot = typeFacts.try_emplace(type);
  TypeFacts& facts = slot.first->second;
  if (slot.second) {
    auto name = oldNames.try_emplace(type);
    if (name.second) {
      const char* declaration = engine->GetTypeDeclaration(type->GetTypeId(), true);
      name.first->second = declaration ? declaration : "";
    }
    facts.type = type;
    facts.name = &name.first->second;
    facts.plainName = type->GetName() ? type->GetName() : "";
  }
  return *recentFacts.Keep(type, &facts);
}

const std::vector<std::string>& TypeTable::MemberNames(asITypeInfo* type, TypeFacts& facts) {
  if (!facts.membersLooked) {
    facts.membersLooked = true;
    const asUINT count = type->GetPropertyCount();
    facts.memberNames.reserve(count);
    // A property without a name still gets an empty entry, so that a position in the list equals
    // the property index. MemberMatch reads this list directly and pairs nothing for a type whose
    // names were not collected here first.
    for (asUINT i = 0; i < count; ++i) {
      const char* name = nullptr;
      type->GetProperty(i, &name);
      facts.memberNames.emplace_back(name ? name : "");
    }
  }
  return facts.memberNames;
}

const TypeFacts::Layout& TypeTable::LayoutOf(asITypeInfo* type, TypeFacts& facts) {
  TypeFacts::Layout& layout = facts.layout;
  if (layout.looked) return layout;
  layout.looked = true;
  if (type->GetFlags() & asOBJ_SCRIPT_OBJECT) {
    for (asUINT i = 0; i < type->GetPropertyCount(); ++i) {
      int typeId = 0;
      int offset = 0;
      if (type->GetProperty(i, nullptr, &typeId, nullptr, nullptr, &offset) >= 0 &&
          (typeId & asTYPEID_OBJHANDLE))
        layout.handleOffsets.push_back(offset);
    }
  } else if (IsScriptArray(type) && type->GetSubTypeCount() == 1) {
    // The handle bit of the element type decides: array<Foo@> gives true, array<int> gives false.
    layout.handleElements = (type->GetSubTypeId(0) & asTYPEID_OBJHANDLE) != 0;
  }
  return layout;
}

CUserType* TypeTable::PreserverFor(asITypeInfo* type) {
  if (!type || (type->GetFlags() & asOBJ_SCRIPT_OBJECT)) return nullptr;
  TypeFacts& facts = Facts(type);
  if (facts.preserverLooked) return facts.preserver;
  // Set before the checks below, so that a null answer is remembered as well.
  facts.preserverLooked = true;
  // Names are plain, so "Texture" names both a preserved value type and the library's
  // texture, a reference type without a factory that nothing may copy. Preservers are
  // for value types, templates (the array) and reference types of the global namespace
  // (the dictionary); other reference types stay as they are.
  if ((type->GetFlags() & asOBJ_REF) && !(type->GetFlags() & asOBJ_TEMPLATE) &&
      *type->GetNamespace() != '\0')
    return nullptr;
  const char* name = type->GetName();
  // Preservers are shared by plain name: array<int> and array<Foo@> are both "array" and get the
  // same one. The slot stays in the map even when there is no factory or it throws, so a factory
  // runs at most once per name.
  auto slot = preservers.try_emplace(name ? name : "");
  if (slot.second) {
    const auto factory = factories.find(slot.first->first);
    if (factory != factories.end() && factory->second) {
      try {
        slot.first->second.reset(factory->second());
      } catch (const std::exception& e) {
        PreserverFailed(engine, "make the preserver of", e);
      }
    }
  }
  facts.preserver = slot.first->second.get();
  return facts.preserver;
}

asITypeInfo* TypeTable::TypeById(int typeId) {
  // Without the handle bits, Foo, Foo@ and const Foo@ share one entry.
  const int id = typeId & ~(asTYPEID_OBJHANDLE | asTYPEID_HANDLETOCONST);
  if (asITypeInfo* recent = recentTypeById.Find(id)) return recent;
  auto slot = typesById.try_emplace(id, nullptr);
  if (slot.second) slot.first->second = engine->GetTypeInfoById(id);
  return recentTypeById.Keep(id, slot.first->second);
}

// Both levels are emptied together, or the recent cache would go on handing out the old pointers.
// The names noted by id stay, so OldTypeName still answers afterwards.
void TypeTable::ForgetTypeIds() {
  typesById.clear();
  recentTypeById.Forget();
}

void TypeTable::NoteOldName(int typeId, asITypeInfo* type) {
  const int id = typeId & ~(asTYPEID_OBJHANDLE | asTYPEID_HANDLETOCONST);
  // A hit here means the map has the id too, since an id enters the recent cache only along with
  // its map entry or from it.
  if (recentOldNames.Find(id)) return;
  oldNamesById.try_emplace(id, recentOldNames.Keep(id, OldName(type)));
}

const std::string* TypeTable::OldTypeName(int typeId) {
  const int id = typeId & ~(asTYPEID_OBJHANDLE | asTYPEID_HANDLETOCONST);
  if (const std::string* recent = recentOldNames.Find(id)) return recent;
  const auto found = oldNamesById.find(id);
  if (found == oldNamesById.end()) return nullptr;
  return recentOldNames.Keep(id, found->second);
}

// For each property of the new type, gives the index of the old member with the same name, or -1
// if there is none. With old members hp, name and new members name, speed, hp the result is 1, -1,
// 0.
const std::vector<int>& TypeTable::MemberMatch(TypeFacts& old, asITypeInfo* type) {
  const MatchKey key{&old, type};
  if (const std::vector<int>* recent = recentMatch.Find(key)) return *recent;
  auto slot = memberMatches.try_emplace(key);
  if (slot.second) {
    const std::vector<std::string>& names = old.memberNames;
    const asUINT count = type->GetPropertyCount();
    slot.first->second.assign(count, -1);
    for (asUINT i = 0; i < count; ++i) {
      const char* name = nullptr;
      if (type->GetProperty(i, &name) < 0 || !name) continue;
      // Members mostly keep their order: look at the same place first.
      if (i < names.size() && names[i] == name) {
        slot.first->second[i] = static_cast<int>(i);
        continue;
      }
      for (std::size_t j = 0; j < names.size(); ++j)
        if (names[j] == name) {
          slot.first->second[i] = static_cast<int>(j);
          break;
        }
    }
  }
  return *recentMatch.Keep(key, &slot.first->second);
}

asITypeInfo* TypeTable::RestoredType(const Node& node) {
  // A node that was not placed has no restored object, hence no type.
  if (!node.placed) return nullptr;
  if (node.keptAsIs) return OldType(node);
  // A copy's type is the new module's of the old declaration: a value put in place
  // had a variable of that type, and a copy made was made of it.
  TypeFacts& facts = *node.facts;
  if (!facts.newTypeLooked) {
    facts.newTypeLooked = true;
    facts.newType = NewType(*facts.name);
  }
  return facts.newType;
}

// Needs newModule set before the first lookup. A declaration the new module lacks is remembered as
// null and not asked for again.
asITypeInfo* TypeTable::NewType(const std::string& name) {
  auto slot = newTypes.try_emplace(name, nullptr);
  if (slot.second) {
    const int typeId = newModule->GetTypeIdByDecl(name.c_str());
    slot.first->second = typeId >= 0 ? engine->GetTypeInfoById(typeId) : nullptr;
  }
  return slot.first->second;
}

// Kept apart from the old names, which are keyed by address too: a new type placed where a freed
// old one was would otherwise get the old declaration.
const std::string& TypeTable::NewName(asITypeInfo* type) {
  if (const std::string* recent = recentNewName.Find(type)) return *recent;
  auto slot = newNames.try_emplace(type);
  if (slot.second) {
    const char* declaration = engine->GetTypeDeclaration(type->GetTypeId(), true);
    slot.first->second = declaration ? declaration : "";
  }
  return *recentNewName.Keep(type, &slot.first->second);
}

}  // namespace reload_state
