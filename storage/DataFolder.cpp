/*
 * Tries the environment variables in a fixed order and returns the first usable folder; the lookup
 * is a parameter, so the rule can run without the real environment.
 */
#include "storage/DataFolder.h"

#include <cstdlib>

std::string DataFolder() {
  return DataFolder([](const char* name) -> const char* { return std::getenv(name); });
}

std::string DataFolder(const std::function<const char*(const char*)>& environment) {
  const auto value = [&](const char* name) {
    // Null becomes empty, so unset and empty variables are treated alike.
    const char* text = environment(name);
    return std::string(text ? text : "");
  };
  const std::string own = value("KESTRUNEL_DATA_DIR");
  if (!own.empty()) return own;
  const std::string xdg = value("XDG_DATA_HOME");
  if (!xdg.empty() && xdg[0] == '/') return xdg + "/kestrunel";
  const std::string home = value("HOME");
  if (!home.empty()) return home + "/.local/share/kestrunel";
  return "";
}
