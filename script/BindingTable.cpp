#include "script/BindingTable.h"

const std::vector<BindingTableRow>& BindingTable() {
  static const std::vector<BindingTableRow> rows = {};
  return rows;
}

void InstallBindingTable(ScriptManager& scripts) {
  for (const BindingTableRow& row : BindingTable()) {
    if (row.registration) scripts.AddExtension(row.name, row.registration);
    if (row.preserverFactory) scripts.AddPreservedType(row.name, row.preserverFactory);
  }
}
