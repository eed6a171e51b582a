#pragma once
// Checks on a script text before the engine builds it.

#include <angelscript.h>

#include <cstddef>

// The script library stops the whole program (a failed internal assertion) on a
// type name of 100 characters or more; such texts are refused before the build, with
// an error message at the word, like any compile error.
// It also crashes building a class or interface named with one of its modifier words
// ("class shared {}"); those are refused the same way.
constexpr std::size_t kLongestScriptName = 99;
bool NamesFitTheEngine(AngelScript::asIScriptEngine* engine, const char* section, const char* text,
                       std::size_t length);
