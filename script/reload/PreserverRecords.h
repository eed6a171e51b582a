#pragma once
// The records that preservers see. A preserver (the serializer add-on's CUserType) is
// called with a record and an address; the record holds the preserver's user data
// while it runs, and the elements it saves as children go into the saved graph, each
// by the same rules as any other value.
//
// The add-on's interface hands a preserver the record alone, a type of the add-on with
// no room for more, and records of the add-on's own making reach preservers too (their
// tests use them): the children's calls find the walk that is running through the
// records in use now (`active`), set only while a Store or Restore runs, and accept
// only the record that is being stored or restored.

#include <angelscript.h>
#include <serializer.h>

#include <cstddef>
#include <deque>
#include <exception>
#include <string>

#include "script/reload/SavedGraph.h"

namespace reload_state {

class StoreWalk;
class RestoreWalk;
class TypeTable;

// A preserver that threw: the value starts afresh, and the author is told why.
void PreserverFailed(AngelScript::asIScriptEngine* engine, const char* step,
                     const std::exception& e);

class PreserverRecords {
 public:
  PreserverRecords(AngelScript::asIScriptEngine* scriptEngine, SavedGraph& savedGraph,
                   TypeTable& typeTable);
  PreserverRecords(const PreserverRecords&) = delete;
  PreserverRecords& operator=(const PreserverRecords&) = delete;
  // The walks that save and put back children (they outlive the records' use).
  void SetWalks(StoreWalk* store, RestoreWalk* restore);

  // The preserver's calls, each through a record that holds the data's user data: what
  // the preserver saves of `address`, puts back into `object`, and frees. A preserver
  // that throws is told to the author; one that failed to save restores nothing.
  void Store(PreservedData& data, void* address);
  void Restore(PreservedData& data, void* object);
  void CleanUp(PreservedData& data);

  // While a walk runs: the records whose children preservers reach.
  class ActiveScope {
   public:
    explicit ActiveScope(PreserverRecords& records) : previous(active) { active = &records; }
    ~ActiveScope() { active = previous; }
    ActiveScope(const ActiveScope&) = delete;
    ActiveScope& operator=(const ActiveScope&) = delete;

   private:
    PreserverRecords* previous;
  };

  // For preservers of containers, inside their Store and Restore of `record`: save the
  // value at `address` as the record's next child (room for `count` may be made first),
  // how many children it has, and put child `index` back.
  static void ReserveChildren(AngelScript::CSerializedValue* record, std::size_t count);
  static void StoreChild(AngelScript::CSerializedValue* record, void* address, int typeId);
  static std::size_t ChildCount(const AngelScript::CSerializedValue* record);
  static void RestoreChild(AngelScript::CSerializedValue* record, std::size_t index, void* address,
                           int typeId);
  // For preservers that make a container's elements themselves, inside Restore: the new
  // module's type of a type saved under its full declaration; null when it is gone.
  static AngelScript::asITypeInfo* NewTypeOf(const std::string& declaration);

 private:
  // While a preserver stores, restores or cleans up `data`: the record it sees, which
  // holds the data's user data meanwhile, and the data its children belong to.
  class RecordScope {
   public:
    RecordScope(PreserverRecords& records, PreservedData*& dataInUse,
                AngelScript::CSerializedValue*& recordInUse, PreservedData* scoped);
    ~RecordScope();
    AngelScript::CSerializedValue* Record() const { return record; }
    RecordScope(const RecordScope&) = delete;
    RecordScope& operator=(const RecordScope&) = delete;

   private:
    PreserverRecords& owner;
    PreservedData*& current;
    AngelScript::CSerializedValue*& currentRecord;
    PreservedData* previous;
    AngelScript::CSerializedValue* previousRecord;
    PreservedData* data;
    AngelScript::CSerializedValue* record;
  };

  AngelScript::asIScriptEngine* engine;
  SavedGraph& graph;
  TypeTable& types;
  StoreWalk* storeWalk = nullptr;
  RestoreWalk* restoreWalk = nullptr;
  // The data whose preserver is storing or restoring now: the only ones a child may be
  // added to or read from, and the record each is shown through.
  PreservedData* storingData = nullptr;
  PreservedData* restoringData = nullptr;
  AngelScript::CSerializedValue* storingRecord = nullptr;
  AngelScript::CSerializedValue* restoringRecord = nullptr;
  // One record per depth of preserved values inside preserved values; each carries its
  // data's user data only while its preserver runs.
  std::deque<AngelScript::CSerializedValue> byDepth;
  std::size_t recordDepth = 0;

  static PreserverRecords* active;  // the records of the Store or Restore running now
};

}  // namespace reload_state
