/*
 * Maps each level source to the absolute paths of the files it embeds, and uses that to find which
 * sources a saved file affects. Scan fills the map without building; Changed picks the affected
 * sources and hands them to Build, which parses, encodes and writes one level and refreshes that
 * source's entry. Until Scan or a build has recorded a source, saving a file it embeds does not
 * rebuild it.
 */
#include "game/LevelSources.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "base/Log.h"
#include "base/PlainFile.h"
#include "game/WorkingPaths.h"
#include "level_source/LevelFile.h"
#include "level_source/LevelPack.h"
#include "level_source/LevelSource.h"
#include "script/calls/FaultLog.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSourceSuffix = ".txt";
constexpr const char* kLevelSuffix = ".lvl";

// Changed looks for the absolute form of the saved path in these lists, so both sides must go
// through AbsolutePath to match.
std::vector<std::string> Absolute(const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  for (const std::string& path : paths) out.push_back(AbsolutePath(path));
  return out;
}

}  // namespace

LevelSources::LevelSources(std::string levelFolder) : folder(std::move(levelFolder)) {}

std::string LevelSources::LevelOf(const std::string& path) const {
  const std::string suffix = kSourceSuffix;
  // Subfolders are excluded by searching for a slash past the folder's own, and the size test
  // demands a name before the suffix: with folder "levels", "levels/a.txt" (12 characters, over
  // 11) gives "a.lvl", while "levels/.txt" (exactly 11) is no source.
  if (!IsInside(path, folder) || path.find('/', folder.size() + 1) != std::string::npos ||
      path.size() <= folder.size() + 1 + suffix.size() ||
      path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
    return "";
  const std::string name = path.substr(folder.size() + 1);
  return name.substr(0, name.size() - suffix.size()) + kLevelSuffix;
}

void LevelSources::Scan() {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string source = NormalPath(folder + "/" + it->path().filename().string());
    std::error_code kind;
    if (LevelOf(source).empty() || !it->is_regular_file(kind)) continue;
    std::string text;
    if (!ReadPlainFile(source, level_source::kLargestSource, text)) continue;
    level_source::LevelContent level;
    level_source::SourceError fault;
    std::vector<std::string> files;
    // The result is not checked: a source with a fault still gets an entry, holding the files the
    // parser handed back.
    level_source::ParseSource(text, folder, level, fault, &files);
    embedded[source] = Absolute(files);
  }
}

bool LevelSources::Changed(const std::string& path, Timestamp now) {
  std::vector<std::string> sources;
  if (!LevelOf(path).empty()) sources.push_back(path);
  const std::string file = AbsolutePath(path);
  // The saved source itself is skipped here because it is already listed. Names are gathered
  // before any build, since Build changes this map.
  for (const auto& [source, files] : embedded)
    if (source != path && std::find(files.begin(), files.end(), file) != files.end())
      sources.push_back(source);
  for (const std::string& source : sources) Build(source, now);
  return !sources.empty();
}

void LevelSources::Removed(const std::string& path) { embedded.erase(path); }

bool LevelSources::Build(const std::string& source, Timestamp now) {
  // Each build is a fresh one: what the last one found goes, and a fault found again is
  // written again.
  if (faults) faults->FileBuilt(source);
  std::string text;
  if (!ReadPlainFile(source, level_source::kLargestSource, text)) {
    Report(source, 0, "cannot read the source", now);
    return false;
  }
  level_source::LevelContent level;
  level_source::SourceError fault;
  std::vector<std::string> files;
  const bool parsed = level_source::ParseSource(text, folder, level, fault, &files);
  // Creates the entry for a source not seen before, even if parsing failed. Success replaces the
  // list, so a file no longer embedded stops triggering builds.
  std::vector<std::string>& known = embedded[source];
  if (parsed) {
    known = Absolute(files);
  } else {
    // A fault part way keeps the files named after it known, for the next save of one.
    for (const std::string& file : Absolute(files))
      if (std::find(known.begin(), known.end(), file) == known.end()) known.push_back(file);
    Report(source, fault.line, fault.message, now);
    return false;
  }
  std::string bytes;
  try {
    bytes = level_source::Encode(level);
  } catch (const std::invalid_argument& e) {
    // The reader checks every limit first; this would be a fault of the tool's own.
    Report(source, 0, std::string("cannot be packed: ") + e.what(), now);
    return false;
  }
  std::string error;
  if (!level_source::WriteFileSafely(LevelOf(source), bytes, true, error)) {
    Report(source, 0, error, now);
    return false;
  }
  return true;
}

void LevelSources::Report(const std::string& source, int line, const std::string& message,
                          Timestamp now) {
  if (faults) {
    faults->ReportProblem(source, line, message, now);
    return;
  }
  Log::Problem(source, line, message);
}
