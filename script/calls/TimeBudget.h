#pragma once
// A time budget for script calls.
//
// Without one, an endless loop in a hook or an entity method freezes the game for good:
// the call never returns, so the watcher is never read again and not even a fixed save
// could help. Every pooled context carries a line callback that reads the clock every
// few thousand statements and stops a call that has run past the budget. A function
// that was stopped is not called again until its script loads again, or a hook bound to
// it on every fixed step would stall each step by the whole budget.

#include <angelscript.h>

#include <chrono>
#include <vector>

class TimeBudget {
 public:
  TimeBudget() = default;
  TimeBudget(const TimeBudget&) = delete;
  TimeBudget& operator=(const TimeBudget&) = delete;

  // Makes the engine delete each context's watch with the context.
  static void Install(AngelScript::asIScriptEngine* engine);

  void SetBudget(std::chrono::nanoseconds limit) { budget = limit; }
  std::chrono::nanoseconds Budget() const { return budget; }

  // The clock the budget is measured on: the steady clock, or one a test moves.
  using Clock = std::chrono::steady_clock;
  using ReadClock = Clock::time_point (*)();
  void SetClock(ReadClock read) { readClock = read; }

  // Gives a context handed out by the pool its watch. The library runs initialisers and
  // destructors in contexts it requests; they get the budget from here.
  void Watch(AngelScript::asIScriptContext* context);

  // Runs a prepared context under the budget. A function stopped for running past it is
  // not run again (the result is then asEXECUTION_ABORTED) until it is forgotten.
  static int Execute(AngelScript::asIScriptContext* context);
  // Whether the last call of the context was stopped by the budget.
  static bool WasStopped(AngelScript::asIScriptContext* context);

  void ForgetStoppedFunctions() { stopped.clear(); }
  // Forgets those of the module, which may be about to go, and those that outlived the
  // module that built them (shared code), whose owner is no longer known.
  void ForgetStoppedFunctionsOf(AngelScript::asIScriptModule* module);

 private:
  struct ContextWatch;

  std::chrono::nanoseconds budget = std::chrono::seconds(1);
  ReadClock readClock = &Clock::now;
  // Functions stopped by the budget. Not referenced: a module's are forgotten before it
  // goes (a load replaces it) and after a load ran its functions (which are then
  // removed), so the list only ever names functions of living modules.
  std::vector<AngelScript::asIScriptFunction*> stopped;
};
