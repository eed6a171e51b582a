/*
 * Reads the text form of a level and builds a LevelContent, or reports the line at fault. Parser
 * splits the text into lines, Run tokenizes them one by one, and Line passes each to the code for
 * its keyword; Board and HereDocument read on from the shared next_ and leave it after the lines
 * they used. Settings go straight into level_, while board rows, the robot's cell and entities
 * wait for Finish, since they depend on the layout and board size, which may come later in the
 * text. ParseSource turns a LineError into a return value, and ReadSource adds reading the file
 * and finding the folder for relative paths.
 */
#include "level_source/LevelSource.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "base/PlainFile.h"
#include "level_source/SourceWords.h"

namespace level_source {

namespace fs = std::filesystem;
namespace F = LevelFormat;

namespace {

struct Cell {
  int x = -1;
  int y = -1;
  int line = 0;
};

// The line stays with the record because its cell can be checked only once the board is known,
// long after the line was read.
struct PlacedEntity {
  EntityRecord record;
  int line;
};

// Good for a single Run: that resets next_ but not the settings, rows and entities gathered so
// far.
class Parser {
 public:
  Parser(const std::string& text, std::string folder, std::vector<std::string>* embedded)
      : folder_(std::move(folder)), embeddedPaths_(embedded) {
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      // A last line without a newline still counts, and a closing newline adds no empty line:
      // "a\nb" and "a\nb\n" both give two lines.
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      // Windows line ends are cut here for the whole text, so here-documents hold plain newlines
      // whatever the source used.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines_.push_back(std::move(line));
      start = end + 1;
    }
  }

  // next_ moves past a line before that line is handled, so Board and HereDocument find it on the
  // first line after their keyword. Its value after the increment is also the 1-based number used
  // in messages.
  LevelContent Run() {
    for (next_ = 0; next_ < lines_.size();) {
      const int number = static_cast<int>(++next_);
      std::vector<Token> tokens;
      try {
        tokens = Tokenize(lines_[number - 1]);
      } catch (const std::invalid_argument& e) {
        throw LineError{number, e.what()};
      }
      if (tokens.empty()) continue;
      Args args(tokens, number);
      Line(tokens.front(), args);
    }
    return Finish();
  }

 private:
  // emplace leaves an existing entry alone, so on a repeat it->second is still the line of the
  // first use.
  void Once(const Args& args, const std::string& keyword) {
    const auto [it, fresh] = seen_.emplace(keyword, args.line());
    if (!fresh)
      args.Fail(Quote(keyword) + " given twice (first on line " + std::to_string(it->second) + ")");
  }

  // A quoted keyword becomes an empty string and so ends up as unknown. Entity and embed lines
  // return before Once because they may occur many times.
  void Line(const Token& keyword, Args& args) {
    const std::string k = keyword.quoted ? std::string() : keyword.text;
    if (k == "entity") return Entity(args);
    if (k == "embed") return Embed(args);
    // The last branch below takes 'board' without testing for it, so a new setting needs both a
    // place in this list and a branch of its own before that one.
    if (k != "tile" && k != "layout" && k != "floor" && k != "wall" && k != "third" &&
        k != "script" && k != "robot" && k != "board")
      args.Fail("unknown keyword " + Quote(keyword.text));
    Once(args, k);
    if (k == "tile") {
      const std::string& t = args.Next("a tile size").text;
      float size = 0;
      // from_chars ignores the locale and stops at the first character it cannot use, so the end
      // is compared too: "32px" is refused. It also accepts "inf" and "nan", hence isfinite.
      const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), size);
      if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(size) || size <= 0)
        args.Fail("bad tile size " + Quote(t) + ": a positive number of world units per cell");
      level_.tileSize = size;
    } else if (k == "layout") {
      const std::string& t = args.Next("'row' or 'column'").text;
      if (t != "row" && t != "column") args.Fail("layout is 'row' or 'column', not " + Quote(t));
      // Just noted here; the rows are turned into wall words in Finish, so the layout may follow
      // the board.
      level_.columnMajor = t == "column";
    } else if (k == "floor") {
      level_.floorColour = ParseColour(args, args.Next("a colour"));
    } else if (k == "wall") {
      level_.wallColour = ParseColour(args, args.Next("a colour"));
    } else if (k == "third") {
      level_.thirdColour = ParseColour(args, args.Next("a colour"));
    } else if (k == "script") {
      level_.levelScript =
          CheckName(args, args.Next("a module name"), F::kLevelScript, "level script name");
    } else if (k == "robot") {
      Robot(args);
    } else {
      Board(args);
    }
    args.End();
  }

  // The clauses may come in any order, each at most once. Without 'at', robotAt_.line stays 0 and
  // the start cell has to come from an R on the board.
  void Robot(Args& args) {
    std::map<std::string, bool> clauses;
    while (!args.Done()) {
      const std::string clause = args.Clause();
      // Looking up a clause not yet seen creates it as false; it turns true at the bottom of the
      // loop, once its values have been read.
      if (clauses[clause]) args.Fail(Quote(clause) + " given twice");
      if (args.Take("at")) {
        robotAt_.x = ParseCell(args, args.Next("a cell x"));
        robotAt_.y = ParseCell(args, args.Next("a cell y"));
        robotAt_.line = args.line();
      } else if (args.Take("heading")) {
        level_.startHeading = ParseHeading(args, args.Next("a heading"));
      } else if (args.Take("program")) {
        level_.program =
            CheckName(args, args.Next("a program name"), F::kProgramName, "program name");
      } else {
        args.Fail("unexpected " + Quote(args.Peek().text) +
                  ": the robot takes at, heading, program");
      }
      clauses[clause] = true;
    }
  }

  // Collects rows up to 'end' and leaves next_ on the line after it. Characters and equal row
  // lengths are checked here; the size limits and the number of Rs wait for Finish, as the limits
  // depend on the layout.
  void Board(const Args& args) {
    boardLine_ = args.line();
    for (; next_ < lines_.size(); ++next_) {
      const int number = static_cast<int>(next_ + 1);
      const std::string& raw = lines_[next_];
      const std::size_t first = raw.find_first_not_of(" \t");
      const std::size_t last = raw.find_last_not_of(" \t");
      // Blanks at both ends are dropped, so a board may be indented and row lengths count cells
      // only.
      const std::string row = first == std::string::npos ? "" : raw.substr(first, last - first + 1);
      // Only 'end' alone or followed by a blank closes the board; "endless" goes on to the
      // character check and fails there.
      if (row.compare(0, 3, "end") == 0 && (row.size() == 3 || IsBlank(row[3]))) {
        std::vector<Token> rest;
        try {
          rest = Tokenize(row);
        } catch (const std::invalid_argument& e) {
          throw LineError{number, e.what()};
        }
        Args(rest, number).End();
        ++next_;
        if (rows_.empty()) args.Fail("board without rows");
        return;
      }
      if (row.empty()) throw LineError{number, "empty board row (a board ends with 'end')"};
      for (char c : row)
        if (c != '#' && c != '.' && c != 'R' && c != 'G')
          throw LineError{number, "unknown board character " + Quote(std::string(1, c)) +
                                      ": # wall, . floor, R robot, G goal"};
      if (!rows_.empty() && row.size() != rows_.front().size())
        throw LineError{number, "board row is " + std::to_string(row.size()) +
                                    " cells long; the first row is " +
                                    std::to_string(rows_.front().size())};
      // rows_ and rowLines_ grow together, so rowLines_[y] is the source line of rows_[y].
      rows_.push_back(row);
      rowLines_.push_back(number);
    }
    // The text ran out. The fault goes to the line that opened the board, through the Args of that
    // line.
    args.Fail("board without an 'end' line");
  }

  // Reads one entity line into a record. Whether its cell lies on the board, and whether a Goal
  // stands on a wall, is left to Finish.
  void Entity(Args& args) {
    PlacedEntity placed{EntityRecord(), args.line()};
    EntityRecord& e = placed.record;
    const Token& kind = args.Next("an entity kind or 'script'");
    // A quoted "script" is not the keyword; it falls through to the native kinds and is refused as
    // unknown.
    e.scripted = !kind.quoted && kind.text == "script";
    if (e.scripted) {
      e.module = CheckName(args, args.Next("a module name"), F::kEntityModule, "module name");
    } else if (kind.text != "Goal") {
      args.Fail(
          "unknown entity kind " + Quote(kind.text) +
          ": the native kind is Goal; a scripted entity is 'entity script MODULE class CLASS'");
    } else {
      e.module = kind.text;
    }
    std::map<std::string, bool> clauses;
    while (!args.Done()) {
      const std::string clause = args.Clause();
      if (clauses[clause]) args.Fail(Quote(clause) + " given twice");
      if (args.Take("at")) {
        e.x = static_cast<std::uint8_t>(ParseCell(args, args.Next("a cell x")));
        e.y = static_cast<std::uint8_t>(ParseCell(args, args.Next("a cell y")));
      } else if (args.Take("heading")) {
        e.heading = ParseHeading(args, args.Next("a heading"));
      } else if (args.Take("class") || args.Take("data")) {
        if (!e.scripted) args.Fail("a native entity takes no class or data");
        // Either word has been taken by now, so `clause` is what tells them apart.
        if (clause == "class") {
          e.className = CheckName(args, args.Next("a class name"), F::kEntityClass, "class name");
        } else {
          Data(args, e);
        }
      } else {
        args.Fail("unexpected " + Quote(args.Peek().text) + ": an entity takes at, heading" +
                  (e.scripted ? ", class, data" : ""));
      }
      clauses[clause] = true;
    }
    // Without this an entity lacking 'at' would quietly land on cell 0 0, the record's default.
    if (!clauses["at"]) args.Fail("an entity needs 'at X Y'");
    if (e.scripted && !clauses["class"]) args.Fail("a scripted entity needs 'class NAME'");
    entities_.push_back(std::move(placed));
  }

  // Shorter data is filled up with zeros, because the array starts zeroed and only the given bytes
  // are copied: "abc" sets 3 bytes and leaves 29 at zero. The length check must come before the
  // copy, which writes into a fixed array.
  void Data(Args& args, EntityRecord& e) {
    const Token& value = args.Next("a quoted string or 'hex DIGITS'");
    std::string bytes;
    if (value.quoted) {
      bytes = value.text;
    } else if (value.text == "hex") {
      bytes = ParseHex(args, args.Next("hex digits").text);
    } else {
      args.Fail("data is a quoted string or 'hex DIGITS', not " + Quote(value.text));
    }
    if (bytes.size() > kDataSize)
      args.Fail("data is " + std::to_string(bytes.size()) + " bytes; at most " +
                std::to_string(kDataSize) + " fit");
    std::copy(bytes.begin(), bytes.end(), e.data.begin());
  }

  // Takes the contents from a file, from a here-document, or from a here-document of hex digits.
  // The name and the number of files are checked before any contents are read.
  void Embed(Args& args) {
    EmbeddedFile file;
    file.name = CheckName(args, args.Next("a file name"), F::kFileName, "file name");
    for (const auto& [name, line] : embedded_) {
      // Names that differ only in case clash, so Maze.as and maze.as cannot both be embedded. The
      // four-iterator std::equal returns false for unequal lengths, and the unsigned char
      // parameters keep tolower defined for bytes above 127.
      const bool same = std::equal(
          name.begin(), name.end(), file.name.begin(), file.name.end(),
          [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
      if (same)
        args.Fail("file " + Quote(file.name) + " embedded twice (first on line " +
                  std::to_string(line) + ")");
    }
    if (level_.files.size() == kMaxFiles)
      args.Fail("more than " + std::to_string(kMaxFiles) + " embedded files");
    const bool hex = args.Take("hex");
    // After 'hex' only a here-document is accepted; 'hex from PATH' ends in the error below.
    const Token& how = args.Next(hex ? "'<<TAG'" : "'from PATH', '<<TAG' or 'hex <<TAG'");
    if (!hex && !how.quoted && how.text == "from") {
      const std::string& path = args.Next("a path").text;
      // A relative path starts at the folder the parser was given, not at the working folder.
      const fs::path full =
          fs::path(path).is_absolute() ? fs::path(path) : fs::path(folder_) / path;
      // Noted before the read, so the caller also learns of a file that then turns out to be
      // missing or too long.
      if (embeddedPaths_) embeddedPaths_->push_back(full.string());
      file.bytes = ReadEmbedded(args, file.name, full);
      args.End();
    } else if (!how.quoted && how.text.compare(0, 2, "<<") == 0) {
      const std::string tag = how.text.substr(2);
      if (tag.empty()) args.Fail("a here-document needs a tag, as in <<END");
      // 'no-newline' is looked for only in the text form; after 'hex' the document goes whole to
      // ParseHex.
      const bool finalNewline = hex || !args.Take("no-newline");
      args.End();
      const std::string text = HereDocument(args, tag, finalNewline);
      file.bytes = hex ? ParseHex(args, text) : text;
    } else {
      args.Fail("expected 'from PATH', '<<TAG' or 'hex <<TAG', not " + Quote(how.text));
    }
    // Here-documents get their length check here; a file read with 'from' was already held to the
    // same limit.
    if (file.bytes.size() > kMaxFileLength) TooLong(args, file.name, file.bytes.size());
    embedded_.emplace_back(file.name, args.line());
    level_.files.push_back(std::move(file));
  }

  [[noreturn]] static void TooLong(const Args& args, const std::string& name, std::uintmax_t size) {
    args.Fail("embedded file " + Quote(name) + " is " + std::to_string(size) + " bytes; at most " +
              std::to_string(kMaxFileLength) + " fit");
  }

  static std::string ReadEmbedded(const Args& args, const std::string& name, const fs::path& full) {
    // Checked before opening: a pipe would block the reader.
    std::error_code ec;
    if (!fs::is_regular_file(full, ec)) args.Fail("cannot read " + Quote(full.string()));
    // Checked before reading, so a huge file given by mistake is not read into memory.
    const std::uintmax_t size = fs::file_size(full, ec);
    // If the size cannot be had, the read goes ahead, still with kMaxFileLength as its limit.
    if (!ec && size > kMaxFileLength) TooLong(args, name, size);
    std::string bytes;
    if (!ReadPlainFile(full.string(), kMaxFileLength, bytes))
      args.Fail("cannot read " + Quote(full.string()));
    return bytes;
  }

  // The lines up to the one that is exactly `tag`, each with its newline.
  std::string HereDocument(const Args& args, const std::string& tag, bool finalNewline) {
    std::string text;
    for (; next_ < lines_.size(); ++next_) {
      // The match is exact: a line with the tag indented or followed by a space is part of the
      // text.
      if (lines_[next_] == tag) {
        ++next_;
        // Only the last newline goes: lines a and b become "a\nb". An empty document has none to
        // remove.
        if (!finalNewline && !text.empty()) text.pop_back();
        return text;
      }
      text += lines_[next_] + '\n';
    }
    args.Fail("no " + Quote(tag) + " line closes the embedded file");
  }

  // For faults that show up only in Finish, when the Args of the line concerned are gone.
  [[noreturn]] void Fail(int line, const std::string& message) const {
    throw LineError{line, message};
  }

  // Runs after the last line. It fixes the board's shape, turns rows into walls and goals, settles
  // the one start cell, then checks the entities against the finished walls.
  LevelContent Finish() {
    if (!boardLine_) Fail(std::max<int>(1, static_cast<int>(lines_.size())), "no board");
    const int width = static_cast<int>(rows_.front().size());
    const int height = static_cast<int>(rows_.size());
    const std::string size = std::to_string(width) + " by " + std::to_string(height);
    // A board 40 wide and 20 high needs 40 bits a word when row-major and is refused; column-major
    // it takes 40 words of 20 bits and fits.
    const int bits = level_.columnMajor ? height : width;
    const int words = level_.columnMajor ? width : height;
    const char* const layout = level_.columnMajor ? "column-major" : "row-major";
    if (bits > F::kCellsPerWord)
      Fail(boardLine_, "the " + size + " board is " + std::to_string(bits) +
                           (level_.columnMajor ? " rows high" : " cells wide") + "; a " + layout +
                           " level holds at most " + std::to_string(F::kCellsPerWord));
    if (words > static_cast<int>(kMaxWallWords))
      Fail(boardLine_, "the " + size + " board is " + std::to_string(words) +
                           (level_.columnMajor ? " cells wide" : " rows high") + "; a " + layout +
                           " level holds at most " + std::to_string(kMaxWallWords));
    // The words must exist before the loop below calls SetWall, which does not grow them.
    level_.walls.assign(words, 0);
    level_.otherDimension = static_cast<unsigned>(bits);

    std::vector<PlacedEntity> all;
    Cell robot;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const char c = rows_[y][x];
        if (c == '#') level_.SetWall(x, y);
        if (c == 'G') {
          PlacedEntity goal{EntityRecord(), rowLines_[y]};
          goal.record.module = "Goal";
          goal.record.x = static_cast<std::uint8_t>(x);
          goal.record.y = static_cast<std::uint8_t>(y);
          all.push_back(goal);
        }
        if (c != 'R') continue;
        if (robot.line)
          Fail(rowLines_[y], "second R on the board (the first is at " + std::to_string(robot.x) +
                                 " " + std::to_string(robot.y) + ")");
        robot = Cell{x, y, rowLines_[y]};
      }
    }
    if (robot.line && robotAt_.line)
      Fail(robotAt_.line, "the start cell is given twice: 'robot at' and the R on line " +
                              std::to_string(robot.line));
    if (!robot.line && !robotAt_.line)
      Fail(boardLine_, "no start cell: the board has no R and there is no 'robot at X Y'");
    // Only a cell from 'robot at' needs these checks: an R is on the board by nature and cannot
    // also be a '#'.
    if (robotAt_.line) {
      robot = robotAt_;
      // Comes before the wall test because IsWall answers false outside the board. It also keeps
      // the cell below the board limits of 32 and 63, well within the bytes it is stored in.
      CheckCell(robot.x, robot.y, robot.line, width, height);
      if (level_.IsWall(robot.x, robot.y))
        Fail(robot.line, "the robot starts on a wall at " + std::to_string(robot.x) + " " +
                             std::to_string(robot.y));
    }
    level_.startX = static_cast<std::uint8_t>(robot.x);
    level_.startY = static_cast<std::uint8_t>(robot.y);

    // Goals drawn on the board come first, row by row, then the entity lines in source order; the
    // records in the level keep that order.
    all.insert(all.end(), entities_.begin(), entities_.end());
    // Index 127 is the 128th entity, the first one too many, so the message points at its line.
    if (all.size() > kMaxEntities)
      Fail(all[kMaxEntities].line, "more than " + std::to_string(kMaxEntities) + " entities");
    for (const PlacedEntity& placed : all) {
      const EntityRecord& e = placed.record;
      CheckCell(e.x, e.y, placed.line, width, height);
      // Scripted entities may share a cell with a wall; only native ones are refused.
      if (!e.scripted && level_.IsWall(e.x, e.y))
        Fail(placed.line, "a Goal on a wall at " + std::to_string(e.x) + " " + std::to_string(e.y));
      level_.entities.push_back(e);
    }
    return level_;
  }

  // Cells count from 0, so a board of 20 by 10 ends at cell 19 9.
  void CheckCell(int x, int y, int line, int width, int height) const {
    if (x >= width || y >= height)
      Fail(line, "cell " + std::to_string(x) + " " + std::to_string(y) + " is outside the " +
                     std::to_string(width) + " by " + std::to_string(height) + " board");
  }

  std::string folder_;
  std::vector<std::string> lines_;
  std::size_t next_ = 0;  // index of the next line to read
  // Starts with the defaults of LevelContent, which stand for each setting the source leaves out,
  // such as a tile size of 32.
  LevelContent level_;
  std::map<std::string, int> seen_;  // settings given once, with their lines
  std::vector<std::string> rows_;
  std::vector<int> rowLines_;
  int boardLine_ = 0;
  Cell robotAt_;
  // Entity lines only; goals drawn as G join them in Finish.
  std::vector<PlacedEntity> entities_;
  // Names embedded so far with their lines, for the duplicate check.
  std::vector<std::pair<std::string, int>> embedded_;
  std::vector<std::string>* embeddedPaths_;  // may be null
};

}  // namespace

// `level` is assigned only when Run returns, so a fault leaves it as it was. `embedded` may have
// gained paths even then. Exceptions other than LineError pass through to the caller.
bool ParseSource(const std::string& text, const std::string& folder, LevelContent& level,
                 SourceError& error, std::vector<std::string>* embedded) {
  try {
    level = Parser(text, folder, embedded).Run();
    return true;
  } catch (const LineError& e) {
    error = SourceError{e.line, e.message};
    return false;
  }
}

// `name` only labels the message, as in "NAME:12: no board"; nothing is opened under it.
bool ParseSource(const std::string& text, const std::string& name, const std::string& folder,
                 LevelContent& level, std::string& error) {
  SourceError fault;
  if (ParseSource(text, folder, level, fault)) return true;
  error = name + ":" + std::to_string(fault.line) + ": " + fault.message;
  return false;
}

// Relative 'from' paths start at the source's own folder, so the result does not depend on where
// the tool runs as long as `path` leads to the same file.
bool ReadSource(const std::string& path, LevelContent& level, std::string& error,
                std::vector<std::string>* embedded) {
  std::string text;
  if (!ReadPlainFile(path, kLargestSource, text)) {
    error = path + ": cannot read the source";
    return false;
  }
  // A bare file name has an empty parent path; "." then stands for the working folder.
  const fs::path folder = fs::path(path).parent_path();
  SourceError fault;
  if (ParseSource(text, folder.empty() ? "." : folder.string(), level, fault, embedded))
    return true;
  error = path + ":" + std::to_string(fault.line) + ": " + fault.message;
  return false;
}

}  // namespace level_source
