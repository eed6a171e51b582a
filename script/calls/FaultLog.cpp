/*
 * Turns each report into a record found by hash, and keeps the newest faults in full beside it.
 * Count finds and updates the record or makes a fresh one, which the caller must then pass to
 * Hold. Past a bound, Hold has LetGo move the live counts back into the record, and Erase drops
 * the records longest unraised. Repeated exceptions only queue their key, and Flush later writes
 * one line for them. The parallel vectors, the key lists and the per-file counts have to change
 * together, so entries leave through RemoveEntry and records through Erase.
 */
#include "script/calls/FaultLog.h"

#include <algorithm>
#include <functional>
#include <ostream>

#include "script/calls/ScriptCall.h"
#include "script/calls/UserData.h"

using namespace AngelScript;

namespace {

// The opening of a repeat line for a fault no longer held: short, as there may be
// thousands of them.
constexpr std::size_t kSummaryMessageBytes = 256;

std::string Place(const std::string& file, int line, int column) {
  return file + ":" + std::to_string(line) + ":" + std::to_string(column);
}

// Adding half a second before the division rounds to the nearest second: 4.4 s gives "4 s", 4.6 s
// gives "5 s".
std::string Seconds(Timespan span) {
  return std::to_string((span.count() + 500000000) / 1000000000) + " s";
}

std::string Opening(const std::string& file, int line, int column, const std::string& message) {
  return "Script exception (" + Place(file, line, column) + "): " + message;
}

}  // namespace

FaultLog::FaultLog() = default;

// Only the address of `err` is kept, so the stream must outlive the log.
FaultLog::FaultLog(std::ostream& err) : stream(&err) {}

std::ostream& FaultLog::Err() const { return stream ? *stream : Log::Err(); }

void FaultLog::Install(asIScriptEngine* engine, FaultLog* log) {
  user_data::Set<user_data::kFaultLog>(engine, log);
}

FaultLog* FaultLog::Of(asIScriptEngine* engine) {
  return engine ? user_data::Get<user_data::kFaultLog>(engine) : nullptr;
}

// Cutting 5000 bytes to 4096 reserves 21 for the note and keeps 4075, so the text ends in "925
// more bytes" and comes to 4095. The loop steps back while the first byte dropped is a UTF-8
// continuation byte, so no character is split.
std::string FaultLog::Cut(const std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  // The note's length with the most digits the count can have, so that the result fits.
  const std::size_t note =
      std::string("\u2026 ( more bytes)").size() + std::to_string(text.size()).size();
  std::size_t keep = bytes > note ? bytes - note : 0;
  while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  return text.substr(0, keep) + "\u2026 (" + std::to_string(text.size() - keep) + " more bytes)";
}

// Only the hash is the key, so two faults can share one; Count compares the fields before it
// trusts a match.
FaultLog::Key FaultLog::KeyOf(Kind kind, const std::string& file, int line, int column,
                              const std::string& message) {
  Key key = std::hash<std::string>{}(message);
  const auto mix = [&key](std::uint64_t value) {
    key ^= value + 0x9e3779b97f4a7c15ULL + (key << 6) + (key >> 2);
  };
  mix(std::hash<std::string>{}(file));
  mix(static_cast<std::uint64_t>(kind));
  mix(static_cast<std::uint32_t>(line));
  mix(static_cast<std::uint32_t>(column));
  return key;
}

// Needs `numbers` ascending. For a number that is gone it gives the place of the next larger one,
// or the size, so a caller unsure of the number must compare, as Entry does.
std::size_t FaultLog::IndexOf(std::uint64_t number) const {
  return static_cast<std::size_t>(std::lower_bound(numbers.begin(), numbers.end(), number) -
                                  numbers.begin());
}

// Records refer to entries by number because an index shifts whenever an older entry is removed.
// Numbers start at 1, which leaves 0 free for "not held". The pointer is good only until `faults`
// changes.
FaultLog::Fault* FaultLog::Entry(const Record& record) {
  if (record.held == 0) return nullptr;
  const std::size_t index = IndexOf(record.held);
  return index < numbers.size() && numbers[index] == record.held ? &faults[index] : nullptr;
}

FaultLog::FileCounts& FaultLog::CountsOf(const std::string& file, Timestamp now) {
  const auto found = files.find(file);
  if (found != files.end()) return found->second;
  if (files.size() >= kMaxFiles) {
    // Let go the file whose omitted exceptions were raised longest ago; one with faults
    // held stays (there are fewer of those than kMaxFiles).
    auto victim = files.end();
    for (auto it = files.begin(); it != files.end(); ++it)
      if (it->second.held == 0 && (victim == files.end() || it->second.last < victim->second.last))
        victim = it;
    if (victim != files.end()) {
      const FileCounts& gone = victim->second;
      // A name is lost in the merge, so no build could clear these counts; all kinds therefore go
      // under exceptions, which fade. Omitted counts of 3, 1 and 2 add 6 there. Compile errors and
      // problems leave no time in `last`, so their fading starts now.
      const unsigned lasting = gone.omitted[1] + gone.omitted[2];
      elsewhere.omitted[0] += gone.omitted[0] + lasting;
      elsewhere.last = std::max(elsewhere.last, lasting > 0 ? now : gone.last);
      files.erase(victim);
    }
  }
  return files[file];
}

FaultLog::Records::value_type& FaultLog::Count(Kind kind, const std::string& file, int line,
                                               int column, const std::string& message,
                                               Timestamp now, bool& fresh) {
  ++revision;
  const Key key = KeyOf(kind, file, line, column, message);
  auto it = records.find(key);
  if (it != records.end()) {
    Record& record = it->second;
    // The whole message is not stored, so its length stands in for it here; the hash already
    // covers its text.
    if (record.kind == kind && record.line == line && record.column == column &&
        record.length == message.size() && record.file == file) {
      fresh = false;
      // While the fault is held, its entry has the live counts and the record's own are stale
      // until LetGo copies them back.
      if (Fault* entry = Entry(record)) {
        ++entry->count;
        entry->last = now;
        return *it;
      }
      ++record.count;
      record.last = now;
      // Moving the key to the back keeps the list in order of last raising, so the front is the
      // one to forget. A splice leaves `aging` valid.
      unheldKeys.splice(unheldKeys.end(), unheldKeys, record.aging);
      if (kind == Kind::kException) {
        const auto counts = files.find(file);
        (counts != files.end() ? counts->second : elsewhere).last = now;
      }
      return *it;
    }
    Erase(it);  // another fault with the same hash: the newer one is kept
  }
  // A fresh record is in neither key list and has no entry yet. Hold must follow before anything
  // can erase it, since Erase would otherwise use an `aging` that was never set.
  fresh = true;
  Record& record = records[key];
  record.kind = kind;
  record.file = file;
  record.line = line;
  record.column = column;
  record.length = message.size();
  record.count = 1;
  record.first = record.last = record.summarised = now;
  return *records.find(key);
}

void FaultLog::Hold(Records::value_type& entry, Fault fault, Timestamp now) {
  Record& record = entry.second;
  fault.count = record.count;
  fault.first = record.first;
  fault.last = record.last;
  fault.summarised = record.summarised;
  record.held = nextNumber++;
  numbers.push_back(record.held);
  heldKeys.push_back(entry.first);
  // Copied because `fault` is moved from on the next line and the name is still needed.
  const std::string file = fault.file;
  faults.push_back(std::move(fault));

  FileCounts& counts = CountsOf(file, now);
  if (++counts.held > kMaxFaultsPerFile) {
    // Entries are in order of arrival, so the first match is the file's oldest. It cannot be the
    // new one, as the file has 17 held at this point.
    const auto oldest = std::find_if(faults.begin(), faults.end(),
                                     [&](const Fault& held) { return held.file == file; });
    LetGo(static_cast<std::size_t>(oldest - faults.begin()));
  }
  if (faults.size() > kMaxFaults) {
    // An exception gives way first, then a problem (a script can raise either without
    // end); a compile error last, since a build gives only so many.
    auto oldest = faults.begin();
    // The new entry is a candidate too: when 64 compile errors are held and an exception comes in,
    // that exception is the one let go at once.
    for (const Kind kind : {Kind::kException, Kind::kProblem}) {
      oldest = std::find_if(faults.begin(), faults.end(),
                            [kind](const Fault& held) { return held.kind == kind; });
      if (oldest != faults.end()) break;
    }
    if (oldest == faults.end()) oldest = faults.begin();
    LetGo(static_cast<std::size_t>(oldest - faults.begin()));
  }
}

// Erasing at the same index in all three vectors keeps them parallel and `numbers` ascending. The
// record's `held` and the file's count are left to the caller.
void FaultLog::RemoveEntry(std::size_t index) {
  faults.erase(faults.begin() + static_cast<std::ptrdiff_t>(index));
  numbers.erase(numbers.begin() + static_cast<std::ptrdiff_t>(index));
  heldKeys.erase(heldKeys.begin() + static_cast<std::ptrdiff_t>(index));
}

void FaultLog::LetGo(std::size_t index) {
  // A reference into `faults`, so everything needed from it is copied out before RemoveEntry.
  const Fault& fault = faults[index];
  Record& record = records.at(heldKeys[index]);
  record.held = 0;
  record.count = fault.count;
  record.unreported = fault.unreported;
  record.last = fault.last;
  record.summarised = fault.summarised;
  // Only exceptions are ever queued for a summary, so the other kinds need no opening kept for
  // Flush.
  if (fault.kind == Kind::kException)
    record.summary =
        Opening(fault.file, fault.line, fault.column, Cut(fault.message, kSummaryMessageBytes));
  unheldKeys.push_back(heldKeys[index]);
  record.aging = std::prev(unheldKeys.end());

  FileCounts& counts = files.at(fault.file);
  --counts.held;
  ++counts.omitted[static_cast<int>(fault.kind)];
  if (fault.kind == Kind::kException) counts.last = std::max(counts.last, fault.last);
  RemoveEntry(index);

  // Once its record is forgotten, the same fault counts as fresh and is written in full again.
  if (unheldKeys.size() > kMaxRemembered) Erase(records.find(unheldKeys.front()));
}

void FaultLog::Erase(Records::iterator it) {
  Record& record = it->second;
  if (record.held != 0) {
    const std::size_t index = IndexOf(record.held);
    const auto counts = files.find(record.file);
    if (counts != files.end()) --counts->second.held;
    RemoveEntry(index);
  } else {
    unheldKeys.erase(record.aging);
  }
  // Flush looks up each queued key with `at`, which throws on a missing record, so the key has to
  // leave the queue with it.
  if (record.owes) owingKeys.erase(record.owing);
  records.erase(it);
}

void FaultLog::Repeated(Records::value_type& entry) {
  Record& record = entry.second;
  if (Fault* held = Entry(record))
    ++held->unreported;
  else
    ++record.unreported;
  // One place in the queue is enough however often the fault repeats; Flush clears the flag when
  // it writes.
  if (record.owes) return;
  record.owes = true;
  owingKeys.push_back(entry.first);
  record.owing = std::prev(owingKeys.end());
}

void FaultLog::ReportException(const CallResult& result, Timestamp now) {
  const CallResult::Frame* where = result.stack.empty() ? nullptr : &result.stack.front();
  const std::string file = where ? where->section : "";
  const int line = where ? where->line : 0;
  const int column = where ? where->column : 0;
  bool fresh = false;
  Records::value_type& record =
      Count(Kind::kException, file, line, column, result.message, now, fresh);
  if (!fresh) {
    Repeated(record);
    return;
  }
  Fault fault;
  fault.kind = Kind::kException;
  fault.file = file;
  fault.line = line;
  fault.column = column;
  fault.message = Cut(result.message, kMaxMessageBytes);
  // A deep stack (a runaway recursion) keeps its innermost calls and the outermost,
  // which name the hook it started from.
  const std::size_t depth = result.stack.size();
  const bool deep = depth > kInnerStackLines + kOuterStackLines;
  for (std::size_t i = 0; i < depth; ++i) {
    if (deep && i == kInnerStackLines) {
      fault.stack.push_back(
          "\u2026 " + std::to_string(depth - kInnerStackLines - kOuterStackLines) + " more calls");
      // With 100 calls, the lines for 0 to 11 are followed by "84 more calls"; `i` then jumps to
      // 96 and this same pass goes on with that frame, up to 99.
      i = depth - kOuterStackLines;
    }
    const CallResult::Frame& frame = result.stack[i];
    std::string text = (i == 0 ? "in " : "called from ") + frame.function;
    // The innermost frame has no place here because the opening line already gives it.
    if (i > 0 && !frame.section.empty() && frame.line > 0)
      text += " (" + Place(frame.section, frame.line, frame.column) + ")";
    fault.stack.push_back(Cut(text, kMaxStackLineBytes));
  }

  Err() << Opening(file, line, column, fault.message) << "\n";
  for (const std::string& text : fault.stack) Err() << "  " << text << "\n";
  Err().flush();
  Hold(record, std::move(fault), now);
}

void FaultLog::RecordCompileError(const std::string& file, int line, int column,
                                  const std::string& message, Timestamp now) {
  bool fresh = false;
  Records::value_type& record = Count(Kind::kCompileError, file, line, column, message, now, fresh);
  // Count has already noted the repeat; neither a compile error nor a problem is queued for a
  // summary.
  if (!fresh) return;
  Fault fault;
  fault.kind = Kind::kCompileError;
  fault.file = file;
  fault.line = line;
  fault.column = column;
  fault.message = Cut(message, kMaxMessageBytes);
  Hold(record, std::move(fault), now);
}

void FaultLog::ReportProblem(const std::string& file, int line, const std::string& message,
                             Timestamp now) {
  bool fresh = false;
  Records::value_type& record = Count(Kind::kProblem, file, line, 0, message, now, fresh);
  if (!fresh) return;
  Fault fault;
  fault.kind = Kind::kProblem;
  fault.file = file;
  fault.line = line;
  fault.message = Cut(message, kMaxMessageBytes);
  Err() << file;
  if (line > 0) Err() << ":" << line;
  Err() << ": " << fault.message << std::endl;
  Hold(record, std::move(fault), now);
}

void FaultLog::Problem(const std::string& file, int line, const std::string& message) {
  ReportProblem(file, line, message, Now());
}

void FaultLog::Resolved(const std::string& file) { FileBuilt(file); }

void FaultLog::Forget(const std::string& file, bool compileErrorsOnly) {
  bool changed = false;
  for (auto it = records.begin(); it != records.end();) {
    const Record& record = it->second;
    if (record.file == file && (!compileErrorsOnly || record.kind == Kind::kCompileError)) {
      // Erase invalidates the iterator to the erased record only, so the next one is taken first.
      const auto next = std::next(it);
      Erase(it);
      it = next;
      changed = true;
    } else {
      ++it;
    }
  }
  const auto counts = files.find(file);
  if (counts != files.end()) {
    FileCounts& c = counts->second;
    const int compileErrors = static_cast<int>(Kind::kCompileError);
    if (compileErrorsOnly) {
      changed = changed || c.omitted[compileErrors] > 0;
      c.omitted[compileErrors] = 0;
    } else {
      changed = changed || c.omitted[0] + c.omitted[1] + c.omitted[2] > 0;
      c = FileCounts{c.held};
    }
    // A file with nothing held or omitted gives its slot back, which leaves room under kMaxFiles.
    if (c.held == 0 && c.omitted[0] + c.omitted[1] + c.omitted[2] == 0) files.erase(counts);
  }
  if (changed) ++revision;
}

void FaultLog::FileBuilding(const std::string& file) { Forget(file, true); }

void FaultLog::FileBuilt(const std::string& file) { Forget(file, false); }

std::vector<FaultLog::Omitted> FaultLog::Omissions() const {
  std::vector<Omitted> result;
  for (const auto& entry : files) {
    const FileCounts& c = entry.second;
    if (c.omitted[0] + c.omitted[1] + c.omitted[2] == 0) continue;
    result.push_back({entry.first, c.omitted[1] + c.omitted[2], c.omitted[0], c.last});
  }
  return result;
}

bool FaultLog::Empty() const {
  // CountsOf merges every kind into slot 0 of `elsewhere`, so the other two need no test.
  if (!faults.empty() || elsewhere.omitted[0] > 0) return false;
  for (const auto& entry : files)
    if (entry.second.omitted[0] + entry.second.omitted[1] + entry.second.omitted[2] > 0)
      return false;
  return true;
}

FaultLog::Omitted FaultLog::OmittedElsewhere() const {
  return {"", 0, elsewhere.omitted[0], elsewhere.last};
}

void FaultLog::Flush(Timestamp now) {
  for (auto it = owingKeys.begin(); it != owingKeys.end();) {
    Record& record = records.at(*it);
    Fault* held = Entry(record);
    unsigned& unreported = held ? held->unreported : record.unreported;
    Timestamp& summarised = held ? held->summarised : record.summarised;
    // `summarised` starts as the time of the first report, so a fault raised at 0 s and repeated
    // 240 times by 4 s gets its first summary then. One that recurs after 30 quiet seconds is
    // summarised at the next Flush.
    if (now - summarised < kSummaryInterval) {
      ++it;
      continue;
    }
    Err() << (held ? Opening(held->file, held->line, held->column, held->message) : record.summary)
          << " repeated " << unreported << " times in the last " << Seconds(now - summarised)
          << std::endl;
    unreported = 0;
    summarised = now;
    record.owes = false;
    it = owingKeys.erase(it);
  }
}
