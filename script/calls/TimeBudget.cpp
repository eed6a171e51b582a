#include "script/calls/TimeBudget.h"

#include <algorithm>
#include <string>

#include "script/calls/UserData.h"

using namespace AngelScript;

namespace {

constexpr asPWORD kWatchKey = static_cast<asPWORD>(user_data::kTimeBudget);
// Short calls never read the clock; an endless loop reaches this within microseconds.
constexpr unsigned kStatementsPerReading = 4096;

}  // namespace

struct TimeBudget::ContextWatch {
  TimeBudget* budget;                    // outlives the context that owns this watch
  asIScriptFunction* call = nullptr;     // the function the host prepared, not referenced
  asIScriptFunction* stopped = nullptr;  // what runs for it, once stopped
  Clock::time_point deadline{};
  unsigned statementsLeft = kStatementsPerReading;
  bool started = false;  // the clock is read once the first statements have run
  bool expired = false;

  static void Delete(asIScriptContext* context) {
    ContextWatch* watch = Of(context);
    if (last.context == context) last = {};
    delete watch;
  }
  void Reset(asIScriptFunction* function) {
    call = function;
    stopped = nullptr;
    statementsLeft = kStatementsPerReading;
    started = false;
    expired = false;
  }
  static ContextWatch* Of(asIScriptContext* context) {
    // The library takes the engine's lock to read a context's user data; a hook calls
    // each bound method on the same context, so the last one asked is kept.
    if (last.context == context && context) return last.watch;
    auto* watch = static_cast<ContextWatch*>(context->GetUserData(kWatchKey));
    if (watch) last = {context, watch};
    return watch;
  }
  // The context whose watch was last found, and its watch; cleared when the context goes.
  struct Found {
    asIScriptContext* context = nullptr;
    ContextWatch* watch = nullptr;
  };
  static thread_local Found last;
  static void OnStatement(asIScriptContext* context, ContextWatch* watch);
};

thread_local TimeBudget::ContextWatch::Found TimeBudget::ContextWatch::last;

namespace {

// Methods are prepared through their virtual entry, which a base class shares with every
// class derived from it; what is stopped is the implementation of the object's own class.
// The object is the one the caller set, read back before the call runs.
asIScriptFunction* Implementation(asIScriptContext* context, asIScriptFunction* function) {
  if (!function ||
      (function->GetFuncType() != asFUNC_VIRTUAL && function->GetFuncType() != asFUNC_INTERFACE))
    return function;
  auto* object = static_cast<asIScriptObject*>(context->GetThisPointer(0));
  asITypeInfo* type = object ? object->GetObjectType() : nullptr;
  if (!type) return function;
  for (asUINT i = 0; i < type->GetMethodCount(); ++i)
    if (type->GetMethodByIndex(i, true) == function) return type->GetMethodByIndex(i, false);
  return function;
}

std::string Milliseconds(std::chrono::nanoseconds span) {
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(span).count()) +
         " ms";
}

}  // namespace

void TimeBudget::Install(asIScriptEngine* engine) {
  engine->SetContextUserDataCleanupCallback(ContextWatch::Delete, kWatchKey);
}

void TimeBudget::Watch(asIScriptContext* context) {
  ContextWatch* watch = ContextWatch::Of(context);
  if (!watch) {
    watch = new ContextWatch{this};  // deleted with the context
    context->SetUserData(watch, kWatchKey);
    context->SetLineCallback(asFUNCTION(ContextWatch::OnStatement), watch, asCALL_CDECL);
  }
  // The host's own calls start theirs in Execute.
  watch->Reset(nullptr);
}

void TimeBudget::ForgetStoppedFunctionsOf(asIScriptModule* module) {
  stopped.erase(std::remove_if(stopped.begin(), stopped.end(),
                               [module](asIScriptFunction* function) {
                                 asIScriptModule* owner = function->GetModule();
                                 return owner == module || owner == nullptr;
                               }),
                stopped.end());
}

void TimeBudget::ContextWatch::OnStatement(asIScriptContext* context, ContextWatch* watch) {
  // Native code may call back into script after the stop and go on with the next call
  // (a sort's comparisons, a search's opEquals): each of them stops at once.
  if (watch->expired) {
    context->Abort();
    return;
  }
  if (--watch->statementsLeft != 0) return;
  watch->statementsLeft = kStatementsPerReading;
  const Clock::time_point now = watch->budget->readClock();
  if (!watch->started) {
    watch->started = true;
    watch->deadline = now + watch->budget->budget;
    return;
  }
  if (now < watch->deadline) return;
  watch->expired = true;

  const char* section = nullptr;
  int column = 0;
  const int row = context->GetLineNumber(0, &column, &section);
  // The host's call is the bottom of the stack, as its implementation once running; the
  // library's own calls (initialisers, destructors) are named by what runs at the top.
  asIScriptFunction* function = context->GetFunction(0);
  if (watch->call) {
    function = context->GetFunction(context->GetCallstackSize() - 1);
    watch->stopped = function;
  }
  const std::string message =
      "'" + std::string(function ? function->GetDeclaration(true, true) : "?") +
      "' ran for more than " + Milliseconds(watch->budget->budget) +
      " and was stopped; it is not called again until its script is loaded again";
  context->GetEngine()->WriteMessage(section ? section : "", row, column, asMSGTYPE_ERROR,
                                     message.c_str());
  context->Abort();
}

int TimeBudget::Execute(asIScriptContext* context) {
  ContextWatch* watch = ContextWatch::Of(context);
  if (!watch) return context->Execute();  // a context the host did not make
  asIScriptFunction* function = context->GetFunction(0);
  std::vector<asIScriptFunction*>& stopped = watch->budget->stopped;
  if (!stopped.empty() &&
      std::find(stopped.begin(), stopped.end(), Implementation(context, function)) != stopped.end())
    return asEXECUTION_ABORTED;
  watch->Reset(function);
  const int result = context->Execute();
  watch->call = nullptr;
  if (result == asEXECUTION_ABORTED && watch->stopped) stopped.push_back(watch->stopped);
  return result;
}

bool TimeBudget::WasStopped(asIScriptContext* context) {
  const ContextWatch* watch = ContextWatch::Of(context);
  return watch && watch->expired;
}
