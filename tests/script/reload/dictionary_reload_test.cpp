// A dictionary held by the script survives a reload with its contents: values of every
// kind, handles that keep pointing at the same (carried-over) objects, objects held by
// value as objects of the new class, dictionaries inside dictionaries and classes, and
// cycles through them. The saved keys replace what the new initialiser puts in.

#include <gtest/gtest.h>

#include "script/reload/reload_fixture.h"
#include "script/types/ScriptDictionary.h"

namespace {

// One reload told as two script texts: before defines step(), which fills the dictionaries at run
// time, and after defines check(), which writes what it finds into the global result as one string
// to compare with expected.
struct DictionaryCase {
  const char* name;
  const char* before;
  const char* after;
  const char* expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the struct; without it a case would be printed as raw bytes.
void PrintTo(const DictionaryCase& c, std::ostream* os) { *os << c.name; }

// Serves both TEST_P and TEST_F, so only the parameterised test may call GetParam().
class DictionaryReloadTest : public ReloadTest,
                             public ::testing::WithParamInterface<DictionaryCase> {
 protected:
  // Runs before each test body, so both preservers are in place by the first Load. The dictionary
  // and its single value are separate script types and need one each.
  DictionaryReloadTest() {
    h.scripts.AddExtension("Dictionary", &RegisterDictionary);
    h.scripts.Tracker().AddPreservedType("dictionary", [] { return new CDictionaryType(); });
    h.scripts.Tracker().AddPreservedType("dictionaryValue",
                                         [] { return new CDictionaryValueType(); });
  }
};

// Put before a case's text to give its check() a one-string view of the keys. The expected strings
// list them alphabetically, so the tests also rely on getKeys() giving that order.
const char* const kKeys =
    "string Keys(const dictionary@ d) { array<string>@ k = d.getKeys(); return join(k, ','); }\n";

TEST_P(DictionaryReloadTest, KeepsItsContents) {
  const DictionaryCase& c = GetParam();
  ASSERT_TRUE(Load(std::string(kKeys) + c.before)) << h.Err();
  // The values are set here, not by initialisers, so the second text cannot produce them merely by
  // running its own.
  ASSERT_TRUE(Call("step")) << h.exception;
  ASSERT_TRUE(Load(std::string(kKeys) + c.after)) << h.Err();
  EXPECT_EQ(Check(), c.expected);
  EXPECT_EQ(h.Err(), "");
}

// In the first case the old initialiser gives one key and step() adds six, 'empty' by merely
// indexing it, so seven come back and 'fresh' is not among them. In the second, @d['g'] = g stores
// a handle and d['copy'] = g a copy, hence "true 5 false 5": same value, but only the first is
// still g's object. 'only' has no holder except the dictionary.
const DictionaryCase kCases[] = {
    {"EveryKindOfValueInAGlobal",
     "enum E { A, B = 7 } dictionary d = {{'old', 1}};\n"
     "void step() { d.set('i', 42); d['f'] = 2.5; d['s'] = 'text'; d['b'] = true; d['e'] = B;"
     " d['empty']; }",
     "enum E { A, B = 7 } dictionary d = {{'fresh', 2}}; string result;\n"
     "void check() { result = Keys(d) + ' ' + int(d['i']) + ' ' + double(d['f']) + ' ' +"
     " string(d['s']) + ' ' + bool(d['b']) + ' ' + int(d['e']); }",
     "b,e,empty,f,i,old,s 42 2.5 text true 7"},
    {"HandlesStayOneObjectOfTheNewClass",
     "class Foo { int x; } Foo@ g = Foo(); dictionary d;\n"
     "void step() { g.x = 5; @d['g'] = g; d['copy'] = g; Foo@ only = Foo(); only.x = 9;"
     " @d['only'] = only; }",
     "class Foo { int x; int y = 3; } Foo@ g; dictionary d; string result;\n"
     "void check() { Foo@ a = cast<Foo>(d['g']); Foo@ b = cast<Foo>(d['copy']);"
     " Foo@ o = cast<Foo>(d['only']);"
     " result = '' + (a is g) + ' ' + a.x + ' ' + (b is g) + ' ' + b.x + ' ' + o.x; }",
     "true 5 false 5 9"},
    {"ThroughHandlesMembersAndNesting",
     "class Holder { dictionary d; } Holder holder; dictionary@ h;\n"
     "void step() { dictionary inner = {{'deep', 'yes'}}; holder.d['inner'] = @inner;"
     " @h = inner; h['also'] = 1; }",
     "class Holder { dictionary d; } Holder holder; dictionary@ h; string result;\n"
     "void check() { dictionary@ inner = cast<dictionary>(holder.d['inner']);"
     " result = '' + (inner is h) + ' ' + Keys(inner) + ' ' + string(inner['deep']); }",
     "true also,deep yes"},
    {"DictionaryValuesInAGlobalAndAMember",
     "class Foo { int x; } class Holder { dictionaryValue v; } Holder holder; dictionaryValue g;\n"
     "void step() { g = 'kept'; Foo f; f.x = 4; @holder.v = f; }",
     "class Foo { int x; } class Holder { dictionaryValue v; } Holder holder; dictionaryValue g;\n"
     "string result; void check() { result = string(g) + ' ' + cast<Foo>(holder.v).x; }",
     "kept 4"},
    {"ACycleThroughTheDictionary",
     "class Node { dictionary links; int n; } Node@ root;\n"
     "void step() { @root = Node(); root.n = 1; Node@ other = Node(); other.n = 2;"
     " @root.links['next'] = other; @other.links['back'] = root; @root.links['self'] = root; }",
     "class Node { dictionary links; int n; } Node@ root; string result;\n"
     "void check() { Node@ other = cast<Node>(root.links['next']);"
     " result = '' + other.n + ' ' + (cast<Node>(other.links['back']) is root) + ' ' +"
     " (cast<Node>(root.links['self']) is root); }",
     "2 true true"},
};

// The case's name becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Reload, DictionaryReloadTest, ::testing::ValuesIn(kCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// A value whose class the new text no longer has is dropped, and standard error says so;
// the rest of the dictionary stays.
TEST_F(DictionaryReloadTest, AValueOfAClassThatIsGoneIsDroppedWithAWarning) {
  // The dictionary holds the only handle to the Gone object, so nothing but the saved entry can
  // bring it up in the reload.
  ASSERT_TRUE(
      Load("class Gone {} dictionary d;\n"
           "void step() { @d['gone'] = Gone(); d['kept'] = 1; }"))
      << h.Err();
  ASSERT_TRUE(Call("step")) << h.exception;
  ASSERT_TRUE(
      Load(std::string(kKeys) + "dictionary d; string result; void check() { result = Keys(d); }"))
      << h.Err();
  // The key goes along with its value: an entry left empty would give "gone,kept".
  EXPECT_EQ(Check(), "kept");
  EXPECT_NE(h.Err().find("Cannot restore the dictionary value 'gone' of type 'Gone': it is "
                         "dropped"),
            std::string::npos)
      << h.Err();
}

}  // namespace
