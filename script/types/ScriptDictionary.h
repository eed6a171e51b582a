#pragma once
// The script `dictionary` (string keys to values of any type) and its `dictionaryValue`,
// with the declarations and meaning of the SDK's dictionary add-on. The host registers
// its own because the add-on reads and writes freed memory where a script can reach it:
//  - letting go of a value runs its destructor, which may change the same dictionary; the
//    add-on does that in the middle of set, delete, deleteAll, an assignment or a value's
//    assignment, and goes on with an entry or an iterator that is gone. Here an old value
//    is let go only once the change is complete, and an entry taken out stays in memory
//    until no dictionary operation is running, so a reference the script still holds
//    (from `d[key]`) never points at freed memory;
//  - `d = d` empties the add-on's dictionary while it copies from it; here it does nothing;
//  - copying a dictionary, or a value out of it, runs script code (a class's opAssign or
//    copy constructor) that may change the source; here the source entries and objects
//    stay alive and the copy takes what is there.
// Keys are kept sorted, so getKeys lists them in order.

#include <angelscript.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AngelScript {
class CScriptArray;
}

// One value: nothing (type id 0), an integer (int64), a number (double), a bool or enum
// (their bytes), a handle, or a copy of an object that the value owns. The engine is
// kept so the value can let go of what it holds wherever it ends.
class DictionaryValue {
 public:
  explicit DictionaryValue(AngelScript::asIScriptEngine* engine = nullptr) : engine(engine) {}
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

class ScriptDictionary {
 public:
  // A new dictionary with one reference, known to the garbage collector as `type`.
  static ScriptDictionary* Create(AngelScript::asITypeInfo* type);
  // The same, filled from the list factory's buffer: a count, then per entry a string
  // and a typed value.
  static ScriptDictionary* Create(AngelScript::asITypeInfo* type, void* listBuffer);

  void AddRef() const;
  void Release() const;
  ScriptDictionary& operator=(const ScriptDictionary& other);

  void Set(const std::string& key, const void* value, int typeId);
  void SetInt(const std::string& key, const std::int64_t& value);
  void SetDouble(const std::string& key, const double& value);
  bool Get(const std::string& key, void* value, int typeId) const;
  bool GetInt(const std::string& key, std::int64_t& value) const;
  bool GetDouble(const std::string& key, double& value) const;
  bool Exists(const std::string& key) const;
  bool IsEmpty() const;
  AngelScript::asUINT GetSize() const;
  bool Delete(const std::string& key);
  void DeleteAll();
  // An array<string> of the keys, in order; null (with a script exception) when the
  // array cannot be made.
  AngelScript::CScriptArray* GetKeys() const;
  // The entry of the key, made empty when missing.
  DictionaryValue* Index(const std::string& key);
  // The entry of the key; null with a script exception when missing.
  const DictionaryValue* IndexConst(const std::string& key) const;

  // For the state preserver and native users: the entries in key order.
  std::vector<std::pair<std::string, DictionaryValue*>> Entries();
  AngelScript::asIScriptEngine* Engine() const { return engine; }

  int GetRefCount() const { return refCount; }
  void SetGCFlag() { gcFlag = true; }
  bool GetGCFlag() const { return gcFlag; }
  void EnumReferences(AngelScript::asIScriptEngine* engine);
  void ReleaseAllReferences(AngelScript::asIScriptEngine* engine);

 private:
  using Entry = std::unique_ptr<DictionaryValue>;

  explicit ScriptDictionary(AngelScript::asIScriptEngine* engine);
  ~ScriptDictionary();
  // Takes the entries out of the map, lets their values go, and keeps them as retired.
  void Retire(std::vector<Entry> entries);
  void DropRetired() const;
  friend class DictionaryOperation;

  AngelScript::asIScriptEngine* engine;
  mutable int refCount = 1;
  mutable bool gcFlag = false;
  std::map<std::string, Entry> entries;
  // Entries taken out while a dictionary operation ran: a script reference may still
  // point at them. Empty; freed by the next operation that starts with none running.
  mutable std::vector<Entry> retired;
};

// Registers dictionaryValue and dictionary. Needs string and array<string> registered.
// Throws std::runtime_error when the engine refuses a declaration.
void RegisterDictionary(AngelScript::asIScriptEngine* engine);
