// The host's string type against the SDK's std string add-on it replaces: the same
// registered interface, and the same results for the same script code wherever the
// add-on itself is sound (its format functions overrun their buffer for long numbers
// and huge widths, so those inputs are left out here; tests/scripts/string_format_limits.as
// covers them).

#include <gtest/gtest.h>
#include <scriptstdstring.h>

#include <string>
#include <vector>

#include "script/calls/NativeExceptions.h"
#include "script/types/ScriptString.h"

using namespace AngelScript;

namespace {

// Appends each engine message, with a newline, to the string whose address was registered as
// param. Text piles up until Build clears it, so a failed build can be reported with the whole
// compiler output.
void CollectMessage(const asSMessageInfo* message, void* param) {
  *static_cast<std::string*>(param) += std::string(message->message) + "\n";
}

// One engine with one string type; its reference is released with the object.
class Engine {
 public:
  // The message callback is set first so that whatever the engine reports while the string type is
  // registered is collected too. The engine keeps the address of messages, which therefore has to
  // stay put as long as the engine lives.
  explicit Engine(void (*registerString)(asIScriptEngine*))
      : engine(asCreateScriptEngine(ANGELSCRIPT_VERSION)) {
    engine->SetMessageCallback(asFUNCTION(CollectMessage), &messages, asCALL_CDECL);
    InstallNativeExceptionTranslation(engine);
    registerString(engine);
  }
  // Runs before the members are destroyed, so a message sent during shutdown still finds a live
  // string to append to.
  ~Engine() { engine->ShutDownAndRelease(); }
  // A copy would release the same engine twice, and the callback would go on writing into the
  // messages of the first object.
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Compiles the code as a module of its own and gives null when the build fails. Messages are
  // cleared first, so afterwards they hold the text of this build alone.
  asIScriptModule* Build(const char* name, const std::string& code) {
    messages.clear();
    // An earlier module of the same name is thrown away here, so a pointer to it or to its
    // functions must not be used after this call.
    asIScriptModule* module = engine->GetModule(name, asGM_ALWAYS_CREATE);
    module->AddScriptSection(name, code.c_str());
    return module->Build() < 0 ? nullptr : module;
  }

  // The string the function returns, or the exception that stopped it.
  std::string Call(asIScriptFunction* function) {
    // The function must return a string by value, because the result is cast without a check. Any
    // outcome other than a normal finish is turned into "exception: " text, which lets a raised
    // exception be compared between the engines like an ordinary result.
    asIScriptContext* context = engine->CreateContext();
    context->Prepare(function);
    std::string result;
    if (context->Execute() == asEXECUTION_FINISHED)
      result = *static_cast<std::string*>(context->GetReturnObject());
    else
      result = std::string("exception: ") + context->GetExceptionString();
    // The returned string belongs to the context, so it is copied into result before the context
    // goes.
    context->Release();
    return result;
  }

  // The result of each `string f<i>()` of the code, in order.
  std::vector<std::string> RunAll(const std::string& code, std::size_t count) {
    // A failed build gives a single "build failed" entry instead of count results. ExpectSame
    // notices this by the size, which works because its lists here all hold more than one case.
    asIScriptModule* module = Build("cases", code);
    if (!module) return {"build failed: " + messages};
    std::vector<std::string> results;
    for (std::size_t i = 0; i < count; ++i)
      results.push_back(Call(module->GetFunctionByName(("f" + std::to_string(i)).c_str())));
    // The results are already independent std::string copies, so the module and its functions can
    // go before they are returned.
    module->Discard();
    return results;
  }

  // Everything the string registration declared, in the engine's order.
  std::vector<std::string> Interface() const {
    // Flattens the registration into text lines that can be compared as a whole. Order counts: the
    // same methods registered in another sequence give a different list. Each declaration is
    // copied into a string at once, since the engine may reuse the buffer it returns for the next
    // one.
    std::vector<std::string> lines;
    for (asUINT t = 0; t < engine->GetObjectTypeCount(); ++t) {
      asITypeInfo* type = engine->GetObjectTypeByIndex(t);
      // Size and flags are included because they describe the C++ class to the engine; a different
      // layout or different type traits would show up here even if all the declarations matched.
      lines.push_back(std::string("type ") + type->GetName() + " size " +
                      std::to_string(type->GetSize()) + " flags " +
                      std::to_string(type->GetFlags()));
      for (asUINT b = 0; b < type->GetBehaviourCount(); ++b) {
        asEBehaviours behaviour;
        asIScriptFunction* function = type->GetBehaviourByIndex(b, &behaviour);
        lines.push_back("behaviour " + std::to_string(behaviour) + " " +
                        function->GetDeclaration(true, false, true));
      }
      for (asUINT m = 0; m < type->GetMethodCount(); ++m)
        lines.push_back(type->GetMethodByIndex(m)->GetDeclaration(true, false, true));
    }
    for (asUINT g = 0; g < engine->GetGlobalFunctionCount(); ++g)
      lines.push_back(engine->GetGlobalFunctionByIndex(g)->GetDeclaration(true, false, true));
    // String literals are set up apart from types and functions, so their type and its flags get a
    // line of their own at the end.
    asDWORD flags = 0;
    const int constants = engine->GetStringFactoryReturnTypeId(&flags);
    lines.push_back(std::string("constants ") + engine->GetTypeDeclaration(constants) + " flags " +
                    std::to_string(flags));
    return lines;
  }

  asIScriptEngine* const engine;
  std::string messages;
};

// Both engines are created anew for each test, so modules and constants from one test cannot
// affect another.
class StringType : public ::testing::Test {
 protected:
  // Each case runs in both engines; `{...}` is a function body, anything else an
  // expression assigned to the returned string. All cases of a call share one module.
  void ExpectSame(const std::vector<std::string>& cases) {
    // Case i becomes the function f<i>. The second case "-1", for example, becomes string f1() {
    // string r; r = (-1); return r; }, so a bare expression also goes through the string's
    // assignment from that value's type. One case that does not compile fails the whole module.
    std::string code;
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const std::string& c = cases[i];
      code += "string f" + std::to_string(i) + "() " +
              (c[0] == '{' ? c : "{ string r; r = (" + c + "); return r; }") + "\n";
    }
    // The add-on's answers are the expected values; none are written down here. The size checks
    // stop the test before the loop could index past a short result, and print entry 0, which then
    // holds the build error.
    const std::vector<std::string> expected = addOn.RunAll(code, cases.size());
    ASSERT_EQ(expected.size(), cases.size()) << expected[0];
    const std::vector<std::string> actual = own.RunAll(code, cases.size());
    ASSERT_EQ(actual.size(), cases.size()) << actual[0];
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(actual[i], expected[i]) << cases[i];
  }

  Engine addOn{&RegisterStdString};
  Engine own{&RegisterString};
};

// Comparing the two lists would also pass if both were empty or both lacked the type, so the first
// line is checked against a value worked out from std::string itself.
TEST_F(StringType, DeclaresTheAddOnsInterfaceInItsOrder) {
  const std::vector<std::string> expected = addOn.Interface();
  EXPECT_EQ(own.Interface(), expected);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(expected[0], "type string size " + std::to_string(sizeof(std::string)) + " flags " +
                             std::to_string(asOBJ_VALUE | asGetTypeTraits<std::string>()));
}

// The plain values go through assignment, the rest through the operators. Several sit at the edge
// of the stream's six significant digits: 123456.0 stays 123456 while 1234567.0 becomes
// 1.23457e+06. The last case joins small integer types, which must print as numbers and not as
// characters: -5250-30060000.
TEST_F(StringType, WritesNumbersAsTheStreamDoes) {
  ExpectSame({
      "0.1",
      "1e+10",
      "1.0/3",
      "-0.0",
      "0.1f",
      "1.0f/3",
      "1e20",
      "1e-5",
      "123456.0",
      "1234567.0",
      "0.000123456789",
      "1234567.0f",
      "double(9223372036854775807)",
      "parseFloat('inf')",
      "-parseFloat('inf')",
      "parseFloat('nan')",
      "parseFloat('-nan')",
      "float(parseFloat('inf'))",
      "9223372036854775807",
      "int64(-9223372036854775807-1)",
      "uint64(18446744073709551615)",
      "-1",
      "true",
      "false",
      // Each of opAdd, opAdd_r and opAddAssign, for each value type.
      "'x' + 1.5",
      "1.5 + 'x'",
      "'x' + 2.5f",
      "2.5f + 'x'",
      "'x' + int64(-42)",
      "int64(-42) + 'x'",
      "'x' + uint(4000000000)",
      "uint64(7) + 'x'",
      "'x' + true",
      "false + 'x'",
      "{ string s = 'a'; s += 1.5; s += 0.5f; s += -3; s += uint64(7); s += true; return s; }",
      "{ int8 a = -5; uint8 b = 250; int16 c = -300; uint16 d = 60000; return '' + a + b + c + d; "
      "}",
  });
}

// Indexing gives a byte, which prints as a number: s[0] and s[2] of 'abc' give 97,99, and storing
// 65 in s[1] gives aAc. Results are compared as whole std::strings, so zero bytes added by resize
// count. Indexes at or past the length are compared by their exception text.
TEST_F(StringType, ComparesAndIndexesBytes) {
  ExpectSame({
      "'abc'.opCmp('abd')",
      "'abd'.opCmp('abc')",
      "'abc'.opCmp('abc')",
      "'abc'.opCmp('ab')",
      "'ab'.opCmp('abc')",
      "'a'.opCmp('\\xff')",
      "'b' < 'a'",
      "'b' == 'b'",
      "'b' != 'a'",
      "{ string a = 'a'; a += '\\x00'; return '' + (a == 'a') + a.opCmp('a') + a.length(); }",
      "{ string s = 'abc'; return '' + s[0] + ',' + s[2]; }",
      "{ string s = 'abc'; s[1] = 65; return s; }",
      "{ string s = 'abc'; return '' + s[3]; }",
      "{ const string s = 'abc'; return '' + s[4294967295]; }",
      "{ string s; return '' + s[0] + 'never'; }",
      "{ string s = 'hello'; s.resize(2); return s + s.length() + s.isEmpty(); }",
      "{ string s = 'hi'; s.resize(4); return s + s.length(); }",
      "{ string s = 'hi'; s.resize(0); return s + s.length() + s.isEmpty(); }",
      "{ string s = 'ab'; s += s; string t = s; t = 'z'; return s + t; }",
  });
}

// The position equal to the length is the boundary. After 'X' is put in front, 'hello' has six
// characters, so insert(6, 'Y') still appends, while insert(6, 'X') on the five-character original
// is one too far and raises. substr at the same positions gives an empty string instead.
TEST_F(StringType, ClampsSubstringsAndRaisesForEditsPastTheEnd) {
  ExpectSame({
      "'hello'.substr(1, 2)",
      "'hello'.substr(1)",
      "'hello'.substr(5)",
      "'hello'.substr(6)",
      "'hello'.substr(4294967295)",
      "'hello'.substr(2, -1)",
      "'hello'.substr(2, -2)",
      "'hello'.substr(2, 100)",
      "'hello'.substr(0, 0)",
      "'hello'.substr()",
      "{ string s = 'hello'; s.insert(0, 'X'); s.insert(6, 'Y'); return s; }",
      "{ string s = 'hello'; s.insert(6, 'X'); return s; }",
      "{ string s = 'hello'; s.insert(4294967295, 'X'); return s; }",
      "{ string s = 'hello'; s.erase(1, 2); return s; }",
      "{ string s = 'hello'; s.erase(1); return s; }",
      "{ string s = 'hello'; s.erase(5); return s; }",
      "{ string s = 'hello'; s.erase(1, -2); return s; }",
      "{ string s = 'hello'; s.erase(1, 100); return s; }",
      "{ string s = 'hello'; s.erase(6); return s; }",
      "{ string s = 'hello'; s.erase(4294967295, 1); return s; }",
  });
}

// Six needles, six search methods and six start positions give 216 cases, including an empty
// needle, starts beyond the text and a negative start for the backward searches. For instance,
// findFirst of 'ab' from 3 gives 3, and findLast of 'ab' from 2 gives 0.
TEST_F(StringType, FindsFromBothEnds) {
  std::vector<std::string> cases;
  const char* firsts[] = {"findFirst", "findFirstOf", "findFirstNotOf"};
  const char* lasts[] = {"findLast", "findLastOf", "findLastNotOf"};
  const char* needles[] = {"'c'", "'bc'", "'ab'", "''", "'x'", "'\\x00'"};
  for (const char* needle : needles) {
    for (const char* find : firsts)
      for (const char* start : {"", ", 3", ", 5", ", 6", ", 7", ", 4294967295"})
        cases.push_back(std::string("'abcab\\x00c'.") + find + "(" + needle + start + ")");
    for (const char* find : lasts)
      for (const char* start : {"", ", 4", ", 2", ", 0", ", 100", ", -2"})
        cases.push_back(std::string("'abcab\\x00c'.") + find + "(" + needle + start + ")");
  }
  ExpectSame(cases);
}

// Besides values, these compare how many bytes were consumed: '42abc' gives 42 and 2 in base ten,
// but 273084 and 5 in base sixteen.
TEST_F(StringType, ParsesIntegersInBasesTenAndSixteen) {
  std::vector<std::string> cases;
  const char* texts[] = {
      "'123'",
      "'-123'",
      "'+123'",
      "'  42'",
      "'42abc'",
      "'abc'",
      "'ABC'",
      "''",
      "'-'",
      "'+'",
      "'0x1f'",
      "'-ff'",
      "'017'",
      "'101'",
      "'1 2'",
      "'--5'",
      "'12.5'",
      "'1\\x002'",
      "'9223372036854775807'",
      "'9223372036854775808'",
      "'-9223372036854775808'",
      "'-9223372036854775809'",
      "'18446744073709551615'",
      "'18446744073709551616'",
      "'99999999999999999999999'",
      "'ffffffffffffffff'",
      "'10000000000000000'",
  };
  // Both counters start at 99, so a parser that leaves its counter unwritten on some input gives a
  // visibly different result from one that sets it to zero.
  for (const char* text : texts)
    for (const char* base : {"10", "16", "8", "2", "0", "36", "4294967295"})
      cases.push_back(std::string("{ uint n = 99, m = 99; int64 v = parseInt(") + text + ", " +
                      base + ", n); uint64 u = parseUInt(" + text + ", " + base +
                      ", m); return v + ' ' + n + ' ' + u + ' ' + m; }");
  // Covers the calls that leave out the optional arguments; the sum is 77 + 255 = 332.
  cases.push_back("parseInt('77') + parseUInt('ff', 16)");
  ExpectSame(cases);
}

// The consumed length shows where parsing stopped. In the C locale a comma is no decimal point, so
// '1,5' gives 1 after one byte, and an exponent without digits, as in '1e', is left unread. The
// 1e400 and 1e-400 texts lie outside the range of a double.
TEST_F(StringType, ParsesFloatsInTheCLocale) {
  std::vector<std::string> cases;
  const char* texts[] = {
      "'12.5'",   "'  12.5abc'", "'\\t\\n5'", "'abc'",      "''",        "'-'",    "' '",
      "'1,5'",    "'+3'",        "'.5'",      "'5.'",       "'1e'",      "'1e+'",  "'1e+5x'",
      "'1E5'",    "'0x1p3'",     "'inf'",     "'infinity'", "'nan'",     "'-nan'", "'1e400'",
      "'-1e400'", "'1e-400'",    "'1.2.3'",   "'+-1'",      "'1\\x002'",
  };
  for (const char* text : texts)
    cases.push_back(std::string("{ uint n = 99; double d = parseFloat(") + text +
                    ", n); return d + ' ' + n; }");
  cases.push_back("parseFloat('2.5') * 2");
  ExpectSame(cases);
}

// Every option letter alone and in the combinations whose precedence matters, at widths
// and precisions well inside the add-on's buffer.
TEST_F(StringType, FormatsWithTheSameOptions) {
  // Each entry is pasted between single quotes in the script, so a quote inside one has to be
  // escaped. Letters appear in both orders, as in hH and Hh, to show whether the order matters,
  // and some entries contain characters that are not option letters.
  const char* options[] = {"",   "l",  "0",  "+",      " ",   "h",       "H",     "e",
                           "E",  "l0", "+ ", "0+",     "l0+", "hH",      "Hh",    "eE",
                           "Ee", "he", "h0", "h+",     "hl",  "-+ 0eE",  "x",     "%s%n",
                           "%n", "L",  "#",  "\\x00h", "\\'", "0xXbBoO", "lH0 +e"};
  // The lowest int64 is written as a subtraction because its digits without the sign do not fit an
  // int64. For formatUInt the negative values wrap around: -255 becomes 18446744073709551361.
  const char* integers[] = {"0", "255", "-255", "9223372036854775807", "-9223372036854775807-1"};
  const char* floats[] = {"0",
                          "-0.0",
                          "25.5",
                          "-25.5",
                          "0.5",
                          "2.5",
                          "1e30",
                          "1e-300",
                          "123.456",
                          "parseFloat('inf')",
                          "-parseFloat('inf')",
                          "parseFloat('nan')",
                          "parseFloat('-nan')"};
  std::vector<std::string> cases;
  for (const char* option : options) {
    const std::string quoted = std::string(", '") + option + "'";
    for (const char* value : integers)
      for (const char* width : {"", ", 0", ", 6", ", 30"}) {
        cases.push_back(std::string("formatInt(") + value + quoted + width + ")");
        cases.push_back(std::string("formatUInt(uint64(") + value + ")" + quoted + width + ")");
      }
    // The two numbers are width and precision; the last entry gives a width alone and leaves the
    // precision at its default.
    for (const char* value : floats)
      for (const char* sizes : {", 0, 0", ", 10, 2", ", 0, 6", ", 40, 20", ", 3"})
        cases.push_back(std::string("formatFloat(") + value + quoted + sizes + ")");
  }
  cases.push_back("formatInt(-7) + formatUInt(7) + formatFloat(7.5)");
  cases.push_back("formatUInt(18446744073709551615, '0xXbBoO', 70)");
  ExpectSame(cases);
}

// Modules compiling the same text share one constant, which must live until the last
// of them is discarded.
TEST_F(StringType, AConstantLivesUntilItsLastModuleGoes) {
  // Discarding the first module must leave the constant usable by the second. Once the second has
  // gone too, building a third checks that the same text can be made into a constant again after
  // its last user has let go.
  const std::string code = "string f() { return 'shared text'; }";
  asIScriptModule* first = own.Build("first", code);
  asIScriptModule* second = own.Build("second", code);
  ASSERT_TRUE(first && second) << own.messages;
  first->Discard();
  EXPECT_EQ(own.Call(second->GetFunctionByName("f")), "shared text");
  second->Discard();
  asIScriptModule* third = own.Build("third", code);
  ASSERT_TRUE(third) << own.messages;
  EXPECT_EQ(own.Call(third->GetFunctionByName("f")), "shared text");
}

}  // namespace
