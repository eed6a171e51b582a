#pragma once
// The script `string` type, a value type backed by std::string, with its text constants
// and the global conversions formatInt, formatUInt, formatFloat, parseInt, parseUInt and
// parseFloat. The declarations and their meaning are those of the SDK's std string
// add-on; the host registers them itself because the add-on's format functions overrun
// their buffer for long numbers and widths, a fault no script exception or time budget
// can stop. Here an oversized width or precision raises a script exception instead.

#include <angelscript.h>

// Registers the type, makes it the type of text constants, and adds the conversions.
// Throws std::runtime_error when the engine refuses a declaration (for instance when a
// string type is registered already).
void RegisterString(AngelScript::asIScriptEngine* engine);
