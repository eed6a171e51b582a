/*
 * Collects script faults and prints them without flooding the error stream. A fault is the same
 * one when its kind, file, line, column and message all match; an exception is printed in full the
 * first time, and its repeats are only counted until Flush sums them up. Problems are printed
 * once, and compile errors are recorded without being printed. The revision number rises whenever
 * a fault is recorded or forgotten.
 */
#include "script/calls/FaultLog.h"

#include <algorithm>
#include <ostream>

#include "script/calls/ScriptCall.h"
#include "script/calls/UserData.h"

using namespace AngelScript;

namespace {

std::string Place(const std::string& file, int line, int column) {
  return file + ":" + std::to_string(line) + ":" + std::to_string(column);
}

std::string Seconds(Timespan span) {
  // Rounds to the nearest second: a count of 1500000000 gives 2 s, one of 1499999999 gives 1 s.
  return std::to_string((span.count() + 500000000) / 1000000000) + " s";
}

}  // namespace

FaultLog::FaultLog(std::ostream& err) : err(err) {}

void FaultLog::Install(asIScriptEngine* engine, FaultLog* log) {
  user_data::Set<user_data::EngineKey::kFaultLog>(engine, log);
}

FaultLog* FaultLog::Of(asIScriptEngine* engine) {
  return engine ? user_data::Get<user_data::EngineKey::kFaultLog>(engine) : nullptr;
}

// The pointer leads into the fault list, so it must be used before the list changes.
FaultLog::Fault* FaultLog::Find(Fault::Kind kind, const std::string& file, int line, int column,
                                const std::string& message) {
  for (Fault& fault : faults)
    if (fault.kind == kind && fault.line == line && fault.column == column && fault.file == file &&
        fault.message == message)
      return &fault;
  return nullptr;
}

void FaultLog::ReportException(const CallResult& result, Timestamp now) {
  // The front frame is where the exception was raised. With an empty stack the place is an empty
  // file name with line and column 0.
  const CallResult::Frame* where = result.stack.empty() ? nullptr : &result.stack.front();
  const std::string file = where ? where->section : "";
  const int line = where ? where->line : 0;
  const int column = where ? where->column : 0;
  ++revision;
  if (Fault* known = Find(Fault::Kind::kException, file, line, column, result.message)) {
    ++known->count;
    // The first occurrence was printed at once and is not counted here: after ten, count is 10 and
    // at most 9 are unreported.
    ++known->unreported;
    known->last = now;
    owed = true;
    return;
  }
  Fault fault;
  fault.kind = Fault::Kind::kException;
  fault.file = file;
  fault.line = line;
  fault.column = column;
  fault.message = result.message;
  for (std::size_t i = 0; i < result.stack.size(); ++i) {
    const CallResult::Frame& frame = result.stack[i];
    std::string text = (i == 0 ? "in " : "called from ") + frame.function;
    // The first frame's place already stands in the headline, so only callers get theirs.
    if (i > 0 && !frame.section.empty() && frame.line > 0)
      text += " (" + Place(frame.section, frame.line, frame.column) + ")";
    fault.stack.push_back(std::move(text));
  }
  fault.count = 1;
  // Starting the summary interval now keeps the first summary at least one interval away from this
  // full report.
  fault.first = fault.last = fault.summarised = now;

  err << "Script exception (" << Place(file, line, column) << "): " << fault.message << "\n";
  for (const std::string& text : fault.stack) err << "  " << text << "\n";
  err.flush();
  faults.push_back(std::move(fault));
}

// Records an occurrence and tells whether it is the first since the fault was last forgotten.
// Repeats do not raise unreported, so they add nothing to what Flush prints.
bool FaultLog::Seen(Fault::Kind kind, const std::string& file, int line, int column,
                    const std::string& message, Timestamp now) {
  ++revision;
  Fault* known = Find(kind, file, line, column, message);
  if (!known) {
    Fault fault;
    fault.kind = kind;
    fault.file = file;
    fault.line = line;
    fault.column = column;
    fault.message = message;
    fault.first = fault.summarised = now;
    faults.push_back(std::move(fault));
    known = &faults.back();
  }
  ++known->count;
  known->last = now;
  return known->count == 1;
}

void FaultLog::RecordCompileError(const std::string& file, int line, int column,
                                  const std::string& message, Timestamp now) {
  Seen(Fault::Kind::kCompileError, file, line, column, message, now);
}

void FaultLog::ReportProblem(const std::string& file, int line, const std::string& message,
                             Timestamp now) {
  if (!Seen(Fault::Kind::kProblem, file, line, 0, message, now)) return;
  err << file;
  if (line > 0) err << ":" << line;
  err << ": " << message << std::endl;
}

void FaultLog::Forget(const std::string& file, bool compileErrorsOnly) {
  const auto end = std::remove_if(faults.begin(), faults.end(), [&](const Fault& fault) {
    return fault.file == file && (!compileErrorsOnly || fault.kind == Fault::Kind::kCompileError);
  });
  // The revision stays as it is when nothing was removed.
  if (end == faults.end()) return;
  faults.erase(end, faults.end());
  ++revision;
}

void FaultLog::FileBuilding(const std::string& file) { Forget(file, true); }

// Exceptions and problems go too, so the next occurrence of one is printed in full again.
void FaultLog::FileBuilt(const std::string& file) { Forget(file, false); }

void FaultLog::Flush(Timestamp now) {
  if (!owed) return;
  owed = false;
  for (Fault& fault : faults) {
    if (fault.unreported == 0) continue;
    if (now - fault.summarised < kSummaryInterval) {
      // Too early for this fault: its repeats stay counted, and a later Flush must look again.
      owed = true;
      continue;
    }
    err << "Script exception (" << Place(fault.file, fault.line, fault.column)
        << "): " << fault.message << " repeated " << fault.unreported << " times in the last "
        << Seconds(now - fault.summarised) << std::endl;
    fault.unreported = 0;
    fault.summarised = now;
  }
}
