#pragma once
// The number and text conversions of the script string type, registered by
// RegisterString (script/ScriptString.cpp) as formatInt, formatUInt, formatFloat,
// parseInt, parseUInt and parseFloat.

#include <angelscript.h>

#include <string>

namespace script_string {

// Options are letters: 'l' left-justifies, '0' pads with zeros, '+' and ' ' mark positive
// numbers, 'h'/'H' print integers in lower/upper-case hexadecimal and 'e'/'E' print
// floats with an exponent; anything else is ignored. A width or precision above the
// limit raises a script exception.
std::string FormatInt(AngelScript::asINT64 value, const std::string& options,
                      AngelScript::asUINT width);
std::string FormatUInt(AngelScript::asQWORD value, const std::string& options,
                       AngelScript::asUINT width);
std::string FormatFloat(double value, const std::string& options, AngelScript::asUINT width,
                        AngelScript::asUINT precision);

// Bases 10 and 16 only (any other gives 0 and no bytes read); no leading spaces; the value
// wraps modulo 2^64. byteCount, when given, receives the number of bytes read.
AngelScript::asINT64 ParseInt(const std::string& text, AngelScript::asUINT base,
                              AngelScript::asUINT* byteCount);
AngelScript::asQWORD ParseUInt(const std::string& text, AngelScript::asUINT base,
                               AngelScript::asUINT* byteCount);
// As strtod in the C locale, whatever the process locale is.
double ParseFloat(const std::string& text, AngelScript::asUINT* byteCount);

}  // namespace script_string
