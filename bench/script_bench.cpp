// Script host costs against their bare references: calling a hook against the
// engine's own call sequence, and a reload that keeps state against a plain build.

#include <angelscript.h>
#include <scriptarray.h>
#include <scriptbuilder.h>

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "base/Log.h"
#include "bench/Bench.h"
#include "bench/Sections.h"
#include "bench/Support.h"
#include "script/calls/FaultLog.h"
#include "script/calls/ScriptCall.h"

using namespace AngelScript;

namespace {

// OnLoad makes five Counter objects, and each binds its own OnText to the same hook, so one hook
// call runs five script methods. The global array holds handles to them, which is how the bare
// loop finds the same objects.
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
  bench::Host host;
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
    for (int i = 0; i < kCalls; ++i) host.scripts.Hooks().CallByName("Text.Entered", 1u);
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

bench::Result Reload() {
  bench::Host host;
  const std::string text = bench::ReloadScript();
  // Loaded once before timing, so every timed load replaces a live module with state to carry
  // over.
  host.scripts.LoadFromMemory("reload.as", text.data(), text.size());
  asIScriptEngine* engine = host.scripts.GetEngine();
  constexpr int kRepeats = 5;
  auto reload = [&] {
    bench::Quiet quiet;
    for (int i = 0; i < kRepeats; ++i)
      host.scripts.LoadFromMemory("reload.as", text.data(), text.size());
  };
  auto build = [&] {
    bench::Quiet quiet;
    for (int i = 0; i < kRepeats; ++i) {
      CScriptBuilder builder;
      // Reusing one name makes each build replace the module of the build before it.
      builder.StartNewModule(engine, "plain");
      builder.AddSectionFromMemory("plain", text.data(), static_cast<unsigned>(text.size()));
      builder.BuildModule();
    }
  };
  return bench::Compare("Reload, 500 lines, 100 globals, 50 tracked", reload, build, 9, kRepeats,
                        "load", 2.0);
}

// A script of a real game's size: 32,000 lines of functions and a few globals.
std::string LargeScript() {
  std::string text = "int calls = 0;\nfloat total = 0;\n";
  // Four lines per function, so 8000 of them give the 32,000 lines; Step12, for example, returns x
  // * 12.5f + total.
  for (int i = 0; i < 8000; ++i) {
    const std::string n = std::to_string(i);
    text += "float Step" + n + "(float x) {\n  calls++;\n  return x * " + n + ".5f + total;\n}\n";
  }
  return text;
}

bench::Result LargeReload() {
  bench::Host host;
  const std::string text = LargeScript();
  {
    bench::Quiet quiet;
    host.scripts.LoadFromMemory("large.as", text.data(), text.size());
  }
  asIScriptEngine* engine = host.scripts.GetEngine();
  auto reload = [&] {
    bench::Quiet quiet;
    host.scripts.LoadFromMemory("large.as", text.data(), text.size());
  };
  // Each build in a module of its own, discarded after the timing: a discard runs a
  // collection cycle, which the reload does not.
  int builds = 0;
  auto build = [&] {
    bench::Quiet quiet;
    const std::string name = "plain" + std::to_string(builds++);
    CScriptBuilder builder;
    builder.StartNewModule(engine, name.c_str());
    builder.AddSectionFromMemory("plain", text.data(), static_cast<unsigned>(text.size()));
    builder.BuildModule();
  };
  const bench::Result result =
      bench::Compare("Reload, 32,000 lines", reload, build, 5, 1, "load", 1.3);
  // The counter covers every call of the lambda, however many Compare makes.
  for (int i = 0; i < builds; ++i) engine->DiscardModule(("plain" + std::to_string(i)).c_str());
  return result;
}

// Standard error as a sink that takes every byte at once, so that the row measures the
// log and not a terminal.
class Sink : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// A hook raising a new message on every call (100 objects a frame, for minutes): a
// report after 100,000 distinct faults costs what one does in a fresh log.
bench::Result FaultReports() {
  Sink sink;
  std::ostream err(&sink);
  CallResult fault;
  fault.outcome = CallResult::Outcome::kException;
  fault.stack.push_back({"void Mover::Update(const Timespan&in)", "Game/Flood.as", 33, 12});
  fault.stack.push_back({"void Update(const Timespan&in)", "Game/Flood.as", 90, 5});
  const Timestamp start = Now();
  int next = 0;
  const auto report = [&](FaultLog& log, int reports) {
    for (int i = 0; i < reports; ++i, ++next) {
      fault.message =
          "Mover " + std::to_string(next % 100) + " is stuck at step " + std::to_string(next);
      log.ReportException(fault, start + Timespan(next) * 166667);
      if (next % 100 == 99) log.Flush(start + Timespan(next) * 166667);
    }
  };
  constexpr int kReports = 5000;
  FaultLog flooded(err);
  report(flooded, 100000);
  auto many = [&] { report(flooded, kReports); };
  auto fresh = [&] {
    FaultLog log(err);
    report(log, kReports);
  };
  return bench::Compare("Fault report, a new fault each, after 100,000", many, fresh, 9, kReports,
                        "report", 1.5);
}

// Natives of print's signatures that do nothing: the reference for what printing costs
// beyond the script's calls.
void Ignore(int) {}
void IgnoreAny(void*, int) {}

std::string PrintingScript(const char* print, const char* println, int lines) {
  return std::string("int Lines() { for (int i = 0; i < ") + std::to_string(lines) + "; i++) { " +
         print + "(i); " + print + "(\" \"); " + println + "(\"printed\"); } return 0; }";
}

// What scripts print, three calls a line (a number, a space, a text and its end of line),
// through the log into a sink, against the same calls to natives that do nothing.
bench::Result Printing() {
  bench::Host host;
  asIScriptEngine* engine = host.scripts.GetEngine();
  engine->RegisterGlobalFunction("void ignore(int)", asFUNCTION(Ignore), asCALL_CDECL);
  engine->RegisterGlobalFunction("void ignore(const ?&in)", asFUNCTION(IgnoreAny), asCALL_CDECL);
  constexpr int kLines = 20000;
  const std::string printed = PrintingScript("print", "println", kLines);
  const std::string ignored = PrintingScript("ignore", "ignore", kLines);
  host.scripts.LoadFromMemory("print.as", printed.data(), printed.size());
  host.scripts.LoadFromMemory("ignore.as", ignored.data(), ignored.size());
  Sink sink;
  std::ostream out(&sink);
  const Log::Streams was = Log::Redirect({&out, &Log::Err()});
  auto print = [&] { bench::CallInt(host.scripts, "print.as", "int Lines()"); };
  auto ignore = [&] { bench::CallInt(host.scripts, "ignore.as", "int Lines()"); };
  const bench::Result result =
      bench::Compare("Script print, 3 calls a line", print, ignore, 9, kLines, "line", 4.0);
  Log::Redirect(was);
  return result;
}

}  // namespace

std::vector<bench::Row> ScriptRows() {
  return {bench::TimeRow(HookCall()), bench::TimeRow(Reload()), bench::TimeRow(LargeReload()),
          bench::TimeRow(FaultReports()), bench::TimeRow(Printing())};
}
