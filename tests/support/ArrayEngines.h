#pragma once
// Two bare engines for comparing the host's array type with the SDK add-on's: each has
// only the array (the add-on's RegisterScriptArray or the host's RegisterArray), the
// string, the exception routines, println(const string&in) and a few native probe types
// for the subtype rules. Output and engine messages go to one transcript.

#include <angelscript.h>

#include <string>

enum class ArrayKind { Addon, Host };

class ArrayEngine {
 public:
  // With `disallowValueAssign`, asEP_DISALLOW_VALUE_ASSIGN_FOR_REF_TYPE is set first.
  explicit ArrayEngine(ArrayKind kind, bool disallowValueAssign = false);
  ~ArrayEngine();
  ArrayEngine(const ArrayEngine&) = delete;
  ArrayEngine& operator=(const ArrayEngine&) = delete;

  // Builds the script as a new module and runs its "void main()" if there is one. The
  // transcript: build messages, printed lines, a trailing "exception: ..." line, and
  // "gc: N", the objects left to the collector after the module is discarded.
  std::string Run(const std::string& script);
  // Whether `type` compiles as a local handle's subtype; the messages go to `messages`
  // and the instance's asOBJ_GC flag to `collected`.
  bool Instantiate(const std::string& type, std::string* messages, bool* collected);

  AngelScript::asIScriptEngine* engine;
  std::string transcript;

 private:
  int modules = 0;
};
