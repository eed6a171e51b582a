#pragma once
// How the game speaks to whoever runs it: three channels, each with its rule. Code of the
// game writes only through here, never to std::cout or std::cerr itself, so that the rules
// hold in one place and a test can take everything the game says (LogCapture).
//
// - Log::Out(): standard output, the lines players and tests read: the start-up lines
//   (the clock, "Registering NAME...", "Init took ..."), "PATH was modified!", the game's
//   own events ("goals reached: the level is won"), the command line's help and listings,
//   and whatever scripts print, in call order (a print without an end of line stays a
//   partial line). Tests and tools read these lines byte for byte: change one only with
//   them. A line ends with std::endl, whose flush lets a reader at the other end see it
//   at once.
// - Log::Err(): standard error, what a developer reads: the script engine's messages and
//   the script faults of FaultLog, a registration that threw, the watcher's failures, a
//   script unloaded because its file went, the command line's complaints.
// - Log::Problem(): trouble with a file that the player or an author can mend (saved data
//   that cannot be written, a level that does not load). Written once on standard error
//   as "FILE:LINE: MESSAGE" ("FILE: MESSAGE" for line 0); while the application has
//   connected a ProblemRoute (its fault log) the route writes it there and keeps it for
//   the error panel until Log::Resolved says the file is mended.
//
// Single-threaded, as the game is: the streams and the route are changed only while
// nothing else writes.

#include <iostream>
#include <sstream>
#include <string>

// Where problems go besides standard error: the application's fault log and its panel.
class ProblemRoute {
 public:
  virtual ~ProblemRoute() = default;
  // Writes the problem on standard error (each distinct one once) and keeps it for the
  // panel.
  virtual void Problem(const std::string& file, int line, const std::string& message) = 0;
  // What was kept about the file goes.
  virtual void Resolved(const std::string& file) = 0;
};

class Log {
 public:
  // The two streams the channels write to: standard output and error, or a capture's.
  struct Streams {
    std::ostream* out;
    std::ostream* err;
  };

  static std::ostream& Out() { return *streams.out; }
  static std::ostream& Err() { return *streams.err; }

  static void Problem(const std::string& file, int line, const std::string& message);
  // The file's trouble is over: "FILE: MESSAGE" on standard error, and the route lets go
  // of what it kept about the file.
  static void Resolved(const std::string& file, const std::string& message);

  // Connects the route (not owned; it stays connected until replaced or disconnected
  // with null, which its owner does before it goes). Returns the one connected before.
  static ProblemRoute* Route(ProblemRoute* next);
  // Makes the channels write to `next` (not owned, outliving its use); returns the
  // streams they wrote to before.
  static Streams Redirect(Streams next);

 private:
  inline static Streams streams{&std::cout, &std::cerr};
  inline static ProblemRoute* route = nullptr;
};

// Takes what the game writes on both channels while it lives (problems included, as the
// route or the fallback writes them), then puts the previous streams back.
class LogCapture {
 public:
  LogCapture() : previous(Log::Redirect({&out, &err})) {}
  ~LogCapture() { Log::Redirect(previous); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::string Out() const { return out.str(); }
  std::string Err() const { return err.str(); }

 private:
  std::ostringstream out;
  std::ostringstream err;
  Log::Streams previous;
};
