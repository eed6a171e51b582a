// Runs every tests/scripts/*.as file and compares its standard output.
//
// A file runs through the script harness (the whole game interface, plus the exception
// routines so scripts can catch and print script exceptions: try { } catch {
// println(getExceptionInfo()); }), and its "void main()" must finish. The expected
// output is the text of the file's last block comment that opens with "/* expect:"
// and a line break, up to the closing "*/", byte for byte. In it, {ADDR} stands for
// a pointer in braces as the standard stream writes it ("{0x55d0c0ffee10}").
//
// Hooks declared for the files: "OnLevelEnd" (void f()), "Text.Entered" (void f(uint))
// and "OnCommand" (void f(const string&in, const string&in)); the script functions
// CallHook(hook) and CallHook(hook, a, b) call the first and the last from native code.

#include <gtest/gtest.h>
#include <scripthelper.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "support/ScriptHarness.h"

using namespace AngelScript;

namespace {

const std::filesystem::path kScriptDir = std::filesystem::path(TEST_SOURCE_DIR) / "scripts";

std::vector<std::string> ScriptFiles() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kScriptDir))
    if (entry.path().extension() == ".as") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The expected output as a pattern matching the whole output.
bool ExpectedPattern(const std::string& text, std::regex* pattern, std::string* expected) {
  const std::string open = "/* expect:\n";
  const std::size_t start = text.rfind(open);
  if (start == std::string::npos) return false;
  const std::size_t end = text.find("*/", start);
  if (end == std::string::npos) return false;
  *expected = text.substr(start + open.size(), end - start - open.size());

  std::string regex;
  const std::string address = "{ADDR}";
  for (std::size_t i = 0; i < expected->size();) {
    if (expected->compare(i, address.size(), address) == 0) {
      regex += "\\{0x[0-9a-f]+\\}";
      i += address.size();
      continue;
    }
    const char c = (*expected)[i++];
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) regex += '\\';
    regex += c;
  }
  *pattern = std::regex(regex);
  return true;
}

void CallHookFromScript(const std::string& hook) {
  auto* scripts =
      static_cast<ScriptManager*>(asGetActiveContext()->GetEngine()->GetUserData(17735));
  scripts->Hooks().CallByName(hook);
}

void CallHookWithStrings(const std::string& hook, const std::string& a, const std::string& b) {
  auto* scripts =
      static_cast<ScriptManager*>(asGetActiveContext()->GetEngine()->GetUserData(17735));
  scripts->Hooks().CallByName(hook, a, b);
}

class ScriptFileTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ScriptFileTest, PrintsExpectedOutput) {
  const std::string text = ReadFile(kScriptDir / GetParam());
  std::regex pattern;
  std::string expected;
  ASSERT_TRUE(ExpectedPattern(text, &pattern, &expected)) << "no /* expect: block";

  ScriptHarness h(ScriptHarness::Api::Game);
  h.scripts.AddExtension("Exceptions", [](asIScriptEngine* e) {
    RegisterExceptionRoutines(e);
    e->RegisterGlobalFunction("void CallHook(const string&in)", asFUNCTION(CallHookFromScript),
                              asCALL_CDECL);
    e->RegisterGlobalFunction("void CallHook(const string&in, const string&in, const string&in)",
                              asFUNCTION(CallHookWithStrings), asCALL_CDECL);
  });
  h.scripts.Hooks().Declare("OnLevelEnd", "void f()");
  h.scripts.Hooks().Declare("Text.Entered", "void f(uint)");
  h.scripts.Hooks().Declare("OnCommand", "void f(const string&in, const string&in)");
  h.Init();
  h.ClearOutput();

  ASSERT_TRUE(h.Load(text, "scripts/" + GetParam())) << h.Err();
  EXPECT_TRUE(h.Run("void main()")) << h.exception;
  const std::string output = h.Out();
  EXPECT_TRUE(std::regex_match(output, pattern)) << "expected:\n"
                                                 << expected << "\nactual:\n"
                                                 << output;
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param.substr(0, info.param.rfind('.'));
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptFileTest, ::testing::ValuesIn(ScriptFiles()), TestName);

}  // namespace
