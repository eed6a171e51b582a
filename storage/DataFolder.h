#pragma once
#include <functional>
#include <string>

// Where the player's saved data lives: $KESTRUNEL_DATA_DIR when set, else
// $XDG_DATA_HOME/kestrunel (an absolute XDG_DATA_HOME only, as the base-directory rules
// ask), else $HOME/.local/share/kestrunel. Empty when none of them is set.
std::string DataFolder();
// The same rule over another environment (a name to its value, null when unset).
std::string DataFolder(const std::function<const char*(const char*)>& environment);
