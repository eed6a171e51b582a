#pragma once
#include <functional>

#include "script/ScriptManager.h"

// One group of the graphics, audio and input interface: its extension and,
// where it has one, its preserved type.
struct BindingTableRow {
  const char* name;
  ScriptManager::Registration registration;
  ScriptManager::PreserverFactory preserverFactory;
};

const std::vector<BindingTableRow>& BindingTable();
void InstallBindingTable(ScriptManager& scripts);
