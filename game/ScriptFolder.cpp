#include "game/ScriptFolder.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "base/Log.h"
#include "game/WorkingPaths.h"
#include "script/host/ScriptManager.h"
#include "watch/FileList.h"

namespace fs = std::filesystem;

namespace {

bool IsRegularFile(const std::string& path) {
  // With the error_code overload a path that cannot be examined counts as no regular file instead
  // of throwing.
  std::error_code error;
  return fs::is_regular_file(path, error);
}

}  // namespace

ScriptFolder::ScriptFolder(std::string scriptFolder, std::string namePattern)
    : folder(std::move(scriptFolder)), pattern(std::move(namePattern)) {}

bool ScriptFolder::IsScript(const std::string& path) const {
  const std::size_t slash = path.find_last_of('/');
  // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path would be
  // the name.
  return IsInside(path, folder) && MatchWildcard(pattern, path.substr(slash + 1));
}

void ScriptFolder::LoadAll() {
  if (!scripts) return;
  std::vector<std::string> found;
  std::vector<std::string> unreadable;
  ListFiles(folder, found, pattern, &unreadable);
  for (const std::string& file : found) {
    // One the game cannot read is a fault to show, as for the others below.
    scripts->LoadFromFile(files.emplace_back(file), true);
  }
  // Known, so that what was said of one goes when it does.
  for (const std::string& file : unreadable) {
    files.emplace_back(file);
    scripts->Faults().ReportProblem(file, 0, ModuleLoader::kUnreadableFile, Now());
  }
}

void ScriptFolder::UnloadAll() {
  removals.clear();
  if (scripts)
    for (const ScriptName& file : files) scripts->Unload(file);
  files.clear();
}

bool ScriptFolder::Changed(const std::string& path) {
  removals.erase(path);
  if (!scripts || !IsScript(path)) return false;
  const ScriptName script(path);
  if (scripts->Modules().IsLoaded(script) || !IsRegularFile(path)) return false;
  if (std::find(files.begin(), files.end(), script) == files.end()) files.push_back(script);
  scripts->LoadFromFile(script, true);
  return true;
}

void ScriptFolder::Removed(const std::string& path, Timestamp now) {
  const ScriptName named(path);
  const bool matters = (scripts && scripts->Modules().IsLoaded(named)) ||
                       std::any_of(files.begin(), files.end(), [&](const ScriptName& file) {
                         return file == named || IsInside(file.Shown(), path);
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
    std::vector<ScriptName> gone{ScriptName(path)};
    for (const ScriptName& file : files)
      if (IsInside(file.Shown(), path)) gone.push_back(file);
    // Whatever is there again stays: its save, if any, was reported as a write.
    for (const ScriptName& file : gone)
      if (!IsRegularFile(file.Shown())) Unload(file);
  }
}

void ScriptFolder::Unload(const ScriptName& script) {
  // Said as the folder knows it, which is how it was spelled on disk.
  std::string spelled = script.Shown();
  const auto known = std::find(files.begin(), files.end(), script);
  const bool ours = known != files.end();
  if (ours) {
    spelled = known->Shown();
    files.erase(known);
  }
  if (!scripts) return;
  const bool running = scripts->Modules().IsLoaded(script);
  if (running) {
    scripts->Unload(script);
    Log::Err() << spelled << " was removed; its script is unloaded" << std::endl;
  }
  // What the author was shown about it concerns a file that is no more.
  if (ours || running) scripts->Faults().FileBuilt(spelled);
}
