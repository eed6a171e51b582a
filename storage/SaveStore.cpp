/*
 * Holds the saved values as one JSON object in memory and writes it out whole. Load fills the
 * object from the file or starts empty; the setters pass through Put, which marks the store dirty
 * only on a real change, and Flush writes only when it is dirty. Getters return the fallback when
 * a key is missing or holds another type. An unusable file is moved aside, and if that fails
 * writing is switched off.
 */
#include "storage/SaveStore.h"

#include <cmath>
#include <ctime>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "storage/FileSystem.h"

using nlohmann::json;

namespace {

// JSON text is UTF-8; a key or text that is not would make the whole file unwritable.
void RequireUtf8(const std::string& text, const char* what) {
  try {
    // The text is thrown away; dump is called only because it throws on invalid UTF-8, here before
    // anything is stored.
    json(text).dump();
  } catch (const json::type_error&) {
    throw std::invalid_argument(std::string("Storage: the ") + what + " is not valid UTF-8");
  }
}

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

}  // namespace

// The file system is held by reference and must outlive the store, whose destructor still flushes
// through it.
SaveStore::SaveStore(FileSystem& files, std::string folder)
    : files(files), folder(std::move(folder)), values(std::make_unique<json>(json::object())) {}

SaveStore::~SaveStore() { Flush(); }

std::string SaveStore::Path() const { return folder.empty() ? "" : folder + "/" + kFileName; }

// Replaces what is in memory, so changes not yet flushed are dropped.
void SaveStore::Load() {
  *values = json::object();
  dirty = false;
  lost = false;
  if (folder.empty()) {
    std::cerr << "No folder for saved data (neither KESTRUNEL_DATA_DIR nor HOME is set); "
                 "nothing is saved this session"
              << std::endl;
    writable = false;
    return;
  }
  std::string text;
  std::string error;
  switch (files.Read(Path(), text, error)) {
    // No file yet is a normal first start: empty values, and not counted as lost.
    case FileSystem::ReadStatus::kMissing:
      return;
    case FileSystem::ReadStatus::kFailed:
      SetAside("cannot be read (" + error + ")");
      return;
    case FileSystem::ReadStatus::kRead:
      break;
  }
  // With exceptions off, bad text comes back as a discarded value.
  json parsed = json::parse(text, nullptr, false);
  if (parsed.is_discarded()) {
    SetAside("is damaged (not JSON)");
  } else if (!parsed.is_object()) {
    SetAside("is damaged (not a JSON object)");
  } else {
    *values = std::move(parsed);
  }
}

void SaveStore::SetAside(const std::string& why) {
  lost = true;
  const std::string base = Path() + ".corrupt-" + UtcStamp();
  std::string aside = base;
  // Two files set aside within the same second share a stamp, so the second gets "-2", the next
  // "-3"; a rename could otherwise replace the earlier copy.
  for (int n = 2; files.Exists(aside); ++n) aside = base + "-" + std::to_string(n);
  std::string error;
  if (files.Rename(Path(), aside, error)) {
    std::cerr << "Saved data " << Path() << " " << why << "; kept as " << aside
              << ", starting with no saved data" << std::endl;
  } else {
    // Writing now would destroy the only copy.
    writable = false;
    std::cerr << "Saved data " << Path() << " " << why << " and " << error
              << "; it stays as it is and nothing is saved this session" << std::endl;
  }
}

void SaveStore::Flush() {
  if (!dirty) return;
  // Cleared before the attempt, so a failing disk is not tried again on every call. The values
  // stay in memory, and a later write includes them.
  dirty = false;
  if (!writable) return;
  std::string error;
  if (files.MakeFolders(folder, error) &&
      files.WriteReplacing(Path(), values->dump(2) + "\n", error)) {
    failing = false;
    return;
  }
  // Retried with the next change; said once until a write gets through.
  if (!failing)
    std::cerr << "Cannot save data: " << error << "; the game goes on without saving" << std::endl;
  failing = true;
}

// The pointer leads into the stored object, so use it before the values change.
const json* SaveStore::Find(const std::string& key) const {
  const auto found = values->find(key);
  return found == values->end() ? nullptr : &*found;
}

void SaveStore::Put(const std::string& key, json value) {
  RequireUtf8(key, "key");
  // A missing key is inserted as null, which differs from anything the setters pass, so a new key
  // counts as a change.
  json& slot = (*values)[key];
  // The JSON library finds 1 and 1.0 equal, so the type is compared too; otherwise SetFloat of 1.0
  // over an integer 1 would be dropped.
  if (slot == value && slot.type() == value.type()) return;
  slot = std::move(value);
  dirty = true;
}

bool SaveStore::Has(const std::string& key) const { return Find(key) != nullptr; }

void SaveStore::Remove(const std::string& key) {
  if (values->erase(key) > 0) dirty = true;
}

void SaveStore::SetString(const std::string& key, const std::string& value) {
  RequireUtf8(value, "text");
  Put(key, value);
}

std::string SaveStore::GetString(const std::string& key, const std::string& fallback) const {
  const json* value = Find(key);
  return value && value->is_string() ? value->get<std::string>() : fallback;
}

void SaveStore::SetInt(const std::string& key, std::int64_t value) { Put(key, value); }

std::int64_t SaveStore::GetInt(const std::string& key, std::int64_t fallback) const {
  const json* value = Find(key);
  // A stored 3.0 is a float and gives the fallback, not 3.
  if (!value || !value->is_number_integer()) return fallback;
  // A hand-written number above the largest int64 is read as unsigned.
  if (value->is_number_unsigned() && value->get<std::uint64_t>() > INT64_MAX) return fallback;
  return value->get<std::int64_t>();
}

void SaveStore::SetFloat(const std::string& key, double value) {
  // JSON has no form for these values; the library would write null.
  if (!std::isfinite(value))
    throw std::invalid_argument("Storage.SetFloat: NaN and infinities cannot be saved");
  Put(key, value);
}

double SaveStore::GetFloat(const std::string& key, double fallback) const {
  const json* value = Find(key);
  // Integers are accepted as well, so a stored 3 reads as 3.0.
  return value && value->is_number() ? value->get<double>() : fallback;
}

void SaveStore::SetBool(const std::string& key, bool value) { Put(key, value); }

bool SaveStore::GetBool(const std::string& key, bool fallback) const {
  const json* value = Find(key);
  return value && value->is_boolean() ? value->get<bool>() : fallback;
}
