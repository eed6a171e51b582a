// The host's array type against the SDK add-on's: the same registered interface, the same
// subtype rules, and the same printed results for scripts using every method. Inputs where
// the add-on faults (ranges wrapping around 32 bits, callbacks changing a busy array) are
// not compared here but checked in tests/scripts/array_*.as.

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "support/ArrayEngines.h"

using namespace AngelScript;

namespace {

// Compares two array implementations by turning everything observable into text and requiring
// equal strings. Signature and Interface describe the registered type, the subtype test compares
// build results and messages, and the last test runs generated scripts on both engines and
// compares their output. The add-on's engine supplies the expected text throughout, so few results
// are written down here. A script reaches the engines through Script, which puts shared helpers in
// front of a body; range cases are first generated by RangeSnippet and then join the handwritten
// snippets.
std::string Signature(asIScriptFunction* f) {
  // The three flags ask for the object name, the namespace and the parameter names, so a
  // difference in any of them shows up in the text.
  std::string text = f->GetDeclaration(true, true, true);
  if (f->IsReadOnly()) text += " [readonly]";
  if (f->IsExplicit()) text += " [explicit]";
  // The declaration is followed by each parameter's raw flags and default argument, so that
  // differences in how a parameter was registered are compared as numbers as well as in its
  // written form.
  for (asUINT i = 0; i < f->GetParamCount(); ++i) {
    int typeId;
    asDWORD flags;
    // Stays null for a parameter without a default, which the concatenation below must test before
    // building a string from it.
    const char* defaultArg = nullptr;
    // The null skips the parameter name, which the declaration already contains. The type id is
    // fetched but kept out of the text, where the declaration names the type.
    f->GetParam(i, &typeId, &flags, nullptr, &defaultArg);
    text +=
        " (" + std::to_string(flags) + (defaultArg ? std::string(" = ") + defaultArg : "") + ")";
  }
  return text + "\n";
}

// Lists are walked by index, so the order of registration is part of what is compared: the same
// methods registered in another order give a different text.
std::string Interface(asIScriptEngine* engine) {
  asITypeInfo* type = engine->GetTypeInfoByName("array");
  // Returns a message instead of using the null pointer, so a failed registration on one side
  // shows as a readable mismatch.
  if (!type) return "no array type";
  std::string text = "flags " + std::to_string(type->GetFlags()) + "\n";
  // The behaviour kind is returned through the second argument and printed with the signature,
  // because two behaviours of different kinds could have the same declaration.
  for (asUINT i = 0; i < type->GetBehaviourCount(); ++i) {
    asEBehaviours behaviour;
    asIScriptFunction* f = type->GetBehaviourByIndex(i, &behaviour);
    text += "behaviour " + std::to_string(behaviour) + " " + Signature(f);
  }
  // Factories are listed apart from behaviours, since the engine exposes them through their own
  // accessor on a reference type.
  for (asUINT i = 0; i < type->GetFactoryCount(); ++i)
    text += "factory " + Signature(type->GetFactoryByIndex(i));
  for (asUINT i = 0; i < type->GetMethodCount(); ++i)
    text += "method " + Signature(type->GetMethodByIndex(i));
  // Function types declared inside the array type, such as the one a sort predicate uses, are
  // compared through their signature.
  for (asUINT i = 0; i < type->GetChildFuncdefCount(); ++i)
    text += "funcdef " + Signature(type->GetChildFuncdef(i)->GetFuncdefSignature());
  // The default array type is what the T[] syntax stands for. The "construct" snippet declares
  // int[] e, so it depends on this registration too.
  const bool isDefault = engine->GetDefaultArrayTypeId() == type->GetTypeId();
  return text + "default array " + (isDefault ? "yes" : "no") + "\n";
}

// Equal text covers the interface; the empty transcript additionally requires that setting up the
// host's array reported nothing.
TEST(ArrayType, RegistersTheAddonsInterface) {
  ArrayEngine addon(ArrayKind::Addon), host(ArrayKind::Host);
  EXPECT_EQ(Interface(host.engine), Interface(addon.engine));
  EXPECT_EQ(host.transcript, "");
}

// Every kind of subtype: accepted or refused with the same messages, and collected or not.
TEST(ArrayType, AcceptsAndCollectsTheSameSubtypes) {
  // Most types appear both as a value and as a handle, because the rules differ: a handle can
  // start as null, while an element held by value has to be constructed. The nested arrays check
  // that the rules also work when the subtype is itself a template instance, and void and const
  // int are edge cases of the subtype syntax.
  const char* const types[] = {"int",
                               "double",
                               "E",
                               "string",
                               "Foo",
                               "Foo@",
                               "NoDefault",
                               "NoDefault@",
                               "IFace",
                               "IFace@",
                               "Final",
                               "Final@",
                               "CB@",
                               "CB",
                               "array<int>",
                               "array<Foo@>@",
                               "array<Final>",
                               "ValDefault",
                               "ValNoDefault",
                               "ValPod",
                               "RefDefault",
                               "RefDefault@",
                               "RefNoDefault",
                               "RefNoDefault@",
                               "RefNoCount",
                               "RefNoCount@",
                               "RefNoHandle",
                               "RefCollected",
                               "RefCollected@",
                               "void",
                               "const int",
                               "array<NoDefault>"};
  // Runs the whole list under both settings, since forbidding value assignment can change which
  // subtypes are usable.
  for (bool disallowValueAssign : {false, true}) {
    // The setting is given at construction, so each pass needs its own pair of engines. Within a
    // pass the types are tried one after another on the same pair.
    ArrayEngine addon(ArrayKind::Addon, disallowValueAssign);
    ArrayEngine host(ArrayKind::Host, disallowValueAssign);
    for (const char* type : types) {
      // Declared inside the loop so that each type starts with empty messages and cleared flags;
      // text left from the previous type would be compared again.
      std::string addonMessages, hostMessages;
      bool addonCollected = false, hostCollected = false;
      const bool addonBuilt = addon.Instantiate(type, &addonMessages, &addonCollected);
      const bool hostBuilt = host.Instantiate(type, &hostMessages, &hostCollected);
      // Placed before the expectations so that a failure names the subtype and, when it applies,
      // the setting.
      SCOPED_TRACE(std::string(type) + (disallowValueAssign ? " without value assignment" : ""));
      EXPECT_EQ(hostBuilt, addonBuilt);
      // Messages are compared even when both sides refuse a type, so a script author sees the same
      // explanation from either implementation.
      EXPECT_EQ(hostMessages, addonMessages);
      EXPECT_EQ(hostCollected, addonCollected);
    }
  }
}

// Helpers every snippet can use: arrays printed as [a,b], K ordered and equal by key only
// (its id shows whether a sort kept equal keys in order), and a class with no operators.
const char* const kPrelude = R"(
string J(const array<int>&in a) { string s = "["; for (uint i = 0; i < a.length(); i++) s += (i > 0 ? "," : "") + a[i]; return s + "]"; }
string JS(const array<string>&in a) { string s = "["; for (uint i = 0; i < a.length(); i++) s += (i > 0 ? "," : "") + a[i]; return s + "]"; }
class K {
  int key; int id;
  K() { key = -1; id = -1; }
  K(int k, int i) { key = k; id = i; }
  int opCmp(const K&in o) const { return key - o.key; }
  bool opEquals(const K&in o) const { return key == o.key; }
}
string S(const K@ k) { return k is null ? "null" : k.key + ":" + k.id; }
string JK(const array<K>&in a) { string s = "["; for (uint i = 0; i < a.length(); i++) s += (i > 0 ? "," : "") + S(a[i]); return s + "]"; }
string JH(const array<K@>&in a) { string s = "["; for (uint i = 0; i < a.length(); i++) s += (i > 0 ? "," : "") + S(a[i]); return s + "]"; }
array<K> Ks() { array<K> a = {K(3,0), K(1,1), K(3,2), K(2,3), K(1,4), K(3,5)}; return a; }
array<K@> Hs() { array<K@> a = {K(3,0), null, K(1,1), K(3,2), null, K(2,3), K(1,4)}; return a; }
bool ConstLess(const K@&in a, const K@&in b) { return b !is null && (a is null || a.key < b.key); }
class Plain { int v; }
class OnlyCmp { int v; OnlyCmp() {} OnlyCmp(int x) { v = x; } int opCmp(const OnlyCmp&in o) const { return v - o.v; } }
class Thrower { int opCmp(const Thrower&in o) const { throw("cmp failed"); return 0; } bool opEquals(const Thrower&in o) const { throw("eq failed"); return false; } }
)";

// An aggregate, so the table can leave out the last field and get its default.
struct Snippet {
  const char* name;
  // Held as a plain pointer: the table's rows point at literals, but a generated body must be kept
  // alive by its owner for as long as the snippet is used.
  const char* body;  // the body of "void main()"
  // Whether the script is expected to compile on the add-on's engine. Only the row that stores
  // const handles sets it to false.
  bool builds = true;
};

// Most rows catch exceptions and print their text, so error messages are compared along with
// results. Tracing "insert and remove": {1,2,3} gets 0 at the front, 4 at index 4 and 5 at the
// end, giving [0,1,2,3,4,5]; index 7 then lies beyond those six elements and takes the error path.
// Inserting an array into itself, as a.insertAt(2, a) does, matters because the source may move
// while it is being read. In the sort rows the ids reveal how equal keys were ordered.
const Snippet kSnippets[] = {
    {"construct", R"(
  array<int> a; println(J(a) + a.length() + a.isEmpty());
  array<int> b(3); println(J(b)); array<int> c(3, 7); println(J(c));
  array<string> d(2, "x"); println(JS(d)); int[] e = {4, 5, 6}; println(J(e) + e.isEmpty());
  array<array<int>> g = {{1, 2}, {}, {3}}; println(g.length() + J(g[0]) + J(g[1]) + J(g[2]));
  array<array<int>> g2(2, {9}); println(J(g2[0]) + J(g2[1]));
  array<K> k(2); println(JK(k)); array<K@> h(2); println(JH(h)); array<K@> l = {K(1, 0), null}; println(JH(l));
  array<Plain> p(3); println("" + p.length());
  println("end");)"},
    {"too large without try", R"(
  array<int> z(4294967295); println("not reached");)"},
    {"index", R"(
  array<int> a = {1, 2, 3}; a[0] = 9; println(J(a) + a[2]);
  const array<int>@ c = a; println("" + c[1]);
  try { a[3] = 1; } catch { println(getExceptionInfo()); }
  try { println("" + c[4294967295]); } catch { println(getExceptionInfo()); }
  array<K@> h = {K(1, 1), null}; @h[1] = h[0]; @h[0] = null; println(JH(h));)"},
    {"insert and remove", R"(
  array<int> a = {1, 2, 3};
  a.insertAt(0, 0); a.insertAt(4, 4); a.insertLast(5); println(J(a));
  try { a.insertAt(7, 9); } catch { println(getExceptionInfo()); }
  array<int> b = {7, 8}; a.insertAt(1, b); println(J(a)); a.insertAt(2, a); println(J(a));
  try { a.insertAt(100, b); } catch { println(getExceptionInfo()); }
  a.removeAt(0); a.removeLast(); println(J(a));
  try { a.removeAt(a.length()); } catch { println(getExceptionInfo()); }
  array<int> e; try { e.removeLast(); println("removed"); } catch { println(getExceptionInfo()); }
  a.reverse(); println(J(a)); e.reverse(); a.resize(2); println(J(a)); a.resize(4); println(J(a));
  a.reserve(100); println(J(a)); a.reserve(1); println(J(a));
  try { a.resize(4294967295); } catch { println(getExceptionInfo() + J(a)); }
  try { a.reserve(2147483648); } catch { println(getExceptionInfo() + J(a)); }
  array<string> s = {"x"}; for (int i = 0; i < 5; i++) s.insertAt(0, s[s.length() - 1]); println(JS(s));
  array<K@> h = {K(1, 1)}; h.insertAt(0, h); h.insertLast(null); h.removeAt(1); println(JH(h));
  array<array<int>> n = {{1}}; n.insertLast(n[0]); n[1].insertLast(2); println(J(n[0]) + J(n[1]));)"},
    {"assign", R"(
  array<int> a = {1, 2}; array<int> b = {3}; a = b; b.insertLast(4); println(J(a) + J(b));
  a = a; println(J(a));
  array<array<int>> n = {{1}, {2, 3}}; array<array<int>> m; m = n; n[0][0] = 9; println(J(m[0]) + J(m[1]));
  array<K@> h = Hs(); array<K@> g = h; @h[0] = null; println(JH(g));)"},
    {"sort values", R"(
  array<int> a = {5, 3, 9, 1, 3, -2}; a.sortAsc(); println(J(a)); a.sortDesc(); println(J(a));
  a.sortAsc(1, 3); println(J(a)); a.sortDesc(2, 4); println(J(a));
  array<double> d = {2.5, -1, 0, 1e10}; d.sortAsc(); println(d[0] + " " + d[3]);
  array<string> s = {"pear", "Apple", "apple", "", "fig"}; s.sortAsc(); println(JS(s)); s.sortDesc(); println(JS(s));
  array<uint8> u = {200, 3, 255, 0}; u.sortAsc(); println(u[0] + "," + u[1] + "," + u[2] + "," + u[3]);
  array<int> one = {1}; one.sortAsc(); array<int> none; none.sortDesc(); println(J(one) + J(none));)"},
    {"sort objects", R"(
  array<K> k = Ks(); k.sortAsc(); println(JK(k)); k = Ks(); k.sortDesc(); println(JK(k));
  k = Ks(); k.sortAsc(2, 3); println(JK(k));
  array<K@> h = Hs(); h.sortAsc(); println(JH(h)); h = Hs(); h.sortDesc(); println(JH(h));
  array<OnlyCmp> o = {OnlyCmp(2), OnlyCmp(1)}; o.sortAsc(); println(o[0].v + "," + o[1].v);
  array<Plain> p(3); try { p.sortAsc(); } catch { println(getExceptionInfo()); }
  array<Plain@> ph = {Plain(), null}; try { ph.sortDesc(); } catch { println(getExceptionInfo()); }
  array<Thrower> t(4); try { t.sortAsc(); println("sorted throwers"); } catch { println(getExceptionInfo()); }
  array<array<int>> n = {{2}, {1}}; try { n.sortAsc(); } catch { println(getExceptionInfo()); })"},
    {"sort with a predicate", R"(
  array<int> a = {5, 3, 9, 1, 3}; a.sort(function(x, y) { return x > y; }); println(J(a));
  a.sort(function(x, y) { return x < y; }, 1); println(J(a)); a.sort(function(x, y) { return x > y; }, 1, 2); println(J(a));
  array<K> k = Ks(); k.sort(function(x, y) { return x.key < y.key; }); println(JK(k));
  k = Ks(); k.sort(function(x, y) { return x.key > y.key; }); println(JK(k));
  array<K@> h = Hs(); h.sort(function(x, y) { return y is null ? x !is null : (x !is null && x.key < y.key); }); println(JH(h));
  array<string> s = {"bb", "a", "ccc"}; s.sort(function(x, y) { return x.length() > y.length(); }); println(JS(s));
  array<Plain> p(2); p.sort(function(x, y) { return false; }); println("plain ok");
  int calls = 0; array<int> t = {3, 2, 1}; t.sort(function(x, y) { throw("less failed"); return false; }); println(J(t));)"},
    {"find", R"(
  array<int> a = {4, 2, 4, 7};
  println(a.find(4) + " " + a.find(1, 4) + " " + a.find(3, 4) + " " + a.find(9) + " " + a.find(4, 4));
  array<string> s = {"a", "b", "a"}; println(s.find("a") + " " + s.find(1, "a") + " " + s.find("z"));
  array<K> k = Ks(); println(k.find(K(2, 9)) + " " + k.find(2, K(3, 9)) + " " + k.find(K(8, 0)));
  array<K@> h = Hs(); println(h.find(null) + " " + h.find(K(1, 9)) + " " + h.find(2, null) + " " + h.findByRef(h[3]) + " " + h.findByRef(K(3, 0)) + " " + h.findByRef(4, null));
  println(a.findByRef(a[2]) + " " + a.findByRef(4) + " " + k.findByRef(k[4]) + " " + k.findByRef(1, k[0]));
  array<OnlyCmp> o = {OnlyCmp(2), OnlyCmp(1)}; println("" + o.find(OnlyCmp(1)));
  array<Plain> p(2); try { p.find(Plain()); } catch { println(getExceptionInfo()); }
  array<Plain@> ph = {null}; try { println("" + ph.find(null)); println("" + ph.find(Plain())); } catch { println(getExceptionInfo()); }
  array<Thrower> t(2); try { println("" + t.find(Thrower())); } catch { println(getExceptionInfo()); }
  array<array<int>> n = {{1}, {2, 3}}; array<int> key = {2, 3}; println(n.find(key) + " " + n.find(1, key));)"},
    {"compare arrays", R"(
  array<int> a = {1, 2}, b = {1, 2}, c = {1}, d = {2, 1}; println((a == b) + " " + (a == c) + " " + (a == d) + " " + (a == a) + " " + (a != d));
  array<string> s = {"x"}, t = {"x"}; println("" + (s == t));
  array<K> k = Ks(), l = Ks(); l[0].id = 99; println((k == l) + ""); l[1].key = 0; println((k == l) + "");
  array<K@> h = Hs(), g = Hs(); println((h == g) + ""); @g[1] = K(0, 0); println((h == g) + "");
  array<array<int>> n = {{1}, {2}}, m = {{1}, {2}}; println((n == m) + ""); m[1].insertLast(0); println((n == m) + "");
  array<Plain> p(1), q(1); try { println("" + (p == q)); } catch { println(getExceptionInfo()); }
  array<Thrower> t1(1), t2(1); try { println("" + (t1 == t2)); } catch { println(getExceptionInfo()); })"},
    {"handles keep their objects", R"(
  K@ one = K(1, 1); array<K@> h = {one, one}; h.removeAt(0); @one = null; println(JH(h));
  array<K@> g = h; h.resize(0); println(JH(g) + h.length());
  const K@ c = K(5, 5); array<const K@> cs = {c}; println("" + cs.find(c));)"},
    // Searching and ordering take a handle to a const object; storing one does not.
    {"const handles", R"(
  array<K@> h = Hs(); const K@ c = h[3]; println(h.find(c) + " " + h.find(1, c) + " " + h.findByRef(c) + " " + h.findByRef(4, c));
  h.sort(ConstLess); println(JH(h));)"},
    {"const handles are not stored", R"(
  array<K@> h; const K@ c = K(1, 1); h.insertLast(c); h.insertAt(0, c); array<K@> g(2, c);)",
     false},
    {"cycles are collected", R"(
  Node n; n.kids.insertLast(n); array<Node@> loose = {Node()}; loose[0].kids.insertLast(loose[0]);
  array<array<Node@>@> nest(1); @nest[0] = array<Node@>(); nest[0].insertLast(n); println("linked");)"},
};

// Cases of a ranged method over a grid of starts and counts, on a fresh {1,2,3,4,5} each.
std::string RangeSnippet(const std::string& call, bool (*compared)(std::uint64_t, std::uint64_t)) {
  // Chosen around the places where behaviour can change: the start and end of a five-element
  // array, the limit of a signed 32-bit int, and the top of the unsigned range. They are held in
  // 64 bits so that the filter can add two of them without wrapping.
  const std::uint64_t values[] = {0,          1,          2,          3,          4,
                                  5,          6,          100,        2147483646, 2147483647,
                                  2147483648, 4294967290, 4294967294, 4294967295};
  // Two parallel lists: entry i of one belongs with entry i of the other. Each starts empty and
  // takes a comma before every entry but the first.
  std::string starts, counts;
  for (std::uint64_t s : values)
    for (std::uint64_t c : values)
      if (compared(s, c)) {
        starts += (starts.empty() ? "" : ",") + std::to_string(s);
        counts += (counts.empty() ? "" : ",") + std::to_string(c);
      }
  // Each pair gets a new array, so one call cannot influence the next, and both outcomes are
  // printed after the pair itself. For removeRange with start 1 and count 2 the line reads "1,2:
  // [1,4,5]"; when the call throws, the exception text takes the array's place.
  std::string script = R"(
  array<uint> starts = {STARTS}, counts = {COUNTS};
  for (uint i = 0; i < starts.length(); i++) {
    uint s = starts[i], c = counts[i];
    array<int> a = {1, 2, 3, 4, 5};
    string at = s + "," + c + ": ";
    try { CALL; println(at + J(a)); } catch { println(at + getExceptionInfo()); }
  })";
  // Each placeholder occurs once in capitals, and the lengths 6, 6 and 4 must match the words
  // being replaced. The call goes in last, so its text is never searched for the other two.
  script.replace(script.find("STARTS"), 6, starts);
  script.replace(script.find("COUNTS"), 6, counts);
  script.replace(script.find("CALL"), 4, call);
  return script;
}

// The add-on sums start and count in 32 bits (removeRange) or as int (ranged sorts).
bool NoUnsignedWrap(std::uint64_t s, std::uint64_t c) { return s + c <= 0xFFFFFFFFu; }
// Counts of 0 and 1 pass with any start, because there is nothing to order. Otherwise the sum must
// fit a signed int: 2147483646 with count 1 is kept, but with count 2 it gives 2147483648, one
// past the limit, and is left out.
bool NoSignedWrap(std::uint64_t s, std::uint64_t c) { return c < 2 || s + c <= 0x7FFFFFFFu; }
// Keeps every pair, for the calls whose results can be compared over the whole grid.
bool Any(std::uint64_t, std::uint64_t) { return true; }

// Node is declared here for the snippet that links arrays into cycles. The closing brace goes on
// its own line after the body, which becomes the contents of main().
std::string Script(const std::string& body) {
  return kPrelude + std::string("class Node { array<Node@> kids; }\nvoid main() {") + body +
         "\n}\n";
}

TEST(ArrayType, ScriptsPrintTheSameAsWithTheAddon) {
  // Copies the fixed table into a vector so that the generated range cases can be added and run
  // through the same loop.
  std::vector<Snippet> cases(std::begin(kSnippets), std::end(kSnippets));
  // These strings own the text of the range cases. The snippets store only c_str(), so the array
  // must outlive `cases` and must not be changed after the pointers are taken.
  const std::string ranges[] = {
      RangeSnippet("a.removeRange(s, c)", NoUnsignedWrap),
      RangeSnippet("a.sortAsc(s, c)", NoSignedWrap), RangeSnippet("a.sortDesc(s, c)", NoSignedWrap),
      RangeSnippet("a.sort(function(x, y) { return x > y; }, s, c)", Any),
      RangeSnippet("println(at + a.find(s, 3) + a.findByRef(s, a[0]))", Any)};
  // Matched to `ranges` by index, so both lists must be kept in the same order and at the same
  // length.
  const char* const rangeNames[] = {"removeRange", "sortAsc range", "sortDesc range", "sort range",
                                    "find from"};
  for (std::size_t i = 0; i < std::size(ranges); ++i)
    cases.push_back({rangeNames[i], ranges[i].c_str()});

  // One pair of engines serves all the scripts in turn, so each run also has to leave its engine
  // usable for the next.
  ArrayEngine addon(ArrayKind::Addon), host(ArrayKind::Host);
  for (const Snippet& c : cases) {
    SCOPED_TRACE(c.name);
    // The add-on runs first and its output is the reference, including whatever is reported for a
    // build failure or an uncaught exception.
    const std::string expected = addon.Run(Script(c.body));
    EXPECT_EQ(host.Run(Script(c.body)), expected);
    // Equal output alone would also pass if a mistake in a snippet stopped it compiling on both
    // engines. This check catches that by comparing the presence of "build failed" with what the
    // row expects.
    EXPECT_EQ(expected.find("build failed") == std::string::npos, c.builds) << expected;
  }
}

}  // namespace
