/*
 * Runs one script function on a context and turns the way it ended into a CallResult. The
 * constructor prepares the context, and a failure there or in SetObject leaves `prepared` false,
 * so that Run returns the untouched kNotRun result. Run executes through TimeBudget, and for an
 * exception it reads the message and stack before handing them to the engine's FaultLog. The
 * destructor undoes the setup, so return values must be read while the ScriptCall still exists.
 */
#include "script/calls/ScriptCall.h"

#include "script/calls/FaultLog.h"
#include "script/calls/TimeBudget.h"

using namespace AngelScript;

ScriptCall::ScriptCall(asIScriptEngine* engine, asIScriptFunction* callee) {
  if (!engine || !callee) return;
  context = engine->RequestContext();
  ownsContext = context != nullptr;
  Prepare(callee);
}

// `ownsContext` stays false, so the destructor unprepares the lent context but leaves returning it
// to the caller.
ScriptCall::ScriptCall(asIScriptContext* lent, asIScriptFunction* callee) : context(lent) {
  Prepare(callee);
}

void ScriptCall::Prepare(asIScriptFunction* callee) {
  function = callee;
  prepared = context && function && context->Prepare(function) >= 0;
}

ScriptCall::~ScriptCall() {
  if (!context) return;
  // A context outlives this call in the pool or with its caller, and data left on it would be seen
  // by the next call.
  for (asPWORD key : clearData) context->SetUserData(nullptr, key);
  if (prepared) context->Unprepare();
  if (ownsContext) context->GetEngine()->ReturnContext(context);
}

bool ScriptCall::SetObject(void* object) {
  if (!prepared) return false;
  if (object && context->SetObject(object) >= 0) return true;
  // Unprepared now, so that Run does nothing and the context goes back clean.
  context->Unprepare();
  prepared = false;
  return false;
}

const CallResult& ScriptCall::Run() {
  if (!prepared) return result;
  const int executed = TimeBudget::Execute(context);
  switch (executed) {
    case asEXECUTION_FINISHED:
      result.outcome = CallResult::Outcome::kFinished;
      break;
    case asEXECUTION_EXCEPTION:
      result.outcome = CallResult::Outcome::kException;
      ReadException();
      if (FaultLog* log = FaultLog::Of(context->GetEngine())) log->ReportException(result, Now());
      break;
    case asEXECUTION_ABORTED:
      // Refused before it ran (stopped earlier) or stopped now.
      result.outcome = TimeBudget::WasStopped(context) || context->GetState() != asEXECUTION_ABORTED
                           ? CallResult::Outcome::kStopped
                           : CallResult::Outcome::kAborted;
      break;
    default:
      result.outcome = CallResult::Outcome::kAborted;
      break;
  }
  return result;
}

void ScriptCall::ReadException() {
  result.message = context->GetExceptionString() ? context->GetExceptionString() : "";
  const asUINT levels = context->GetCallstackSize();
  for (asUINT level = 0; level < levels; ++level) {
    CallResult::Frame frame;
    if (asIScriptFunction* f = context->GetFunction(level))
      frame.function = f->GetDeclaration(true, true);
    const char* section = nullptr;
    frame.line = context->GetLineNumber(level, &frame.column, &section);
    frame.section = section ? section : "";
    result.stack.push_back(std::move(frame));
  }
  // The innermost frame is where the exception was raised.
  if (!result.stack.empty()) {
    const char* section = nullptr;
    int column = 0;
    // Asks for the place recorded with the exception itself, which then replaces what the loop
    // read for that frame. FaultLog takes the fault's file, line and column from here.
    const int line = context->GetExceptionLineNumber(&column, &section);
    result.stack.front().line = line;
    result.stack.front().column = column;
    if (section) result.stack.front().section = section;
  }
}

bool ScriptCall::ReturnBool() const {
  // The return type is checked because GetReturnByte would read the raw value of a function
  // returning something else.
  return result.Finished() && function && function->GetReturnTypeId() == asTYPEID_BOOL &&
         context->GetReturnByte() != 0;
}

// The context keeps its reference to the object and lets it go when unprepared, so a caller that
// needs it longer must take its own.
void* ScriptCall::ReturnObject() const {
  return result.Finished() ? context->GetReturnObject() : nullptr;
}
