#include "app/ScriptCheck.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "app/ScriptInterface.h"
#include "base/PlainFile.h"
#include "game/EmbeddedFiles.h"
#include "game/EmbeddedScripts.h"
#include "game/LevelLoader.h"
#include "level_format/LevelFormat.h"
#include "level_source/LevelPack.h"
#include "watch/FileList.h"

using namespace AngelScript;

namespace {

// Writes the engine's messages as problems, named for the author.
class ProblemWriter {
 public:
  ProblemWriter(std::ostream& stream, std::string scriptFolder)
      : out(stream), folder(std::move(scriptFolder)) {}

  static void OnMessage(const asSMessageInfo* message, void* self) {
    static_cast<ProblemWriter*>(self)->Write(*message);
  }

  // The script being built: messages without a section are about it.
  void Building(const std::string& script) { current = script; }
  // False for a line already written: a file included by several scripts, or built as
  // a script of its own as well, says each of its problems once.
  bool Problem(const std::string& file, int row, int column, const char* kind,
               const std::string& message) {
    std::string line = file + ":" + std::to_string(std::max(row, 1)) + ":" +
                       std::to_string(std::max(column, 1)) + ": " + kind + ": " + message;
    if (!written.insert(line).second) return false;
    out << line << "\n";
    return true;
  }

  int errors = 0;
  int warnings = 0;

 private:
  void Write(const asSMessageInfo& message) {
    const char* kind = message.type == asMSGTYPE_ERROR     ? "error"
                       : message.type == asMSGTYPE_WARNING ? "warning"
                                                           : "note";
    if (!Problem(FileName(message.section ? message.section : ""), message.row, message.col, kind,
                 message.message ? message.message : ""))
      return;
    if (message.type == asMSGTYPE_ERROR) ++errors;
    if (message.type == asMSGTYPE_WARNING) ++warnings;
  }

  // Files included from disk build under their absolute path; a level's embedded files
  // under "NAME.lvl/EMBEDDED".
  std::string FileName(const std::string& section) const {
    if (section.empty()) return current.empty() ? std::string("?") : FileName(current);
    if (section.compare(0, folder.size(), folder) == 0) return section.substr(folder.size());
    const std::size_t level = section.find(".lvl/");
    if (level != std::string::npos)
      return section.substr(0, level + 4) + ":" + section.substr(level + 5);
    return section;
  }

  std::ostream& out;
  const std::string folder;  // absolute, with a slash at the end
  std::string current;
  std::set<std::string> written;
};

// Back to the folder the check was called from, however it ends.
class FolderScope {
 public:
  explicit FolderScope(const std::filesystem::path& dir)
      : previous(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~FolderScope() {
    std::error_code ignored;  // the folder went away meanwhile: there is nowhere to go back to
    std::filesystem::current_path(previous, ignored);
  }
  FolderScope(const FolderScope&) = delete;
  FolderScope& operator=(const FolderScope&) = delete;

 private:
  std::filesystem::path previous;
};

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> LevelFiles() {
  std::vector<std::string> levels;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(".", error))
    if (entry.is_regular_file(error) && entry.path().extension() == ".lvl")
      levels.push_back(entry.path().filename().string());
  return Sorted(std::move(levels));
}

}  // namespace

int CheckGameFolder(const std::string& dir, std::ostream& out, std::ostream& err) {
  std::error_code error;
  if (!std::filesystem::is_directory(dir, error)) {
    err << (std::filesystem::exists(dir, error) ? "check: not a folder: "
                                                : "check: no such folder: ")
        << dir << std::endl;
    return 2;
  }
  FolderScope inFolder(dir);
  ScriptInterface api;
  ScriptManager& scripts = api.Scripts();
  std::string folder = std::filesystem::current_path().lexically_normal().generic_string();
  if (folder.empty() || folder.back() != '/') folder += "/";
  ProblemWriter problems(out, folder);
  scripts.GetEngine()->SetMessageCallback(asFUNCTION(ProblemWriter::OnMessage), &problems,
                                          asCALL_CDECL);

  int count = 0;
  std::vector<std::string> gameScripts;
  // A pipe or a link to nothing of a script's name is checked too: it cannot be read.
  if (std::filesystem::is_directory("Game", error))
    ListFiles("Game", gameScripts, "*.as", &gameScripts);
  for (const std::string& script : Sorted(std::move(gameScripts))) {
    ++count;
    problems.Building(script);
    scripts.Modules().CheckFile(script);
  }

  for (const std::string& path : LevelFiles()) {
    std::string bytes;
    level_source::LevelContent decoded;
    std::string why = "it cannot be read or is larger than any level";
    if (!ReadPlainFile(path, LevelFormat::kLargestUsefulSize, bytes) ||
        !LevelLoader::Decode(bytes.data(), bytes.size(), decoded, why)) {
      problems.Problem(path, 1, 1, "error", "cannot load the level: " + why);
      ++problems.errors;
      continue;
    }
    // Not a Level: its robot would open the sound device.
    const EmbeddedFiles files(std::move(decoded.files));
    const EmbeddedScripts embedded(files, path);
    for (const std::string& name : embedded.ScriptFiles()) {
      ++count;
      problems.Building(embedded.NameOf(name).Shown());
      embedded.Check(scripts, name);
    }
  }

  out << "check: " << count << (count == 1 ? " script, " : " scripts, ") << problems.errors
      << (problems.errors == 1 ? " error, " : " errors, ") << problems.warnings
      << (problems.warnings == 1 ? " warning" : " warnings") << std::endl;
  return problems.errors > 0 ? 1 : 0;
}
