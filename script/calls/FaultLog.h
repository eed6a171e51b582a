#pragma once
// Every fault a script author has to see, reported once where they look: on standard
// error as it happens, and kept per file for the window's error panel until that file
// builds again. A fault that repeats (a hook that raises on every frame) is written in
// full once per build of its file, then summarised every few seconds while it goes on.
//
// Nothing here runs while nothing fails: a call that finishes never reaches the log.

#include <angelscript.h>

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "base/Time.h"

struct CallResult;

class FaultLog {
 public:
  struct Fault {
    enum class Kind { kException, kCompileError, kProblem };
    Kind kind = Kind::kException;
    std::string file;  // as spelled on disk, or as the level names an embedded file
    int line = 0;
    int column = 0;
    std::string message;
    std::vector<std::string> stack;  // "in ...", then "called from ...", innermost first
    unsigned count = 0;              // times seen since the file last built
    unsigned unreported = 0;         // repeats not yet summarised on standard error
    Timestamp first{};
    Timestamp last{};
    Timestamp summarised{};
  };

  static constexpr Timespan kSummaryInterval{4000000000};

  // Writes to `err` (standard error unless a test gives another stream); not owned.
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

  // A build of the file starts: its compile errors go, the new build's come.
  void FileBuilding(const std::string& file);
  // The file built: all of its faults go.
  void FileBuilt(const std::string& file);

  // Writes the summaries of repeats owed; called once a frame.
  void Flush(Timestamp now);

  const std::vector<Fault>& Faults() const { return faults; }
  // Changes whenever the faults do, so that a view redraws only then.
  std::uint64_t Revision() const { return revision; }

 private:
  Fault* Find(Fault::Kind kind, const std::string& file, int line, int column,
              const std::string& message);
  void Forget(const std::string& file, bool compileErrorsOnly);
  // Counts the fault, kept from its first time; true when this is its first time.
  bool Seen(Fault::Kind kind, const std::string& file, int line, int column,
            const std::string& message, Timestamp now);

  std::ostream& err;
  std::vector<Fault> faults;
  std::uint64_t revision = 0;
  bool owed = false;  // some fault has repeats not yet summarised
};
