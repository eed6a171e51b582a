#pragma once
// Questions native code asks about a script object it is handed.

#include <angelscript.h>

// Whether a destructor of the object runs in the script call that reached native code.
// Such an object must not be bound, followed or given a weak flag: a flag made now is
// never set by its destruction, and a binding would keep a dying object called.
bool RunsItsDestructor(AngelScript::asIScriptObject* object);
