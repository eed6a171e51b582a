#pragma once
// The script interface written as AngelScript declarations: the as.predefined file that
// editors read, and the same declarations family by family for docs/api.md.

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/ApiListing.h"

using HookList = std::vector<std::pair<std::string, std::string>>;

// The whole interface, every type with all its members, and the hooks as comments.
void WritePredefined(std::ostream& out, const ApiListing& listing, const HookList& hooks);

// What the family added, as declarations: its types with the methods they had when it
// was done, and the methods it added to earlier types. Without the registration notes.
void WriteFamilyDeclarations(std::ostream& out, const ApiListing& listing, const ApiFamily& family);
