#pragma once
// A script host with the preserved types that start-up adds ("array", "string") and
// the hooks "OnLevelEnd" (void f()) and "Text.Entered" (void f(uint)), for tests
// that load and reload scripts through the host itself.

#include <gtest/gtest.h>

#include <string>

#include "script/reload/Preservers.h"
#include "support/ScriptHarness.h"

class ReloadTest : public ::testing::Test {
 protected:
  ReloadTest() {
    h.scripts.Tracker().AddPreservedType("array", [] { return new CArrayType; });
    h.scripts.Tracker().AddPreservedType("string", [] { return new CSimpleType<std::string>; });
    h.scripts.Hooks().Declare("OnLevelEnd", "void f()");
    h.scripts.Hooks().Declare("Text.Entered", "void f(uint)");
  }

  // After the constructors, which may add extensions.
  void SetUp() override {
    h.Init();
    h.ClearOutput();
  }

  // Loads (or reloads) the text as the script `name` through the host.
  bool Load(const std::string& text, const std::string& name = "test.as") {
    return h.scripts.LoadFromMemory(name, text.data(), text.size());
  }
  // Runs "void <function>()" of the script; true when it finished.
  bool Call(const std::string& function, const std::string& name = "test.as") {
    return h.Run("void " + function + "()", {}, name);
  }
  // The value of a global variable of the script; a failure when there is none.
  template <typename T>
  T Get(const std::string& variable, const std::string& name = "test.as") {
    const T* value = h.Global<T>(variable, name);
    if (!value) {
      ADD_FAILURE() << "no global " << variable << " in " << name;
      return T();
    }
    return *value;
  }
  AngelScript::asIScriptModule* Module(const std::string& name = "test.as") {
    return h.Module(name);
  }
  // Runs "void check()", which writes its findings into the global string `result`.
  std::string Check(const std::string& name = "test.as") {
    if (!Call("check", name)) return "check failed: " + h.exception;
    const std::string* result = h.Global<std::string>("result", name);
    return result ? *result : "no result";
  }

  ScriptHarness h;
};
