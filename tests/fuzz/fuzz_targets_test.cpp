// The fuzz targets' own parts: the script filter that keeps endless loops and the display
// out of a fuzz run, and each target running a well-formed input through.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/FuzzTargets.h"
#include "fuzz/ScriptFilter.h"
#include "tools/lvltool/LevelPack.h"
#include "tools/lvltool/LevelSource.h"

namespace {

TEST(FuzzScriptFilter, RefusesWhatTheEngineReadsAsARefusedWord) {
  const char* const refused[] = {
      "void f() { while (true) {} }",
      "void f() { for (;;) {} }",
      "void f() { do {} while (false); }",
      "void f(){do{}}",
      "float x = 1.0fwhile(true){}",  // a number, then the keyword
      "int x = 0xffwhile (true) {}",
      "#include \"other.as\"",
      "void f() { Resources::GetTexture(\"a.png\"); }",
      "bool k = sf::Keyboard::IsPressed(sf::Keyboard::A);",
      // Code after comments and strings, however they end.
      "/* a */ while (true) {}",
      "// \"\nwhile (true) {}",
      "string s = \"a\\\\\"; while (true) {}",
      "string s = \"\"\"for\"\"\"; for (;;) {}",
      "string s = 'x\ny'; do {} while (true);",
  };
  for (const char* text : refused) EXPECT_FALSE(fuzz::ScriptTextAllowed(text)) << text;
}

TEST(FuzzScriptFilter, AllowsWordsThatOnlyContainOneAndCommentsAndStrings) {
  const char* const allowed[] = {
      "",
      "int before = 0; int format = 1; int done = 2; int fork = 3;",
      "void dowhile() {} void for_() {} void _do() {}",
      "class Listener { void OnTick(const Timespan&in) {} }",
      "uint x = 0xd0; float y = 1.5e3f;",
      "Resources::GetSoundBuffer(\"goal.wav\");",
      "// a loop: for (;;) {}\n/* while (true) {} */ int x;",
      "string s = \"while\\\" for\"; string t = 'do';",
      "string s = \"\"\"\nwhile (true) {}\n\"\"\";",
      "shared abstract class A {} class B : A { external@ x; } enum final { shared }",
  };
  for (const char* text : allowed) EXPECT_TRUE(fuzz::ScriptTextAllowed(text)) << text;
}

TEST(FuzzScriptFilter, RefusesBitwiseOperatorsNextToACall) {
  const char* const refused[] = {
      "void g() {} void f() { g() & 1; }", "void f() { 1 | g(); }",
      "void f() { x ^ (g()); }",           "void f() { x << a.g(); }",
      "void f() { x >>= ns::g(); }",       "void f() { x & this.g(); }",
      "void f() { x | ::g(); }",
  };
  for (const char* text : refused) EXPECT_FALSE(fuzz::ScriptTextAllowed(text)) << text;
  const char* const allowed[] = {
      "void Tick(const Timespan&in step) {}",
      "void f(string &out s, int &inout n) {}",
      "array<array<int>> grid;",
      "uint m = a & 0xff | b << 2 ^ c[1];",
  };
  for (const char* text : allowed) EXPECT_TRUE(fuzz::ScriptTextAllowed(text)) << text;
}

TEST(FuzzScriptFilter, RefusesBracketsNestedMoreThanAThousandDeep) {
  const auto nested = [](int depth) {
    return "int x = " + std::string(depth, '(') + "1" + std::string(depth, ')') + ";";
  };
  EXPECT_TRUE(fuzz::ScriptTextAllowed(nested(1000)));
  EXPECT_FALSE(fuzz::ScriptTextAllowed(nested(1001)));
  // Closed brackets give their depth back.
  EXPECT_TRUE(fuzz::ScriptTextAllowed(nested(600) + nested(600)));
  EXPECT_FALSE(
      fuzz::ScriptTextAllowed("void f() {" + std::string(500, '{') + std::string(501, '[')));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const std::uint8_t* Bytes(const std::string& text) {
  return reinterpret_cast<const std::uint8_t*>(text.data());
}

// The source with every feature: embedded scripts, scripted entities, goals.
const std::string kFullSource = TEST_SOURCE_DIR "/tools/lvltool/full.txt";

TEST(FuzzTargets, RunAWellFormedInput) {
  const std::string source = ReadFile(kFullSource);
  ASSERT_FALSE(source.empty());
  EXPECT_EQ(fuzz::FuzzLevelSource(Bytes(source), source.size()), 0);

  lvltool::LevelContent level;
  std::string error;
  ASSERT_TRUE(lvltool::ReadSource(kFullSource, level, error)) << error;
  const std::string packed = lvltool::Encode(level);
  EXPECT_EQ(fuzz::FuzzLevelParse(Bytes(packed), packed.size()), 0);

  // Empty: the default script, loaded and then reloaded over itself.
  EXPECT_EQ(fuzz::FuzzScriptReload(nullptr, 0), 0);
  const std::string loops = std::string("void OnLoad() {}") + '\0' + "void f() { for (;;) {} }";
  EXPECT_EQ(fuzz::FuzzScriptReload(Bytes(loops), loops.size()), -1);
}

}  // namespace
