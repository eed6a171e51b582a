#pragma once
// Every fault a script author has to see, reported once where they look: on standard
// error as it happens, and kept per file for the window's error panel until that file
// builds again. A fault that repeats (a hook that raises on every frame) is written in
// full once per build of its file, then summarised every few seconds while it goes on.
//
// Nothing here runs while nothing fails: a call that finishes never reaches the log.
//
// What the log holds is bounded, so that a script raising a new fault every frame costs
// the same in its thousandth second as in its first: each file's newest faults are kept
// in full, the rest of them only counted; the faults already written are remembered by
// a hash up to a limit, the least recently raised forgotten first; every text is cut to
// a few kilobytes. Each report is a hash lookup and work on containers of fixed bounds.

#include <angelscript.h>

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Log.h"
#include "base/Time.h"

struct CallResult;

// As the problem route (base/Log.h), which the application connects, it is where the
// problems of the layers below the scripts (the saved data, levels) reach the panel.
class FaultLog : public ProblemRoute {
 public:
  struct Fault {
    enum class Kind { kException, kCompileError, kProblem };
    Kind kind = Kind::kException;
    std::string file;  // as spelled on disk, or as the level names an embedded file
    int line = 0;
    int column = 0;
    std::string message;             // cut to kMaxMessageBytes, saying how much was cut
    std::vector<std::string> stack;  // "in ...", then "called from ...", innermost first
    unsigned count = 0;              // times seen since the file last built
    unsigned unreported = 0;         // repeats not yet summarised on standard error
    Timestamp first{};
    Timestamp last{};
    Timestamp summarised{};
  };

  // Distinct faults of a file that the log counts but no longer holds in full.
  struct Omitted {
    std::string file;
    unsigned lasting = 0;     // compile errors and problems: they stay until the file builds
    unsigned exceptions = 0;  // these fade as the held exceptions do
    Timestamp last{};         // the latest time one of the exceptions was raised
  };

  static constexpr Timespan kSummaryInterval{4000000000};
  // Held in full: the newest of each file, and in all (exceptions give way first).
  static constexpr std::size_t kMaxFaultsPerFile = 16;
  static constexpr std::size_t kMaxFaults = 64;
  // Faults no longer held but remembered as written, so that one repeating is counted
  // rather than written again.
  static constexpr std::size_t kMaxRemembered = 4096;
  // Files with a count of omitted faults; beyond them the counts merge into one.
  static constexpr std::size_t kMaxFiles = 256;
  // A message on standard error and in the log; longer ones end in a note of the cut.
  static constexpr std::size_t kMaxMessageBytes = 4096;
  // Stack lines kept of a deep stack: the innermost and the outermost, the rest counted.
  static constexpr std::size_t kInnerStackLines = 12;
  static constexpr std::size_t kOuterStackLines = 4;
  static constexpr std::size_t kMaxStackLineBytes = 1024;

  // Writes to standard error (Log::Err() as it is at each write), or to `err`, not owned.
  FaultLog();
  explicit FaultLog(std::ostream& err);
  FaultLog(const FaultLog&) = delete;
  FaultLog& operator=(const FaultLog&) = delete;

  // Makes the log the one that calls into the engine's scripts report to.
  static void Install(AngelScript::asIScriptEngine* engine, FaultLog* log);
  static FaultLog* Of(AngelScript::asIScriptEngine* engine);

  // A script exception: written in full the first time since its file built, counted
  // afterwards.
  void ReportException(const CallResult& result, Timestamp now);
  // An error the engine already wrote (a compile error): kept for the panel only.
  void RecordCompileError(const std::string& file, int line, int column, const std::string& message,
                          Timestamp now);
  // A problem found outside a call (a level that does not load, a binding a reload
  // dropped): written once as "<file>:<line>: <message>" (no line: "<file>: <message>")
  // and kept for the panel.
  void ReportProblem(const std::string& file, int line, const std::string& message, Timestamp now);
  // The same, now: the problem route's way in.
  void Problem(const std::string& file, int line, const std::string& message) override;
  // FileBuilt: a file mended takes its problems away.
  void Resolved(const std::string& file) override;

  // A build of the file starts: its compile errors go, the new build's come.
  void FileBuilding(const std::string& file);
  // The file built: all of its faults go.
  void FileBuilt(const std::string& file);

  // Writes the summaries of repeats owed; called once a frame.
  void Flush(Timestamp now);

  // The faults held in full, oldest first.
  const std::vector<Fault>& Faults() const { return faults; }
  // The counts of the faults not held, per file that has some.
  std::vector<Omitted> Omissions() const;
  // Those of the files let go beyond kMaxFiles, merged (no file name); they fade as
  // exceptions do, since no build can take them away.
  Omitted OmittedElsewhere() const;
  // No fault held and none counted.
  bool Empty() const;
  // Changes whenever the faults do, so that a view redraws only then.
  std::uint64_t Revision() const { return revision; }
  // Distinct faults remembered, held or not; for inspection.
  std::size_t Remembered() const { return records.size(); }

  // `text` cut at a character boundary to at most `bytes` bytes (the note included),
  // ending "… (N more bytes)" when it was cut.
  static std::string Cut(const std::string& text, std::size_t bytes);

 private:
  using Key = std::uint64_t;
  using Kind = Fault::Kind;

  // One distinct fault since its file built. While held, `held` names its entry in
  // `faults` and the counts there are the ones kept up to date.
  struct Record {
    Kind kind = Kind::kException;
    std::string file;
    int line = 0;
    int column = 0;
    std::size_t length = 0;  // of the whole message, to tell hash collisions apart
    std::uint64_t held = 0;  // the entry's number, 0 once it is no longer held
    unsigned count = 0;
    unsigned unreported = 0;
    Timestamp first{}, last{}, summarised{};
    std::string summary;  // the opening of the repeat line, once no longer held
    bool owes = false;
    std::list<Key>::iterator owing;  // in `owingKeys` while `owes`
    std::list<Key>::iterator aging;  // in `unheldKeys` once no longer held
  };
  struct FileCounts {
    std::size_t held = 0;
    unsigned omitted[3] = {0, 0, 0};  // by kind
    Timestamp last{};                 // of an omitted exception
  };

  static Key KeyOf(Kind kind, const std::string& file, int line, int column,
                   const std::string& message);
  using Records = std::unordered_map<Key, Record>;
  // The record of the fault, counted; `fresh` when it was made now.
  Records::value_type& Count(Kind kind, const std::string& file, int line, int column,
                             const std::string& message, Timestamp now, bool& fresh);
  Fault* Entry(const Record& record);
  // Holds the new fault of `record`, letting the oldest go past the bounds.
  void Hold(Records::value_type& record, Fault fault, Timestamp now);
  // The entry stops being held; its record stays, counted, while there is room.
  void LetGo(std::size_t index);
  void Repeated(Records::value_type& record);
  void Erase(Records::iterator it);
  FileCounts& CountsOf(const std::string& file, Timestamp now);
  std::size_t IndexOf(std::uint64_t number) const;
  void RemoveEntry(std::size_t index);
  void Forget(const std::string& file, bool compileErrorsOnly);

  std::ostream& Err() const;

  std::ostream* stream = nullptr;      // not owned; null: Log::Err()
  std::vector<Fault> faults;           // held, by number
  std::vector<std::uint64_t> numbers;  // of each held entry, ascending
  std::vector<Key> heldKeys;           // of each held entry
  std::uint64_t nextNumber = 1;
  Records records;
  std::list<Key> unheldKeys;  // records no longer held, the least recently raised first
  std::list<Key> owingKeys;   // records with repeats to summarise
  std::unordered_map<std::string, FileCounts> files;
  FileCounts elsewhere;  // merged counts of files let go
  std::uint64_t revision = 0;
};
