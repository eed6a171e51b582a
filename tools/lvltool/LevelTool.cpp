/*
 * Turns level source text into packed level bytes and back, as a command line tool. Run checks the
 * words, picks the command and returns its exit status, 2 for a bad command line. Build reads and
 * encodes a source, then refuses an output that is one of its own inputs. Dump decodes a packed
 * file, builds its own text again in memory to compare the bytes, and then prints the text or
 * spreads it over a folder. Messages go to `err`, so `out` carries only the results.
 */
#include "tools/lvltool/LevelTool.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/PlainFile.h"
#include "level_format/LevelFormat.h"
#include "level_source/LevelFile.h"
#include "level_source/LevelPack.h"
#include "level_source/LevelSource.h"
#include "level_source/LevelText.h"

namespace lvltool {

namespace fs = std::filesystem;
using namespace level_source;

// A raw string: backslashes print as typed, and the first closing parenthesis followed directly by
// a double quote would end it, so no example in the text may contain that pair.
const char* const kUsage = R"(usage: lvltool build SOURCE -o FILE.lvl
       lvltool dump FILE.lvl [-d DIR]

build  Compiles a level source into a packed level. An error is reported as
       SOURCE:LINE: message, and then no file is written.
dump   Prints the level as source on standard output; building that source
       gives the same bytes. Embedded text files are written inline, other
       files in hex. With -d DIR it writes the source to DIR/NAME.txt (NAME
       from FILE.lvl) and each embedded file to DIR under its own name,
       referenced with 'from'; it never overwrites a file.

Level source, one statement per line. A '#' that begins a line, or is followed
by a blank, begins a comment. Names with blanks or quotes go in double quotes,
with the escapes \\ \" \n \t \r \0 \xHH. Headings are 0-3 or east, south, west,
north: quarter turns clockwise from east (+x; y points down).

  tile 32                  world units per cell (default 32)
  layout row               row (default): at most 32 columns and 63 rows;
                           column: at most 63 columns and 32 rows
  floor #d8d0c0            colours, #rrggbb (defaults: floor #ffffff,
  wall #303848             wall #000000, third #000000)
  third #000000
  script tutorial1.as      level script module; its OnLoad runs at load
  robot heading east program BaseProgramming
                           also 'at X Y' when the board has no R
  board                    rows are y, columns x: # wall, . floor,
  #########                R the robot's start, G a goal; the board's
  #R.....G#                goals come first, in reading order, then
  #########                the entity lines in order
  end
  entity Goal at 7 1 heading east
  entity script lock.as class Lock at 4 1 heading north data "3 01 10"
                           data: a string or 'hex 0a0b..', at most 32 bytes
  embed lock.as from scripts/lock.as
                           a path from the source's own folder
  embed tutorial1.as <<END
  void OnLoad() { println("hi"); }
  END                      the lines up to one that is exactly the tag,
                           each with its newline; write '<<END no-newline'
                           when the last line has none
  embed icon.png hex <<END
  89504e470d0a1a0a
  END                      bytes in hex digits

A scripted entity's module is loaded from the embedded file of that name, or
else from disk. Only the native kind Goal exists.
)";

namespace {

// Only a plain file no larger than any level: a pipe would never end, and a device of
// zeros would fill the memory.
bool ReadFile(const std::string& path, std::string& bytes) {
  return ReadPlainFile(path, LevelFormat::kLargestUsefulSize, bytes);
}

// Whether the two names are one file (compared by device and inode, whatever the names).
bool SameFile(const std::string& a, const std::string& b) {
  // A path that cannot be examined makes the answer false, so an output that does not exist yet
  // matches no input. stat follows symbolic links, so a link to the source counts as the source.
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool SameName(const std::string& a, const std::string& b) {
  // The form of std::equal with both ends given is false for different lengths. Taking unsigned
  // char matters, as tolower is undefined for negative values other than EOF.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

// A name that is safe to write as a file of its own inside the folder.
bool IsPlainFileName(const std::string& name) {
  // Bytes of 0x80 and above pass because they are compared unsigned; as signed chars they would be
  // negative and fall under the 0x20 test.
  return !name.empty() && name != "." && name != ".." &&
         std::none_of(name.begin(), name.end(), [](unsigned char c) {
           return c == '/' || c == '\\' || c < 0x20 || c == 0x7F;
         });
}

int Build(const std::string& source, const std::string& output, std::ostream& err) {
  LevelContent level;
  std::string error;
  std::vector<std::string> inputs;
  if (!ReadSource(source, level, error, &inputs)) {
    err << error << "\n";
    return 1;
  }
  // The output must not replace what the level was built from.
  inputs.push_back(source);
  for (const std::string& input : inputs) {
    if (SameFile(output, input)) {
      err << output << ": is " << (input == source ? "the source" : "a file the source embeds")
          << "; not written\n";
      return 1;
    }
  }
  // Reached only once the source has been read and no input matched, so an earlier error leaves
  // the output as it was.
  if (!WriteFileSafely(output, Encode(level), true, error)) {
    err << error << "\n";
    return 1;
  }
  return 0;
}

int Dump(const std::string& file, const std::string& dir, std::ostream& out, std::ostream& err) {
  std::string bytes, reason;
  LevelContent level;
  if (!ReadFile(file, bytes)) {
    err << file << ": cannot read\n";
    return 1;
  }
  if (!Decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), level, reason)) {
    err << file << ": not a level: " << reason << "\n";
    return 1;
  }

  // Rebuilding the dump tells whether the file holds anything the text cannot say.
  const std::string inline_source = WriteSource(level);
  LevelContent again;
  std::string error;
  // Both outcomes are notes only: the dump goes on and the exit status can still be 0.
  if (!ParseSource(inline_source, "dump", ".", again, error))
    err << file << ": note: this dump does not build again: " << error << "\n";
  else if (Encode(again) != bytes)
    err << file
        << ": note: a build of this dump differs from the file, which holds bits the "
           "source cannot say (reserved bits, bytes after a name's end, the unused "
           "fields of native records, or bytes after the embedded files)\n";

  if (dir.empty()) {
    out << inline_source;
    return 0;
  }

  std::string stem = fs::path(file).stem().string();
  const std::string sourceName = (stem.empty() ? "level" : stem) + ".txt";
  // Runs parallel to level.files; an empty entry means the file stays inline in the source.
  std::vector<std::string> fromPaths(level.files.size());
  // Starting with the source's own name keeps an embedded file from claiming it. For maze.lvl with
  // files Maze.txt, a.as and A.as, only a.as gets a path: Maze.txt matches maze.txt and A.as
  // matches a.as, ignoring case.
  std::vector<std::string> taken{sourceName};
  for (std::size_t i = 0; i < level.files.size(); ++i) {
    const std::string& name = level.files[i].name;
    const bool free = std::none_of(taken.begin(), taken.end(),
                                   [&](const std::string& t) { return SameName(t, name); });
    // Other names stay inline in the source.
    if (!IsPlainFileName(name) || !free) continue;
    fromPaths[i] = name;
    taken.push_back(name);
  }
  std::error_code ec;
  // A folder that already exists is no error here.
  fs::create_directories(dir, ec);
  if (ec) {
    err << dir << ": cannot create: " << ec.message() << "\n";
    return 1;
  }
  const fs::path folder(dir);
  // Every name is checked before the first write, so a clash leaves the folder without a partial
  // dump. symlink_status does not follow links, so even a dangling link counts as existing.
  for (const std::string& name : taken) {
    if (fs::exists(fs::symlink_status(folder / name, ec))) {
      err << (folder / name).string() << ": exists; not overwritten\n";
      return 1;
    }
  }
  for (std::size_t i = 0; i < level.files.size(); ++i) {
    if (fromPaths[i].empty()) continue;
    const std::string path = (folder / fromPaths[i]).string();
    if (!WriteFileSafely(path, level.files[i].bytes, false, error)) {
      err << error << "\n";
      return 1;
    }
    out << path << "\n";
  }
  const std::string sourcePath = (folder / sourceName).string();
  // Written last, so the source appears only after the files it refers to. The paths are bare
  // names, which resolve because a source's paths start in its own folder.
  if (!WriteFileSafely(sourcePath, WriteSource(level, fromPaths), false, error)) {
    err << error << "\n";
    return 1;
  }
  out << sourcePath << "\n";
  return 0;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (!args.empty() && (args[0] == "help" || args[0] == "-h" || args[0] == "--help")) {
    out << kUsage;
    return 0;
  }
  const std::string command = args.empty() ? "" : args[0];
  // An unknown command gets -d too, which does no harm since `ok` is already false.
  const std::string flag = command == "build" ? "-o" : "-d";
  std::string input, option;
  bool ok = command == "build" || command == "dump";
  for (std::size_t i = 1; ok && i < args.size(); ++i) {
    // For `build a.txt -o a.lvl`, a.txt becomes the input, then -o takes a.lvl and the extra step
    // skips it. A repeated flag, or one with nothing after it, falls through to the next branch
    // and is refused for its dash. An input beginning with a dash is refused as well, so it has to
    // be given as ./-name.
    if (args[i] == flag && i + 1 < args.size() && option.empty())
      option = args[++i];
    else if (args[i].empty() || args[i][0] == '-' || !input.empty())
      ok = false;
    else
      input = args[i];
  }
  // Only build needs its option; a dump without a folder prints to `out`.
  if (!ok || input.empty() || (command == "build" && option.empty())) {
    err << kUsage;
    return 2;
  }
  return command == "build" ? Build(input, option, err) : Dump(input, option, out, err);
}

}  // namespace lvltool
