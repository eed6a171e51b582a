/*
 * Lends contexts to an engine through its context callbacks and takes them back for reuse. A
 * request hands out the context returned last, or a new one when none is idle, and a return puts
 * it back unprepared. The idle list owns one reference to each context in it.
 */
#include "script/calls/ContextPool.h"

#include "script/calls/TimeBudget.h"

using namespace AngelScript;

ContextPool::~ContextPool() {
  for (asIScriptContext* context : idle) context->Release();
}

void ContextPool::Install(asIScriptEngine* engine) {
  engine->SetContextCallbacks(Request, Return, this);
}

void ContextPool::Uninstall(asIScriptEngine* engine) {
  // The callbacks go first, so that nothing the releases set off can reach the list while it is
  // emptied.
  engine->SetContextCallbacks(nullptr, nullptr, nullptr);
  for (asIScriptContext* context : idle) context->Release();
  idle.clear();
}

asIScriptContext* ContextPool::Request(asIScriptEngine* engine, void* pool) {
  auto* self = static_cast<ContextPool*>(pool);
  asIScriptContext* context = nullptr;
  if (self->idle.empty()) {
    context = engine->CreateContext();
    if (!context) return nullptr;
  } else {
    context = self->idle.back();
    self->idle.pop_back();
  }
  // Reused contexts pass through here as well as new ones.
  self->budget.Watch(context);
  return context;
}

void ContextPool::Return(asIScriptEngine*, asIScriptContext* context, void* pool) {
  if (!context) return;
  const asEContextState state = context->GetState();
  // One still running was handed back by mistake; it cannot be reused.
  if (state == asEXECUTION_ACTIVE || state == asEXECUTION_SUSPENDED) {
    context->Release();
    return;
  }
  // Unpreparing lets go of the function and object, so an idle context keeps no script object
  // alive.
  if (state != asEXECUTION_UNINITIALIZED) context->Unprepare();
  static_cast<ContextPool*>(pool)->idle.push_back(context);
}
