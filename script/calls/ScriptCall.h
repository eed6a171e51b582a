#pragma once
// The one way native code calls into a script: a context from the engine's pool, the
// function prepared, the object and the arguments set, the call run under the time
// budget, its result read, and the context unprepared and handed back, in that order
// whatever happens. The result says how the call ended, with the place of a script
// exception, so that faults are seen in this one place.

#include <angelscript.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "script/calls/UserData.h"

struct CallResult {
  enum class Outcome {
    kNotRun,     // no context, or the function could not be prepared or given its object
    kFinished,   // returned
    kException,  // a script exception (or a native one turned into it) ended the call
    kStopped,    // the time budget stopped it, now or on an earlier call
    kAborted,    // ended some other way (suspended, aborted by the script library)
  };
  struct Frame {
    std::string function;  // the declaration, with namespace and class
    std::string section;   // the script section as the engine names it
    int line = 0;
    int column = 0;
  };

  Outcome outcome = Outcome::kNotRun;
  // Of a script exception only: its message and the call stack, innermost first.
  std::string message;
  std::vector<Frame> stack;

  bool Finished() const { return outcome == Outcome::kFinished; }
};

class ScriptCall {
 public:
  // On a context of its own, requested from the engine's pool.
  ScriptCall(AngelScript::asIScriptEngine* engine, AngelScript::asIScriptFunction* function);
  // On a context the caller requested and returns (several calls in a row share one).
  ScriptCall(AngelScript::asIScriptContext* context, AngelScript::asIScriptFunction* function);
  ~ScriptCall();
  ScriptCall(const ScriptCall&) = delete;
  ScriptCall& operator=(const ScriptCall&) = delete;

  // Whether the function was prepared; every call below does nothing otherwise.
  bool Prepared() const { return prepared; }
  // The object a method runs on; false (and the call will not run) when it is refused.
  bool SetObject(void* object);
  // The next argument, by the rules hook and method declarations are written for.
  template <typename T>
  void Arg(const T& value);
  // Context data that native functions read while the call runs; cleared afterwards.
  template <user_data::ContextKey Key>
  void SetData(typename user_data::ContextSlot<Key>::Type* value) {
    if (!context) return;
    user_data::Set<Key>(context, value);
    clearData.push_back(static_cast<AngelScript::asPWORD>(Key));
  }

  const CallResult& Run();
  const CallResult& Result() const { return result; }

  // The return value of a finished call: false, null or empty otherwise.
  bool ReturnBool() const;
  void* ReturnObject() const;
  AngelScript::asIScriptContext* Context() const { return context; }

 private:
  void Prepare(AngelScript::asIScriptFunction* function);
  void ReadException();

  AngelScript::asIScriptContext* context = nullptr;  // the pool's or the caller's
  AngelScript::asIScriptFunction* function = nullptr;
  bool ownsContext = false;  // requested here, so returned here
  bool prepared = false;
  AngelScript::asUINT nextArg = 0;
  std::vector<AngelScript::asPWORD> clearData;
  CallResult result;
};

namespace script_call {

template <typename T>
struct Unsupported : std::false_type {};

}  // namespace script_call

template <typename T>
void ScriptCall::Arg(const T& value) {
  if (!prepared) return;
  const AngelScript::asUINT index = nextArg++;
  if constexpr (std::is_same_v<T, bool>) {
    context->SetArgByte(index, value ? 1 : 0);
  } else if constexpr (std::is_same_v<T, float>) {
    context->SetArgFloat(index, value);
  } else if constexpr (std::is_same_v<T, std::uint32_t>) {
    context->SetArgDWord(index, value);
  } else if constexpr (std::is_enum_v<T>) {
    context->SetArgDWord(index, static_cast<AngelScript::asDWORD>(value));
  } else if constexpr (std::is_class_v<T>) {
    // A "const T&in" parameter: the script reads the caller's object in place.
    context->SetArgObject(index, const_cast<T*>(&value));
  } else if constexpr (std::is_pointer_v<T> && std::is_class_v<std::remove_pointer_t<T>>) {
    // A handle: of a type without reference counting, such as the render target, or
    // of an object the caller holds for the call.
    context->SetArgObject(index, const_cast<void*>(static_cast<const void*>(value)));
  } else {
    static_assert(script_call::Unsupported<T>::value, "no rule for passing this type to a script");
  }
}
