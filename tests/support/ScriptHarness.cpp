/*
 * Gives tests a script host that is fed with text. Load and Run both start the host through Init,
 * which acts once, so extensions have to be added before the first of these calls. Load remembers
 * its module, and later calls with an empty module name mean that one.
 */
#include "support/ScriptHarness.h"

#include <gtest/gtest.h>
#include <scriptmath.h>

#include <iostream>

#include "app/ScriptSetup.h"
#include "base/ScriptName.h"
#include "script/host/Printing.h"
#include "script/types/ScriptArray.h"
#include "script/types/ScriptString.h"
#include "script/types/StringUtils.h"

using namespace AngelScript;

// rdbuf returns the buffer it replaces, so each line installs the string buffer and saves the real
// one in a single step.
OutputCapture::OutputCapture()
    : realOut(std::cout.rdbuf(out.rdbuf())), realErr(std::cerr.rdbuf(err.rdbuf())) {}

// The real buffers go back first: the report must reach the real standard error, and the streams
// must not keep pointing at buffers about to be destroyed.
OutputCapture::~OutputCapture() {
  std::cout.rdbuf(realOut);
  std::cerr.rdbuf(realErr);
  if (::testing::Test::HasFailure())
    std::cerr << "--- captured standard output:\n"
              << out.str() << "\n--- captured standard error:\n"
              << err.str() << "\n---" << std::endl;
}

void OutputCapture::Clear() {
  out.str("");
  err.str("");
}

void AddStandardExtensions(ScriptManager& scripts) {
  scripts.AddExtension("Array", [](asIScriptEngine* e) { RegisterArray(e, true); });
  scripts.AddExtension("Math", [](asIScriptEngine* e) { RegisterScriptMath(e); });
  scripts.AddExtension("String", &RegisterString);
  scripts.AddExtension("String Utils", &RegisterStringUtils);
  scripts.AddExtension("Printing", [](asIScriptEngine* e) { RegisterPrinting(e); });
}

ScriptHarness::ScriptHarness(Api api) {
  if (api == Api::Game) {
    AddScriptExtensions(scripts, resources, saved);
    DeclareApplicationHooks(scripts);
  } else {
    AddStandardExtensions(scripts);
  }
}

void ScriptHarness::Init() {
  if (initialised) return;
  initialised = true;
  scripts.Init();
}

bool ScriptHarness::Load(const std::string& text, const std::string& name) {
  Init();
  const ScriptName script(name);
  // Set before the load is tried, so after a failed load the default module is still the name just
  // given.
  lastModule = script.Key();
  return scripts.LoadFromMemory(script, text.data(), text.size());
}

// Null when there is no engine yet or no such module; the flag keeps GetModule from creating an
// empty one.
asIScriptModule* ScriptHarness::Module(const std::string& name) const {
  if (!Engine()) return nullptr;
  return Engine()->GetModule(name.empty() ? lastModule.c_str() : ScriptName(name).Key().c_str(),
                             asGM_ONLY_IF_EXISTS);
}

bool ScriptHarness::Run(const std::string& declaration,
                        const std::function<void(asIScriptContext*)>& setArgs,
                        const std::string& module) {
  Init();
  exception.clear();
  asIScriptModule* mod = Module(module);
  asIScriptFunction* function = mod ? mod->GetFunctionByDecl(declaration.c_str()) : nullptr;
  // A missing module and a missing function end here with the same message.
  if (!function) {
    exception = "no function " + declaration;
    return false;
  }
  asIScriptContext* context = Engine()->RequestContext();
  context->Prepare(function);
  if (setArgs) setArgs(context);
  const int result = context->Execute();
  // The text is copied before the context is unprepared and handed back for reuse.
  if (result == asEXECUTION_EXCEPTION) exception = context->GetExceptionString();
  context->Unprepare();
  Engine()->ReturnContext(context);
  // A call that was aborted or suspended also gives false, with `exception` left empty.
  return result == asEXECUTION_FINISHED;
}

void* ScriptHarness::GlobalAddress(const std::string& name, const std::string& module) const {
  asIScriptModule* mod = Module(module);
  if (!mod) return nullptr;
  const int index = mod->GetGlobalVarIndexByName(name.c_str());
  return index < 0 ? nullptr : mod->GetAddressOfGlobalVar(index);
}

asIScriptObject* ScriptHarness::GlobalObject(const std::string& name,
                                             const std::string& module) const {
  asIScriptModule* mod = Module(module);
  if (!mod) return nullptr;
  const int index = mod->GetGlobalVarIndexByName(name.c_str());
  if (index < 0) return nullptr;
  // GetGlobalVar is asked for the type id alone. The cast below is unchecked, so the variable must
  // be of a script class; a null handle gives null.
  int typeId = 0;
  mod->GetGlobalVar(index, nullptr, nullptr, &typeId);
  void* address = mod->GetAddressOfGlobalVar(index);
  // A handle variable holds the object's address; an object variable is the object.
  if (typeId & asTYPEID_OBJHANDLE) return *static_cast<asIScriptObject**>(address);
  return static_cast<asIScriptObject*>(address);
}

// AddRef raises the count to n + 1 and Release returns n, so the count ends as it was.
int ScriptHarness::RefCount(asIScriptObject* object) {
  object->AddRef();
  return object->Release();
}
