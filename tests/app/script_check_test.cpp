// --check: every script of a folder built with the whole interface and nothing run; each
// problem on a line editors read, named as the author names the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ScriptCheck.h"
#include "game/LevelWriter.h"

namespace fs = std::filesystem;

namespace {

class ScriptCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("kestrunel-check-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "Game" / "ui");
  }
  void TearDown() override { fs::remove_all(dir); }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
  }
  int Check() {
    out.str("");
    err.str("");
    return CheckGameFolder(dir.string(), out, err);
  }
  bool Has(const std::string& line) const {
    return out.str().find(line + "\n") != std::string::npos;
  }

  fs::path dir;
  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(ScriptCheck, ReportsEveryFileWithItsPlaceAndFailsOnErrors) {
  // A script of a subfolder using the game's types, one whose include is at fault, and a
  // level's embedded script that includes another embedded file.
  Write("Game/ui/Hud.as",
        "class Hud {\n  void DrawUI(sf::Renderer@ r) {\n    sf::Vec2 v = 3;\n  }\n}\n");
  Write("Game/Main.as", "#include \"Shared.as\"\nvoid OnLoad() { Helper(); }\n");
  Write("Game/Shared.as", "void Helper() {\n  uint u = -1;\n  Missing();\n}\n");
  LevelWriter level;
  level.Board(2, 2)
      .File("maze.as",
            "#include \"common.as\"\nclass Door : ScriptEntity {\n  void Tick(const "
            "Timespan&in t) { Open(); }\n}\n")
      .File("common.as", "void Open() { LoadLevel(1); }\n");
  const std::vector<char> bytes = level.Bytes();
  Write("Maze.lvl", std::string(bytes.begin(), bytes.end()));
  const fs::path from = fs::current_path();

  EXPECT_EQ(1, Check());
  EXPECT_EQ(from, fs::current_path());
  EXPECT_TRUE(
      Has("Game/ui/Hud.as:3:18: error: Can't implicitly convert from 'const int' to "
          "'sf::Vec2'."))
      << out.str();
  EXPECT_TRUE(Has("Game/Shared.as:2:12: warning: Implicit conversion changed sign of value"));
  EXPECT_TRUE(Has("Game/Shared.as:3:3: error: No matching symbol 'Missing'"));
  EXPECT_TRUE(
      Has("Maze.lvl:common.as:1:15: error: No matching signatures to 'LoadLevel(const "
          "int)'"))
      << out.str();
  // Shared.as is built with Main.as and as a script of its own: its problems show once.
  EXPECT_EQ(out.str().find("'Missing'"), out.str().rfind("'Missing'"));
  EXPECT_TRUE(Has("check: 5 scripts, 3 errors, 1 warning")) << out.str();
  EXPECT_EQ("", err.str());
}

TEST_F(ScriptCheck, CleanFolderPrintsTheSummaryOnly) {
  Write("Game/Main.as",
        "class A : ScriptEntity {}\nvoid OnLoad() { Hooks::Add(\"Tick\", \"T\"); }\n");
  EXPECT_EQ(0, Check());
  EXPECT_EQ("check: 1 script, 0 errors, 0 warnings\n", out.str());
}

TEST_F(ScriptCheck, TextsTheGameRefusesAndBrokenLevelsAreErrors) {
  Write("Game/Deep.as",
        "void f() { int a = " + std::string(300, '(') + "1" + std::string(300, ')') + "; }\n");
  Write("Broken.lvl", "no level");
  // A pipe of a script's name would block a reader: it is a file that cannot be read.
  ASSERT_EQ(mkfifo((dir / "Game/ui/Pipe.as").c_str(), 0600), 0);
  EXPECT_EQ(1, Check());
  EXPECT_NE(out.str().find("Game/Deep.as:1:"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("Game/ui/Pipe.as:"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("error: The file cannot be read"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("Broken.lvl:1:1: error: cannot load the level: "), std::string::npos);
}

TEST_F(ScriptCheck, MissingFolderIsExitStatusTwo) {
  EXPECT_EQ(2, CheckGameFolder((dir / "nowhere").string(), out, err));
  EXPECT_NE(err.str().find("no such folder"), std::string::npos);
  EXPECT_EQ("", out.str());
}

TEST_F(ScriptCheck, TheGuidesExamplesBuild) {
  // Every untagged code block of scripting.md with code in it, each a script of its own.
  std::ifstream guide(fs::path(TEST_SOURCE_DIR) / ".." / "docs" / "scripting.md");
  std::string line, block;
  bool inBlock = false;
  int examples = 0;
  while (std::getline(guide, line)) {
    if (line.rfind("```", 0) != 0) {
      if (inBlock) block += line + "\n";
      continue;
    }
    if (!inBlock && line != "```") {  // a tagged block (json): skipped whole
      while (std::getline(guide, line) && line != "```") {
      }
      continue;
    }
    if (inBlock && block.find('{') != std::string::npos)
      Write("Game/Example" + std::to_string(++examples) + ".as", block);
    inBlock = !inBlock;
    block.clear();
  }
  ASSERT_GE(examples, 3);
  EXPECT_EQ(0, Check()) << out.str();
}

TEST(ScriptCheckContent, TheGamesOwnScriptsBuild) {
  std::ostringstream out, err;
  EXPECT_EQ(0, CheckGameFolder(CONTENT_DIR, out, err)) << out.str();
}

}  // namespace
