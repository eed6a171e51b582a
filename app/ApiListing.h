#pragma once
// The script interface as registered, family by family: what each extension added to
// the engine, found by looking at the engine after each one has registered. Tools write
// it out for editors (as.predefined) and for authors (docs/api.md).

#include <angelscript.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct ApiFamily {
  std::string name;
  std::vector<AngelScript::asITypeInfo*> types;  // registered object types and templates
  std::vector<AngelScript::asUINT> typeMethods;  // of each type, the methods it had then
  std::vector<AngelScript::asITypeInfo*> enums;
  std::vector<AngelScript::asITypeInfo*> funcdefs;  // those of no type
  std::vector<AngelScript::asITypeInfo*> typedefs;
  std::vector<AngelScript::asIScriptFunction*> functions;
  std::vector<AngelScript::asUINT> properties;  // indices of global properties
  // Shared script classes of modules the family built (ScriptEntity).
  std::vector<AngelScript::asITypeInfo*> scriptClasses;
  // Methods the family added to a type of an earlier family, by type.
  std::vector<std::pair<AngelScript::asITypeInfo*, std::vector<AngelScript::asIScriptFunction*>>>
      addedMethods;

  bool Empty() const;
};

class ApiListing {
 public:
  // Everything the engine has that no earlier mark took goes to the family `name`. The
  // engine is the same at every mark and outlives the listing.
  void Mark(const std::string& name, AngelScript::asIScriptEngine* engine);

  // The families in registration order, the empty ones left out.
  std::vector<const ApiFamily*> Families() const;
  AngelScript::asIScriptEngine* Engine() const { return engine; }

 private:
  AngelScript::asIScriptEngine* engine = nullptr;
  std::vector<ApiFamily> families;
  AngelScript::asUINT enums = 0, funcdefs = 0, typedefs = 0, functions = 0, properties = 0;
  std::set<std::string> modules;
  std::map<AngelScript::asITypeInfo*, AngelScript::asUINT> methods;  // type -> methods listed
};
