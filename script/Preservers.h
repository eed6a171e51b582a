/*
 * Types derived from the serializer's CUserType whose Store and Restore, as written here, leave
 * both the value and the object at the address untouched.
 */
#pragma once
#include "script/ScriptManager.h"

// Placeholder: state preservers (to be written).
template <typename T>
struct ScriptManager::CSimpleType : AngelScript::CUserType {
  void Store(AngelScript::CSerializedValue*, void*) override {}
  void Restore(AngelScript::CSerializedValue*, void*) override {}
};
struct ScriptManager::CArrayType : AngelScript::CUserType {
  void Store(AngelScript::CSerializedValue*, void*) override {}
  void Restore(AngelScript::CSerializedValue*, void*) override {}
};
