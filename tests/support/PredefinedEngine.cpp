/*
 * Turns a text listing of script declarations into a live AngelScript engine whose functions do
 * nothing. The constructor first reads the text line by line into lists of types, enums, typedefs,
 * funcdefs, functions and properties, and then registers the lists in dependency order, so a
 * declaration may use a name that appears further down. Script classes are not registered: they
 * are written back as source with stub bodies, and Build compiles that source along with the
 * sections it is given. Failed registrations and compiler messages gather in one list, which is
 * not cleared between builds.
 */
#include "support/PredefinedEngine.h"

#include <memory>
#include <sstream>

using namespace AngelScript;

namespace {

// The search resumes behind the inserted text, so a replacement that itself contains `from` is not
// expanded again.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// With the generic calling convention one function can stand behind any signature, because
// arguments and result go through the interface object it ignores.
void Stub(asIScriptGeneric*) {}

// String literals need a factory; nothing built here ever runs, so one constant serves.
class StubStrings : public asIStringFactory {
 public:
  // Every literal gets the same address, whatever its text.
  const void* GetStringConstant(const char*, asUINT) override { return &constant; }
  int ReleaseStringConstant(const void*) override { return 0; }
  int GetRawStringData(const void*, char*, asUINT* length) const override {
    if (length) *length = 0;
    return 0;
  }

 private:
  char constant[64] = {};
};
// The engine keeps the pointer it is registered with, so the factory is static and outlives the
// engines that share it.
StubStrings stubStrings;

// A text of nothing but blanks and tabs comes back empty; without that early return substr would
// throw on npos.
std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A text shorter than the prefix is simply unequal: compare clamps the count and does not throw.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// A line here can be a field, method, constructor, nested funcdef or list; which one is decided
// from its text at registration.
struct Member {
  std::string line;  // as written, without the ";"
  std::string note;  // "list" for an initialisation list
};

// One class block of the listing. Script classes use `head` and the members; registered types use
// `name`, `note` and the members.
struct Type {
  std::string nameSpace;
  std::string name;  // as the class line has it: "array<T>"
  std::string note;  // the "//!" line before it
  bool script = false;
  std::string head;  // script classes: "shared abstract class X"
  std::vector<Member> members;
};

// Serves four kinds of declaration, told apart by the list it is in. Funcdefs and typedefs are
// stored without their keyword.
struct Global {
  std::string nameSpace;
  std::string line;
};

struct Enum {
  std::string nameSpace;
  std::string name;
  std::vector<std::pair<std::string, int>> values;
};

// {"a", "b"} gives "a::b"; no parts give "", which is the global namespace.
std::string JoinNamespace(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) joined += (joined.empty() ? "" : "::") + part;
  return joined;
}

// The name before the parameter list of a declaration, where it starts.
std::size_t NameStart(const std::string& declaration) {
  // Walks back from the first '(' over identifier characters: in "void Foo(int)" the '(' is at 8
  // and the walk stops at 5. The declaration must contain a '(', directly after the name.
  std::size_t open = declaration.find('(');
  std::size_t start = open;
  while (start > 0 && (std::isalnum(static_cast<unsigned char>(declaration[start - 1])) ||
                       declaration[start - 1] == '_'))
    --start;
  return start;
}

// "int f()" gets " { int r; return r; }", since a local needs no knowledge of how to make a value
// of its type. A constructor has nothing before its name and so gets an empty body.
std::string StubBody(const std::string& declaration) {
  const std::string result = Trim(declaration.substr(0, NameStart(declaration)));
  if (result == "void" || result.empty()) return " {}";
  return " { " + result + " r; return r; }";
}

// Compares whole words: "//! value pod size=8" holds "value" and "pod", but "size" is not found in
// it.
bool HasWord(const std::string& note, const std::string& word) {
  std::istringstream words(note);
  std::string w;
  while (words >> w)
    if (w == word) return true;
  return false;
}

// "size=16" gives 16; stoi stops at the first character that is no digit, so more words may
// follow. Without a size the result is 0.
int SizeOf(const std::string& note) {
  const std::size_t at = note.find("size=");
  return at == std::string::npos ? 0 : std::stoi(note.substr(at + 5));
}

}  // namespace

// A failed registration does not stop the constructor. It is noted and the next one is tried, so
// one pass collects them together.
PredefinedEngine::PredefinedEngine(const std::string& predefined) {
  engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
  // As the game has it: get_X/set_X of scripts are properties without the keyword.
  engine->SetEngineProperty(asEP_PROPERTY_ACCESSOR_MODE, 2);
  // Installed before anything is registered, so the engine's own explanation of a bad declaration
  // lands in the list too. The lambda captures nothing, as it must become a plain function
  // pointer; `problems` reaches it as the user pointer.
  engine->SetMessageCallback(
      asFUNCTION(+[](const asSMessageInfo* message, void* self) {
        auto* found = static_cast<std::vector<std::string>*>(self);
        found->push_back(std::string(message->section) + ":" + std::to_string(message->row) + ":" +
                         std::to_string(message->col) + ": " + message->message);
      }),
      &problems, asCALL_CDECL);

  // Read the file.
  std::vector<Type> types;
  std::vector<Enum> enums;
  std::vector<Global> functions, properties, funcdefs, typedefs;
  std::vector<std::string> nameSpace;
  // The last "//!" line outside a class, held until the next class line takes it and clears it.
  std::string note;
  Type* type = nullptr;
  Enum* enumeration = nullptr;
  std::istringstream lines(predefined);
  std::string raw;
  while (std::getline(lines, raw)) {
    const std::string line = Trim(raw);
    if (line.empty()) continue;
    // Must be tested before the plain "//" case, which would swallow it as an ordinary comment.
    // The 8 characters cut off inside a class are "//! list".
    if (StartsWith(line, "//!")) {
      if (type)
        type->members.push_back({Trim(line.substr(8)), "list"});  // "//! list ..."
      else
        note = line;
      continue;
    }
    if (StartsWith(line, "//")) continue;
    // Closes the innermost open block: an enum, else a class, else a namespace. This order works
    // because enums and classes in the listing contain no further blocks.
    if (line == "}") {
      if (enumeration)
        enumeration = nullptr;
      else if (type)
        type = nullptr;
      else
        nameSpace.pop_back();
      continue;
    }
    const std::string body = line.back() == ';' ? line.substr(0, line.size() - 1) : line;
    if (enumeration) {
      // "Red = 3," splits into "Red" and "3". The value has to be written out in decimal, because
      // stoi throws on text that does not start with a number.
      const std::size_t equals = body.find('=');
      std::string value = Trim(body.substr(equals + 1));
      if (!value.empty() && value.back() == ',') value.pop_back();
      enumeration->values.emplace_back(Trim(body.substr(0, equals)), std::stoi(value));
    } else if (StartsWith(line, "namespace ")) {
      // Cuts the 10 characters of the keyword and the closing '{': "namespace Game {" has 16
      // characters, so substr(10, 5) is "Game ", then trimmed.
      nameSpace.push_back(Trim(line.substr(10, line.size() - 11)));
    } else if (StartsWith(line, "enum ")) {
      enums.push_back({JoinNamespace(nameSpace), Trim(line.substr(5, line.size() - 6)), {}});
      enumeration = &enums.back();
    } else if (line.back() == '{') {
      // Words before "class", such as "shared", stay in `head` and are left out of `name`.
      const std::size_t classWord = line.find("class ");
      Type t{JoinNamespace(nameSpace),
             Trim(line.substr(classWord + 6, line.size() - classWord - 7)),
             note,
             HasWord(note, "script"),
             Trim(line.substr(0, line.size() - 1)),
             {}};
      types.push_back(t);
      // A push_back may move the elements, so the pointer is taken anew after each one.
      type = &types.back();
      note.clear();
    } else if (type) {
      // Comes before the funcdef case, so a funcdef inside a class stays with that class and is
      // later registered under its name.
      type->members.push_back({body, ""});
    } else if (StartsWith(body, "funcdef ")) {
      funcdefs.push_back({JoinNamespace(nameSpace), body.substr(8)});
    } else if (StartsWith(body, "typedef ")) {
      typedefs.push_back({JoinNamespace(nameSpace), body.substr(8)});
    } else if (body.find('(') != std::string::npos) {
      functions.push_back({JoinNamespace(nameSpace), body});
    } else {
      properties.push_back({JoinNamespace(nameSpace), body});
    }
  }

  // AngelScript reports errors as negative numbers; zero and positive results, such as ids, are
  // successes.
  const auto fail = [this](const std::string& what, int result) {
    if (result < 0)
      problems.push_back("cannot register " + what + " (" + std::to_string(result) + ")");
  };
  // RegisterObjectType wants the subtype marked, "array<class T>", while the later calls name the
  // type "array<T>".
  const auto registeredName = [](const Type& t) {
    std::string name = t.name;
    const std::size_t open = name.find('<');
    if (open != std::string::npos)
      name = name.substr(0, open + 1) + "class " + name.substr(open + 1);
    return name;
  };

  // Types first, then what refers to them.
  for (const Type& t : types) {
    if (t.script) continue;
    // The default namespace is engine state that lasts until it is changed, so each registration
    // loop sets it for each entry.
    engine->SetDefaultNamespace(t.nameSpace.c_str());
    asQWORD flags = 0;
    // A type whose note lacks the word "value", or that has no note, becomes a reference type.
    if (HasWord(t.note, "value")) {
      flags = asOBJ_VALUE;
      if (HasWord(t.note, "pod")) flags |= asOBJ_POD;
    } else {
      flags = asOBJ_REF;
      if (HasWord(t.note, "nocount")) flags |= asOBJ_NOCOUNT;
      if (HasWord(t.note, "nohandle")) flags |= asOBJ_NOHANDLE;
      if (HasWord(t.note, "scoped")) flags |= asOBJ_SCOPED;
    }
    if (HasWord(t.note, "template")) flags |= asOBJ_TEMPLATE;
    fail(t.name, engine->RegisterObjectType(registeredName(t).c_str(), SizeOf(t.note), flags));
  }
  for (const Enum& e : enums) {
    engine->SetDefaultNamespace(e.nameSpace.c_str());
    fail(e.name, engine->RegisterEnum(e.name.c_str()));
    for (const auto& value : e.values)
      fail(e.name + "::" + value.first,
           engine->RegisterEnumValue(e.name.c_str(), value.first.c_str(), value.second));
  }
  for (const Global& t : typedefs) {
    engine->SetDefaultNamespace(t.nameSpace.c_str());
    // Splits at the last blank: "uint8 byte" makes `byte` another name for `uint8`.
    const std::size_t space = t.line.rfind(' ');
    fail(t.line, engine->RegisterTypedef(t.line.substr(space + 1).c_str(),
                                         t.line.substr(0, space).c_str()));
  }
  // A second pass, made when every type name is known. The default array and nested funcdefs must
  // exist before the methods and functions below are parsed, since their signatures may use them.
  for (const Type& t : types) {
    if (t.script) continue;
    engine->SetDefaultNamespace(t.nameSpace.c_str());
    if (HasWord(t.note, "string"))
      fail("string factory", engine->RegisterStringFactory(t.name.c_str(), &stubStrings));
    if (HasWord(t.note, "default-array"))
      fail("default array", engine->RegisterDefaultArrayType(t.name.c_str()));
    for (const Member& m : t.members)
      if (StartsWith(m.line, "funcdef ")) {
        // "bool less(int a)" inside array<T> becomes "bool array<T>::less(int a)", which ties the
        // funcdef to its type.
        std::string declaration = m.line.substr(8);
        declaration.insert(NameStart(declaration), t.name + "::");
        fail(declaration, engine->RegisterFuncdef(declaration.c_str()));
      }
  }
  for (const Global& f : funcdefs) {
    engine->SetDefaultNamespace(f.nameSpace.c_str());
    fail(f.line, engine->RegisterFuncdef(f.line.c_str()));
  }

  for (const Type& t : types) {
    if (t.script) {
      // A field "int n" is written as "int n;", and a method gets its stub body in place of the
      // semicolon.
      scriptClasses += t.head + " {\n";
      for (const Member& m : t.members)
        scriptClasses +=
            "  " + m.line + (m.line.find('(') == std::string::npos ? ";" : StubBody(m.line)) + "\n";
      scriptClasses += "}\n";
      continue;
    }
    engine->SetDefaultNamespace(t.nameSpace.c_str());
    const char* name = t.name.c_str();
    const bool value = HasWord(t.note, "value");
    const bool isTemplate = HasWord(t.note, "template");
    // The engine rejects a value type without a destructor unless it is plain data.
    if (value && !HasWord(t.note, "pod")) {
      fail(t.name + " destructor",
           engine->RegisterObjectBehaviour(name, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(Stub),
                                           asCALL_GENERIC));
    }
    // Counted types need both behaviours. A scoped type has no addref, only the release that ends
    // its scope.
    if (!value && !HasWord(t.note, "nocount") && !HasWord(t.note, "nohandle")) {
      if (!HasWord(t.note, "scoped"))
        fail(t.name + " addref", engine->RegisterObjectBehaviour(name, asBEHAVE_ADDREF, "void f()",
                                                                 asFUNCTION(Stub), asCALL_GENERIC));
      fail(t.name + " release", engine->RegisterObjectBehaviour(name, asBEHAVE_RELEASE, "void f()",
                                                                asFUNCTION(Stub), asCALL_GENERIC));
    }
    // Constructors are written with the bare name, "array(uint n)", even when the type is
    // "array<T>".
    const std::string plainName = t.name.substr(0, t.name.find('<'));
    for (const Member& m : t.members) {
      if (StartsWith(m.line, "funcdef ")) continue;
      int result = 0;
      std::string declaration = m.line;
      // The listing spells the default array as `T[]`; a template's own methods must name
      // it as the template, or its instances lose them (a copy of a returned array).
      if (isTemplate) declaration = ReplaceAll(declaration, "T[]", t.name);
      // The note's declaration is passed on without a hidden parameter being added, unlike a
      // constructor's.
      if (m.note == "list") {
        result = engine->RegisterObjectBehaviour(
            name, value ? asBEHAVE_LIST_CONSTRUCT : asBEHAVE_LIST_FACTORY, declaration.c_str(),
            asFUNCTION(Stub), asCALL_GENERIC);
      } else if (StartsWith(m.line, plainName + "(")) {
        // For a value type, "Vec(float x)" becomes "void f(float x)".
        std::string parameters = m.line.substr(plainName.size());
        if (value) {
          declaration = "void f" + parameters;
          result = engine->RegisterObjectBehaviour(name, asBEHAVE_CONSTRUCT, declaration.c_str(),
                                                   asFUNCTION(Stub), asCALL_GENERIC);
        } else {
          // A template's factory receives the instance's type as a hidden first argument: "()"
          // becomes "(int&in)" and "(uint n)" becomes "(int&in, uint n)".
          if (isTemplate)
            parameters = parameters == "()" ? "(int&in)" : "(int&in, " + parameters.substr(1);
          declaration = t.name + "@ f" + parameters;
          result = engine->RegisterObjectBehaviour(name, asBEHAVE_FACTORY, declaration.c_str(),
                                                   asFUNCTION(Stub), asCALL_GENERIC);
        }
      } else if (m.line.find('(') != std::string::npos) {
        result = engine->RegisterObjectMethod(name, declaration.c_str(), asFUNCTION(Stub),
                                              asCALL_GENERIC);
      } else {
        // Fields share offset 0; as no script runs on these objects, the overlap does not matter.
        result = engine->RegisterObjectProperty(name, declaration.c_str(), 0);
      }
      fail(t.name + ": " + declaration, result);
    }
  }
  for (const Global& f : functions) {
    engine->SetDefaultNamespace(f.nameSpace.c_str());
    fail(f.line, engine->RegisterGlobalFunction(f.line.c_str(), asFUNCTION(Stub), asCALL_GENERIC));
  }
  for (const Global& p : properties) {
    engine->SetDefaultNamespace(p.nameSpace.c_str());
    // When the outer vector grows, the inner vectors are moved and keep their buffers, so
    // addresses already given to the engine stay valid.
    propertyStorage.emplace_back(1024);
    fail(p.line, engine->RegisterGlobalProperty(p.line.c_str(), propertyStorage.back().data()));
  }
  engine->SetDefaultNamespace("");
}

// Runs before the members are destroyed, so the message list and the property storage still exist
// while the engine shuts down.
PredefinedEngine::~PredefinedEngine() { engine->ShutDownAndRelease(); }

// The script classes form a section of their own, which leaves the row numbers in messages about
// the caller's sections unshifted. Warnings alone do not make the build fail, but they are added
// to the problems. The module is discarded either way.
bool PredefinedEngine::Build(const std::vector<std::pair<std::string, std::string>>& sections) {
  asIScriptModule* module = engine->GetModule("built", asGM_ALWAYS_CREATE);
  module->AddScriptSection("script classes", scriptClasses.c_str(), scriptClasses.size());
  for (const auto& section : sections)
    module->AddScriptSection(section.first.c_str(), section.second.c_str(), section.second.size());
  const bool built = module->Build() >= 0;
  module->Discard();
  return built;
}
