// Reload latency in the real program: another thread saves a 500-line game script
// while the main loop runs on real time, as an editor would; the latency runs from
// the file's close (or rename) to the first run of the new code (its "Update" hook
// notes the time). The reference is a plain build of the same text plus one frame.

#include <angelscript.h>
#include <scriptbuilder.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include "bench/Bench.h"
#include "bench/Sections.h"
#include "bench/Support.h"

using namespace AngelScript;

namespace {

constexpr const char* kProbe = "Game/Probe.as";
constexpr int kRounds = 21;
constexpr Timespan kDeadline{5000000000};

double SecondsOf(Timespan span) { return static_cast<double>(span.count()) / 1e9; }

// A global of the probe, from the module as it is now; null when there is none.
template <typename T>
const T* ProbeGlobal(asIScriptEngine* engine, const char* name) {
  asIScriptModule* module = engine->GetModule("game/probe.as", asGM_ONLY_IF_EXISTS);
  const int index = module ? module->GetGlobalVarIndexByName(name) : -1;
  return index < 0 ? nullptr : static_cast<const T*>(module->GetAddressOfGlobalVar(index));
}

// The value the probe's marker object last wrote.
int Seen(asIScriptEngine* engine) {
  const int* seen = ProbeGlobal<int>(engine, "seen");
  return seen ? *seen : -2;
}

// A game script that holds a list of 10^5 objects for as long as it runs.
const char* kLargeState =
    "class Node { Node@ next; int value; }\n"
    "Node@ head;\n"
    "void OnLoad() {\n"
    "  for (int i = 0; i < 100000; i++) { Node n; n.value = i; @n.next = head; @head = n; }\n"
    "}\n";

// The latency row; beside a large state also the longest frame of a save beyond the
// build of the saved text, against one frame of a 60 Hz display.
std::vector<bench::Row> Latency(const std::string& name, bool state, bool besideLarge = false) {
  std::map<std::string, std::string> files{{kProbe, bench::ReloadScript(0, state)}};
  if (besideLarge) files.emplace("Game/Large.as", kLargeState);
  bench::RealGame game(files);
  asIScriptEngine* engine = game.Scripts().GetEngine();
  MainLoop& loop = *game.loop;
  loop.Begin(Now());

  std::vector<double> builds, frames, latencies;
  double longest = 0.0;  // the longest frame after a save, beyond its text's build
  std::mt19937 random(34);
  for (int round = 1; round <= kRounds; ++round) {
    const std::string text = bench::ReloadScript(round, state);
    builds.push_back(bench::PlainBuild(engine, text));

    // Odd rounds write in place, even ones save a new file and rename it over.
    std::atomic<bool> saved{false};
    Timestamp closed;
    const std::chrono::milliseconds delay(std::uniform_int_distribution<int>(40, 90)(random));
    std::thread editor([&] {
      std::this_thread::sleep_for(delay);
      if (round % 2)
        bench::ScratchFolder::Write(kProbe, text);
      else
        bench::ScratchFolder::Replace(kProbe, text);
      closed = Now();
      saved = true;
    });

    const Timestamp start = Now();
    Timestamp previous = start;
    while (Seen(engine) != round) {
      if (Now() - start > kDeadline) {
        editor.join();
        throw std::runtime_error("the reloaded probe never ran:\n" + game.quiet.Tail());
      }
      loop.Frame(Now());
      const Timestamp now = Now();
      // Frames wholly before the save are the loop's ordinary frame time.
      if (!saved)
        frames.push_back(SecondsOf(now - previous));
      else
        longest = std::max(longest, SecondsOf(now - previous) - builds.back());
      previous = now;
    }
    editor.join();
    const Timestamp* ran = ProbeGlobal<Timestamp>(engine, "seenAt");
    if (!ran) throw std::runtime_error("the probe has no seenAt");
    latencies.push_back(SecondsOf(*ran - closed));
  }
  engine->DiscardModule("plain");

  const double build = bench::Median(builds);
  const double frame = bench::Median(frames);
  const double latency = bench::Median(latencies);
  const double reference = build + frame;
  const double ratio = latency / reference;
  std::vector<bench::Row> rows{{name,
                                bench::Human(latency) + " median of " + std::to_string(kRounds),
                                bench::Human(build) + " build + " + bench::Human(frame) + " frame",
                                bench::Format("%.2f", ratio), "<= 1.00", ratio <= 1.0}};
  constexpr double kDisplayFrame = 1.0 / 60.0;
  if (besideLarge)
    rows.push_back({"Longest frame of a save beside a list of 10^5, beyond its build",
                    bench::Human(longest) + " in " + std::to_string(kRounds) + " saves", "-", "-",
                    "<= " + bench::Human(kDisplayFrame), longest <= kDisplayFrame});
  return rows;
}

}  // namespace

// The first row is the goal's case; the second carries the reload row's state, whose
// saving and restoring the frame does not cover.
std::vector<bench::Row> LatencyRows() {
  std::vector<bench::Row> rows = Latency("Reload latency, save to first run, 500 lines", false);
  for (const bench::Row& row : Latency("Reload latency, same with 100 globals, 50 tracked", true))
    rows.push_back(row);
  for (const bench::Row& row :
       Latency("Reload latency, 500 lines beside a list of 10^5", false, true))
    rows.push_back(row);
  return rows;
}
