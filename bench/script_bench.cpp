// Script host costs against their bare references: calling a hook against the
// engine's own call sequence, and a reload that keeps state against a plain build.

#include <angelscript.h>
#include <scriptarray.h>
#include <scriptbuilder.h>

#include <iostream>
#include <sstream>
#include <string>

#include "app/ScriptSetup.h"
#include "bench/Bench.h"
#include "resources/ResourceManager.h"
#include "script/ScriptManager.h"

using namespace AngelScript;

namespace {

// Keeps the host's start-up and engine chatter out of the table.
class Quiet {
 public:
  Quiet() : out(std::cout.rdbuf(sink.rdbuf())), err(std::cerr.rdbuf(sink.rdbuf())) {}
  ~Quiet() {
    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);
  }

 private:
  std::ostringstream sink;
  std::streambuf* out;
  std::streambuf* err;
};

struct Host {
  Host() {
    Quiet quiet;
    AddScriptExtensions(scripts, resources);
    DeclareApplicationHooks(scripts);
    scripts.Init();
  }
  ResourceManager resources;
  ScriptManager scripts;
};

const char* kHookScript = R"(
class Counter {
  uint n = 0;
  void Bind() { Hooks::Add("Text.Entered", "OnText"); }
  void OnText(uint c) { n += c; }
}
array<Counter@> all;
void OnLoad() { for (int i = 0; i < 5; i++) { Counter c; c.Bind(); all.insertLast(c); } }
)";

bench::Result HookCall() {
  Host host;
  const std::string text = kHookScript;
  host.scripts.LoadFromMemory("hooks.as", text.data(), text.size());
  asIScriptEngine* engine = host.scripts.GetEngine();
  asIScriptModule* module = engine->GetModule("hooks.as");
  CScriptArray* all = static_cast<CScriptArray*>(
      module->GetAddressOfGlobalVar(module->GetGlobalVarIndexByName("all")));
  const int count = static_cast<int>(all->GetSize());
  asITypeInfo* type = module->GetTypeInfoByName("Counter");
  asIScriptFunction* method = type->GetMethodByName("OnText");

  constexpr int kCalls = 20000;
  auto viaHook = [&] {
    for (int i = 0; i < kCalls; ++i) host.scripts.CallHook("Text.Entered", 1u);
  };
  auto bare = [&] {
    for (int i = 0; i < kCalls; ++i) {
      asIScriptContext* context = engine->RequestContext();
      for (int k = 0; k < count; ++k) {
        context->Prepare(method);
        context->SetObject(*static_cast<asIScriptObject**>(all->At(k)));
        context->SetArgDWord(0, 1);
        context->Execute();
        context->Unprepare();
      }
      engine->ReturnContext(context);
    }
  };
  return bench::Compare("CallHook per bound method (5 bound)", viaHook, bare, 15,
                        double(kCalls) * count, "call", 1.25);
}

// 100 globals, 50 objects held only by their hook bindings, filled to 500 lines.
std::string ReloadScript() {
  std::ostringstream s;
  for (int i = 0; i < 25; ++i) s << "int counter" << i << " = " << i << ";\n";
  for (int i = 0; i < 25; ++i) s << "float ratio" << i << " = " << i << ".5f;\n";
  for (int i = 0; i < 25; ++i) s << "string name" << i << " = \"name " << i << "\";\n";
  for (int i = 0; i < 25; ++i) s << "array<int> list" << i << " = {1, 2, " << i << "};\n";
  s << "class Tracked {\n  int value = 7;\n  string label = \"x\";\n"
       "  void Bind() { Hooks::Add(\"Text.Entered\", \"OnText\"); }\n"
       "  void OnText(uint c) { value += c; }\n}\n";
  s << "void OnLoad() {\n  for (int i = 0; i < 50; i++) { Tracked t; t.Bind(); }\n}\n";
  int lines = 100 + 10;
  for (int f = 0; lines < 496; ++f) {
    s << "int Work" << f << "(int x) {\n  int y = x * " << f << ";\n"
      << "  if (y > 10) y -= counter" << (f % 25) << ";\n  return y + list" << (f % 25)
      << "[0];\n}\n";
    lines += 5;
  }
  return s.str();
}

bench::Result Reload() {
  Host host;
  const std::string text = ReloadScript();
  host.scripts.LoadFromMemory("reload.as", text.data(), text.size());
  asIScriptEngine* engine = host.scripts.GetEngine();
  constexpr int kRepeats = 5;
  auto reload = [&] {
    Quiet quiet;
    for (int i = 0; i < kRepeats; ++i)
      host.scripts.LoadFromMemory("reload.as", text.data(), text.size());
  };
  auto build = [&] {
    Quiet quiet;
    for (int i = 0; i < kRepeats; ++i) {
      CScriptBuilder builder;
      builder.StartNewModule(engine, "plain");
      builder.AddSectionFromMemory("plain", text.data(), static_cast<unsigned>(text.size()));
      builder.BuildModule();
    }
  };
  return bench::Compare("Reload, 500 lines, 100 globals, 50 tracked", reload, build, 9, kRepeats,
                        "load", 2.0);
}

}  // namespace

int main() {
  std::vector<bench::Result> results = {HookCall(), Reload()};
  return bench::PrintTable(results) ? 0 : 1;
}
