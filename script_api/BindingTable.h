#pragma once
#include <functional>
#include <vector>

#include "script/host/ScriptManager.h"
#include "script/reload/ReloadTracker.h"

// One group of the graphics, audio and input interface: its extension and,
// where it has one, its preserved type.
struct BindingTableRow {
  const char* name;
  ScriptManager::Registration registration;
  ReloadTracker::PreserverFactory preserverFactory;  // may be empty
};

// The groups in the order they register.
const std::vector<BindingTableRow>& BindingTable();
// Adds each row's extension and then, where it has one, its preserved type.
void InstallBindingTable(ScriptManager& scripts);
