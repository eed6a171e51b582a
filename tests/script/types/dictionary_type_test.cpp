// The host's dictionary against the SDK add-on's: the same registered interface and the
// same printed results where the add-on works; where the add-on frees memory it still
// uses (script code that changes a dictionary while it is being changed or copied, a
// dictionary assigned to itself), the host's own gives what a script author expects.

#include <gtest/gtest.h>
#include <scriptdictionary.h>

#include <functional>
#include <string>

#include "script/types/ScriptDictionary.h"
#include "support/ScriptHarness.h"
#include "support/StatementClock.h"

using namespace AngelScript;

namespace {

std::string Interface(asIScriptEngine* engine, const char* name) {
  asITypeInfo* type = engine->GetTypeInfoByName(name);
  if (!type) return std::string("no ") + name;
  // The flags that say what the type is; the ones describing the C++ class differ.
  const asDWORD kinds = asOBJ_REF | asOBJ_VALUE | asOBJ_GC | asOBJ_ASHANDLE | asOBJ_POD;
  std::string text =
      std::string(name) + " flags " + std::to_string(type->GetFlags() & kinds) + "\n";
  const auto signature = [](asIScriptFunction* f) {
    return std::string(f->GetDeclaration(true, true, true)) + (f->IsReadOnly() ? " const" : "") +
           "\n";
  };
  for (asUINT i = 0; i < type->GetBehaviourCount(); ++i) {
    asEBehaviours behaviour;
    asIScriptFunction* f = type->GetBehaviourByIndex(i, &behaviour);
    text += "behaviour " + std::to_string(behaviour) + " " + signature(f);
  }
  for (asUINT i = 0; i < type->GetFactoryCount(); ++i)
    text += "factory " + signature(type->GetFactoryByIndex(i));
  for (asUINT i = 0; i < type->GetMethodCount(); ++i)
    text += "method " + signature(type->GetMethodByIndex(i));
  return text;
}

enum class Kind { Addon, Host };

// A host with the standard extensions and one of the two dictionaries. Every script here
// ends by itself, some after a few hundred thousand statements (which take a while in the
// sanitizer build): the budget counts statements, so a loaded machine cannot stop one.
struct DictionaryHost {
  explicit DictionaryHost(Kind kind) {
    CountStatements(h.scripts.Budget());
    if (kind == Kind::Addon)
      h.scripts.AddExtension("Dictionary", [](asIScriptEngine* e) { RegisterScriptDictionary(e); });
    else
      h.scripts.AddExtension("Dictionary", &RegisterDictionary);
    h.Init();
  }
  ScriptHarness h;
};

// Runs the script's main in a fresh host: its output, an "exception: ..." line if it
// raised, and "left N" when objects are still alive once the module is gone and collected.
std::string RunWith(Kind kind, const std::string& script) {
  DictionaryHost host(kind);
  ScriptHarness& h = host.h;
  h.ClearOutput();
  if (!h.Load(script)) return "build failed:\n" + h.Err();
  const bool finished = h.Run("void main()");
  std::string result = h.Out();
  if (!finished) result += "exception: " + h.exception + "\n";
  h.Module()->Discard();
  h.Engine()->GarbageCollect(asGC_FULL_CYCLE);
  asUINT alive = 0;
  h.Engine()->GetGCStatistics(&alive);
  if (alive > 0) result += "left " + std::to_string(alive) + "\n";
  return result;
}

TEST(DictionaryType, RegistersTheAddonsInterface) {
  DictionaryHost addon(Kind::Addon), host(Kind::Host);
  for (const char* type : {"dictionary", "dictionaryValue"})
    EXPECT_EQ(Interface(host.h.Engine(), type), Interface(addon.h.Engine(), type));
}

struct Snippet {
  const char* name;
  const char* script;
};

const char* const kSupport =
    "enum Colour { Red, Green = 5 }\n"
    "class Box { int n; Box() {} Box(int n) { this.n = n; } }\n"
    "string Keys(const dictionary@ d) { array<string>@ k = d.getKeys(); k.sortAsc(); "
    "return join(k, ','); }\n";

const Snippet kSame[] = {
    {"ListOfEveryKind",
     "void main() { Box b(3); dictionary d = {{'i', 42}, {'f', 2.5}, {'s', 'x'}, {'t', true},"
     " {'c', Green}, {'h', @b}, {'v', b}, {'g', 1.5f}};"
     " println(Keys(d) + ' ' + d.getSize());"
     " println('' + int(d['i']) + double(d['f']) + string(d['s']) + bool(d['t']) + int(d['c'])"
     " + (cast<Box>(d['h']) is b) + cast<Box>(d['v']).n + double(d['g'])); }"},
    {"GetConvertsNumbersOnly",
     "void main() { dictionary d = {{'i', 42}, {'f', -2.75}, {'s', 'x'}, {'t', true}};"
     " int64 i; double f; bool b; string s;"
     " println('' + d.get('f', i) + i + d.get('i', f) + f + d.get('t', i) + i + d.get('t', f) + f);"
     " println('' + d.get('s', i) + d.get('s', f) + d.get('i', s) + d.get('s', s) + s +"
     " d.get('i', b) + b + d.get('no', i)); }"},
    {"HandlesAndCopies",
     "class Other {} void main() { Box b(1); dictionary d; d.set('h', @b); d.set('v', b);"
     " b.n = 2; Box@ h; Box@ v; Other@ o; Box into;"
     " println('' + d.get('h', @h) + (h is b) + d.get('v', @v) + (v is b) + v.n + d.get('h', @o) +"
     " (o is null) + d.get('v', into) + into.n + d.get('h', into) + into.n); }"},
    {"IndexMakesMissingKeysAndValuesAssign",
     "void main() { dictionary d; d['a'] = 1; d['b'] = 'two'; d['c'] = d['a']; d['a'] = 3.5;"
     " dictionaryValue v = d['b']; v = 9; @d['h'] = Box(4);"
     " println(Keys(d) + ' ' + double(d['a']) + int(d['c']) + string(d['b']) + int(v) +"
     " cast<Box>(d['h']).n + int(d['missing']) + d.getSize()); }"},
    {"DeleteAndCopy",
     "void main() { dictionary d = {{'a', 1}, {'b', 2}}; dictionary e = d; e['a'] = 5;"
     " println('' + d.delete('a') + d.delete('a') + Keys(d) + Keys(e) + int(e['a']));"
     " d.deleteAll(); println('' + d.isEmpty() + d.getSize() + e.getSize()); }"},
    {"ConstMissingKeyRaises",
     "void main() { dictionary d; const dictionary@ c = d; int n = int(c['x']); }"},
    {"NullDictionaryRaises", "void main() { dictionary@ d; d.set('a', 1); }"},
    // A dictionary that holds itself, or an object that holds it, is collected.
    {"CyclesAreCollected",
     "class Node { dictionary d; dictionaryValue v; }"
     " void main() { dictionary e; e['self'] = @e; Node n; n.d['owner'] = @n; @n.v = n;"
     " dictionary a, b; a['b'] = @b; b['a'] = @a; println('made'); }"},
};

TEST(DictionaryType, ScriptsPrintTheSameAsWithTheAddon) {
  for (const Snippet& c : kSame) {
    SCOPED_TRACE(c.name);
    const std::string script = std::string(kSupport) + c.script;
    const std::string expected = RunWith(Kind::Addon, script);
    EXPECT_EQ(expected.find("build failed"), std::string::npos) << expected;
    EXPECT_EQ(RunWith(Kind::Host, script), expected);
  }
}

struct Hostile {
  const char* name;
  const char* script;
  const char* output;
};

// Where the add-on reads or writes freed memory (seen under valgrind) or loses the values.
const Hostile kHostile[] = {
    {"AssignedToItself",
     "void main() { dictionary d = {{'a', 1}, {'b', 'x'}}; d = d; println(Keys(d)); }", "a,b\n"},
    // The old value's destructor deletes the key being set, then sets another.
    {"DestructorChangesTheKeyBeingSet",
     "dictionary g; class K { ~K() { g.delete('a'); g.set('c', 3); } }"
     " void main() { g.set('a', @K()); g.set('a', 5); println(Keys(g)); }",
     "c\n"},
    {"DestructorChangesTheDictionaryBeingEmptied",
     "dictionary g; class K { ~K() { g.delete('b'); g.set('c', 3); } }"
     " void main() { g.set('a', @K()); for (int i = 0; i < 50; i++) g.set('x' + i, i);"
     " g.deleteAll(); println(Keys(g)); }",
     "c\n"},
    {"DestructorEmptiesTheDictionaryItIsDeletedFrom",
     "dictionary g; class K { ~K() { g.deleteAll(); g.set('z', 1); } }"
     " void main() { g.set('a', @K()); g.set('b', 2); println('' + g.delete('a') + Keys(g)); }",
     "truez\n"},
    {"DestructorChangesTheDictionaryAssignedTo",
     "dictionary g; class K { ~K() { g.set('c', 3); } }"
     " void main() { g.set('a', @K()); dictionary other = {{'o', 1}}; g = other; println(Keys(g)); "
     "}",
     "c,o\n"},
    {"DestructorThroughAValue",
     "dictionary g; class K { ~K() { g.deleteAll(); } }"
     " void main() { g.set('a', @K()); g['a'] = 2; println('' + g.getSize()); }",
     "0\n"},
    // Copying an entry runs the class's opAssign, which empties the source: the copy takes
    // what is still there.
    {"CopyingEmptiesTheSource",
     "dictionary src; bool armed; class C { int n; C& opAssign(const C&in o) {"
     " if (armed) src.deleteAll(); n = o.n; return this; } }"
     " void main() { C one; one.n = 1; C two; two.n = 2; src.set('a', one); src.set('b', two);"
     " armed = true; dictionary dst = src; println('' + src.getSize() + ' ' + Keys(dst)); }",
     "0 a,b\n"},
    {"ReadingOutEmptiesTheSource",
     "dictionary src; bool armed; class C { int n; C& opAssign(const C&in o) {"
     " if (armed) src.deleteAll(); n = o.n; return this; } }"
     " void main() { C one; one.n = 7; src.set('a', one); C into; armed = true; src.get('a', into);"
     " println('' + into.n + ' ' + src.getSize()); }",
     "7 0\n"},
    {"AssignmentWhoseValueEmptiesTheDictionary",
     "dictionary d; int Refill() { d.deleteAll(); for (int i = 0; i < 100; i++) d.set('k' + i, i);"
     " return 5; } void main() { d.set('a', 1); d['a'] = Refill(); println('' + int(d['a']) +"
     " ' ' + d.getSize()); }",
     "5 101\n"},
    // A copy whose opAssign raises: the value, or the whole dictionary assigned to,
    // stays as it was.
    {"ACopyThatRaisesChangesNothing",
     "bool armed; class C { int n; C& opAssign(const C&in o) { if (armed) { int zero = 0;"
     " n = 1 / zero; } n = o.n; return this; } }"
     " void main() { dictionary d; d['v'] = 1; C c; dictionary src; src.set('c', c);"
     " armed = true; try { d.set('v', c); } catch {} try { d['v'] = c; } catch {}"
     " dictionary dst = {{'keep', 1}}; try { dst = src; } catch {}"
     " println('' + int(d['v']) + ' ' + d.getSize() + ' ' + Keys(dst)); }",
     "1 1 keep\n"},
    {"ManyKeys",
     "void main() { dictionary d; for (int i = 0; i < 100000; i++) d.set('' + i, i);"
     " println('' + d.getSize() + ' ' + d.getKeys().length() + ' ' + int(d['99999']));"
     " d.deleteAll(); println('' + d.getSize()); }",
     "100000 100000 99999\n0\n"},
};

TEST(DictionaryType, ScriptsThatChangeADictionaryUnderItselfGetWhatTheyAskFor) {
  for (const Hostile& c : kHostile) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunWith(Kind::Host, std::string(kSupport) + c.script), c.output);
  }
}

}  // namespace
