// What a reload costs as the live state grows: script objects held as a list, a tree
// and a graph with cycles, and objects held only by their hook bindings, each at three
// sizes. Every reload is set beside the first load that built the same state and beside
// a plain build of the same text, so the growth from size to size is that of the state
// alone. Quitting is set beside the first load, the host's own and the real game's (in
// a window); a small module's reload beside the same reload while another module holds
// a large state.

#include <angelscript.h>
#include <scriptbuilder.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/Bench.h"
#include "bench/Sections.h"
#include "bench/Support.h"
#include "game/GameState.h"

using namespace AngelScript;

namespace {

struct Shape {
  const char* name;
  const char* script;  // builds `kCount` objects in OnLoad
  std::vector<int> sizes;
};

// Each keeps a checksum that the reload must carry over, so a reload that lost the
// state would be caught rather than timed.
const Shape kShapes[] = {
    {"list",
     "class Node { Node@ next; int value; }\n"
     "Node@ head;\n"
     "void OnLoad() {\n"
     "  for (int i = 0; i < kCount; i++) { Node n; n.value = i; @n.next = head; @head = n; }\n"
     "}\n"
     "int Check() { int s = 0; for (Node@ n = head; n !is null; @n = n.next) s++; return s; }\n",
     {1000, 10000, 100000}},
    {"tree",
     "class Tree { Tree@ left; Tree@ right; int value; }\n"
     "Tree@ root;\n"
     "Tree@ Build(int low, int high) {\n"
     "  if (low >= high) return null;\n"
     "  int middle = (low + high) / 2;\n"
     "  Tree t; t.value = middle;\n"
     "  @t.left = Build(low, middle); @t.right = Build(middle + 1, high);\n"
     "  return t;\n"
     "}\n"
     "void OnLoad() { @root = Build(0, kCount); }\n"
     "int Count(Tree@ t) { return t is null ? 0 : 1 + Count(t.left) + Count(t.right); }\n"
     "int Check() { return Count(root); }\n",
     {1000, 10000, 100000}},
    {"graph with cycles",
     "class Vertex { array<Vertex@> edges; int value; }\n"
     "Vertex@ entry;\n"
     "void OnLoad() {\n"
     "  array<Vertex@> all(kCount);\n"
     "  for (int i = 0; i < kCount; i++) { @all[i] = Vertex(); all[i].value = i; }\n"
     "  for (int i = 0; i < kCount; i++) {\n"
     "    all[i].edges.insertLast(all[(i + 1) % kCount]);\n"
     "    all[i].edges.insertLast(all[int((int64(i) * 7919) % kCount)]);\n"
     "  }\n"
     "  @entry = all[0];\n"
     "}\n"
     "int Check() {\n"
     "  int s = 0;\n"
     "  for (Vertex@ v = entry.edges[0]; v !is entry; @v = v.edges[0]) s++;\n"
     "  return s + 1;\n"
     "}\n",
     {1000, 10000, 100000}},
    {"hook-bound",
     "class Bound {\n"
     "  int value;\n"
     "  void Bind() { Hooks::Add(\"Text.Entered\", \"OnText\"); }\n"
     "  void OnText(uint c) { value += int(c); }\n"
     "}\n"
     "int bound = 0;\n"
     "void OnLoad() { for (int i = 0; i < kCount; i++) { Bound b; b.Bind(); bound++; } }\n"
     "int Check() { return bound; }\n",
     {100, 1000, 10000}},
};

std::string ScriptOf(const Shape& shape, int count) {
  return "const int kCount = " + std::to_string(count) + ";\n" + shape.script;
}

std::string Power(int count) {
  int exponent = 0;
  for (int n = count; n >= 10; n /= 10) ++exponent;
  return "10^" + std::to_string(exponent);
}

void Load(bench::Host& host, const char* module, const std::string& text, int expected) {
  if (!host.scripts.LoadFromMemory(module, text.data(), text.size()))
    throw std::runtime_error(std::string(module) + " failed to build");
  const int check = bench::CallInt(host.scripts, module, "int Check()");
  if (check != expected)
    throw std::runtime_error(std::string(module) + " holds " + std::to_string(check) +
                             " objects, not " + std::to_string(expected));
}

// The samples, in seconds, of one shape at one size, and their medians.
struct Timing {
  std::vector<double> firstLoads, reloads, builds, quits;
  double FirstLoad() const { return bench::Median(firstLoads); }
  double Reload() const { return bench::Median(reloads); }
  double Quit() const { return bench::Median(quits); }
  double BeyondBuild() const { return std::max(Reload() - bench::Median(builds), 1e-9); }
};

int RoundsAt(int count) { return count >= 100000 ? 5 : count >= 10000 ? 7 : 9; }

// One round: a first load, two reloads, a plain build of the same text, the quit.
void MeasureRound(const Shape& shape, int count, Timing& timing) {
  const std::string text = ScriptOf(shape, count);
  auto host = std::make_unique<bench::Host>();
  bench::Quiet quiet;
  timing.firstLoads.push_back(bench::Seconds([&] { Load(*host, "state.as", text, count); }));
  for (int i = 0; i < 2; ++i)
    timing.reloads.push_back(bench::Seconds([&] { Load(*host, "state.as", text, count); }));
  timing.builds.push_back(bench::PlainBuild(host->scripts.GetEngine(), text));
  host->scripts.GetEngine()->DiscardModule("plain");
  timing.quits.push_back(bench::Seconds([&] { host.reset(); }));
}

// A row of `measured` against `reference` with an upper goal for their ratio; `show` writes
// a figure (seconds or bytes).
bench::Row Ratio(const std::string& name, double measured, const std::string& measuredUnit,
                 double reference, const std::string& referenceUnit, double goal,
                 std::string (*show)(double) = bench::Human) {
  const double ratio = measured / reference;
  return {name,
          show(measured) + " " + measuredUnit,
          show(reference) + " " + referenceUnit,
          bench::Format("%.2f", ratio),
          bench::Format("<= %.2f", goal),
          ratio <= goal};
}

void ShapeRows(const Shape& shape, std::vector<bench::Row>& rows) {
  // The sizes take their rounds in turn, so that a machine that slows down or speeds
  // up meanwhile bears on every size alike rather than on their growth.
  std::vector<Timing> timings(shape.sizes.size());
  const int rounds = RoundsAt(shape.sizes.front());
  for (int round = 0; round < rounds; ++round) {
    std::fprintf(stderr, "bench: state: %s, round %d of %d\n", shape.name, round + 1, rounds);
    for (std::size_t i = 0; i < shape.sizes.size(); ++i)
      if (round < RoundsAt(shape.sizes[i])) MeasureRound(shape, shape.sizes[i], timings[i]);
  }
  for (std::size_t i = 0; i < shape.sizes.size(); ++i)
    rows.push_back(Ratio(std::string("Reload, ") + shape.name + " of " + Power(shape.sizes[i]),
                         timings[i].Reload(), "reload", timings[i].FirstLoad(), "first load", 3.0));
  const std::size_t last = timings.size() - 1;
  const std::string from = Power(shape.sizes[last - 1]), to = Power(shape.sizes[last]);
  rows.push_back(
      Ratio(std::string("Reload growth beyond build, ") + shape.name + " " + from + " to " + to,
            timings[last].BeyondBuild(), "at " + to, timings[last - 1].BeyondBuild(), "at " + from,
            15.0));
  rows.push_back(Ratio(std::string("Quit, ") + shape.name + " of " + to, timings[last].Quit(),
                       "quit", timings[last].FirstLoad(), "first load", 1.0));
}

// A small module's reload, alone and beside a module that holds a list of 10^5.
bench::Row BesideLargeState() {
  const std::string small = bench::ReloadScript();
  const std::string large = ScriptOf(kShapes[0], 100000);
  bench::Host alone, beside;
  {
    bench::Quiet quiet;
    Load(beside, "large.as", large, 100000);
    alone.scripts.LoadFromMemory("small.as", small.data(), small.size());
    beside.scripts.LoadFromMemory("small.as", small.data(), small.size());
  }
  auto reload = [&](bench::Host& host) {
    return [&] {
      bench::Quiet quiet;
      for (int i = 0; i < 3; ++i)
        host.scripts.LoadFromMemory("small.as", small.data(), small.size());
    };
  };
  const bench::Result r = bench::Compare("Reload of 500 lines beside a list of 10^5",
                                         reload(beside), reload(alone), 9, 3, "load", 1.5);
  return bench::TimeRow(r);
}

// States of a million objects, each measured in a process of its own (this program run
// again), so that what one left in the allocator does not count against the next.
constexpr int kLargeCount = 1000000;
constexpr int kLargeRuns = 3;

const Shape* LargeShape(const std::string& name) {
  for (const Shape& shape : kShapes)
    if (name == shape.name) return &shape;
  return nullptr;
}

// One large run's figures: seconds and bytes.
struct LargeRun {
  double firstLoad = 0, reload = 0, quit = 0;
  double steady = 0, peak = 0, after = 0;
};

LargeRun RunLargeChild(const Shape& shape, int count) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  const std::string countText = std::to_string(count);
  std::vector<std::string> args = {"kestrunel_bench", "--content", bench::ContentDir(),
                                   "--large-state",   shape.name,  countText};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned =
      posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  if (spawned != 0) throw std::runtime_error("cannot run the large-state measurement");
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  LargeRun run;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(text.c_str(), "%lf %lf %lf %lf %lf %lf", &run.firstLoad, &run.reload, &run.quit,
                  &run.steady, &run.peak, &run.after) != 6)
    throw std::runtime_error(
        std::string("the ") + shape.name + " of " + countText + " failed to measure" +
        (WIFSIGNALED(status) ? " (signal " + std::to_string(WTERMSIG(status)) + ")"
                             : std::string()));
  return run;
}

bench::Row SizeRow(const std::string& name, double measured, const std::string& measuredUnit,
                   double reference, const std::string& referenceUnit, double goal) {
  return Ratio(name, measured, measuredUnit, reference, referenceUnit, goal, bench::Mebibytes);
}

// The game's own scripts, as shipped (Game/ of the content folder).
std::map<std::string, std::string> ShippedGameScripts() {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(fs::path(bench::ContentDir()) / "Game")) {
    if (entry.path().extension() != ".as") continue;
    std::ifstream in(entry.path());
    std::ostringstream text;
    text << in.rdbuf();
    files["Game/" + entry.path().filename().string()] = text.str();
  }
  return files;
}

// The real game's quit (its state left, then its services) with a graph in a game
// script, beside that script's first load in the same game: the file written while the
// game runs, built as the game builds a new script of its folder.
bench::Row GameQuit(int count, int rounds) {
  const std::string text = ScriptOf(*LargeShape("graph with cycles"), count);
  const std::map<std::string, std::string> scripts = ShippedGameScripts();
  std::vector<double> loads, quits;
  for (int round = 0; round < rounds; ++round) {
    std::fprintf(stderr, "bench: state: the game's quit, %s, round %d of %d\n",
                 Power(count).c_str(), round + 1, rounds);
    auto game = std::make_unique<bench::RealGame>(scripts);
    // A million objects take longer to make than a game script's call may run.
    game->Scripts().Budget().SetBudget(std::chrono::minutes(1));
    bench::ScratchFolder::Write("Game/Graph.as", text);
    loads.push_back(bench::Seconds([&] { game->state->FileChanged("Game/Graph.as"); }));
    const int check = bench::CallInt(game->Scripts(), "game/graph.as", "int Check()");
    if (check != count)
      throw std::runtime_error("the game's graph holds " + std::to_string(check) +
                               " objects, not " + std::to_string(count) + ":\n" +
                               game->quiet.Tail());
    quits.push_back(bench::Seconds([&] { game.reset(); }));
  }
  return Ratio("Quit of the game, a game script with a graph of " + Power(count),
               bench::Median(quits), "quit", bench::Median(loads), "first load", 1.0);
}

}  // namespace

int MeasureLargeState(const std::string& shapeName, int count) {
  const Shape* shape = LargeShape(shapeName);
  if (!shape || count <= 0) return 2;
  const std::string text = ScriptOf(*shape, count);
  LargeRun run;
  try {
    auto host = std::make_unique<bench::Host>();
    // Building a million objects takes the script longer than a frame's call may.
    host->scripts.Budget().SetBudget(std::chrono::minutes(10));
    bench::Quiet quiet;
    try {
      run.firstLoad = bench::Seconds([&] { Load(*host, "state.as", text, count); });
    } catch (const std::exception&) {
      std::fprintf(stderr, "%s\n", quiet.Tail().c_str());
      throw;
    }
    run.steady = bench::ResidentBytes();
    // Two reloads: the first walks the objects as the script made them, the second the
    // copies the first made. Each one's own peak.
    for (int i = 0; i < 2; ++i) {
      bench::ResetPeakResident();
      run.reload =
          std::max(run.reload, bench::Seconds([&] { Load(*host, "state.as", text, count); }));
      run.peak = std::max(run.peak, bench::PeakResidentBytes());
    }
    run.after = bench::ResidentBytes();
    run.quit = bench::Seconds([&] { host.reset(); });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrunel_bench: %s of %d: %s\n", shapeName.c_str(), count, e.what());
    return 1;
  }
  std::printf("%.9f %.9f %.9f %.0f %.0f %.0f\n", run.firstLoad, run.reload, run.quit, run.steady,
              run.peak, run.after);
  return 0;
}

std::vector<bench::Row> LargeStateRows() {
  std::vector<bench::Row> rows;
  const std::string size = Power(kLargeCount);
  for (const char* name : {"list", "tree", "graph with cycles"}) {
    const Shape& shape = *LargeShape(name);
    std::vector<double> firstLoads, reloads, quits;
    double peak = 0, after = 0, steadyAtPeak = 1, steadyAtAfter = 1;
    for (int run = 0; run < kLargeRuns; ++run) {
      std::fprintf(stderr, "bench: large: %s, run %d of %d\n", name, run + 1, kLargeRuns);
      const LargeRun r = RunLargeChild(shape, kLargeCount);
      firstLoads.push_back(r.firstLoad);
      reloads.push_back(r.reload);
      quits.push_back(r.quit);
      // The worst of the runs, each against its own steady size.
      if (r.peak / r.steady > peak / steadyAtPeak) {
        peak = r.peak;
        steadyAtPeak = r.steady;
      }
      if (r.after / r.steady > after / steadyAtAfter) {
        after = r.after;
        steadyAtAfter = r.steady;
      }
    }
    const double firstLoad = bench::Median(firstLoads);
    const std::string of = std::string(name) + " of " + size;
    rows.push_back(
        Ratio("Reload, " + of, bench::Median(reloads), "reload", firstLoad, "first load", 3.0));
    rows.push_back(
        Ratio("Quit, " + of, bench::Median(quits), "quit", firstLoad, "first load", 1.0));
    rows.push_back(SizeRow("Peak resident size in a reload, " + of, peak, "peak", steadyAtPeak,
                           "steady", 2.0));
    rows.push_back(SizeRow("Resident size after a reload, " + of, after, "after", steadyAtAfter,
                           "steady", 1.25));
  }
  return rows;
}

std::vector<bench::Row> StateRows() {
  std::vector<bench::Row> rows;
  for (const Shape& shape : kShapes) ShapeRows(shape, rows);
  rows.push_back(BesideLargeState());
  rows.push_back(GameQuit(100000, 5));
  rows.push_back(GameQuit(1000000, 3));
  return rows;
}
