/*
 * Lends a preserved value's user data to a temporary record while its preserver runs, and passes
 * the children that preserver saves or asks for on to the store and restore walks. Store, Restore
 * and CleanUp each open a RecordScope, which makes one data and record pair current; the static
 * child calls find that pair through `active` and ignore other records. A child that is itself
 * preserved can come back into Store or Restore, so the scopes nest like a stack. SetWalks must
 * come first: without a walk, StoreChild and RestoreChild do nothing.
 */
#include "script/reload/PreserverRecords.h"

#include "script/reload/RestoreWalk.h"
#include "script/reload/StoreWalk.h"
#include "script/reload/TypeTable.h"

using namespace AngelScript;

namespace reload_state {

PreserverRecords* PreserverRecords::active = nullptr;

void PreserverFailed(asIScriptEngine* engine, const char* step, const std::exception& e) {
  const std::string text = std::string("Could not ") + step + " a preserved value: " + e.what();
  engine->WriteMessage("", 0, 0, asMSGTYPE_WARNING, text.c_str());
}

PreserverRecords::PreserverRecords(asIScriptEngine* scriptEngine, SavedGraph& savedGraph,
                                   TypeTable& typeTable)
    : engine(scriptEngine), graph(savedGraph), types(typeTable) {}

void PreserverRecords::SetWalks(StoreWalk* store, RestoreWalk* restore) {
  storeWalk = store;
  restoreWalk = restore;
}

// `dataInUse` and `recordInUse` are references to the storing or restoring members, so the
// previous values must be copied here, before the body overwrites them.
PreserverRecords::RecordScope::RecordScope(PreserverRecords& records, PreservedData*& dataInUse,
                                           CSerializedValue*& recordInUse, PreservedData* scoped)
    : owner(records),
      current(dataInUse),
      currentRecord(recordInUse),
      previous(dataInUse),
      previousRecord(recordInUse),
      data(scoped) {
  // A deque keeps its elements in place when it grows at the end, so an outer preserver's record
  // pointer survives nesting. An array inside an array uses records 0 and 1; the next inner array
  // uses 1 again.
  if (owner.recordDepth == owner.byDepth.size()) owner.byDepth.emplace_back();
  record = &owner.byDepth[owner.recordDepth++];
  record->SetUserData(data->userData);
  current = data;
  currentRecord = record;
}

PreserverRecords::RecordScope::~RecordScope() {
  // Outside its preserver's calls a record holds nothing: the add-on's own clean-up of
  // a record must never reach what a preserver kept.
  data->userData = record->GetUserData();
  record->SetUserData(nullptr);
  --owner.recordDepth;
  // The outer preserver's record is current again, so its next child call is accepted.
  current = previous;
  currentRecord = previousRecord;
}

// The scope closes before the catch runs, so user data set before a throw is already back in
// `data` for CleanUp.
void PreserverRecords::Store(PreservedData& data, void* address) {
  try {
    RecordScope storing(*this, storingData, storingRecord, &data);
    data.preserver->Store(storing.Record(), address);
  } catch (const std::exception& e) {
    PreserverFailed(engine, "save", e);
    data.failed = true;
  }
}

void PreserverRecords::Restore(PreservedData& data, void* object) {
  if (!data.preserver || data.failed) return;
  try {
    RecordScope restoring(*this, restoringData, restoringRecord, &data);
    data.preserver->Restore(restoring.Record(), object);
  } catch (const std::exception& e) {
    PreserverFailed(engine, "restore", e);
  }
}

// Failed data is cleaned up too, since it may hold user data.
void PreserverRecords::CleanUp(PreservedData& data) {
  if (!data.preserver) return;
  try {
    RecordScope cleaning(*this, storingData, storingRecord, &data);
    data.preserver->CleanupUserData(cleaning.Record());
  } catch (const std::exception& e) {
    PreserverFailed(engine, "clean up", e);
  }
}

void PreserverRecords::ReserveChildren(CSerializedValue* record, std::size_t count) {
  PreserverRecords* inUse = active;
  if (!inUse || !record || record != inUse->storingRecord) return;
  inUse->graph.ReserveElements(*inUse->storingData, count);
}

void PreserverRecords::StoreChild(CSerializedValue* record, void* address, int typeId) {
  PreserverRecords* inUse = active;
  if (!inUse || !record || record != inUse->storingRecord || !inUse->storeWalk) return;
  // Storing an element never adds to this record (a preserved element has a record of
  // its own), so the reference stays good while it is filled.
  inUse->storeWalk->StoreValue(inUse->graph.AddElement(*inUse->storingData), address, typeId);
}

// A record not in use has 0 children.
std::size_t PreserverRecords::ChildCount(const CSerializedValue* record) {
  PreserverRecords* inUse = active;
  if (!inUse || !record) return 0;
  if (record == inUse->restoringRecord) return inUse->restoringData->count;
  if (record == inUse->storingRecord) return inUse->storingData->count;
  return 0;
}

void PreserverRecords::RestoreChild(CSerializedValue* record, std::size_t index, void* address,
                                    int typeId) {
  PreserverRecords* inUse = active;
  if (!inUse || !record || record != inUse->restoringRecord || !inUse->restoreWalk) return;
  PreservedData* data = inUse->restoringData;
  // With 3 children, index 3 leaves the value at `address` untouched.
  if (index < data->count) inUse->restoreWalk->RestoreValue(data->elements[index], address, typeId);
}

asITypeInfo* PreserverRecords::NewTypeOf(const std::string& declaration) {
  PreserverRecords* inUse = active;
  return inUse && inUse->types.HasNewModule() ? inUse->types.NewType(declaration) : nullptr;
}

}  // namespace reload_state
