#pragma once
#include <angelscript.h>

#include <string>

// Sets the engine's default namespace for the guard's lifetime and restores the one that was in
// effect before, so a registration function never leaks its namespace into the next one.
class NamespaceGuard {
 public:
  NamespaceGuard(AngelScript::asIScriptEngine* engine, const char* ns)
      : engine_(engine), previous_(engine->GetDefaultNamespace()) {
    engine_->SetDefaultNamespace(ns);
  }
  ~NamespaceGuard() { engine_->SetDefaultNamespace(previous_.c_str()); }

  NamespaceGuard(const NamespaceGuard&) = delete;
  NamespaceGuard& operator=(const NamespaceGuard&) = delete;

 private:
  AngelScript::asIScriptEngine* engine_;
  // Copied: the engine's string may not outlive the namespace change.
  std::string previous_;
};
