#pragma once
// Unprepared contexts that the engine's RequestContext hands out again. Without a pool
// the library creates and destroys a context on every call, which would cost a hook
// call more than running its methods.

#include <angelscript.h>

#include <vector>

class TimeBudget;

class ContextPool {
 public:
  explicit ContextPool(TimeBudget& watch) : budget(watch) {}
  ~ContextPool();
  ContextPool(const ContextPool&) = delete;
  ContextPool& operator=(const ContextPool&) = delete;

  // Makes the engine's RequestContext and ReturnContext go through the pool.
  void Install(AngelScript::asIScriptEngine* engine);
  // Before the engine shuts down: contexts hold the engine, and script destructors run
  // by the shutdown get fresh ones.
  void Uninstall(AngelScript::asIScriptEngine* engine);

 private:
  static AngelScript::asIScriptContext* Request(AngelScript::asIScriptEngine* engine, void* pool);
  static void Return(AngelScript::asIScriptEngine* engine, AngelScript::asIScriptContext* context,
                     void* pool);

  TimeBudget& budget;                                // owned by the host, outlives the pool
  std::vector<AngelScript::asIScriptContext*> idle;  // one reference each
};
