// The listing of the script interface: as.predefined declares enough to build the game's
// own scripts on an engine that has nothing but those declarations, and docs/api.md is
// what the listing gives today.
#include <angelscript.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/ApiDeclarations.h"
#include "app/ApiDocs.h"
#include "app/ScriptInterface.h"
#include "base/PlainFile.h"
#include "support/PredefinedEngine.h"

namespace fs = std::filesystem;
using namespace AngelScript;

namespace {

std::string Predefined() {
  ScriptInterface api;
  std::ostringstream text;
  WritePredefined(text, api.Listing(), api.Hooks());
  return text.str();
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) joined += line + "\n";
  return joined;
}

std::string Read(const fs::path& path) {
  std::string text;
  EXPECT_TRUE(ReadPlainFile(path.string(), 1 << 24, text)) << path;
  return text;
}

TEST(ApiListing, ContentScriptsBuildAgainstThePredefinedDeclarationsAlone) {
  PredefinedEngine bare(Predefined());
  ASSERT_EQ("", Joined(bare.Problems())) << bare.ScriptClasses();

  // The game's scripts, and the level scripts the level sources embed.
  int built = 0;
  for (const char* folder : {"Game", "levels"}) {
    for (const auto& entry : fs::directory_iterator(fs::path(CONTENT_DIR) / folder)) {
      if (entry.path().extension() != ".as") continue;
      EXPECT_TRUE(bare.Build({{entry.path().filename().string(), Read(entry.path())}}))
          << entry.path() << "\n"
          << Joined(bare.Problems());
      ++built;
    }
  }
  EXPECT_GE(built, 5);

  // The bare engine is no engine that takes anything: what the game lacks fails here too.
  EXPECT_FALSE(bare.Build({{"wrong.as", "void f() { sf::Vec2 v; v.Nothing(); }"}}));
  EXPECT_FALSE(bare.Build({{"wrong.as", "class E : ScriptEntity { void f() { Spin(); } }"}}));
  // Accessors, initialisation lists, the default array, hooks and the enumerations.
  EXPECT_TRUE(bare.Build({{"uses.as", R"(
class E : ScriptEntity {
  void Start() { Hooks::Add("Keyboard.Key", "Key"); }
  void Key(sf::Keyboard::Key k, bool down) { Rotation = Position.Length; }
}
void f() {
  int[] a = {1, 2};
  array<string> b = {"x"};
  a.sortAsc();
  sf::Color c = sf::Color::Red;
  Timespan t = Time::Seconds(1.5f);
  float s = t.Seconds + PI;
  println(formatInt(a.length()) + b[0]);
  LoadLevel("Next.lvl");
}
)"}})) << Joined(bare.Problems());
}

TEST(ApiListing, HooksAreListedWithTheirDeclarations) {
  const std::string text = Predefined();
  EXPECT_NE(text.find("//   Keyboard.Key: void f(sf::Keyboard::Key, bool)\n"), std::string::npos);
  EXPECT_NE(text.find("//   OnLevelEnd: void f()\n"), std::string::npos);
  EXPECT_NE(text.find("float get_Length() const;"), std::string::npos);
}

TEST(ApiDocs, DocsApiMdIsCurrent) {
  ScriptInterface api;
  std::ostringstream docs;
  WriteApiDocs(docs, api.Listing(), api.Hooks());
  const fs::path file = fs::path(TEST_SOURCE_DIR) / ".." / "docs" / "api.md";
  EXPECT_TRUE(docs.str() == Read(file))
      << "docs/api.md is out of date with the registrations: run `" << kApiDocsCommand << "`";
}

TEST(ApiDocs, AFamilyWithoutADescriptionStopsTheDocs) {
  asIScriptEngine* engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
  ApiListing listing;
  listing.Mark("Nothing yet", engine);  // empty: not listed, no description needed
  int undocumented = 0;
  engine->RegisterGlobalProperty("int undocumented", &undocumented);
  listing.Mark("Undocumented", engine);
  std::ostringstream docs;
  try {
    WriteApiDocs(docs, listing, {});
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Undocumented"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("app/ApiFamilies.cpp"), std::string::npos);
    EXPECT_EQ(std::string(e.what()).find("Nothing yet"), std::string::npos);
  }
  engine->ShutDownAndRelease();
}

}  // namespace
