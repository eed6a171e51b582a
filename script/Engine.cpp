#include <iostream>
#include <stdexcept>

#include "script/NativeExceptions.h"
#include "script/ScriptManager.h"

using namespace AngelScript;

namespace {
constexpr asPWORD kHostUserData = 17735;
// Without a bound, a script that recurses forever never raises: the context keeps
// copying its growing call stack and the game hangs. This depth fails within a
// fraction of a second with "Stack overflow" and is far beyond what scripts need.
constexpr asPWORD kMaxCallStackSize = 10000;
}  // namespace

ScriptManager::ScriptManager() = default;

// The engine is shut down here, while the services destroyed after the host still
// exist, so that script objects still alive release what they hold in order. The
// references the host holds go first, or the engine could not free those objects.
ScriptManager::~ScriptManager() {
  // Moved out first: a script destructor run by a release may call Hooks::Remove.
  auto bindings = std::move(hookBindings);
  hookBindings.clear();
  for (auto& entry : bindings)
    for (const HookBinding& binding : entry.second) binding.object->Release();
  for (const TrackedObject& tracked : trackedObjects) tracked.weakFlag->Release();
  trackedObjects.clear();
  ForgetStoppedFunctions();
  if (!engine) return;
  // Contexts hold the engine; script destructors run by the shutdown get fresh ones.
  engine->SetContextCallbacks(nullptr, nullptr, nullptr);
  for (asIScriptContext* context : contextPool) context->Release();
  contextPool.clear();
  engine->ShutDownAndRelease();
}

void ScriptManager::Init() {
  AddExtension("ScriptHooks", [this](Engine* newEngine) { RegisterHooksApi(newEngine); });

  Engine* created = asCreateScriptEngine(ANGELSCRIPT_VERSION);
  if (!created) throw std::runtime_error("Failed to create the script engine");
  created->SetUserData(this, kHostUserData);
  created->SetMessageCallback(asFUNCTION(MessageCallback), nullptr, asCALL_CDECL);
  created->SetEngineProperty(asEP_MAX_CALL_STACK_SIZE, kMaxCallStackSize);
  // get_X/set_X pairs are properties without the "property" keyword, registered and
  // scripted alike; the library's own default now asks for the keyword.
  created->SetEngineProperty(asEP_PROPERTY_ACCESSOR_MODE, 2);
  InstallNativeExceptionTranslation(created);
  InstallWatchdog(created);
  // Without these the library's RequestContext creates and destroys a context on
  // every call, which would cost a hook call more than running its methods.
  created->SetContextCallbacks(RequestPooledContext, ReturnPooledContext, this);

  try {
    RunExtensions(created);
  } catch (...) {
    created->ShutDownAndRelease();
    throw;
  }
  // Only now: registrations use the engine they are given, never GetEngine.
  engine = created;
}

asIScriptContext* ScriptManager::RequestPooledContext(Engine* engine, void* host) {
  auto* self = static_cast<ScriptManager*>(host);
  std::vector<asIScriptContext*>& pool = self->contextPool;
  asIScriptContext* context = nullptr;
  if (pool.empty()) {
    context = engine->CreateContext();
    if (!context) return nullptr;
  } else {
    context = pool.back();
    pool.pop_back();
  }
  self->WatchContext(context);
  return context;
}

void ScriptManager::ReturnPooledContext(Engine*, asIScriptContext* context, void* host) {
  if (!context) return;
  const asEContextState state = context->GetState();
  // One still running was handed back by mistake; it cannot be reused.
  if (state == asEXECUTION_ACTIVE || state == asEXECUTION_SUSPENDED) {
    context->Release();
    return;
  }
  if (state != asEXECUTION_UNINITIALIZED) context->Unprepare();
  static_cast<ScriptManager*>(host)->contextPool.push_back(context);
}

void ScriptManager::MessageCallback(const asSMessageInfo* msg, void*) {
  std::cerr << "Angelscript ";
  switch (msg->type) {
    case asMSGTYPE_ERROR:
      std::cerr << "error";
      break;
    case asMSGTYPE_WARNING:
      std::cerr << "warning";
      break;
    case asMSGTYPE_INFORMATION:
      std::cerr << "info";
      break;
  }
  if (msg->section && msg->section[0] != '\0')
    std::cerr << " (" << msg->section << ":" << msg->row << ":" << msg->col << ")";
  std::cerr << ";" << std::endl;
  std::cerr << ">  " << (msg->message ? msg->message : "") << std::endl;
}
