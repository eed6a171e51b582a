#pragma once
// The player's saved data: named strings, integers, numbers and flags, kept in memory and
// written as one JSON object to save.json in the data folder (storage/DataFolder.h).
//
// Every change marks the store dirty; the owner calls Flush once at the end of a frame,
// which writes the whole file through FileSystem::WriteReplacing, so the file on disk is
// always one complete version. The values stay dirty until a write gets through: a failed
// one is tried again (after a back-off, sooner after a new change) and once more when the
// store closes. Trouble never stops the game and is told once, as a problem of the file
// (Log::Problem: standard error, and the error panel while the game has connected it): a
// damaged, oversized or unreadable file is moved aside and the store starts empty; a
// write that keeps failing is told once, and again only after one has succeeded.
//
// One game writes a folder at a time: Load takes the lock file save.lock there. A store
// refused it (another game has it) reads the values but never writes them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "base/Time.h"
#include "storage/FileSystem.h"

class SaveStore {
 public:
  static constexpr const char* kFileName = "save.json";
  static constexpr const char* kLockName = "save.lock";
  // The most the file may hold, as the store writes it; a larger file is damaged, and a
  // value that would pass it is refused. Far beyond any game's settings and progress.
  static constexpr std::size_t kMaxFileBytes = std::size_t{4} << 20;
  // How deep values may nest (the object of the whole file is level 1); a deeper file is
  // damaged. Scripts store only plain values, so only a hand-written file nests at all.
  static constexpr int kMaxDepth = 64;
  // After a failed write the next try waits kRetryDelay, doubling with each failure up to
  // kMaxRetryDelay; a value changed in between is tried after kRetryDelay at most.
  static constexpr Timespan kRetryDelay{1000000000};
  static constexpr Timespan kMaxRetryDelay{32000000000};

  // `files` is not owned and outlives the store. An empty `folder` keeps the values in
  // memory only (Load says so once).
  SaveStore(FileSystem& files, std::string folder);
  // Close().
  ~SaveStore();
  SaveStore(const SaveStore&) = delete;
  SaveStore& operator=(const SaveStore&) = delete;

  // Replaces the values with those of the file; a missing file gives an empty store.
  void Load();

  bool Has(const std::string& key) const;
  void Remove(const std::string& key);

  // Setters throw std::invalid_argument for what JSON cannot hold (a key or text that is
  // not UTF-8, a number that is not finite) and for a value that would take the file past
  // kMaxFileBytes. Getters give `fallback` when the key is missing or holds another kind
  // of value (GetFloat also reads a whole number).
  void SetString(const std::string& key, const std::string& value);
  std::string GetString(const std::string& key, const std::string& fallback) const;
  void SetInt(const std::string& key, std::int64_t value);
  std::int64_t GetInt(const std::string& key, std::int64_t fallback) const;
  void SetFloat(const std::string& key, double value);
  double GetFloat(const std::string& key, double fallback) const;
  void SetBool(const std::string& key, bool value);
  bool GetBool(const std::string& key, bool fallback) const;

  // Something changed that is not on disk yet.
  bool Dirty() const { return dirty; }
  // The store never writes: no folder, a file it could not move aside, or another game
  // holding the folder.
  bool ReadOnly() const { return !writable; }
  // The last Load found a damaged or unreadable file and started empty: what it held is
  // lost to the game (the game tells the player).
  bool LostOnLoad() const { return lost; }
  // Writes the file when something changed since the last write, unless a failed write
  // is still waiting out its back-off.
  void Flush();
  // The last chance: writes what is unsaved whatever the back-off. The store may be used
  // on afterwards.
  void Close();
  // The file's path; empty without a folder.
  std::string Path() const;

  // The clock (Now by default) times the back-off.
  void SetClock(std::function<Timestamp()> clock);

 private:
  void Write(bool closing);
  // Takes the folder's lock unless it is held already or cannot be had; false when
  // another game holds it (the store is read-only from then on).
  bool Claim();
  void Put(const std::string& key, nlohmann::json value);
  const nlohmann::json* Find(const std::string& key) const;
  void SetAside(const std::string& why);
  std::string Serialize() const;
  void Problem(const std::string& file, const std::string& message) const;
  void Resolved(const std::string& file, const std::string& message) const;

  FileSystem& files;
  std::string folder;
  std::unique_ptr<nlohmann::json> values;  // always an object
  std::size_t bytes;                       // of Serialize(), kept as values change
  std::function<Timestamp()> clock;
  std::unique_ptr<FileSystem::Lock> lock;
  bool unlocked = false;  // the lock could not be made; the store writes without it
  bool refused = false;   // another game holds the lock
  bool dirty = false;
  bool writable = true;  // see ReadOnly
  bool failing = false;  // the last write failed; that is told already
  bool changedSinceTry = false;
  Timestamp lastTry{};
  Timespan retryDelay = kRetryDelay;
  bool lost = false;  // see LostOnLoad
};
