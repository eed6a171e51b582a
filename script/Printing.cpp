/*
 * Registering printing here leaves the engine as it was.
 */
#include "script/Printing.h"

void RegisterPrinting(AngelScript::asIScriptEngine*) {}
