#pragma once
// The player's saved data: named strings, integers, numbers and flags, kept in memory and
// written as one JSON object to save.json in the data folder (storage/DataFolder.h).
//
// Every change marks the store dirty; the owner calls Flush once at the end of a frame,
// which writes the whole file through FileSystem::WriteReplacing, so the file on disk is
// always one complete version. Trouble never stops the game: a damaged or unreadable file
// is moved aside with one warning line on standard error and the store starts empty; a
// folder that cannot be written gives one error line (again only after a write has
// succeeded in between) and the values stay in memory.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

class FileSystem;

class SaveStore {
 public:
  static constexpr const char* kFileName = "save.json";

  // `files` is not owned and outlives the store. An empty `folder` keeps the values in
  // memory only (Load says so once).
  SaveStore(FileSystem& files, std::string folder);
  // Writes what is still unsaved.
  ~SaveStore();
  SaveStore(const SaveStore&) = delete;
  SaveStore& operator=(const SaveStore&) = delete;

  // Replaces the values with those of the file; a missing file gives an empty store.
  void Load();

  bool Has(const std::string& key) const;
  void Remove(const std::string& key);

  // Setters throw std::invalid_argument for what JSON cannot hold: a key or text that is
  // not UTF-8, a number that is not finite. Getters give `fallback` when the key is
  // missing or holds another kind of value (GetFloat also reads a whole number).
  void SetString(const std::string& key, const std::string& value);
  std::string GetString(const std::string& key, const std::string& fallback) const;
  void SetInt(const std::string& key, std::int64_t value);
  std::int64_t GetInt(const std::string& key, std::int64_t fallback) const;
  void SetFloat(const std::string& key, double value);
  double GetFloat(const std::string& key, double fallback) const;
  void SetBool(const std::string& key, bool value);
  bool GetBool(const std::string& key, bool fallback) const;

  bool Dirty() const { return dirty; }
  // The last Load found a damaged or unreadable file and started empty: what it held is
  // lost to the game (the game tells the player).
  bool LostOnLoad() const { return lost; }
  // Writes the file when something changed since the last write.
  void Flush();
  // The file's path; empty without a folder.
  std::string Path() const;

 private:
  void Put(const std::string& key, nlohmann::json value);
  const nlohmann::json* Find(const std::string& key) const;
  void SetAside(const std::string& why);

  FileSystem& files;
  std::string folder;
  std::unique_ptr<nlohmann::json> values;  // always an object
  bool dirty = false;
  bool writable = true;  // false once a file we could not move aside must be kept
  bool failing = false;  // the last write failed; its error line is out already
  bool lost = false;     // see LostOnLoad
};
