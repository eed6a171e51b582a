#pragma once
// One value of the script dictionary (script/types/ScriptDictionary.h), seen by scripts as
// `dictionaryValue`.

#include <angelscript.h>

#include <cstdint>

// One value: nothing (type id 0), an integer (int64), a number (double), a bool or enum
// (their bytes), a handle, or a copy of an object that the value owns. The engine is
// kept so the value can let go of what it holds wherever it ends.
class DictionaryValue {
 public:
  explicit DictionaryValue(AngelScript::asIScriptEngine* owner = nullptr) : engine(owner) {
    integer = 0;
  }
  DictionaryValue(const DictionaryValue& other);  // copies objects, counts handles
  DictionaryValue(DictionaryValue&& other) noexcept;
  ~DictionaryValue() { Free(); }
  DictionaryValue& operator=(const DictionaryValue&) = delete;
  DictionaryValue& operator=(DictionaryValue&&) = delete;

  // The script's assignments: the new value is in place before the old one is let go.
  void Set(const void* value, int typeId);
  void SetInt(std::int64_t value);
  void SetDouble(double value);
  void Assign(const DictionaryValue& other);
  // Takes over what `source` holds; this must be empty.
  void Adopt(DictionaryValue&& source);
  // Hands the held value to a new DictionaryValue and leaves this one empty.
  DictionaryValue Take();

  // Writes the value as `typeId` into `out`, converting numbers; false when it cannot.
  bool Get(void* out, int typeId) const;
  int TypeId() const { return typeId; }
  // The held value's address as a variable of TypeId() (the handle for a handle).
  void* Address();

  void EnumReferences(AngelScript::asIScriptEngine* engine);
  void Free();

  AngelScript::asIScriptEngine* engine;

 private:
  void SetObject(const void* value, int typeId);

  int typeId = 0;
  union {
    std::int64_t integer;
    double number;
    void* object;
  };
};
