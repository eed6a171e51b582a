#include "storage/SaveStore.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "base/Log.h"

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

// One member's line of the file, as Serialize writes it: two spaces, the key, ": ", the
// value on one line whatever its depth, so the file grows with the data and no more.
std::string MemberLine(const std::string& key, const json& value) {
  return "  " + json(key).dump() + ": " + value.dump();
}

// What a member adds to the file: its line and the ",\n" or "\n" after it. The file is
// "{\n", the lines, "}\n" (or "{}\n" when empty): 3 bytes and its members'.
std::size_t MemberBytes(const std::string& key, const json& value) {
  return MemberLine(key, value).size() + 2;
}

std::size_t FileBytes(const json& object) {
  std::size_t total = 3;
  for (auto it = object.begin(); it != object.end(); ++it) total += MemberBytes(it.key(), *it);
  return total;
}

// Reads a whole text without building anything, and stops at the first value nested past
// the limit. The parser keeps its own stack on the heap, so any depth is safe to scan.
class DepthCheck : public json::json_sax_t {
 public:
  explicit DepthCheck(int maxDepth) : limit(maxDepth) {}
  bool tooDeep = false;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return Enter(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return Leave(); }
  bool start_array(std::size_t) override { return Enter(); }
  bool end_array() override { return Leave(); }
  bool parse_error(std::size_t, const std::string&, const json::exception&) override {
    return false;
  }

 private:
  bool Enter() {
    tooDeep = ++depth > limit;
    return !tooDeep;
  }
  bool Leave() {
    --depth;
    return true;
  }
  int limit;
  int depth = 0;
};

std::string Mebibytes(std::size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

}  // namespace

SaveStore::SaveStore(FileSystem& fileSystem, std::string saveFolder)
    : files(fileSystem),
      folder(std::move(saveFolder)),
      values(std::make_unique<json>(json::object())),
      bytes(FileBytes(*values)),
      clock(&Now) {}

SaveStore::~SaveStore() { Close(); }

std::string SaveStore::Path() const { return folder.empty() ? "" : folder + "/" + kFileName; }

void SaveStore::SetClock(std::function<Timestamp()> next) { clock = std::move(next); }

void SaveStore::Problem(const std::string& file, const std::string& message) const {
  Log::Problem(file, 0, message);
}

void SaveStore::Resolved(const std::string& file, const std::string& message) const {
  Log::Resolved(file, message);
}

void SaveStore::Load() {
  *values = json::object();
  bytes = FileBytes(*values);
  dirty = false;
  lost = false;
  if (folder.empty()) {
    Log::Err() << "No folder for saved data (neither KESTRUNEL_DATA_DIR nor HOME is set); "
                  "nothing is saved this session"
               << std::endl;
    writable = false;
    return;
  }
  // Before reading: what this store reads is then what no other game will replace.
  Claim();
  std::string text;
  std::string error;
  switch (files.Read(Path(), text, error, kMaxFileBytes)) {
    case FileSystem::ReadStatus::kMissing:
      return;
    case FileSystem::ReadStatus::kTooLarge:
      SetAside("is damaged (larger than " + Mebibytes(kMaxFileBytes) + ")");
      return;
    case FileSystem::ReadStatus::kFailed:
      SetAside("cannot be read (" + error + ")");
      return;
    case FileSystem::ReadStatus::kRead:
      break;
  }
  DepthCheck depth(kMaxDepth);
  if (!json::sax_parse(text, &depth)) {
    SetAside(depth.tooDeep
                 ? "is damaged (nested deeper than " + std::to_string(kMaxDepth) + " levels)"
                 : "is damaged (not JSON)");
    return;
  }
  json parsed = json::parse(text, nullptr, false);
  if (!parsed.is_object()) {
    SetAside("is damaged (not a JSON object)");
    return;
  }
  // Numbers and spacing may come out longer than a hand-written file had them.
  const std::size_t size = FileBytes(parsed);
  if (size > kMaxFileBytes) {
    SetAside("is damaged (larger than " + Mebibytes(kMaxFileBytes) + " as the game writes it)");
    return;
  }
  *values = std::move(parsed);
  bytes = size;
}

void SaveStore::SetAside(const std::string& why) {
  lost = true;
  if (!writable) {
    // Another game holds the folder: the file is its to deal with.
    Problem(Path(), std::string(kFileName) + " " + why +
                        "; it stays as it is, and this game starts with no saved data");
    return;
  }
  const std::string base = Path() + ".corrupt-" + UtcStamp();
  std::string aside = base;
  std::string error;
  // Rename never replaces: a name taken meanwhile (even by a link) only means the next.
  for (int n = 2;; ++n) {
    if (!files.Exists(aside)) {
      if (files.Rename(Path(), aside, error)) break;
      if (!files.Exists(aside)) {
        // Writing now would destroy the only copy.
        writable = false;
        Problem(Path(), std::string(kFileName) + " " + why + " and " + error +
                            "; it stays as it is and nothing is saved this session");
        return;
      }
    }
    aside = base + "-" + std::to_string(n);
  }
  Problem(aside, std::string(kFileName) + " " + why +
                     "; kept under this name, and the game starts with no saved data");
}

bool SaveStore::Claim() {
  if (lock || unlocked) return true;
  if (refused) return false;
  std::string error;
  // Without the folder there is nothing to lock yet; the write makes it and tries again.
  if (!files.MakeFolders(folder, error)) return true;
  const std::string path = folder + "/" + kLockName;
  switch (files.TakeLock(path, lock, error)) {
    case FileSystem::LockStatus::kTaken:
      // The folder is this game's alone now: what a write cut short by a crash left goes.
      files.RemoveLeftTemporaries(Path());
      return true;
    case FileSystem::LockStatus::kRefused:
      refused = true;
      writable = false;
      Problem(Path(),
              "another running game holds the saved data in this folder; this game reads it, "
              "but its changes will not be kept");
      return false;
    case FileSystem::LockStatus::kFailed:
      unlocked = true;
      Problem(path, "cannot lock the saved data (" + error +
                        "); a second game started on this folder could overwrite it");
      return true;
  }
  return true;
}

std::string SaveStore::Serialize() const {
  if (values->empty()) return "{}\n";
  std::string text;
  text.reserve(bytes);
  text += "{\n";
  for (auto it = values->begin(); it != values->end(); ++it) {
    if (it != values->begin()) text += ",\n";
    text += MemberLine(it.key(), *it);
  }
  text += "\n}\n";
  return text;
}

void SaveStore::Flush() { Write(false); }

void SaveStore::Close() { Write(true); }

void SaveStore::Write(bool closing) {
  if (!dirty || !writable || folder.empty()) return;
  const Timestamp now = clock();
  if (failing && !closing && now - lastTry < (changedSinceTry ? kRetryDelay : retryDelay)) return;
  if (!Claim()) return;
  lastTry = now;
  changedSinceTry = false;
  std::string error;
  if (files.MakeFolders(folder, error) && files.WriteReplacing(Path(), Serialize(), error)) {
    dirty = false;
    retryDelay = kRetryDelay;
    if (failing) Resolved(Path(), "saved again; every value is on disk");
    failing = false;
    return;
  }
  if (failing) {
    retryDelay = std::min(retryDelay * 2, kMaxRetryDelay);
    return;  // told already
  }
  failing = true;
  Problem(Path(), "Cannot save data: " + error +
                      (closing ? "; what changed since the last save is lost"
                               : "; the game goes on without saving and tries again"));
}

// The pointer leads into the stored object, so use it before the values change.
const json* SaveStore::Find(const std::string& key) const {
  const auto found = values->find(key);
  return found == values->end() ? nullptr : &*found;
}

void SaveStore::Put(const std::string& key, json value) {
  RequireUtf8(key, "key");
  const auto found = values->find(key);
  if (found != values->end() && *found == value && found->type() == value.type()) return;
  const std::size_t before = found == values->end() ? 0 : MemberBytes(key, *found);
  const std::size_t after = MemberBytes(key, value);
  // The file must stay one the next run can read.
  if (after > before && bytes - before + after > kMaxFileBytes)
    throw std::invalid_argument("Storage: the saved data would pass " + Mebibytes(kMaxFileBytes));
  (*values)[key] = std::move(value);
  bytes = bytes - before + after;
  dirty = true;
  changedSinceTry = true;
}

bool SaveStore::Has(const std::string& key) const { return Find(key) != nullptr; }

void SaveStore::Remove(const std::string& key) {
  const auto found = values->find(key);
  if (found == values->end()) return;
  bytes -= MemberBytes(key, *found);
  values->erase(found);
  dirty = true;
  changedSinceTry = true;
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
