#pragma once
// The string utilities scripts get: "array<string>@ split(const string &in) const" on
// string and "string join(const array<string> &in, const string &in)", with the meaning
// of the SDK's string utilities. They are registered here instead of by that add-on:
// its split never returns for an empty delimiter (and cannot be stopped, being native),
// and it grows the array one piece at a time.

#include <angelscript.h>

// Needs the array (as the default array type) and the string registered first.
void RegisterStringUtils(AngelScript::asIScriptEngine* engine);
