#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "watch/FileList.h"

namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

struct WildcardCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(MatchWildcardTest, Table) {
  const WildcardCase cases[] = {
      {"*.as", "a.as", true},    {"*.as", ".as", true},
      {"*.as", "a.AS", false},   {"*.as", "a.as2", false},
      {"*.as", "a.as.as", true}, {"?.as", "a.as", true},
      {"?.as", "ab.as", false},  {"*", "", true},
      {"**", "", true},          {"", "", true},
      {"", "a", false},          {"a", "", false},
      {"?", "", false},          {"a*b*c", "aXbYc", true},
      {"a*b*c", "abc", true},    {"a*b*c", "abcb", false},
      {"*ab", "aab", true},      {"*a?c", "xabac", false},
      {"*abc", "xabcabc", true}, {"ab", "abc", false},
      {"abc", "ab", false},      {"a*", "a", true},
      {"*?", "", false},         {"?*", "a", true},
      {"*x*", "aXb", false},
  };
  for (const WildcardCase& c : cases)
    EXPECT_EQ(MatchWildcard(c.pattern, c.name), c.matches)
        << "pattern \"" << c.pattern << "\" name \"" << c.name << "\"";
}

struct ListFilesTest : testing::Test {
  void SetUp() override {
    dir.Write("a.as");
    dir.Write("notes.txt");
    dir.MakeDir("Game");
    dir.Write("Game/b.as");
    dir.MakeDir("Game/sub");
    dir.Write("Game/sub/c.as");
    dir.MakeDir("Game/sub/d.as");  // a directory is never listed as a file
  }
  TempDir dir;
  std::vector<std::string> out{"kept"};
};

TEST_F(ListFilesTest, DotListsTopFilesByNameAndOthersBelowDot) {
  ScopedChdir inside(dir.path);
  ListFiles(".", out, "*.as");
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.front(), "kept");
  out.erase(out.begin());
  EXPECT_THAT(out, UnorderedElementsAre("a.as", "./Game/b.as", "./Game/sub/c.as"));
}

TEST_F(ListFilesTest, NamedDirectoryPrefixesEveryFile) {
  ScopedChdir inside(dir.path);
  ListFiles("Game", out, "*.as");
  EXPECT_THAT(out, UnorderedElementsAre("kept", "Game/b.as", "Game/sub/c.as"));
}

TEST_F(ListFilesTest, MissingDirectoryAddsNothing) {
  ListFiles(dir / "missing", out, "*");
  EXPECT_THAT(out, ElementsAre("kept"));
}

TEST_F(ListFilesTest, LinkBackUpTheTreeListedOnce) {
  ASSERT_EQ(symlink("..", (dir / "Game/up").c_str()), 0);
  ListFiles(dir.path, out, "*.as");
  EXPECT_THAT(out,
              UnorderedElementsAre("kept", dir / "a.as", dir / "Game/b.as", dir / "Game/sub/c.as"));
}

// A link to the listed directory's parent, or to "/", would list everything around it; a
// link to a folder beside it is followed.
TEST_F(ListFilesTest, LinksAboveTheListedDirectoryAreNotFollowed) {
  ASSERT_EQ(symlink(dir.path.c_str(), (dir / "Game/parent").c_str()), 0);
  ASSERT_EQ(symlink("/", (dir / "Game/top").c_str()), 0);
  TempDir beside;
  beside.Write("e.as");
  ASSERT_EQ(symlink(beside.path.c_str(), (dir / "Game/beside").c_str()), 0);
  ListFiles(dir / "Game", out, "*.as");
  EXPECT_THAT(out, UnorderedElementsAre("kept", dir / "Game/b.as", dir / "Game/sub/c.as",
                                        dir / "Game/beside/e.as"));
}

}  // namespace

namespace {

// Deeper than a path the system resolves (PATH_MAX), a link to "/" is still seen for what
// it is: the check walks up by descriptors instead of resolving names, and fails closed.
TEST(ListFilesDeep, ALinkToTheRootBelowAFolderTooDeepToNameIsNotFollowed) {
  TempDir dir;
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  const std::string part(200, 'd');
  constexpr int kDepth = 25;  // over 5000 characters below the temporary folder
  for (int depth = 0; depth < kDepth; ++depth) {
    ASSERT_EQ(mkdir(part.c_str(), 0700), 0);
    ASSERT_EQ(chdir(part.c_str()), 0);
  }
  ASSERT_EQ(mkdir("Game", 0700), 0);
  const int fd = open("Game/x.as", O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_EQ(symlink("/", "Game/top"), 0);
  ASSERT_EQ(symlink("/no/such/place", "Game/nowhere"), 0);

  std::vector<std::string> out;
  ListFiles("Game", out, "*.as");
  EXPECT_THAT(out, ElementsAre("Game/x.as"));

  // Taken apart from the inside: its full names are too long to remove it by them.
  unlink("Game/top");
  unlink("Game/nowhere");
  unlink("Game/x.as");
  rmdir("Game");
  for (int depth = 0; depth < kDepth; ++depth) {
    ASSERT_EQ(chdir(".."), 0);
    rmdir(part.c_str());
  }
  ASSERT_EQ(chdir(previous), 0);
}

}  // namespace
