#pragma once
// Directory listing with wildcard patterns, used to find script files.

#include <string>
#include <vector>

// Appends every file below `dir` (depth first, in the file system's order)
// whose name matches `pattern`. Entries directly in "." are appended by name
// alone, every other one as dir + "/" + name. A directory reached twice
// through a link is listed once, and a link to `dir` or above it not at all. Entries
// whose name matches but that are neither plain files nor folders (a pipe, a device, a
// socket, a link to nothing) go to `unreadable` when it is given: nothing can be read
// from them, and whoever lists scripts may want to say so.
void ListFiles(const std::string& dir, std::vector<std::string>& out, const std::string& pattern,
               std::vector<std::string>* unreadable = nullptr);

// True when `path` is a symbolic link to a directory that holds the directory `top` (as
// given, relative or not) or is `top` itself, as a link to "/" does: walking it would
// walk `top` again and everything around it, so walks below `top` leave such links
// alone. A link whose target cannot be resolved or checked counts as such a link.
bool LinksAbove(const std::string& path, const std::string& top);

// Whole-name, case-sensitive match: `*` stands for any run of characters,
// `?` for exactly one.
bool MatchWildcard(const std::string& pattern, const std::string& name);
