#include "script/host/ScriptManager.h"

#include <stdexcept>

#include "base/Log.h"
#include "script/calls/NativeExceptions.h"
#include "script/guards/ReferenceCounts.h"
#include "script/host/UserData.h"

using namespace AngelScript;

namespace {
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
  hooks.ReleaseAll();
  tracker.Clear();
  timeBudget.ForgetStoppedFunctions();
  if (!engine) return;
  modules.DiscardAll();
  contexts.Uninstall(engine);
  engine->ShutDownAndRelease();
}

void ScriptManager::Init() {
  LinkUnboundedReferenceCounts();
  AddExtension("ScriptHooks", [this](Engine* newEngine) { hooks.RegisterApi(newEngine); });

  Engine* created = asCreateScriptEngine(ANGELSCRIPT_VERSION);
  if (!created) throw std::runtime_error("Failed to create the script engine");
  user_data::Set<user_data::kHost>(created, this);
  created->SetMessageCallback(asFUNCTION(MessageCallback), &faults, asCALL_CDECL);
  FaultLog::Install(created, &faults);
  created->SetEngineProperty(asEP_MAX_CALL_STACK_SIZE, kMaxCallStackSize);
  // get_X/set_X pairs are properties without the "property" keyword, registered and
  // scripted alike; the library's own default now asks for the keyword.
  created->SetEngineProperty(asEP_PROPERTY_ACCESSOR_MODE, 2);
  InstallNativeExceptionTranslation(created);
  TimeBudget::Install(created);
  contexts.Install(created);

  try {
    RunExtensions(created);
  } catch (...) {
    // RunExtensions reports the registrations' own failures; anything else ends the
    // start, and the engine goes with it.
    contexts.Uninstall(created);
    created->ShutDownAndRelease();
    throw;
  }
  // Only now: registrations use the engine they are given, never GetEngine.
  engine = created;
  modules.Start(engine);
}

void ScriptManager::MessageCallback(const asSMessageInfo* msg, void* param) {
  Log::Err() << "Angelscript ";
  switch (msg->type) {
    case asMSGTYPE_ERROR:
      Log::Err() << "error";
      break;
    case asMSGTYPE_WARNING:
      Log::Err() << "warning";
      break;
    case asMSGTYPE_INFORMATION:
      Log::Err() << "info";
      break;
  }
  if (msg->section && msg->section[0] != '\0')
    Log::Err() << " (" << msg->section << ":" << msg->row << ":" << msg->col << ")";
  Log::Err() << ";" << std::endl;
  // A compile error quotes the source (a name of a megabyte, say): bounded as every fault.
  Log::Err() << ">  " << FaultLog::Cut(msg->message ? msg->message : "", FaultLog::kMaxMessageBytes)
             << std::endl;
  // Errors of a file are kept for the error panel until that file builds again.
  if (param && msg->type == asMSGTYPE_ERROR && msg->section && msg->section[0] != '\0')
    static_cast<FaultLog*>(param)->RecordCompileError(msg->section, msg->row, msg->col,
                                                      msg->message ? msg->message : "", Now());
}

void ScriptManager::AddExtension(const std::string& name, Registration registration) {
  extensions.emplace_back(name, std::move(registration));
}

void ScriptManager::RunExtensions(Engine* newEngine) {
  // Indices and copies: a registration may add extensions, which would move the list.
  const std::size_t count = extensions.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string name = extensions[i].first;
    const Registration registration = extensions[i].second;
    if (!quietStart) Log::Out() << "Registering " << name << "..." << std::endl;
    try {
      registration(newEngine);
    } catch (const std::runtime_error& e) {
      const char* what = e.what();
      Log::Err() << (what && what[0] != '\0' ? what : "Unknown exception") << std::endl;
      Log::Out() << "Failed to register " << name << std::endl;
    }
    if (extensionObserver) extensionObserver(name, newEngine);
  }
}
