#pragma once
#include <angelscript.h>

#include <string>

// The "Printing" extension: print and println for int, float, string and any value.
// Everything goes to Log::Out() (standard output, one byte stream), so all output keeps
// its call order, partial lines included.
void RegisterPrinting(AngelScript::asIScriptEngine* engine);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or code
// points past U+10FFFF).
bool IsValidUtf8(const std::string& text);

// The text that print(const ?&in) writes for the value at the address. Like every
// printed string, it is written only when it is valid UTF-8.
std::string TextForm(AngelScript::asIScriptEngine* engine, void* address, int typeId);
