#include "script/host/ModuleLoader.h"

#include <SFML/System/InputStream.hpp>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <limits>
#include <list>
#include <memory>
#include <set>
#include <vector>

#include "base/PlainFile.h"
#include "script/calls/FaultLog.h"
#include "script/calls/ScriptCall.h"
#include "script/calls/TimeBudget.h"
#include "script/guards/ScriptText.h"
#include "script/hooks/HookTable.h"
#include "script/reload/ChainBreaker.h"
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

// OnLoad and OnReload may build a large state. Each object made would run steps of the
// collector, whose search for cycles holds a reference to every object it has looked at
// until its round ends, many frames later: a reload could then neither tell who holds
// the state nor free the old one before its copies. What the function left for the
// collector alone (its local arrays, say) goes in one pass after a large build.
void RunStateFunction(asIScriptEngine* engine, asIScriptFunction* function) {
  if (!function) return;
  constexpr asUINT kManyObjects = 1 << 16;
  asUINT before = 0, after = 0;
  engine->GetGCStatistics(&before);
  const asPWORD automatic = engine->GetEngineProperty(asEP_AUTO_GARBAGE_COLLECT);
  engine->SetEngineProperty(asEP_AUTO_GARBAGE_COLLECT, false);
  RunFunction(engine, function);
  engine->SetEngineProperty(asEP_AUTO_GARBAGE_COLLECT, automatic);
  engine->GetGCStatistics(&after);
  if (after >= before + kManyObjects)
    engine->GarbageCollect(asGC_FULL_CYCLE | asGC_DESTROY_GARBAGE, 1);
}

// A module's discard would run a full collection cycle, which searches every object of
// the engine for cycles: the one collection of a load comes after it, and only frees
// what nothing but the collector holds.
void DiscardWithoutCollecting(asIScriptEngine* engine, asIScriptModule* module) {
  const asPWORD automatic = engine->GetEngineProperty(asEP_AUTO_GARBAGE_COLLECT);
  engine->SetEngineProperty(asEP_AUTO_GARBAGE_COLLECT, false);
  module->Discard();
  engine->SetEngineProperty(asEP_AUTO_GARBAGE_COLLECT, automatic);
}

// One round: the collector goes over its objects again as long as a pass freed any, so
// objects held by value inside freed ones go too.
void FreeGarbage(asIScriptEngine* engine) {
  engine->GarbageCollect(asGC_FULL_CYCLE | asGC_DESTROY_GARBAGE, 1);
}

void RemoveFunction(asIScriptModule* module, const char* name) {
  if (asIScriptFunction* function = module->GetFunctionByName(name))
    module->RemoveFunction(function);
}

// The script's own section carries its name as given, so that what the author reads
// names the file as it is spelled on disk; includes are looked up next to it (or, for a
// script that came with a reader, first among the reader's texts). Each file is included
// once however often it is named, the script itself included: a second copy would only
// fail with duplicate definitions. Their texts are kept for the checks made before the
// build.
struct IncludeSite {
  const ModuleLoader::IncludeReader* reader;  // the caller's, may be null
  // Sections included so far; the script's own is added at the first include (its
  // absolute path costs a look at the working directory on every load otherwise).
  std::set<std::string> seen;
  std::vector<std::string> files;  // the files read from disk, absolute
  std::list<std::string> texts;    // stable addresses for the sections below
  std::vector<ScriptSection> sections;
};

std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  return std::filesystem::absolute(path, error).lexically_normal().generic_string();
}

int IncludeNextToFile(const char* include, const char* from, CScriptBuilder* builder, void* param) {
  auto* site = static_cast<IncludeSite*>(param);
  if (site->seen.empty()) site->seen.insert(AbsolutePath(site->sections.front().name));
  const std::string including = from ? from : "";
  const std::string named = include ? include : "";
  std::string& text = site->texts.emplace_back();
  std::string section;
  if (site->reader && (*site->reader)(named, section, text)) {
    if (!site->seen.insert(section).second) {
      site->texts.pop_back();
      return 0;
    }
  } else {
    std::string path = named;
    const bool relative = path.find_first_of("/\\") != 0 && path.find(':') == std::string::npos;
    const std::size_t slash = including.find_last_of("/\\");
    if (relative && slash != std::string::npos) path = including.substr(0, slash + 1) + path;
    // The section is named by the absolute path, as the builder names the files it reads.
    section = AbsolutePath(path);
    if (!site->seen.insert(section).second) {
      site->texts.pop_back();
      return 0;
    }
    if (!ReadScriptFile(path, text)) {
      site->texts.pop_back();
      const std::string message = "Failed to open script file '" + section + "'";
      builder->GetEngine()->WriteMessage(from ? from : "", 0, 0, asMSGTYPE_ERROR, message.c_str());
      return -1;
    }
    site->files.push_back(section);
  }
  site->sections.push_back({section, text, nullptr});
  return builder->AddSectionFromMemory(section.c_str(), text.data(),
                                       static_cast<unsigned>(text.size()));
}

// Whether the script builder would take nothing out of a text: no directive (`#include`,
// `#if`, `#pragma`) and no metadata, a bracket that opens a declaration (`[name] void f()`,
// also after the words that may come before a class). A bracket after a name, a primitive
// type word, `)` or `]` indexes or makes an array type; any other is taken for metadata. Such a
// text goes to the module as it is: the builder would read it once more, token by token.
bool LeavesTheBuilderNothing(std::string_view text, const std::vector<ScriptToken>& tokens) {
  if (std::memchr(text.data(), '#', text.size())) return false;
  const auto indexes = [](const ScriptToken& before) {
    const std::string_view t = before.text;
    if (t == ")" || t == "]") return true;
    if (before.kind == asTC_IDENTIFIER)
      return t != "shared" && t != "abstract" && t != "mixin" && t != "external";
    return IsPrimitiveTypeWord(t);
  };
  for (std::size_t n = 0; n < tokens.size(); ++n)
    if (tokens[n].text == "[" && (n == 0 || !indexes(tokens[n - 1]))) return false;
  return true;
}

class IncludeScope {
 public:
  IncludeScope(CScriptBuilder& scoped, IncludeSite* site) : builder(scoped) {
    builder.SetIncludeCallback(IncludeNextToFile, site);
  }
  ~IncludeScope() { builder.SetIncludeCallback(nullptr, nullptr); }
  IncludeScope(const IncludeScope&) = delete;
  IncludeScope& operator=(const IncludeScope&) = delete;

 private:
  CScriptBuilder& builder;
};

}  // namespace

bool ModuleLoader::LoadFromFile(const ScriptName& name, bool sayUnreadable) {
  std::string text;
  const bool loaded = IsLoaded(name);
  if (!ReadScriptFile(name.Shown(), text)) {
    // Said once (until the file builds again): the running build goes on meanwhile.
    if (loaded)
      faults.ReportProblem(name.Shown(), 0, "cannot be read; the running build stays until it can",
                           Now());
    else if (sayUnreadable)
      faults.ReportProblem(name.Shown(), 0, kUnreadableFile, Now());
    return false;
  }
  // An editor that truncates a file and then writes it can be caught in between: the
  // empty text is no edit, and the write that follows is reported by its own close.
  if (loaded && text.empty()) return false;
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  return LoadFromMemory(name, text.data(), text.size());
}

std::vector<ScriptName> ModuleLoader::ModulesIncluding(const std::string& path) const {
  std::vector<ScriptName> names;
  std::string file;  // made at the first module that includes anything
  for (const auto& module : includes) {
    if (module.second.empty()) continue;
    if (file.empty()) file = AbsolutePath(path);
    if (module.second.count(file) == 0) continue;
    const auto loaded = loadedFiles.find(module.first);
    if (loaded != loadedFiles.end()) names.push_back(loaded->second);
  }
  return names;
}

bool ModuleLoader::LoadFromStream(const ScriptName& name, sf::InputStream& stream,
                                  const IncludeReader* reader) {
  const sf::Int64 size = stream.getSize();
  std::vector<char> text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  const sf::Int64 read = text.empty() ? 0 : stream.read(text.data(), size);
  // The size is the whole stream's; from a later position fewer bytes come, and the
  // zero bytes after them would not compile.
  text.resize(read > 0 ? static_cast<std::size_t>(std::min<sf::Int64>(read, size)) : 0);
  return LoadFromMemory(name, text.data(), text.size(), reader);
}

bool ModuleLoader::BuildScratch(const ScriptName& name, const char* text, std::size_t length,
                                const IncludeReader* reader, std::vector<std::string>& sectionNames,
                                std::set<std::string>& includedFiles) {
  if (builder.StartNewModule(engine, kScratchModule) < 0) return false;
  asIScriptModule* scratch = builder.GetModule();
  if (preBuildCallback && !preBuildCallback(scratch)) return false;
  IncludeSite site{reader, {}, {}, {}, {{name.Shown(), std::string_view(text, length), nullptr}}};
  IncludeScope includeScope(builder, &site);
  faults.FileBuilding(name.Shown());
  // The script's own text is read once, for the checks and to see what the builder
  // would do with it.
  const std::string_view whole(length ? text : "", length);
  CodeTokens(engine, whole, tokens);
  // An include that cannot be read fails the build: without it the module would
  // lose the code it brings.
  const bool added =
      LeavesTheBuilderNothing(whole, tokens)
          ? scratch->AddScriptSection(name.Shown().c_str(), whole.data(), whole.size(), 0) >= 0
          : builder.AddSectionFromMemory(name.Shown().c_str(), whole.data(),
                                         static_cast<unsigned>(whole.size())) >= 0;
  site.sections.front().tokens = &tokens;
  if (added && !TextsFitTheEngine(engine, site.sections)) return false;
  // The scratch build runs no global initialisers yet: they run once the build is
  // known to have succeeded, so they make entities and bind hooks once.
  engine->SetEngineProperty(asEP_INIT_GLOBAL_VARS_AFTER_BUILD, false);
  const bool built = added && builder.BuildModule() >= 0;
  engine->SetEngineProperty(asEP_INIT_GLOBAL_VARS_AFTER_BUILD, true);
  if (!built) return false;
  for (const ScriptSection& section : site.sections) sectionNames.push_back(section.name);
  includedFiles.insert(site.files.begin(), site.files.end());
  return true;
}

bool ModuleLoader::CheckFile(const ScriptName& name) {
  if (!engine) return false;
  std::string text;
  if (!ReadScriptFile(name.Shown(), text)) {
    engine->WriteMessage(name.Shown().c_str(), 0, 0, asMSGTYPE_ERROR, kUnreadableFile);
    return false;
  }
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  return Check(name, text.data(), text.size());
}

bool ModuleLoader::Check(const ScriptName& name, const char* text, std::size_t length,
                         const IncludeReader* reader) {
  if (!engine) return false;
  std::vector<std::string> sectionNames;
  std::set<std::string> includedFiles;
  const bool built = BuildScratch(name, text, length, reader, sectionNames, includedFiles);
  engine->DiscardModule(kScratchModule);
  return built;
}

bool ModuleLoader::LoadFromMemory(const ScriptName& name, const char* text, std::size_t length,
                                  const IncludeReader* reader) {
  if (!engine) return false;
  const std::string& key = name.Key();
  const bool reload = loadedFiles.count(key) != 0;
  asIScriptModule* old = engine->GetModule(key.c_str(), asGM_ONLY_IF_EXISTS);

  auto snapshot = std::make_unique<StateSnapshot>(engine, tracker.PreservedTypes());
  std::list<ReloadTracker::TrackedObject> pending;
  if (reload && old) tracker.SaveState(old, *snapshot, pending, name);
  const auto fail = [&] {
    tracker.PutBackTracked(pending);
    return false;
  };

  // Build in the scratch module.
  std::vector<std::string> sectionNames;  // the script's and its includes'
  std::set<std::string> includedFiles;
  if (!BuildScratch(name, text, length, reader, sectionNames, includedFiles)) return fail();
  asIScriptModule* scratch = engine->GetModule(kScratchModule, asGM_ONLY_IF_EXISTS);

  // The build is initialised (its globals made) under a name of its own, so that a
  // failure there still leaves the running module and its state; only then does it take
  // the script's name. Renaming keeps the build itself: a copy through bytecode would
  // cost a second load and loses some 64-bit constants.
  const std::string loading = key + kLoadingSuffix;
  scratch->SetName(loading.c_str());
  asIScriptModule* fresh = scratch;
  const bool loaded = fresh->ResetGlobalVars(nullptr) >= 0;
  if (!loaded) {
    tracker.PutBackTracked(pending);
    ForgetObjectsOf(fresh, ScriptName());
    budget.ForgetStoppedFunctionsOf(fresh);
    DiscardWithoutCollecting(engine, fresh);
    return false;
  }
  // A fixed text may be here: what the time budget stopped in the old build gets another
  // chance in the new one.
  if (old) {
    if (reload) snapshot->BreakGarbageChains(StateSnapshot::Holders::kCounted);
    budget.ForgetStoppedFunctionsOf(old);
    DiscardWithoutCollecting(engine, old);
  }
  fresh->SetName(key.c_str());
  BindEveryModulesImports(engine);
  loadedFiles.emplace(key, name);
  includes[key] = std::move(includedFiles);
  // What the author was shown for these files is about the build that went.
  for (const std::string& section : sectionNames) faults.FileBuilt(section);

  if (reload) {
    // The old state dies now, in one pass, before the copies are made: the pass then
    // goes over neither them nor the room they take, and they take the old state's.
    snapshot->FreeOldState();
    snapshot->Restore(fresh, name.Shown());
    tracker.FollowRestoredObjects(*snapshot, pending, hooks.Rebinder(), name);
    // Copies that nothing took over die with the snapshot (or, in a cycle, in the
    // steady steps of the collector).
    snapshot.reset();
    RunStateFunction(engine, fresh->GetFunctionByName("OnReload"));
  } else {
    snapshot.reset();
    RunStateFunction(engine, fresh->GetFunctionByName("OnLoad"));
  }

  // The functions may have loaded this very script again: look the module up anew.
  if (asIScriptModule* current = engine->GetModule(key.c_str(), asGM_ONLY_IF_EXISTS)) {
    budget.ForgetStoppedFunctionsOf(current);
    RemoveFunction(current, "OnLoad");
    RemoveFunction(current, "OnReload");
  }
  return true;
}

bool ModuleLoader::IsLoaded(const ScriptName& name) const {
  return loadedFiles.count(name.Key()) != 0;
}

void ModuleLoader::Unload(const ScriptName& name) {
  if (!engine) return;
  // Forgotten even when a failed reload left no module, so the file is not reloaded
  // behind the back of whoever unloaded it.
  loadedFiles.erase(name.Key());
  includes.erase(name.Key());
  asIScriptModule* module = engine->GetModule(name.Key().c_str(), asGM_ONLY_IF_EXISTS);
  if (!module) return;
  budget.ForgetStoppedFunctionsOf(module);
  ForgetObjectsOf(module, name);
  // What only the collector now holds waits, when quitting, for DiscardAll's one pass
  // with its chains broken.
  if (!quitting) engine->GarbageCollect(asGC_FULL_CYCLE, 2);
}

void ModuleLoader::DiscardAll() {
  if (!engine) return;
  loadedFiles.clear();
  includes.clear();
  // The host let go of its references: only destructors run from here on, and where
  // none is the script's own, every chain can go at once.
  const bool broken = ChainBreaker::BreakEverything(engine);
  while (engine->GetModuleCount() > 0) {
    asIScriptModule* module = engine->GetModuleByIndex(engine->GetModuleCount() - 1);
    // Lives until the module is gone: it holds what it walked.
    std::unique_ptr<StateSnapshot> snapshot;
    if (!broken) {
      snapshot = std::make_unique<StateSnapshot>(engine, tracker.PreservedTypes());
      snapshot->Store(module);
      snapshot->BreakGarbageChains(StateSnapshot::Holders::kNone);
    }
    budget.ForgetStoppedFunctionsOf(module);
    ForgetObjectsOf(module, ScriptName());
    DiscardWithoutCollecting(engine, module);
  }
  FreeGarbage(engine);
}

void ModuleLoader::ForgetObjectsOf(asIScriptModule* module, const ScriptName& file) {
  tracker.ForgetObjectsOf(module, file);
  hooks.DropBindingsOfModule(module);
}
