#pragma once
// One line for each family of the script interface (the name its extension registers
// under), for docs/api.md. A family registered without a line here makes the reference
// fail to generate, naming it.

#include <string>

// Null when the family has no description.
const char* ApiFamilyDescription(const std::string& family);
