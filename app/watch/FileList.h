#pragma once
// Directory listing with wildcard patterns, used to find script files.

#include <string>
#include <vector>

// Appends every file below `dir` (depth first, in the file system's order)
// whose name matches `pattern`. Entries directly in "." are appended by name
// alone, every other one as dir + "/" + name. A directory reached twice
// through a link is listed once.
void ListFiles(const std::string& dir, std::vector<std::string>& out, const std::string& pattern);

// Whole-name, case-sensitive match: `*` stands for any run of characters,
// `?` for exactly one.
bool MatchWildcard(const std::string& pattern, const std::string& name);
