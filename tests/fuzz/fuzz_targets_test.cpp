// The fuzz targets' own parts: the script filter that keeps the disk and the display out
// of a fuzz run, and each target running a well-formed input through.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/FuzzTargets.h"
#include "fuzz/ScriptFilter.h"
#include "level_source/LevelPack.h"
#include "level_source/LevelSource.h"

namespace {

TEST(FuzzScriptFilter, RefusesWhatTheEngineReadsAsARefusedWord) {
  const char* const refused[] = {
      "#include \"other.as\"",
      "void f() { Resources::GetTexture(\"a.png\"); }",
      "bool k = sf::Keyboard::IsPressed(sf::Keyboard::A);",
      "float x = 1.0fGetTexture(\"a.png\");",  // a number, then the word
      "int x = 0xffIsPressed(1);",
      // Code after comments and strings, however they end.
      "/* a */ #include \"a.as\"",
      "// \"\n#include \"a.as\"",
      "string s = \"a\\\\\"; GetTexture(s);",
      "string s = \"\"\"x\"\"\"; IsPressed(1);",
      "string s = 'x\ny'; GetTexture(s);",
  };
  for (const char* text : refused) EXPECT_FALSE(fuzz::ScriptTextAllowed(text)) << text;
}

TEST(FuzzScriptFilter, AllowsWordsThatOnlyContainOneCommentsStringsAndLoops) {
  const char* const allowed[] = {
      "",
      "int included = 0; int GetTextures = 1; int IsPressedNow = 2;",
      "void f() { while (true) {} for (;;) {} do {} while (true); }",
      "class Listener { void OnTick(const Timespan&in) {} }",
      "uint x = 0xd0; float y = 1.5e3f;",
      "Resources::GetSoundBuffer(\"goal.wav\");",
      "// #include \"a.as\"\n/* GetTexture(\"a\") */ int x;",
      "string s = \"include\\\" IsPressed\"; string t = 'GetTexture';",
      "string s = \"\"\"\n#include \"a.as\"\n\"\"\";",
      "int x = ((((1))));",
  };
  for (const char* text : allowed) EXPECT_TRUE(fuzz::ScriptTextAllowed(text)) << text;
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

  level_source::LevelContent level;
  std::string error;
  ASSERT_TRUE(level_source::ReadSource(kFullSource, level, error)) << error;
  const std::string packed = level_source::Encode(level);
  EXPECT_EQ(fuzz::FuzzLevelParse(Bytes(packed), packed.size()), 0);

  // Empty: the default script, loaded and then reloaded over itself.
  EXPECT_EQ(fuzz::FuzzScriptReload(nullptr, 0), 0);
  // Endless loops run, and the host's time budget stops them.
  const std::string loops =
      std::string("void OnLoad() { for (;;) {} }") + '\0' + "void OnReload() { while (true) {} }";
  EXPECT_EQ(fuzz::FuzzScriptReload(Bytes(loops), loops.size()), 0);
  const std::string include = std::string("#include \"a.as\"") + '\0';
  EXPECT_EQ(fuzz::FuzzScriptReload(Bytes(include), include.size()), -1);
}

}  // namespace
