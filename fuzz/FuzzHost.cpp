#include "fuzz/FuzzHost.h"

#include <angelscript.h>
#include <stdlib.h>

#include <SFML/System/Err.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <streambuf>

#include "app/Application.h"
#include "app/ScriptSetup.h"
#include "game/EntityApi.h"
#include "game/GameHooks.h"
#include "game/UserData.h"
#include "resources/ResourceManager.h"
#include "script/host/ScriptManager.h"

#ifndef CONTENT_DIR
#error "CONTENT_DIR names the folder that holds the game's sounds"
#endif

using namespace AngelScript;
namespace fs = std::filesystem;

namespace fuzz {

namespace {

class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Console output of the host and the scripts goes nowhere while an input runs; a fuzz
// run would spend its time printing compile errors. FUZZ_VERBOSE=1 keeps it, to see
// what a kept input does.
class Silence {
 public:
  Silence() {
    static const bool verbose = std::getenv("FUZZ_VERBOSE") != nullptr;
    if (verbose) return;
    out = std::cout.rdbuf(&null);
    err = std::cerr.rdbuf(&null);
    library = sf::err().rdbuf(&null);
  }
  ~Silence() {
    if (!out) return;
    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);
    sf::err().rdbuf(library);
  }
  Silence(const Silence&) = delete;
  Silence& operator=(const Silence&) = delete;

 private:
  NullBuffer null;
  std::streambuf* out = nullptr;
  std::streambuf* err = nullptr;
  std::streambuf* library = nullptr;  // the media library's own error stream
};

class InDirectory {
 public:
  explicit InDirectory(const std::string& path) : previous(fs::current_path()) {
    fs::current_path(path);
  }
  ~InDirectory() {
    std::error_code ignored;
    fs::current_path(previous, ignored);
  }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  fs::path previous;
};

std::string* scratchToRemove = nullptr;

void RemoveScratch() {
  std::error_code ignored;
  if (scratchToRemove) fs::remove_all(*scratchToRemove, ignored);
}

// The script function "void LoadLevel(const string&in)" of the game state; here a load
// asked for goes nowhere, since only the calling script is under test.
void IgnoreLoadLevel(const std::string&) {}

}  // namespace

FuzzHost& FuzzHost::Get() {
  static FuzzHost* host = new FuzzHost();  // never destroyed, see `app`
  return *host;
}

FuzzHost::FuzzHost() {
  // Sounds play on a device that writes nowhere, unless the caller chose one.
  if (!std::getenv("ALSOFT_CONF") && !std::getenv("ALSOFT_DRIVERS"))
    setenv("ALSOFT_DRIVERS", "null", 1);

  std::string pattern = (fs::temp_directory_path() / "kestrunel-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("fuzz: mkdtemp");
    std::abort();
  }
  scratch = pattern;
  scratchToRemove = &scratch;
  std::atexit(RemoveScratch);
  // Without its sound a goal cannot be placed, and every level with one would fail.
  for (const char* sound : {"tick.wav", "tick-fail.wav", "tick-success.wav", "goal.wav"}) {
    std::error_code error;
    fs::copy_file(fs::path(CONTENT_DIR) / sound, fs::path(scratch) / sound, error);
    if (error) {
      std::fprintf(stderr, "fuzz: %s/%s is missing; 'make build' generates the sounds\n",
                   CONTENT_DIR, sound);
      std::abort();
    }
  }

  Silence silence;
  InDirectory inScratch(scratch);
  app = new Application();
  app->StartServices();
  ScriptManager& scripts = Scripts();
  AddScriptExtensions(scripts, *app->Get<ResourceManager>());
  scripts.Init();
  // Fuzzed loops may run forever; a short budget keeps each input well inside the run's
  // time limit, and still lets every call reach the budget's check.
  scripts.Budget().SetBudget(std::chrono::milliseconds(20));
  DeclareApplicationHooks(scripts);
  // What the game state adds when it becomes current.
  asIScriptEngine* engine = scripts.GetEngine();
  engine->RegisterGlobalFunction("void LoadLevel(const string&in)", asFUNCTION(IgnoreLoadLevel),
                                 asCALL_CDECL);
  scripts.Hooks().Declare(kOnCommand);
  scripts.Hooks().Declare(kOnLevelEnd);
  scripts.Modules().SetPreBuildCallback(&AddScriptEntitySection);
  level = std::make_unique<Level>();
  user_data::Set<user_data::kLevel>(engine, level.get());

  for (asUINT i = 0; i < engine->GetModuleCount(); ++i)
    startupModules.emplace_back(engine->GetModuleByIndex(i)->GetName());
}

ScriptManager& FuzzHost::Scripts() { return *app->Get<ScriptManager>(); }

LevelServices FuzzHost::Services() const { return app->GameServices(); }

void FuzzHost::Run(const std::function<void()>& body) {
  Silence silence;
  InDirectory inScratch(scratch);
  body();
  Clear();
}

void FuzzHost::Clear() {
  level->Reset();
  ScriptManager& scripts = Scripts();
  asIScriptEngine* engine = scripts.GetEngine();
  std::vector<std::string> loaded;
  for (asUINT i = 0; i < engine->GetModuleCount(); ++i) {
    const std::string name = engine->GetModuleByIndex(i)->GetName();
    if (std::find(startupModules.begin(), startupModules.end(), name) == startupModules.end())
      loaded.push_back(name);
  }
  // Modules keep the lower-case form of the script's name, which unloads it as well.
  for (const std::string& name : loaded) {
    scripts.Unload(name);
    if (asIScriptModule* module = engine->GetModule(name.c_str(), asGM_ONLY_IF_EXISTS))
      module->Discard();
  }
  engine->GarbageCollect(asGC_FULL_CYCLE);
}

}  // namespace fuzz
