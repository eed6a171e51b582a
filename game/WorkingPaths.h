#pragma once
// Paths of the working folder as the watcher reports them ("Game/Flow.as") and as scripts
// and levels spell them ("./Game/Flow.as", "levels/../Maze.lvl", absolute ones).

#include <string>

// The path without "." steps, ".." taken back where it can be, and no leading "./".
std::string NormalPath(const std::string& path);
// True when both name the same place once made absolute against the working folder.
bool SamePath(const std::string& a, const std::string& b);
// The absolute, normal form SamePath compares.
std::string AbsolutePath(const std::string& path);
// True when `path` lies inside `folder` (a normal relative path such as "Game"), at any depth.
bool IsInside(const std::string& path, const std::string& folder);
