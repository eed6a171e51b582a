#pragma once
// An engine stood up from the declarations of an as.predefined file alone: every type,
// function and property registered as written, each function a stub that is never run.
// The "//!" notes say how to register a type (value with its size, or reference); the
// shared script classes are built from their declarations with empty bodies. What
// builds here builds against the file, not against the game's code.

#include <angelscript.h>

#include <string>
#include <vector>

class PredefinedEngine {
 public:
  explicit PredefinedEngine(const std::string& predefined);
  ~PredefinedEngine();
  PredefinedEngine(const PredefinedEngine&) = delete;
  PredefinedEngine& operator=(const PredefinedEngine&) = delete;

  // Registrations that failed, and build messages, one a line.
  const std::vector<std::string>& Problems() const { return problems; }
  // The shared script classes, declared with bodies that do nothing.
  const std::string& ScriptClasses() const { return scriptClasses; }
  // Builds the sections (name, text) into a module of their own, with the script
  // classes; false with the compiler's messages in Problems.
  bool Build(const std::vector<std::pair<std::string, std::string>>& sections);

  AngelScript::asIScriptEngine* Engine() const { return engine; }

 private:
  AngelScript::asIScriptEngine* engine = nullptr;
  std::vector<std::string> problems;
  std::string scriptClasses;
  std::vector<std::vector<char>> propertyStorage;  // what global properties point at
};
