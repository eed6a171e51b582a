#pragma once
// State preservers: how a reload saves and puts back values of application types
// that scripts hold. Each reload makes a new preserver of each kind it meets.

#include <serializer.h>

// An application type that can be copied: the saved value is a copy of the variable,
// assigned to the new variable on restore.
template <typename T>
struct CSimpleType : AngelScript::CUserType {
  void Store(AngelScript::CSerializedValue* value, void* address) override {
    value->SetUserData(new T(*static_cast<const T*>(address)));
  }
  void Restore(AngelScript::CSerializedValue* value, void* address) override {
    if (const auto* kept = static_cast<const T*>(value->GetUserData()))
      *static_cast<T*>(address) = *kept;
  }
  void CleanupUserData(AngelScript::CSerializedValue* value) override {
    delete static_cast<T*>(value->GetUserData());
    value->SetUserData(nullptr);
  }
};

// The script array: each element is saved as a child record, by the same rules as any
// other value (handles, script objects and preserved types inside it included); an
// array of primitives is saved whole.
// Children of a record are made and read only through the state walk (PreserverRecords:
// StoreChild, ChildCount, RestoreChild), never with the serializer add-on's own records.
struct CArrayType : AngelScript::CUserType {
  void Store(AngelScript::CSerializedValue* value, void* address) override;
  void Restore(AngelScript::CSerializedValue* value, void* address) override;
  void CleanupUserData(AngelScript::CSerializedValue* value) override;
};

// The script dictionary: each value is saved as a child record, by the same rules as an
// array element; the restored dictionary holds exactly the saved keys. A value whose type
// the new module lacks (its class is gone) is dropped with an engine warning naming it.
struct CDictionaryType : AngelScript::CUserType {
  void Store(AngelScript::CSerializedValue* value, void* address) override;
  void Restore(AngelScript::CSerializedValue* value, void* address) override;
  void CleanupUserData(AngelScript::CSerializedValue* value) override;
};

// One dictionaryValue held by a variable or a member, by the same rules.
struct CDictionaryValueType : AngelScript::CUserType {
  void Store(AngelScript::CSerializedValue* value, void* address) override;
  void Restore(AngelScript::CSerializedValue* value, void* address) override;
  void CleanupUserData(AngelScript::CSerializedValue* value) override;
};
