#pragma once
// The name of a script: the path as its author spells it, which every message shows,
// and its key, the same text in lower case, under which the host keeps the script's
// module and everything else it knows of it. The key is made here alone, once, so
// that two spellings of one name are one script wherever the name travels.

#include <cstddef>
#include <functional>
#include <string>

class ScriptName {
 public:
  // No script: what a build that never took a name is forgotten under.
  ScriptName() = default;
  // A path (or an embedded file's name) handed to the host names its script: the
  // conversion is where the name enters, and the key is folded there.
  ScriptName(std::string spelled);  // NOLINT: a path names its script
  ScriptName(const char* spelled) : ScriptName(std::string(spelled)) {}  // NOLINT: as above

  // As given: what a message shows.
  const std::string& Shown() const { return shown; }
  // In lower case (each byte through the C library's tolower): the module's name.
  const std::string& Key() const { return key; }

  // One script whatever its spelling.
  bool operator==(const ScriptName& other) const { return key == other.key; }
  bool operator!=(const ScriptName& other) const { return key != other.key; }

  struct Hash {
    std::size_t operator()(const ScriptName& name) const {
      return std::hash<std::string>()(name.key);
    }
  };

 private:
  std::string shown;
  std::string key;
};
