#include "script/host/ModuleLoader.h"

#include <SFML/System/InputStream.hpp>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <limits>
#include <list>
#include <memory>
#include <vector>

#include "base/PlainFile.h"
#include "base/TextCase.h"
#include "script/calls/ScriptCall.h"
#include "script/calls/TimeBudget.h"
#include "script/guards/ScriptText.h"
#include "script/hooks/HookTable.h"
#include "script/reload/BytecodeStore.h"
#include "script/reload/ReloadTracker.h"
#include "script/reload/StateSnapshot.h"

using namespace AngelScript;

namespace {

constexpr const char* kScratchModule = "!!ScratchSpace!!";
// The name a fresh module loads under until it replaces the running one.
constexpr const char* kLoadingSuffix = " (loading)";

// The script library counts a section's bytes in an int, so larger files are refused
// before they are read.
bool ReadScriptFile(const std::string& path, std::string& text) {
  return ReadPlainFile(path, static_cast<std::uintmax_t>(std::numeric_limits<int>::max()), text);
}

void RunFunction(asIScriptEngine* engine, asIScriptFunction* function) {
  if (!function) return;
  // A script exception ends the function; the load has succeeded all the same.
  ScriptCall(engine, function).Run();
}

// Imports name their module and function; what they are bound to is the function of the
// build that was current then. A build replaced by a load takes its code with it, so
// every module's imports are bound again after each load, which also binds those that
// waited for a module loaded later.
void BindEveryModulesImports(asIScriptEngine* engine) {
  for (asUINT i = 0; i < engine->GetModuleCount(); ++i) {
    asIScriptModule* module = engine->GetModuleByIndex(i);
    if (module->GetImportedFunctionCount() == 0) continue;
    module->UnbindAllImportedFunctions();
    module->BindAllImportedFunctions();
  }
}

void RemoveFunction(asIScriptModule* module, const char* name) {
  if (asIScriptFunction* function = module->GetFunctionByName(name))
    module->RemoveFunction(function);
}

// The script's own section carries its lower-case name, but its folder on disk is
// spelled as the name was given: includes are looked up next to that, as the
// builder would do on a file system that ignores case. Their texts are kept for the
// checks made before the build.
struct IncludeSite {
  const std::string* lower;
  const std::string* name;
  std::list<std::string> texts;  // stable addresses for the sections below
  std::vector<ScriptSection> sections;
};

int IncludeNextToFile(const char* include, const char* from, CScriptBuilder* builder, void* param) {
  auto* site = static_cast<IncludeSite*>(param);
  std::string including = from ? from : "";
  if (including == *site->lower) including = *site->name;
  std::string path = include ? include : "";
  const bool relative = path.find_first_of("/\\") != 0 && path.find(':') == std::string::npos;
  const std::size_t slash = including.find_last_of("/\\");
  if (relative && slash != std::string::npos) path = including.substr(0, slash + 1) + path;
  // The section is named by the absolute path, as the builder names the files it reads.
  std::error_code error;
  const std::string section =
      std::filesystem::absolute(path, error).lexically_normal().generic_string();
  std::string& text = site->texts.emplace_back();
  if (!ReadScriptFile(path, text)) {
    site->texts.pop_back();
    const std::string message = "Failed to open script file '" + section + "'";
    builder->GetEngine()->WriteMessage(from ? from : "", 0, 0, asMSGTYPE_ERROR, message.c_str());
    return -1;
  }
  site->sections.push_back({section, text});
  return builder->AddSectionFromMemory(section.c_str(), text.data(),
                                       static_cast<unsigned>(text.size()));
}

class IncludeScope {
 public:
  IncludeScope(CScriptBuilder& builder, IncludeSite* site) : builder(builder) {
    builder.SetIncludeCallback(IncludeNextToFile, site);
  }
  ~IncludeScope() { builder.SetIncludeCallback(nullptr, nullptr); }
  IncludeScope(const IncludeScope&) = delete;
  IncludeScope& operator=(const IncludeScope&) = delete;

 private:
  CScriptBuilder& builder;
};

}  // namespace

bool ModuleLoader::LoadFromFile(const std::string& name) {
  std::string text;
  if (!ReadScriptFile(name, text)) return false;
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  return LoadFromMemory(name, text.data(), text.size());
}

bool ModuleLoader::LoadFromStream(const std::string& name, sf::InputStream& stream) {
  const sf::Int64 size = stream.getSize();
  std::vector<char> text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  const sf::Int64 read = text.empty() ? 0 : stream.read(text.data(), size);
  // The size is the whole stream's; from a later position fewer bytes come, and the
  // zero bytes after them would not compile.
  text.resize(read > 0 ? static_cast<std::size_t>(std::min<sf::Int64>(read, size)) : 0);
  return LoadFromMemory(name, text.data(), text.size());
}

bool ModuleLoader::LoadFromMemory(const std::string& name, const char* text, std::size_t length) {
  if (!engine) return false;
  const std::string lower = ToLower(name);
  const bool reload = loadedFiles.count(lower) != 0;
  asIScriptModule* old = engine->GetModule(lower.c_str(), asGM_ONLY_IF_EXISTS);

  auto snapshot = std::make_unique<StateSnapshot>(engine, tracker.PreservedTypes());
  std::list<ReloadTracker::TrackedObject> pending;
  if (reload && old) tracker.SaveState(old, *snapshot, pending);
  const auto fail = [&] {
    tracker.PutBackTracked(pending);
    return false;
  };

  // Build in the scratch module.
  if (builder.StartNewModule(engine, kScratchModule) < 0) return fail();
  asIScriptModule* scratch = builder.GetModule();
  if (preBuildCallback && !preBuildCallback(scratch)) return fail();
  {
    IncludeSite site{&lower, &name, {}, {{lower, std::string_view(text, length)}}};
    IncludeScope includes(builder, &site);
    // An include that cannot be read fails the build: without it the module would
    // lose the code it brings.
    const bool added = builder.AddSectionFromMemory(lower.c_str(), length ? text : "",
                                                    static_cast<unsigned>(length)) >= 0;
    if (added && !TextsFitTheEngine(engine, site.sections)) return fail();
    // The scratch build runs no global initialisers: they run once, when the module
    // that keeps them loads its bytecode, so they make entities and bind hooks once.
    engine->SetEngineProperty(asEP_INIT_GLOBAL_VARS_AFTER_BUILD, false);
    const bool built = added && builder.BuildModule() >= 0;
    engine->SetEngineProperty(asEP_INIT_GLOBAL_VARS_AFTER_BUILD, true);
    if (!built) return fail();
  }

  // Move the bytecode into a fresh module. It loads (and its globals are initialised)
  // under a name of its own, so that a failure there still leaves the running module
  // and its state; only then does it take the script's name.
  const std::string loading = lower + kLoadingSuffix;
  asIScriptModule* fresh = nullptr;
  bool loaded = false;
  if (LosesConstantsInBytecode(scratch, highestFunctionId)) {
    // The move would turn some of its constants into 0: the scratch build itself is kept.
    scratch->SetName(loading.c_str());
    fresh = scratch;
    loaded = fresh->ResetGlobalVars(nullptr) >= 0;
  } else {
    BytecodeStore bytecode;
    scratch->SaveByteCode(&bytecode, false);
    engine->DiscardModule(kScratchModule);
    fresh = engine->GetModule(loading.c_str(), asGM_ALWAYS_CREATE);
    loaded = fresh->LoadByteCode(&bytecode) >= 0;
  }
  if (!loaded) {
    tracker.PutBackTracked(pending);
    ForgetObjectsOf(fresh);
    budget.ForgetStoppedFunctionsOf(fresh);
    fresh->Discard();
    return false;
  }
  // A fixed text may be here: what the time budget stopped in the old build gets another
  // chance in the new one.
  if (old) {
    budget.ForgetStoppedFunctionsOf(old);
    old->Discard();
  }
  fresh->SetName(lower.c_str());
  BindEveryModulesImports(engine);
  loadedFiles.emplace(lower, name);

  if (reload) {
    snapshot->Restore(fresh);
    tracker.FollowRestoredObjects(*snapshot, pending, hooks);
    // Copies that nothing took over die with the snapshot.
    snapshot.reset();
    engine->GarbageCollect(asGC_FULL_CYCLE, 1);
    RunFunction(engine, fresh->GetFunctionByName("OnReload"));
  } else {
    snapshot.reset();
    RunFunction(engine, fresh->GetFunctionByName("OnLoad"));
  }

  // The functions may have loaded this very script again: look the module up anew.
  if (asIScriptModule* current = engine->GetModule(lower.c_str(), asGM_ONLY_IF_EXISTS)) {
    budget.ForgetStoppedFunctionsOf(current);
    RemoveFunction(current, "OnLoad");
    RemoveFunction(current, "OnReload");
  }
  return true;
}

bool ModuleLoader::IsLoaded(const std::string& name) const {
  return loadedFiles.count(ToLower(name)) != 0;
}

void ModuleLoader::Unload(const std::string& name) {
  if (!engine) return;
  const std::string lower = ToLower(name);
  // Forgotten even when a failed reload left no module, so the file is not reloaded
  // behind the back of whoever unloaded it.
  loadedFiles.erase(lower);
  asIScriptModule* module = engine->GetModule(lower.c_str(), asGM_ONLY_IF_EXISTS);
  if (!module) return;
  budget.ForgetStoppedFunctionsOf(module);
  ForgetObjectsOf(module);
  engine->GarbageCollect(asGC_FULL_CYCLE, 2);
}

void ModuleLoader::ForgetObjectsOf(asIScriptModule* module) {
  tracker.ForgetObjectsOf(module);
  hooks.DropBindingsOfModule(module);
}
