/*
 * Searches the active context's call stack for a destructor frame of the object.
 */
#include "script/calls/ScriptObjects.h"

using namespace AngelScript;

bool RunsItsDestructor(asIScriptObject* object) {
  asIScriptContext* context = asGetActiveContext();
  if (!context) return false;
  const asUINT levels = context->GetCallstackSize();
  for (asUINT level = 0; level < levels; ++level) {
    if (context->GetThisPointer(level) != object) continue;
    asIScriptFunction* function = context->GetFunction(level);
    const char* name = function ? function->GetName() : nullptr;
    // A method called by the destructor matches first, so other names keep the search going.
    if (name && name[0] == '~') return true;
  }
  return false;
}
