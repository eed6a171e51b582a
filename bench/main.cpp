// Runs the benchmark sections and prints their table; exits non-zero when a goal
// was missed. Usage:
//   kestrunel_bench [--content DIR] [script|state|latency|frame|memory|panel|check|large]...
// All of them by default; `large` (states of a million objects, each in a process of
// its own) alone is `make bench-large`. The window sections need a display; the game's
// sounds come from DIR (the source tree's content/ by default).

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/Bench.h"
#include "bench/Sections.h"
#include "bench/Support.h"

int main(int argc, char** argv) {
  const std::vector<std::pair<std::string, std::function<std::vector<bench::Row>()>>> sections = {
      {"script", ScriptRows}, {"state", StateRows},     {"latency", LatencyRows},
      {"frame", FrameRows},   {"memory", MemoryRows},   {"panel", PanelRows},
      {"check", CheckRows},   {"large", LargeStateRows}};
  std::vector<std::string> chosen;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--content" && i + 1 < argc) {
      bench::SetContentDir(argv[++i]);
    } else if (arg == "--large-state" && i + 2 < argc) {
      // One measurement of the `large` section, in a process of its own.
      return MeasureLargeState(argv[i + 1], std::atoi(argv[i + 2]));
    } else {
      chosen.push_back(arg);
    }
  }
  for (const std::string& name : chosen) {
    bool known = false;
    for (const auto& section : sections) known = known || section.first == name;
    if (!known) {
      std::fprintf(stderr,
                   "kestrunel_bench: no section %s (script, state, latency, frame, memory, panel, "
                   "check, large)\n",
                   name.c_str());
      return 2;
    }
  }
  // Sounds play on OpenAL Soft's null device: no sound card is needed.
  setenv("ALSOFT_DRIVERS", "null", 0);

  // A section whose benchmark fails says why; the others still run and print.
  std::vector<bench::Row> rows;
  bool faulted = false;
  for (const auto& section : sections) {
    bool wanted = chosen.empty();
    for (const std::string& name : chosen) wanted = wanted || name == section.first;
    if (!wanted) continue;
    std::fprintf(stderr, "bench: %s\n", section.first.c_str());
    try {
      for (bench::Row& row : section.second()) rows.push_back(row);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "kestrunel_bench: %s: %s\n", section.first.c_str(), e.what());
      faulted = true;
    }
  }
  const bool met = bench::PrintTable(rows);
  return met && !faulted ? 0 : 1;
}
