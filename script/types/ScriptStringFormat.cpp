#include "script/types/ScriptStringFormat.h"

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

using namespace AngelScript;

namespace script_string {
namespace {

// Widths and precisions are passed to printf as int, and the text is as long as the
// width or, for fixed-point floats, the integer digits plus the precision. No display
// needs a field of thousands of columns, and a double's exact expansion ends within
// 1074 decimals, so anything above 10000 is refused rather than built.
constexpr asUINT kLargestWidth = 10000;
constexpr asUINT kLargestPrecision = 10000;

void CheckWidth(const char* function, asUINT width) {
  if (width > kLargestWidth)
    throw std::length_error(std::string(function) + ": the width is too large");
}

bool Has(const std::string& options, char letter) {
  return options.find(letter) != std::string::npos;
}

// The printf flags the options ask for. Only these fixed characters reach the format, so
// an option text holding a conversion of its own is never interpreted.
std::string Flags(const std::string& options) {
  std::string format = "%";
  if (Has(options, 'l')) format += '-';
  if (Has(options, '+')) format += '+';
  if (Has(options, ' ')) format += ' ';
  if (Has(options, '0')) format += '0';
  return format;
}

// The buffer is sized from what printf reports it prints.
template <typename... Args>
std::string Print(const std::string& format, Args... args) {
  const int length = std::snprintf(nullptr, 0, format.c_str(), args...);
  if (length < 0) throw std::runtime_error("the number could not be formatted");
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), format.c_str(), args...);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

template <typename Integer>
std::string PrintInteger(const char* function, const std::string& options, asUINT width,
                         Integer value, const char* decimal) {
  CheckWidth(function, width);
  const int field = static_cast<int>(width);
  const std::string flags = Flags(options) + "*";
  // Hexadecimal shows the bits, so a negative value prints as its two's complement.
  const auto bits = static_cast<unsigned long long>(value);
  if (Has(options, 'h')) return Print(flags + "llx", field, bits);
  if (Has(options, 'H')) return Print(flags + "llX", field, bits);
  return Print(flags + decimal, field, value);
}

int DigitValue(char c, asUINT base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base != 16) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The digits from text[*at] on, modulo 2^64 as the processor's arithmetic wraps.
std::uint64_t ReadDigits(const std::string& text, std::size_t* at, asUINT base) {
  std::uint64_t value = 0;
  for (int digit; *at < text.size() && (digit = DigitValue(text[*at], base)) >= 0; ++*at)
    value = value * base + static_cast<std::uint64_t>(digit);
  return value;
}

void SetCount(asUINT* byteCount, std::size_t count) {
  if (byteCount) *byteCount = static_cast<asUINT>(count);
}

// Created once and never freed: the C locale object is shared and immutable.
locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  return c;
}

}  // namespace

std::string FormatInt(asINT64 value, const std::string& options, asUINT width) {
  return PrintInteger("formatInt", options, width, static_cast<long long>(value), "lld");
}

std::string FormatUInt(asQWORD value, const std::string& options, asUINT width) {
  return PrintInteger("formatUInt", options, width, static_cast<unsigned long long>(value), "llu");
}

std::string FormatFloat(double value, const std::string& options, asUINT width, asUINT precision) {
  CheckWidth("formatFloat", width);
  if (precision > kLargestPrecision)
    throw std::length_error("formatFloat: the precision is too large");
  const char* conversion = Has(options, 'e') ? "e" : (Has(options, 'E') ? "E" : "f");
  return Print(Flags(options) + "*.*" + conversion, static_cast<int>(width),
               static_cast<int>(precision), value);
}

asINT64 ParseInt(const std::string& text, asUINT base, asUINT* byteCount) {
  std::size_t at = 0;
  if (base != 10 && base != 16) {
    SetCount(byteCount, at);
    return 0;
  }
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++at;
  const std::uint64_t magnitude = ReadDigits(text, &at, base);
  SetCount(byteCount, at);
  return static_cast<asINT64>(negative ? 0 - magnitude : magnitude);
}

asQWORD ParseUInt(const std::string& text, asUINT base, asUINT* byteCount) {
  std::size_t at = 0;
  const std::uint64_t value = base == 10 || base == 16 ? ReadDigits(text, &at, base) : 0;
  SetCount(byteCount, at);
  return value;
}

double ParseFloat(const std::string& text, asUINT* byteCount) {
  char* end = nullptr;
  const double value = strtod_l(text.c_str(), &end, CLocale());
  SetCount(byteCount, static_cast<std::size_t>(end - text.c_str()));
  return value;
}

}  // namespace script_string
