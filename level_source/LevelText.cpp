/*
 * Builds the whole source in one string stream, in a fixed order: settings, robot, board,
 * entities, embedded files. WriteSource drives this, and the helpers each turn one value into a
 * word or a block. Leading goals leave the entity list for the board only while their order can be
 * told from their cells. Names and paths go through SourceWord, whose quoting fits the way
 * Tokenize in SourceWords.cpp splits a line.
 */
#include "level_source/LevelText.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <sstream>

namespace level_source {

namespace {

// Indexed by heading number, so the order must match kNames in ParseHeading, which turns these
// words back into 0-3.
const char* const kHeadings[] = {"east", "south", "west", "north"};

std::string Hex(unsigned char byte) {
  char text[3];
  std::snprintf(text, sizeof text, "%02x", byte);
  return text;
}

// Only the low 24 bits are written: 0xff102030 gives #102030, seven characters that fill the
// buffer with their NUL.
std::string Colour(std::uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
  return text;
}

// The shortest text that reads back as the same float.
std::string Number(float value) {
  char text[32];
  // to_chars adds no NUL, so the string is built from the returned end pointer.
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      // Two digits are needed because Tokenize reads exactly two: byte 1 followed by the character
      // 2 gives \x012, which reads back as the same two bytes.
      out += "\\x" + Hex(c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Text that fits a here-document: no control bytes but tab and newline.
bool IsText(const std::string& bytes) {
  return std::none_of(bytes.begin(), bytes.end(), [](unsigned char c) {
    return (c < 0x20 && c != '\t' && c != '\n') || c == 0x7F;
  });
}

// A final newline adds no empty last line: "a\nb" and "a\nb\n" both give a and b.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A closing tag that no line of the content equals.
std::string Tag(const std::vector<std::string>& lines) {
  std::string tag = "END";
  for (int n = 2; std::find(lines.begin(), lines.end(), tag) != lines.end(); ++n)
    tag = "END" + std::to_string(n);
  return tag;
}

void WriteEmbedded(std::ostream& out, const EmbeddedFile& file) {
  out << "embed " << SourceWord(file.name);
  if (IsText(file.bytes)) {
    const std::vector<std::string> lines = Lines(file.bytes);
    const std::string tag = Tag(lines);
    // Lines loses whether the last line was ended, so the opening line carries that. An empty file
    // has no last line and needs no mark.
    const bool finalNewline = file.bytes.empty() || file.bytes.back() == '\n';
    out << " <<" << tag << (finalNewline ? "" : " no-newline") << "\n";
    for (const std::string& line : lines) out << line << "\n";
    out << tag << "\n";
    return;
  }
  // Empty content counts as text, so there is at least one byte here. The tag can be fixed, since
  // no row of hex digits equals END.
  out << " hex <<END\n";
  for (std::size_t i = 0; i < file.bytes.size(); ++i)
    out << Hex(static_cast<unsigned char>(file.bytes[i]))
        << (i % 32 == 31 || i + 1 == file.bytes.size() ? "\n" : "");
  out << "END\n";
}

std::string Data(const std::array<unsigned char, kDataSize>& data) {
  // Zeros at the end are dropped, and an all-zero block writes no clause. Bytes 41 42 become data
  // "AB", while 41 00 42 has a zero inside and becomes data hex 410042.
  std::size_t used = data.size();
  while (used > 0 && data[used - 1] == 0) --used;
  if (used == 0) return "";
  const bool printable = std::all_of(data.begin(), data.begin() + used,
                                     [](unsigned char c) { return c >= 0x20 && c < 0x7F; });
  if (printable) return " data " + Quoted(std::string(data.begin(), data.begin() + used));
  std::string hex = " data hex ";
  for (std::size_t i = 0; i < used; ++i) hex += Hex(data[i]);
  return hex;
}

}  // namespace

std::string SourceWord(const std::string& text) {
  // An empty word must be quoted or it would vanish from the line. A '#' matters only at the
  // front, where it could start a comment, so a#b stays bare; so does a backslash, since escapes
  // count only inside quotes.
  const bool bare = !text.empty() && text[0] != '#' && text.compare(0, 2, "<<") != 0 &&
                    std::all_of(text.begin(), text.end(),
                                [](unsigned char c) { return c > 0x20 && c < 0x7F && c != '"'; });
  return bare ? text : Quoted(text);
}

std::string WriteSource(const LevelContent& level, const std::vector<std::string>& fromPaths) {
  std::ostringstream out;
  out << "tile " << Number(level.tileSize) << "\n";
  out << "layout " << (level.columnMajor ? "column" : "row") << "\n";
  out << "floor " << Colour(level.floorColour) << "\n";
  out << "wall " << Colour(level.wallColour) << "\n";
  out << "third " << Colour(level.thirdColour) << "\n";
  if (!level.levelScript.empty()) out << "script " << SourceWord(level.levelScript) << "\n";

  const int width = level.Width(), height = level.Height();
  // The R replaces its cell's character, so a start on a wall would erase the wall. Such a start,
  // or one off the board, is written as coordinates.
  const bool robotOnBoard =
      level.startX < width && level.startY < height && !level.IsWall(level.startX, level.startY);
  out << "robot ";
  if (!robotOnBoard) out << "at " << int(level.startX) << " " << int(level.startY) << " ";
  out << "heading " << kHeadings[level.startHeading & 3] << " program " << SourceWord(level.program)
      << "\n";

  // Board goals come first in reading order: the leading native goals that can be drawn.
  std::vector<std::string> rows(height, std::string(width, '.'));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (level.IsWall(x, y)) rows[y][x] = '#';
  if (robotOnBoard) rows[level.startY][level.startX] = 'R';
  std::size_t drawn = 0;
  // Stops at the first entity that cannot be drawn, even if later goals could be, because skipping
  // one would change the entity order. On a board 10 wide, goals at (3,0) and (1,1) have orders 3
  // and 11 and are drawn; a next goal at (5,0) has order 5 and ends the loop.
  for (int last = -1; drawn < level.entities.size(); ++drawn) {
    const EntityRecord& e = level.entities[drawn];
    const int order = e.y * width + e.x;
    if (e.scripted || e.module != "Goal" || e.heading != 0 || e.x >= width || e.y >= height ||
        rows[e.y][e.x] != '.' || order <= last)
      break;
    rows[e.y][e.x] = 'G';
    last = order;
  }
  out << "board\n";
  for (const std::string& row : rows) out << row << "\n";
  out << "end\n";

  if (drawn < level.entities.size()) out << "\n";
  for (std::size_t i = drawn; i < level.entities.size(); ++i) {
    const EntityRecord& e = level.entities[i];
    out << "entity ";
    // A native module named script is quoted, which keeps it apart from the bare keyword that
    // opens a scripted entity.
    if (e.scripted)
      out << "script " << SourceWord(e.module) << " class " << SourceWord(e.className);
    else
      out << (e.module == "script" ? Quoted(e.module) : SourceWord(e.module));
    out << " at " << int(e.x) << " " << int(e.y) << " heading " << kHeadings[e.heading & 3];
    if (e.scripted) out << Data(e.data);
    out << "\n";
  }

  for (std::size_t i = 0; i < level.files.size(); ++i) {
    out << "\n";
    // The paths run parallel to the files but may be fewer, hence the bounds test.
    if (i < fromPaths.size() && !fromPaths[i].empty())
      out << "embed " << SourceWord(level.files[i].name) << " from " << SourceWord(fromPaths[i])
          << "\n";
    else
      WriteEmbedded(out, level.files[i]);
  }
  return out.str();
}

}  // namespace level_source
