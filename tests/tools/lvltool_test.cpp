/*
 * Tests the level source language, the packed version 4 level format and the command-line tool
 * that converts between them. Most tests without a fixture stay in the process: they pass text or
 * bytes through ParseSource, Encode, Decode and WriteSource and compare bytes, fields or exact
 * messages. The LevelToolTest cases get a temporary folder, and most of them run the built binary
 * there and check its exit status, its output and the files it leaves. The offsets used throughout
 * follow one layout: 151 fixed bytes, 4 per wall word, 109 per entity record, 50 per directory
 * entry, then the file contents.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "level_source/LevelPack.h"
#include "level_source/LevelSource.h"
#include "level_source/LevelText.h"
#include "tools/lvltool/LevelTool.h"

namespace fs = std::filesystem;
using namespace level_source;

namespace {

const std::string kFixtures = std::string(TEST_SOURCE_DIR) + "/tools/lvltool";

// Binary mode keeps line endings as they are. A file that cannot be opened reads as an empty
// string.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// a tool is started on it.
void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The built tool sits in the build folder, one above the test executable's.
std::string ToolPath() {
  // Going through the running executable's own link makes the path independent of the working
  // directory.
  return (fs::read_symlink("/proc/self/exe").parent_path() / ".." / "lvltool").string();
}

// Little-endian unit read by hand, independent of the tool's own helpers.
std::uint64_t Le(const std::string& bytes, std::size_t at, std::size_t size) {
  // Bytes 0x89 0x01 give 0x89 | 0x01 << 8 = 0x189. The cast to unsigned char keeps bytes from 0x80
  // up from being sign-extended over the higher bits, and at() throws when the field lies past the
  // end.
  std::uint64_t unit = 0;
  for (std::size_t i = 0; i < size; ++i)
    unit |= std::uint64_t(static_cast<unsigned char>(bytes.at(at + i))) << (8 * i);
  return unit;
}

// Reads to the first NUL. The string's own terminator bounds the read when the field has none.
std::string CString(const std::string& bytes, std::size_t at) {
  return std::string(bytes.c_str() + at);
}

// Messages start with the fixed name "t.txt"; `folder` is where the paths of `embed ... from` are
// looked up.
bool Parse(const std::string& text, LevelContent& level, std::string& error,
           const std::string& folder = ".") {
  return ParseSource(text, "t.txt", folder, level, error);
}

// Uses EXPECT because ASSERT cannot return from a function with a result; after a failed parse the
// error is reported and encoding goes on.
std::string Build(const std::string& text) {
  LevelContent level;
  std::string error;
  EXPECT_TRUE(Parse(text, level, error)) << error;
  return Encode(level);
}

// A std::string keeps a NUL behind its last byte, which could hide a read one past the end.
bool DecodeBytes(const std::string& bytes, LevelContent& level, std::string& reason) {
  // An exact-size heap copy, so a read past the end is a fault a sanitizer sees.
  std::vector<unsigned char> copy(bytes.begin(), bytes.end());
  return Decode(copy.data(), copy.size(), level, reason);
}

class LevelToolTest : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a folder.
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
    char pattern[] = "/tmp/lvltool-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the built binary; returns its exit status with its output in the files given.
  int Tool(const std::string& args, std::string* out = nullptr, std::string* err = nullptr) {
    // Both files are removed again below, so a test that lists the folder sees just what it and
    // the tool left there.
    const std::string o = dir + "/.out", e = dir + "/.err";
    // The arguments are pasted into a shell command without quoting, so a path with a blank in it
    // would be split.
    const int status = std::system((ToolPath() + " " + args + " >" + o + " 2>" + e).c_str());
    if (out) *out = ReadAll(o);
    if (err) *err = ReadAll(e);
    fs::remove(o), fs::remove(e);
    // A shell that did not exit normally gives -1, which no exit status can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string dir;
};

// build, dump, build again: the bytes stay the same and so does the dump.
class RoundTripTest : public testing::TestWithParam<const char*> {};

TEST_P(RoundTripTest, DumpBuildsTheSameBytes) {
  LevelContent level;
  std::string error;
  ASSERT_TRUE(ReadSource(kFixtures + "/" + GetParam(), level, error)) << error;
  const std::string bytes = Encode(level);
  LevelContent decoded;
  ASSERT_TRUE(DecodeBytes(bytes, decoded, error)) << error;
  // The writer sees just what Decode recovered, so whatever is lost on the way into or out of the
  // bytes shows up when the dump is rebuilt.
  const std::string dump = WriteSource(decoded);
  LevelContent rebuilt;
  ASSERT_TRUE(ParseSource(dump, "dump", ".", rebuilt, error)) << error << "\n" << dump;
  // Equal bytes show that the dump carries the whole level; equal text shows that the writer gives
  // the same dump for the same level.
  EXPECT_EQ(Encode(rebuilt), bytes) << dump;
  EXPECT_EQ(WriteSource(rebuilt), dump);
}

INSTANTIATE_TEST_SUITE_P(LevelTool, RoundTripTest, testing::Values("full.txt", "column.txt"));

TEST(LevelToolSource, ReadsEveryFeature) {
  LevelContent level;
  std::string error;
  ASSERT_TRUE(ReadSource(kFixtures + "/full.txt", level, error)) << error;
  EXPECT_FALSE(level.columnMajor);
  EXPECT_EQ(level.Width(), 12);
  EXPECT_EQ(level.Height(), 5);
  EXPECT_FLOAT_EQ(level.tileSize, 20.5f);
  EXPECT_EQ(level.wallColour, 0x303848u);
  EXPECT_EQ(level.thirdColour, 0x0a0b0cu);
  EXPECT_EQ(level.levelScript, "level1.as");
  EXPECT_EQ(level.startX, 1);
  EXPECT_EQ(level.startY, 1);
  EXPECT_EQ(level.startHeading, 1u);
  EXPECT_TRUE(level.IsWall(2, 2));
  EXPECT_FALSE(level.IsWall(1, 2));

  // Board goals in reading order, then the entity lines in order.
  ASSERT_EQ(level.entities.size(), 7u);
  // The first three are the board's goals. The fourth, at 10 1, would stand before 5 3 if it were
  // drawn on the board, so it comes from an entity line.
  const int cells[][2] = {{5, 1}, {5, 3}, {9, 3}, {10, 1}, {6, 2}, {3, 3}, {2, 1}};
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(level.entities[i].x, cells[i][0]) << i;
    EXPECT_EQ(level.entities[i].y, cells[i][1]) << i;
  }
  EXPECT_EQ(level.entities[3].module, "Goal");
  EXPECT_EQ(level.entities[3].heading, 3u);
  const EntityRecord& lock = level.entities[5];
  EXPECT_TRUE(lock.scripted);
  EXPECT_EQ(lock.className, "Lock");
  EXPECT_EQ(lock.heading, 2u);
  // The explicit length 4 is needed because the bytes start and end with NUL, where a plain
  // literal would be cut.
  EXPECT_EQ(std::string(lock.data.begin(), lock.data.begin() + 4), std::string("\0\xff\x10\0", 4));
  // Reading the field as a C string works because the text is shorter than the 32 bytes, so a NUL
  // follows it.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(level.entities[4].data.data())), "01 10 11");
  EXPECT_EQ(level.entities[6].module, "sign one.as");

  ASSERT_EQ(level.files.size(), 5u);
  // Between them the files cover content read from a path, inline text, text without a final
  // newline, an empty file and raw bytes. The last holds NUL, CR LF and values above 0x7f, which
  // must come through unchanged.
  EXPECT_EQ(level.files[0].bytes, ReadAll(kFixtures + "/scripts/lock.as"));
  EXPECT_EQ(level.files[1].bytes, "void OnLoad() {\n  println(\"level one\");\n}\n");
  EXPECT_EQ(level.files[2].bytes, "class Sign : ScriptEntity {}\n// END is no tag here");
  EXPECT_EQ(level.files[3].bytes, "");
  EXPECT_EQ(level.files[4].bytes, std::string("\x00\x01\x02\x0d\x0a\xff\x7f\x80", 8));
}

TEST(LevelToolSource, NamesAndDataAtTheirLimitsFit) {
  // Each name is one character shorter than its field of 48, 72 or 24 bytes, which leaves room for
  // the NUL. The data field has no terminator, so 64 hex digits fill its 32 bytes completely.
  const std::string source = "script " + std::string(47, 's') + "\nrobot program " +
                             std::string(71, 'p') + "\nboard\nR.\nend\nentity script " +
                             std::string(47, 'm') + " class " + std::string(23, 'c') +
                             " at 1 0 data hex " + std::string(64, 'a') + "\nembed " +
                             std::string(47, 'f') + " <<END\nEND\n";
  LevelContent level;
  std::string error;
  ASSERT_TRUE(Parse(source, level, error)) << error;
  LevelContent decoded;
  ASSERT_TRUE(DecodeBytes(Encode(level), decoded, error)) << error;
  EXPECT_EQ(decoded.program, std::string(71, 'p'));
  EXPECT_EQ(decoded.entities[0].className, std::string(23, 'c'));
  // The last byte of the field, so a copy that stops one short is noticed.
  EXPECT_EQ(decoded.entities[0].data[31], 0xaa);
  EXPECT_EQ(decoded.files[0].name, std::string(47, 'f'));
}

// Offsets and bits written out by hand from the format's tables.
TEST(LevelToolPack, FieldsSitAtTheirOffsets) {
  const std::string bytes = Build(
      "tile 20\nlayout column\nfloor #123456\nwall #abcdef\nthird #0a0b0c\nscript s.as\n"
      "robot heading north\nboard\n####\n#RG#\n####\nend\n"
      "entity script lock.as class Lock at 1 1 heading west data hex 0102\n"
      "embed s.as <<END\nvoid OnLoad() {}\nEND\n");
  // The terms are the fixed part, one word for each of the 4 columns, two entity records, one
  // directory entry and the file's content. A record is 5 + 48 + 24 + 32 = 109 bytes: the leading
  // bytes, module, class and data.
  ASSERT_EQ(bytes.size(), 452u);  // 151 + 4*4 + 109*2 + 50 + 17
  EXPECT_EQ(bytes[0], 4);
  // Column-major flag, A = 4 columns, B = 3 rows: 1 | 4 << 1 | 3 << 7.
  EXPECT_EQ(Le(bytes, 1, 2), 0x189u);
  // E = 2, F = 1, floor in bits 14-37, wall in 38-61.
  const std::uint64_t counts = Le(bytes, 3, 8);
  // Both counts have 7 bits, which is where the limit of 127 entities and 127 files comes from.
  EXPECT_EQ(counts & 0x7F, 2u);
  EXPECT_EQ((counts >> 7) & 0x7F, 1u);
  EXPECT_EQ((counts >> 14) & 0xFFFFFF, 0x123456u);
  EXPECT_EQ((counts >> 38) & 0xFFFFFF, 0xabcdefu);
  EXPECT_EQ(static_cast<unsigned char>(bytes[3]), 0x82);  // E | low bit of F
  EXPECT_EQ(Le(bytes, 11, 8), 0x0a0b0cu);
  // 20 is 1.25 * 2^4: exponent 127 + 4 = 131 and fraction .25 give 0x41A00000.
  EXPECT_EQ(Le(bytes, 19, 4), 0x41A00000u);  // 20.0f
  // The fields follow without gaps: 48 bytes of script name end at 71, 8 bytes for the robot at
  // 79, and 72 bytes of program name at 151, where the walls begin.
  EXPECT_EQ(CString(bytes, 23), "s.as");
  // Robot: x 1, y 1, heading 3; the program by default.
  EXPECT_EQ(Le(bytes, 71, 8), 0x030101u);
  EXPECT_EQ(CString(bytes, 79), "BaseProgramming");
  // One word per column, bit y set for a wall.
  EXPECT_EQ(Le(bytes, 151, 4), 7u);
  EXPECT_EQ(Le(bytes, 155, 4), 5u);
  EXPECT_EQ(Le(bytes, 159, 4), 5u);
  EXPECT_EQ(Le(bytes, 163, 4), 7u);
  // The board's goal first: native, at 2 1.
  EXPECT_EQ(bytes.substr(167, 5), std::string("\x00\x02\x01\x00\x00", 5));
  EXPECT_EQ(CString(bytes, 172), "Goal");
  // Then the scripted record.
  const std::size_t lock = 167 + 109;
  // Scripted, at 1 1, heading west, which is 2.
  EXPECT_EQ(bytes.substr(lock, 5), std::string("\x01\x01\x01\x02\x00", 5));
  EXPECT_EQ(CString(bytes, lock + 5), "lock.as");
  EXPECT_EQ(CString(bytes, lock + 53), "Lock");
  // Data shorter than the field is filled up with zeros.
  EXPECT_EQ(bytes.substr(lock + 77, 32), std::string("\x01\x02", 2) + std::string(30, '\0'));
  // Directory entry, then the content.
  EXPECT_EQ(CString(bytes, 385), "s.as");
  EXPECT_EQ(Le(bytes, 385 + 48, 2), 17u);
  EXPECT_EQ(bytes.substr(435), "void OnLoad() {}\n");
}

TEST(LevelToolPack, RowLayoutPutsRowsInWords) {
  const std::string bytes = Build("board\n#..#\n.R..\nend\n");
  // Here the layout flag is 0 and the dimensions change places: A counts the words, now 2 rows,
  // and B the bits used in each, now 4 columns.
  EXPECT_EQ(Le(bytes, 1, 2), 2u << 1 | 4u << 7);
  // Bit x is set for a wall, so "#..#" sets bits 0 and 3.
  EXPECT_EQ(Le(bytes, 151, 4), 0b1001u);
  EXPECT_EQ(Le(bytes, 155, 4), 0u);
  EXPECT_EQ(Le(bytes, 71, 8), 0x0101u);
}

std::string Repeat(const std::string& text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

// `n` empty embedded files, two lines each.
std::string Embeds(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "embed f" + std::to_string(i) + " <<E\nE\n";
  return out;
}

// The message begins with the expected line number; the test puts the source's name in front of
// it.
struct ErrorCase {
  std::string source;
  std::string message;
};

TEST_F(LevelToolTest, BadSourcesNameTheLine) {
  // One byte more than 65535, the largest size the two-byte field can hold.
  WriteAll(dir + "/big.as", std::string(65536, 'x'));
  const std::string board = "board\nR.#\nend\n";
  const ErrorCase cases[] = {
      {"board\n" + std::string(33, '.') + "R\nend\n",
       "1: the 34 by 1 board is 34 cells wide; a row-major level holds at most 32"},
      {"layout column\nboard\nR\n" + Repeat(".\n", 32) + "end\n",
       "2: the 1 by 33 board is 33 rows high; a column-major level holds at most 32"},
      {"board\nR\n" + Repeat(".\n", 63) + "end\n",
       "1: the 1 by 64 board is 64 rows high; a row-major level holds at most 63"},
      {"layout column\nboard\n" + std::string(63, '.') + "R\nend\n",
       "2: the 64 by 1 board is 64 cells wide; a column-major level holds at most 63"},
      {board + Repeat("entity Goal at 1 0\n", 128), "131: more than 127 entities"},
      {"board\n" + std::string(31, 'G') + "R\n" + std::string(32, 'G') + "\nend\n" +
           Repeat("entity Goal at 1 0\n", 65),
       "69: more than 127 entities"},
      {board + Embeds(128), "258: more than 127 embedded files"},
      {board + "entity script " + std::string(48, 'm') + " class C at 0 0\n",
       "4: module name is 48 characters; at most 47 fit"},
      {board + "entity script m.as class " + std::string(24, 'c') + " at 0 0\n",
       "4: class name is 24 characters; at most 23 fit"},
      {board + "embed " + std::string(48, 'f') + " <<END\nEND\n",
       "4: file name is 48 characters; at most 47 fit"},
      {"robot program " + std::string(72, 'p') + "\n" + board,
       "1: program name is 72 characters; at most 71 fit"},
      {"script " + std::string(48, 's') + "\n" + board,
       "1: level script name is 48 characters; at most 47 fit"},
      {board + "entity script m.as class C at 0 0 data \"" + std::string(33, 'd') + "\"\n",
       "4: data is 33 bytes; at most 32 fit"},
      {board + "entity script m.as class C at 0 0 data hex " + std::string(66, '0') + "\n",
       "4: data is 33 bytes; at most 32 fit"},
      {board + "entity goal at 1 0\n",
       "4: unknown entity kind 'goal': the native kind is Goal; a scripted entity is "
       "'entity script MODULE class CLASS'"},
      {board + "embed a.as from missing.as\n", "4: cannot read '" + dir + "/missing.as'"},
      {board + "embed big.as from big.as\n",
       "4: embedded file 'big.as' is 65536 bytes; at most 65535 fit"},
      {board + "embed big.as hex <<END\n" + std::string(2 * 65536, 'a') + "\nEND\n",
       "4: embedded file 'big.as' is 65536 bytes; at most 65535 fit"},
      {"board\nR..\n..\nend\n", "3: board row is 2 cells long; the first row is 3"},
      {"board\n...\nend\n", "1: no start cell: the board has no R and there is no 'robot at X Y'"},
      {"board\nR..\n..R\nend\n", "3: second R on the board (the first is at 0 0)"},
      {"title Maze\n" + board, "1: unknown keyword 'title'"},
      {"floor #12345\n" + board, "1: bad colour '#12345': write #rrggbb"},
      {"wall red\n" + board, "1: bad colour 'red': write #rrggbb"},
      {"third #12345g\n" + board, "1: bad colour '#12345g': write #rrggbb"},
      {"robot at 2 0\nboard\n..#\nend\n", "1: the robot starts on a wall at 2 0"},
      {board + "entity Goal at 2 0\n", "4: a Goal on a wall at 2 0"},
      // Beyond the table above: the other ways a source goes wrong.
      {"tile 32\ntile 20\n" + board, "2: 'tile' given twice (first on line 1)"},
      {"tile -1\n" + board, "1: bad tile size '-1': a positive number of world units per cell"},
      {"layout diagonal\n" + board, "1: layout is 'row' or 'column', not 'diagonal'"},
      {"robot heading up\n" + board, "1: bad heading 'up': 0-3 or east, south, west, north"},
      {"robot at 1 0\n" + board,
       "1: the start cell is given twice: 'robot at' and the R on line 3"},
      {board + "entity Goal at 3 0\n", "4: cell 3 0 is outside the 3 by 1 board"},
      {board + "entity Goal at 256 0\n", "4: bad cell number '256': 0-255"},
      {board + "entity Goal\n", "4: an entity needs 'at X Y'"},
      {board + "entity Goal at 1 0 class X\n", "4: a native entity takes no class or data"},
      {board + "entity script m.as at 1 0\n", "4: a scripted entity needs 'class NAME'"},
      {board + "entity script m.as class C at 1 0 at 1 0\n", "4: 'at' given twice"},
      {board + "entity script m.as class C at 1 0 data \"a\\q\"\n",
       "4: bad escape '\\q' in a string"},
      {board + "entity script \"m.as class C at 1 0\n", "4: unterminated string"},
      {board + "entity script m.as class C at 1 0 data hex 0g\n", "4: bad hex digit 'g'"},
      {board + "embed A.as <<END\nEND\nembed a.as <<END\nEND\n",
       "6: file 'a.as' embedded twice (first on line 4)"},
      {board + "embed a.as <<END\nvoid f() {}\n", "4: no 'END' line closes the embedded file"},
      {board + "embed a.as\n", "4: expected 'from PATH', '<<TAG' or 'hex <<TAG' after 'a.as'"},
      {board + "embed \"\" <<END\nEND\n", "4: empty file name"},
      {board + "embed \"a\\0b\" <<END\nEND\n", "4: a file name cannot hold a NUL byte"},
      {"board\nR.x\nend\n", "2: unknown board character 'x': # wall, . floor, R robot, G goal"},
      {"board\nR..\n\nend\n", "3: empty board row (a board ends with 'end')"},
      {"board\nR..\n", "1: board without an 'end' line"},
      {"board\nend\n", "1: board without rows"},
      {"tile 32\n", "1: no board"},
      {board + "tile 32 extra\n", "4: unexpected 'extra'"},
  };
  for (const ErrorCase& c : cases) {
    LevelContent level;
    std::string error;
    EXPECT_FALSE(Parse(c.source, level, error, dir)) << c.message;
    // The whole text is compared, so a change of wording in the parser needs the same change in
    // the table.
    EXPECT_EQ(error, "t.txt:" + c.message);
  }
}

TEST(LevelToolSource, CommentsAndColoursShareTheHash) {
  LevelContent level;
  std::string error;
  // The same character opens a comment at the start of a line and behind a value, begins a colour
  // after `floor`, and is a wall inside the board.
  ASSERT_TRUE(
      Parse("#comment\n  # indented\nfloor #00ff00 # green\n"
            "board # the board\n#R#\nend # done\n",
            level, error))
      << error;
  EXPECT_EQ(level.floorColour, 0x00ff00u);
}

TEST_F(LevelToolTest, BuildFailureWritesNothing) {
  WriteAll(dir + "/bad.txt", "board\nR\n");
  WriteAll(dir + "/old.lvl", "old");
  std::string err;
  // Wrong usage gives status 2, a source that does not build gives 1.
  EXPECT_EQ(Tool(dir + "/bad.txt -o " + dir + "/new.lvl", nullptr, &err), 2) << err;  // no verb
  EXPECT_EQ(Tool("build " + dir + "/bad.txt -o " + dir + "/new.lvl", nullptr, &err), 1);
  EXPECT_EQ(err, dir + "/bad.txt:1: board without an 'end' line\n");
  EXPECT_EQ(Tool("build " + dir + "/bad.txt -o " + dir + "/old.lvl"), 1);
  // The failed build must leave an earlier output as it was, not empty it first.
  EXPECT_EQ(ReadAll(dir + "/old.lvl"), "old");
  std::vector<std::string> left;
  // The listing also shows that no half-written or temporary file is left. It is sorted because
  // directory_iterator promises no order.
  for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"bad.txt", "old.lvl"}));
}

TEST_F(LevelToolTest, BinaryRoundTripsInlineAndThroughAFolder) {
  const std::string lvl = dir + "/full.lvl";
  ASSERT_EQ(Tool("build " + kFixtures + "/full.txt -o " + lvl), 0);
  std::string dump, err;
  ASSERT_EQ(Tool("dump " + lvl, &dump, &err), 0) << err;
  // An empty error stream matters: a dump that cannot be rebuilt exactly announces that there,
  // with status 0.
  EXPECT_EQ(err, "");
  WriteAll(dir + "/dump.txt", dump);
  ASSERT_EQ(Tool("build " + dir + "/dump.txt -o " + dir + "/again.lvl"), 0);
  EXPECT_EQ(ReadAll(dir + "/again.lvl"), ReadAll(lvl));

  std::string listed;
  // With -d the dump becomes a folder: the embedded files are written under their own names next
  // to a source called after the level, and the paths are listed on standard output.
  ASSERT_EQ(Tool("dump " + lvl + " -d " + dir + "/src", &listed, &err), 0) << err;
  EXPECT_NE(listed.find(dir + "/src/full.txt\n"), std::string::npos) << listed;
  EXPECT_EQ(ReadAll(dir + "/src/lock.as"), ReadAll(kFixtures + "/scripts/lock.as"));
  EXPECT_EQ(ReadAll(dir + "/src/sign one.as"),
            "class Sign : ScriptEntity {}\n// END is no tag here");
  // In the folder form the source refers to a file by path and does not carry its text inline.
  EXPECT_NE(ReadAll(dir + "/src/full.txt").find("embed lock.as from lock.as\n"), std::string::npos);
  ASSERT_EQ(Tool("build " + dir + "/src/full.txt -o " + dir + "/folder.lvl", nullptr, &err), 0)
      << err;
  // Both ways back, inline and through the folder, must end in the same bytes as the first build.
  EXPECT_EQ(ReadAll(dir + "/folder.lvl"), ReadAll(lvl));

  // A second extraction into the same folder overwrites nothing.
  WriteAll(dir + "/src/lock.as", "edited");
  EXPECT_EQ(Tool("dump " + lvl + " -d " + dir + "/src", nullptr, &err), 1);
  EXPECT_NE(err.find(": exists; not overwritten"), std::string::npos) << err;
  EXPECT_EQ(ReadAll(dir + "/src/lock.as"), "edited");
}

TEST_F(LevelToolTest, DumpOfABadFileSaysWhy) {
  const std::string good = Build("board\nR\nend\n");
  // Just the version byte differs from a good file, so nothing else can be the cause of the
  // refusal.
  WriteAll(dir + "/v3.lvl", std::string(1, '\3') + good.substr(1));
  std::string out, err;
  EXPECT_EQ(Tool("dump " + dir + "/v3.lvl", &out, &err), 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, dir + "/v3.lvl: not a level: not a level file of version 4\n");
}

// Puts `text` in a text field without its NUL.
std::string Unterminated(std::string bytes, std::size_t at, std::size_t width) {
  // Fills the whole field and keeps the length, so nothing behind it moves.
  bytes.replace(at, width, std::string(width, 'n'));
  return bytes;
}

TEST(LevelToolPack, DecodeRefusesWhatTheGameRefuses) {
  const std::string good = Build(
      "script s.as\nboard\nRG\nend\nentity script m.as class C at 0 0\n"
      "embed s.as <<END\nabc\nEND\n");
  // The board is one row, thus one wall word, and its goal is the first record at 155. The
  // scripted record follows at 264, the directory entry at 373, and 50 + 4 bytes more end the file
  // at 427.
  const std::size_t lock = 151 + 4 + 109;
  const std::size_t entry = lock + 109;
  // The smallest size this header allows is 151 + 4 + 127 * 109 + 50 = 14048, the number in the
  // expected message.
  std::string manyEntities = good;
  manyEntities[3] = '\xff';  // E = 127, F still 1
  std::string wide = good;
  wide[1] = '\x82';  // A = 1, B = 33: 1 << 1 | 33 << 7
  wide[2] = '\x10';
  std::string zeroTile = good;
  zeroTile.replace(19, 4, std::string(4, '\0'));
  std::string nanTile = good;
  // These bytes are 0x7fc00000, a NaN. It compares false with everything, so a test for "not above
  // zero" has to be written in a way that catches it.
  nanTile.replace(19, 4, std::string("\x00\x00\xc0\x7f", 4));
  // Records and files are counted from 1 in the messages. Cutting the last byte leaves 3 of the 4
  // bytes of "abc" and its newline.
  const struct {
    std::string bytes;
    std::string reason;
  } cases[] = {
      {good.substr(0, 70), "too short for a level file"},
      {"\x03" + good.substr(1), "not a level file of version 4"},
      {manyEntities,
       "its header announces 1 wall words, 127 entities and 1 embedded files, which take at "
       "least 14048 bytes; it has 427"},
      {good.substr(0, good.size() - 1),
       "embedded file 's.as' is cut short: 4 bytes announced, 3 left"},
      {wide, "its board is 33 cells along the bit dimension; a wall word holds 32"},
      {zeroTile, "its tile size is not a positive number"},
      {nanTile, "its tile size is not a positive number"},
      {Unterminated(good, 23, 48), "the level script name has no NUL within its 48 bytes"},
      {Unterminated(good, 79, 72), "the robot's program name has no NUL within its 72 bytes"},
      {Unterminated(good, 155 + 5, 48), "entity record 1's kind has no NUL within its 48 bytes"},
      {Unterminated(good, lock + 53, 24), "entity record 2's class has no NUL within its 24 bytes"},
      {Unterminated(good, entry, 48), "embedded file 1's name has no NUL within its 48 bytes"},
  };
  // The offsets above and the sizes in the messages hold for this sample alone; a change to it
  // fails here first.
  ASSERT_EQ(good.size(), 427u);
  for (const auto& c : cases) {
    LevelContent level;
    std::string reason;
    EXPECT_FALSE(DecodeBytes(c.bytes, level, reason)) << c.reason;
    EXPECT_EQ(reason, c.reason);
  }
  // A native record's class field is not read: no NUL there is no fault.
  LevelContent level;
  std::string reason;
  EXPECT_TRUE(DecodeBytes(Unterminated(good, 155 + 53, 24), level, reason)) << reason;
  // Every cut of a good file is refused, none read past its end.
  for (std::size_t size = 0; size < good.size(); ++size)
    EXPECT_FALSE(DecodeBytes(good.substr(0, size), level, reason)) << size;
}

// Levels the source writer has to work at: names to quote, files that are not plain text,
// goals that cannot be drawn on the board, a start cell off the board's floor.
TEST(LevelToolText, AwkwardLevelsRoundTrip) {
  LevelContent level;
  level.columnMajor = true;
  // One word per column, bit y for a wall: column 0 is wall in both rows, column 1 in row 0 and
  // column 2 nowhere.
  level.walls = {0b11, 0b01, 0b00};
  level.otherDimension = 2;
  // 0.1 has no exact binary form, so the writer must print enough digits to get the same float
  // back.
  level.tileSize = 0.1f;
  // Unquoted, the leading '#' would be read as a comment and the blank would split the name. The
  // program name adds "<<" and quotes of its own.
  level.levelScript = "#level script.as";
  level.program = "<<odd \"program\"";
  level.startX = 2;
  level.startY = 1;
  level.startHeading = 3;
  EntityRecord goal;
  goal.module = "Goal";
  goal.x = 2;
  goal.y = 0;
  EntityRecord turned = goal;
  turned.heading = 1;
  EntityRecord earlier = goal;
  earlier.x = 1;
  earlier.y = 1;
  EntityRecord onRobot = goal;
  onRobot.x = 2;
  onRobot.y = 1;
  EntityRecord lower = goal;
  lower.module = "script";  // an unknown native kind still dumps
  EntityRecord scripted;
  scripted.scripted = true;
  scripted.module = "a b.as";
  scripted.className = "K";
  // A quote and a backslash, the two characters that have to be escaped inside a quoted string.
  scripted.data[0] = '"';
  scripted.data[1] = '\\';
  // Of the goals only the first can be drawn. `turned` has a heading, which a G cannot show;
  // `earlier` follows it in the list, and board goals come before entity lines, so drawing it
  // would change the order; `onRobot` shares its cell with the R.
  level.entities = {goal, turned, earlier, onRobot, scripted};
  // "\r\n" and a NUL must survive, a file holding the lines END and END2 needs another closing
  // tag, and the last one has a tab in its name and no final newline.
  level.files = {{"crlf.as", "a\r\nb\r\n"},
                 {"tags.as", "END\nEND2\n"},
                 {"nl.as", "\n"},
                 {"bin", std::string("\0\x01", 2)},
                 {"tab\tname", "x\ty"}};

  const std::string text = WriteSource(level);
  LevelContent again;
  std::string error;
  ASSERT_TRUE(ParseSource(text, "dump", ".", again, error)) << error << "\n" << text;
  EXPECT_EQ(Encode(again), Encode(level)) << text;
  // Row 0 has the two walls and the drawn goal; row 1 shows plain floor at 1 1, where the undrawn
  // goal stands.
  EXPECT_NE(text.find("board\n##G\n#.R\nend\n"), std::string::npos) << text;

  // A start cell on a wall cannot be built: the dump says so rather than failing later.
  level.entities.push_back(lower);
  // Column 0 is wall in row 0, so this puts the start on a wall.
  level.startY = 0;
  level.startX = 0;
  const std::string path = testing::TempDir() + "awkward.lvl";
  WriteAll(path, Encode(level));
  std::ostringstream out, err;
  // Runs the tool inside the test process. The dump still succeeds with status 0, and the problem
  // goes to the error stream as a note.
  EXPECT_EQ(lvltool::Run({"dump", path}, out, err), 0);
  EXPECT_NE(err.str().find(path + ": note: this dump does not build again: dump:"),
            std::string::npos)
      << err.str();
  fs::remove(path);
}

TEST(LevelToolText, DumpNotesBitsTheSourceCannotSay) {
  std::string bytes = Build("board\nR\nend\n");
  // Bit 5 of the second header byte is bit 8 + 5 = 13, just above the six bits of B. The source
  // language has no word for it, so a rebuild would clear it.
  bytes[2] |= 0x20;  // header bit 13, reserved
  const std::string path = testing::TempDir() + "reserved.lvl";
  WriteAll(path, bytes);
  std::ostringstream out, err;
  EXPECT_EQ(lvltool::Run({"dump", path}, out, err), 0);
  EXPECT_NE(err.str().find(path + ": note: a build of this dump differs"), std::string::npos);
  // The note does not replace the dump, which is printed as usual.
  EXPECT_NE(out.str().find("board\nR\nend\n"), std::string::npos);
  fs::remove(path);
}

}  // namespace

// The tool never replaces what a level is built from, whatever name the output is given,
// and reads only plain files within the format's size.
TEST_F(LevelToolTest, RefusesToDestroyItsInputsAndReadsOnlyPlainFiles) {
  const std::string source =
      "tile 64\nrobot heading east\nboard\n#####\n#R.G#\n#####\nend\n"
      "embed sign.as from sign.as\n";
  WriteAll(dir + "/lev.txt", source);
  WriteAll(dir + "/sign.as", "class Sign {}\n");
  // The second case spells the same file differently, so comparing path strings would miss it. The
  // third names a file the source merely embeds.
  const struct {
    std::string output;
    std::string said;
  } cases[] = {
      {dir + "/lev.txt", "is the source; not written"},
      {dir + "/./lev.txt", "is the source; not written"},
      {dir + "/sign.as", "is a file the source embeds; not written"},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_EQ(Tool("build " + dir + "/lev.txt -o " + c.output, nullptr, &err), 1) << c.output;
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
  }
  // Both inputs must still have their first content after the three refused builds.
  EXPECT_EQ(ReadAll(dir + "/lev.txt"), source);
  EXPECT_EQ(ReadAll(dir + "/sign.as"), "class Sign {}\n");

  // A pipe is neither written over nor read (either would wait for ever).
  const std::string fifo = dir + "/pipe";
  // Opening a pipe blocks until the other end is opened, so the tool has to look at the kind of
  // file before it opens it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string err;
  EXPECT_EQ(Tool("build " + dir + "/lev.txt -o " + fifo, nullptr, &err), 1);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(Tool("dump " + fifo, nullptr, &err), 1);
  EXPECT_EQ(err, fifo + ": cannot read\n");
  // /dev/zero has no end, so reading it whole would never finish.
  EXPECT_EQ(Tool("dump /dev/zero", nullptr, &err), 1);
  EXPECT_EQ(err, "/dev/zero: cannot read\n");
}
