#include "script/BindingTable.h"

const std::vector<BindingTableRow>& BindingTable() {
  // One row per group, in registration order; a later group may use the types of the
  // rows above it. A new group is one line here: {name, registration, preserver or {}}.
  static const std::vector<BindingTableRow> rows = {};
  return rows;
}

void InstallBindingTable(ScriptManager& scripts) {
  for (const BindingTableRow& row : BindingTable()) {
    if (row.registration) scripts.AddExtension(row.name, row.registration);
    if (row.preserverFactory) scripts.AddPreservedType(row.name, row.preserverFactory);
  }
}
