#pragma once
// A script host for tests: the standard extensions, output captured, scripts built
// from text, functions run and globals read back.
//
//   ScriptHarness h;
//   h.scripts.Hooks().Declare("OnLevelEnd", "void f()");  // optional, before or after Init
//   ASSERT_TRUE(h.Load("int n; void main() { n = 3; println(n); }"));  // Init()s first
//   EXPECT_TRUE(h.Run("void main()"));
//   EXPECT_EQ(*h.Global<int>("n"), 3);
//   EXPECT_EQ(h.Out(), "3\n");

#include <angelscript.h>

#include <functional>
#include <sstream>
#include <string>

#include "resources/ResourceManager.h"
#include "script/host/ScriptManager.h"
#include "storage/FakeFileSystem.h"
#include "storage/SaveStore.h"

// Swaps std::cout and std::cerr for string buffers while it lives. What it caught is
// written to the real standard error when the running test has failed.
class OutputCapture {
 public:
  OutputCapture();
  ~OutputCapture();
  OutputCapture(const OutputCapture&) = delete;
  OutputCapture& operator=(const OutputCapture&) = delete;

  std::string Out() const { return out.str(); }
  std::string Err() const { return err.str(); }
  void Clear();

 private:
  std::ostringstream out;
  std::ostringstream err;
  std::streambuf* realOut;
  std::streambuf* realErr;
};

// "Array", "Math", "String", "String Utils" and "Printing", in start-up order.
void AddStandardExtensions(ScriptManager& scripts);

class ScriptHarness {
 public:
  enum class Api { Standard, Game };
  // Adds the standard extensions, or with Api::Game every extension of the game and its
  // application hooks. Further extensions and hooks may be added to `scripts` before Init.
  explicit ScriptHarness(Api api = Api::Standard);

  // Initialises the host once; Load and Run call it when needed.
  void Init();
  // Loads the text as the script `name` through the host (LoadFromMemory): the first
  // load of a name runs its "OnLoad", a later one is a reload that keeps its state.
  bool Load(const std::string& text, const std::string& name = "test.as");
  // The module of a loaded script (by default the last one loaded).
  AngelScript::asIScriptModule* Module(const std::string& name = "") const;

  // Runs a global function of the module; `setArgs` may set its arguments. True when
  // it finished; otherwise `exception` holds the script exception's text, if any.
  bool Run(const std::string& declaration,
           const std::function<void(AngelScript::asIScriptContext*)>& setArgs = {},
           const std::string& module = "");
  std::string exception;

  // The address of a global variable of the module, or null.
  template <typename T>
  T* Global(const std::string& name, const std::string& module = "") const {
    return static_cast<T*>(GlobalAddress(name, module));
  }
  // The object of a global object or handle variable, or null.
  AngelScript::asIScriptObject* GlobalObject(const std::string& name,
                                             const std::string& module = "") const;

  AngelScript::asIScriptEngine* Engine() const { return scripts.GetEngine(); }
  std::string Out() const { return capture.Out(); }
  std::string Err() const { return capture.Err(); }
  void ClearOutput() { capture.Clear(); }

  // The object's reference count, read through AddRef and Release.
  static int RefCount(AngelScript::asIScriptObject* object);

  OutputCapture capture;      // first: catches the host's output until it is gone
  ResourceManager resources;  // outlives the host, whose scripts may hold handles
  // With Api::Game, the "Storage" namespace works on this store, in memory, in "/data".
  FakeFileSystem savedFiles;
  SaveStore saved{savedFiles, "/data"};
  ScriptManager scripts;

 private:
  void* GlobalAddress(const std::string& name, const std::string& module) const;
  std::string lastModule;
  bool initialised = false;
};
