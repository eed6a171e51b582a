/*
 * Turns one source line into words and the words into checked values. Tokenize splits the line,
 * Args walks the tokens after the keyword, and the parsers below take a token from it and report
 * faults through Args::Fail, which throws a LineError carrying the line number. Tokenize knows no
 * line number, so it throws std::invalid_argument, which its caller has to handle separately.
 */
#include "level_source/SourceWords.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace level_source {

namespace F = LevelFormat;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Gives -1 for anything but a hex digit, so callers must test the sign before combining digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Quote(const std::string& text) { return "'" + text + "'"; }

std::vector<Token> Tokenize(const std::string& line) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) break;
    // After the first word, a '#' touching other text is kept, so wall #00ff00 # note gives two
    // tokens, wall and #00ff00.
    if (line[i] == '#' && (tokens.empty() || i + 1 == line.size() || IsBlank(line[i + 1]))) break;
    Token token;
    if (line[i] != '"') {
      while (i < line.size() && !IsBlank(line[i]) && line[i] != '"') token.text += line[i++];
      tokens.push_back(std::move(token));
      continue;
    }
    token.quoted = true;
    for (++i;; ++i) {
      if (i == line.size()) throw std::invalid_argument("unterminated string");
      const char c = line[i];
      if (c == '"') break;
      if (c != '\\') {
        token.text += c;
        continue;
      }
      // A backslash that ends the line yields NUL here, which matches no case and so fails as a
      // bad escape.
      const char e = ++i < line.size() ? line[i] : '\0';
      switch (e) {
        case '\\':
          token.text += '\\';
          break;
        case '"':
          token.text += '"';
          break;
        case 'n':
          token.text += '\n';
          break;
        case 't':
          token.text += '\t';
          break;
        case 'r':
          token.text += '\r';
          break;
        case '0':
          token.text += '\0';
          break;
        case 'x': {
          const int high = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
          const int low = i + 2 < line.size() ? HexDigit(line[i + 2]) : -1;
          if (high < 0 || low < 0) throw std::invalid_argument("\\x takes two hex digits");
          token.text += static_cast<char>(high * 16 + low);
          // Leaves i on the second digit, and the loop's own step moves past it: \x41B reads as
          // AB.
          i += 2;
          break;
        }
        default:
          throw std::invalid_argument(std::string("bad escape '\\") + e + "' in a string");
      }
    }
    ++i;
    tokens.push_back(std::move(token));
  }
  return tokens;
}

// A quoted word does not match, so a name spelled like a keyword can be given in quotes. On a
// mismatch nothing is consumed and the caller can try another word.
bool Args::Take(const char* word) {
  if (Done() || tokens_[pos_].quoted || tokens_[pos_].text != word) return false;
  ++pos_;
  return true;
}

const Token& Args::Next(const std::string& what) {
  // pos_ starts at 1, so the previous token exists as long as Args was built with at least the
  // keyword; a blank line yields no tokens. The reference returned below points into this Args and
  // must not outlive it.
  if (Done()) Fail("expected " + what + " after " + Quote(tokens_[pos_ - 1].text));
  return tokens_[pos_++];
}

void Args::End() const {
  if (!Done()) Fail("unexpected " + Quote(tokens_[pos_].text));
}

std::string CheckName(const Args& args, const Token& token, F::Field field, const char* what) {
  const std::string& name = token.text;
  if (name.empty()) args.Fail(std::string("empty ") + what);
  // The \0 and \x00 escapes can put a NUL into a quoted name.
  if (name.find('\0') != std::string::npos)
    args.Fail(std::string("a ") + what + " cannot hold a NUL byte");
  if (name.size() > MaxLength(field))
    args.Fail(std::string(what) + " is " + std::to_string(name.size()) + " characters; at most " +
              std::to_string(MaxLength(field)) + " fit");
  return name;
}

std::uint32_t ParseColour(const Args& args, const Token& token) {
  const std::string& t = token.text;
  const bool ok = t.size() == 7 && t[0] == '#' &&
                  std::all_of(t.begin() + 1, t.end(), [](char c) { return HexDigit(c) >= 0; });
  if (!ok) args.Fail("bad colour " + Quote(t) + ": write #rrggbb");
  // The check above leaves exactly six hex digits, so stoul cannot fail or exceed 0xffffff.
  return static_cast<std::uint32_t>(std::stoul(t.substr(1), nullptr, 16));
}

unsigned ParseHeading(const Args& args, const Token& token) {
  static const char* const kNames[] = {"east", "south", "west", "north"};
  // The match is exact: south and 2 are accepted, South and 02 are not.
  for (unsigned i = 0; i < 4; ++i)
    if (token.text == kNames[i] || token.text == std::to_string(i)) return i;
  args.Fail("bad heading " + Quote(token.text) + ": 0-3 or east, south, west, north");
}

int ParseCell(const Args& args, const Token& token) {
  const std::string& t = token.text;
  int value = -1;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // The end test refuses trailing characters such as 12a, and ec covers numbers too large for an
  // int. A negative number parses and is then refused by range.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || value < 0 || value > 255)
    args.Fail("bad cell number " + Quote(t) + ": 0-255");
  return value;
}

std::string ParseHex(const Args& args, const std::string& text) {
  std::string bytes;
  std::string digits;
  // Blanks go before pairing, so a pair may be split across them: "4 1 42" gives the bytes of AB.
  // The even count checked next keeps digits[i + 1] in range.
  for (char c : text)
    if (!IsBlank(c) && c != '\n') digits += c;
  if (digits.size() % 2 != 0) args.Fail("an odd number of hex digits");
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const int high = HexDigit(digits[i]), low = HexDigit(digits[i + 1]);
    if (high < 0 || low < 0)
      args.Fail("bad hex digit " + Quote(std::string(1, high < 0 ? digits[i] : digits[i + 1])));
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

}  // namespace level_source
