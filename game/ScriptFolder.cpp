#include "game/ScriptFolder.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "base/Log.h"
#include "base/TextCase.h"
#include "game/WorkingPaths.h"
#include "script/host/ScriptManager.h"
#include "watch/FileList.h"

namespace fs = std::filesystem;

namespace {

bool IsRegularFile(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// The host keeps module names in lower case, so two spellings are one script.
bool SameScript(const std::string& a, const std::string& b) { return ToLower(a) == ToLower(b); }

}  // namespace

ScriptFolder::ScriptFolder(std::string folder, std::string pattern)
    : folder(std::move(folder)), pattern(std::move(pattern)) {}

bool ScriptFolder::IsScript(const std::string& path) const {
  const std::size_t slash = path.find_last_of('/');
  return IsInside(path, folder) && MatchWildcard(pattern, path.substr(slash + 1));
}

void ScriptFolder::LoadAll() {
  if (!scripts) return;
  std::vector<std::string> found;
  std::vector<std::string> unreadable;
  ListFiles(folder, found, pattern, &unreadable);
  for (const std::string& file : found) {
    files.push_back(file);
    // One the game cannot read is a fault to show, as for the others below.
    scripts->LoadFromFile(file, true);
  }
  // Known, so that what was said of one goes when it does.
  for (const std::string& file : unreadable) {
    files.push_back(file);
    scripts->Faults().ReportProblem(file, 0, ModuleLoader::kUnreadableFile, Now());
  }
}

void ScriptFolder::UnloadAll() {
  removals.clear();
  if (scripts)
    for (const std::string& file : files) scripts->Unload(file);
  files.clear();
}

bool ScriptFolder::Changed(const std::string& path) {
  removals.erase(path);
  if (!scripts || !IsScript(path) || scripts->IsLoaded(path) || !IsRegularFile(path)) return false;
  if (std::none_of(files.begin(), files.end(),
                   [&](const std::string& file) { return SameScript(file, path); }))
    files.push_back(path);
  scripts->LoadFromFile(path, true);
  return true;
}

void ScriptFolder::Removed(const std::string& path, Timestamp now) {
  const bool matters = (scripts && scripts->IsLoaded(path)) ||
                       std::any_of(files.begin(), files.end(), [&](const std::string& file) {
                         return SameScript(file, path) || IsInside(file, path);
                       });
  if (matters) removals[path] = now + kGracePeriod;
}

void ScriptFolder::Update(Timestamp now) {
  if (removals.empty()) return;
  std::vector<std::string> due;
  for (auto it = removals.begin(); it != removals.end();) {
    if (it->second <= now) {
      due.push_back(it->first);
      it = removals.erase(it);
    } else {
      ++it;
    }
  }
  for (const std::string& path : due) {
    // A folder takes the scripts below it along.
    std::vector<std::string> gone{path};
    for (const std::string& file : files)
      if (IsInside(file, path)) gone.push_back(file);
    // Whatever is there again stays: its save, if any, was reported as a write.
    for (const std::string& file : gone)
      if (!IsRegularFile(file)) Unload(file);
  }
}

void ScriptFolder::Unload(const std::string& path) {
  std::string spelled = path;
  const auto known = std::find_if(files.begin(), files.end(),
                                  [&](const std::string& file) { return SameScript(file, path); });
  const bool ours = known != files.end();
  if (ours) {
    spelled = *known;
    files.erase(known);
  }
  if (!scripts) return;
  const bool running = scripts->IsLoaded(path);
  if (running) {
    scripts->Unload(path);
    Log::Err() << spelled << " was removed; its script is unloaded" << std::endl;
  }
  // What the author was shown about it concerns a file that is no more.
  if (ours || running) scripts->Faults().FileBuilt(spelled);
}
