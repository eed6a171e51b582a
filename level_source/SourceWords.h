#pragma once
// The words of a level source line and the values they spell.

#include <cstdint>
#include <string>
#include <vector>

#include "level_source/LevelPack.h"

namespace level_source {

// One word of a source line: a bare word, or a quoted string with its escapes resolved.
struct Token {
  std::string text;
  bool quoted = false;
};

// Splits a line into tokens, dropping a comment: a '#' that begins the line's first word,
// or one followed by a blank or the line's end. Throws std::invalid_argument on a bad string.
std::vector<Token> Tokenize(const std::string& line);

bool IsBlank(char c);
int HexDigit(char c);
std::string Quote(const std::string& text);

// A fault in the source, at a line.
struct LineError {
  int line;
  std::string message;
};

// The words of one line, taken front to back after its keyword.
class Args {
 public:
  Args(std::vector<Token> tokens, int line) : tokens_(std::move(tokens)), line_(line) {}

  bool Done() const { return pos_ == tokens_.size(); }
  // Consumes the next word when it is the bare keyword `word`.
  bool Take(const char* word);
  // The next word; `what` names it in the message when there is none.
  const Token& Next(const std::string& what);
  const Token& Peek() const { return tokens_[pos_]; }
  // The next word's text when bare, else empty: the name of a clause.
  std::string Clause() const { return Done() || Peek().quoted ? std::string() : Peek().text; }
  void End() const;
  [[noreturn]] void Fail(const std::string& message) const { throw LineError{line_, message}; }
  int line() const { return line_; }

 private:
  std::vector<Token> tokens_;
  std::size_t pos_ = 1;
  int line_;
};

// The values of words; each fails the line with a message saying what is wrong.
// A name for a text field: not empty, no NUL, short enough for the field with its NUL.
std::string CheckName(const Args& args, const Token& token, LevelFormat::Field field,
                      const char* what);
std::uint32_t ParseColour(const Args& args, const Token& token);
unsigned ParseHeading(const Args& args, const Token& token);
int ParseCell(const Args& args, const Token& token);
// Pairs of hex digits; blanks and newlines between them are skipped.
std::string ParseHex(const Args& args, const std::string& text);

}  // namespace level_source
