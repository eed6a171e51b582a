/*
 * Turns C++ exceptions that leave registered native functions into script exceptions.
 */
#include "script/calls/NativeExceptions.h"

#include <exception>

using namespace AngelScript;

namespace {
void TranslateException(asIScriptContext* context, void*) {
  try {
    // The library calls this inside its catch handler, so a bare throw rethrows the current
    // exception.
    throw;
  } catch (const std::exception& e) {
    context->SetException(e.what());
  } catch (...) {
    context->SetException("Unknown exception");
  }
}
}  // namespace

void InstallNativeExceptionTranslation(asIScriptEngine* engine) {
  engine->SetTranslateAppExceptionCallback(asFUNCTION(TranslateException), nullptr, asCALL_CDECL);
}
