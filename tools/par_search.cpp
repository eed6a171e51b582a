// Finds the fewest commands that clear a level: a breadth-first search over what to type
// on each beat, with the robot simulated as the game moves it (15 ms steps, a beat every
// 65, 67 and 69 of them at once, as the solutions test plays it: a solution must clear
// the level at all three). Silent beats cost nothing, so the search runs by commands
// first and beats second, and merges states whose robots are in nearly the same place,
// pose and speed with the same goals done (GRID units apart at the middle beat length,
// 0.5 by default; the other lengths count by cell). A coarser grid, one beat length
// ("-67") or stages (PAR_STAGES below) make a large level tractable, at the risk of
// missing the best. The solutions test then plays the answer through the real game before it
// becomes a par.
//
//   g++ -O2 -std=c++17 tools/par_search.cpp -o /tmp/par_search
//   /tmp/par_search content/levels/Maze.txt [MAX_BEATS] [-67] [GRID] [LOCK_CODE...]
//
// A lock code ("10 01 01 10") makes the cell of the level's Door entity solid until the
// code has come on that many beats in a row, and the lock a goal, as in "The lock".
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

struct Level {
  std::vector<std::string> rows;
  float tile = 32.0f;
  int startX = 0, startY = 0;
  float heading = 0.0f;
  std::vector<std::pair<int, int>> goals;
  int doorX = -1, doorY = -1;
  bool Wall(int x, int y, bool doorShut) const {
    if (y < 0 || y >= static_cast<int>(rows.size()) || x < 0 ||
        x >= static_cast<int>(rows[y].size()))
      return true;
    if (doorShut && x == doorX && y == doorY) return true;
    return rows[y][x] == '#';
  }
};

Level Read(const char* path) {
  std::ifstream in(path);
  Level level;
  std::string line;
  bool board = false;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (board) {
      if (word == "end") {
        board = false;
        continue;
      }
      level.rows.push_back(line);
      continue;
    }
    if (word == "tile") words >> level.tile;
    if (word == "board") board = true;
    if (word == "robot") {
      std::string h, dir;
      words >> h >> dir;
      const char* names[] = {"east", "south", "west", "north"};
      for (int i = 0; i < 4; ++i)
        if (dir == names[i]) level.heading = i * 1.5707964f;
    }
    if (word == "entity") {
      std::string rest = line.substr(6);
      const auto at = rest.find(" at ");
      int x = 0, y = 0;
      std::sscanf(rest.c_str() + at + 4, "%d %d", &x, &y);
      if (rest.find("class Door") != std::string::npos) {
        level.doorX = x;
        level.doorY = y;
      } else if (rest.find("Goal") == 1) {
        level.goals.emplace_back(x, y);
      }
    }
  }
  for (int y = 0; y < static_cast<int>(level.rows.size()); ++y)
    for (int x = 0; x < static_cast<int>(level.rows[y].size()); ++x) {
      if (level.rows[y][x] == 'R') level.startX = x, level.startY = y;
      if (level.rows[y][x] == 'G') level.goals.emplace_back(x, y);
    }
  return level;
}

struct Robot {
  float x, y, speed = 0, heading, targetSpeed = 0, targetHeading;
};

struct Sim {
  Robot robot;
  unsigned done = 0;  // goals completed, one bit each
  int code = 0;       // of the lock's code, entered in a row
  bool won = false;
};

std::vector<int> beatLengths{65, 67, 69};
float grid = 0.5f;
constexpr std::size_t kMaxStates = 6000000;  // about 1.5 GB

struct State {
  Sim sims[3];
  int parent = -1;
  signed char typed = 0;  // index into the choices, on the beat that led here
  short commands = 0, beats = 0;
};

const char* const kChoices[] = {"", "0", "1", "00", "01", "10", "11"};

const Level* level;
std::vector<std::string> lockCode;

int Cell(float c, float t) { return static_cast<int>(c / t); }

void Step(Sim& s) {
  Robot& r = s.robot;
  const float dt = 0.015f, t = level->tile;
  r.heading += (r.targetHeading - r.heading) * dt * 4.0f;
  r.speed += (r.targetSpeed - r.speed) * dt * 4.0f;
  const float fx = std::cos(r.heading), fy = std::sin(r.heading);
  const float dx = fx * r.speed * t * dt, dy = fy * r.speed * t * dt;
  const float lead = r.speed < 0 ? -0.4f * t : 0.4f * t;
  const float px = r.x + fx * lead + dx, py = r.y + fy * lead + dy;
  const bool shut = !lockCode.empty() && s.code < static_cast<int>(lockCode.size());
  if (level->Wall(Cell(px, t), Cell(py, t), shut)) {
    r.speed = 0;
    r.targetSpeed = 0;
    return;
  }
  r.x += dx;
  r.y += dy;
  const int cx = Cell(r.x, t), cy = Cell(r.y, t);
  const float centreX = (cx + 0.5f) * t, centreY = (cy + 0.5f) * t;
  for (std::size_t i = 0; i < level->goals.size(); ++i) {
    const float gx = (level->goals[i].first + 0.5f) * t - centreX;
    const float gy = (level->goals[i].second + 0.5f) * t - centreY;
    if (std::sqrt(gx * gx + gy * gy) < 25.0f) s.done |= 1u << i;
  }
}

void Command(Sim& s, const std::string& bits) {
  Robot& r = s.robot;
  if (bits == "0") r.targetSpeed = 0.0f;
  if (bits == "1") r.targetSpeed = 1.0f;
  if (bits == "00") r.targetSpeed = 0.5f;
  if (bits == "01") r.targetHeading -= 1.5707964f;
  if (bits == "10") r.targetHeading += 1.5707964f;
  if (bits == "11") r.targetSpeed = -0.5f;
  if (lockCode.empty() || s.code >= static_cast<int>(lockCode.size())) return;
  if (bits.empty()) {
    s.code = 0;
  } else if (bits == lockCode[s.code]) {
    ++s.code;
  } else {
    s.code = bits == lockCode[0] ? 1 : 0;
  }
}

unsigned target = 0;  // the goals a search is after, one bit each; 0: all of them

bool Won(const Sim& s) {
  const unsigned all = target ? target : (1u << level->goals.size()) - 1;
  return (s.done & all) == all && (lockCode.empty() || s.code >= static_cast<int>(lockCode.size()));
}

std::uint64_t Mix(std::uint64_t h, long v) {
  h ^= static_cast<std::uint64_t>(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

// The middle beat length in full; the others by their cell, their speed's sign and their
// goals only, so that three lengths cost little more than one.
std::uint64_t Key(const State& state) {
  std::uint64_t h = 0;
  const std::size_t middle = beatLengths.size() / 2;
  for (std::size_t k = 0; k < beatLengths.size(); ++k) {
    const Sim& s = state.sims[k];
    const Robot& r = s.robot;
    const float t = level->tile;
    if (k == middle) {
      for (const long v :
           {std::lround(r.x / grid), std::lround(r.y / grid), std::lround(r.heading * 20.0f),
            std::lround(r.speed * 20.0f), std::lround(r.targetSpeed * 4.0f),
            std::lround(r.targetHeading / 1.5707964f)})
        h = Mix(h, v);
    } else {
      for (const long v : {static_cast<long>(r.x / t), static_cast<long>(r.y / t),
                           static_cast<long>(r.speed > 0.05f) - static_cast<long>(r.speed < -0.05f),
                           std::lround(r.targetSpeed * 4.0f)})
        h = Mix(h, v);
    }
    for (const long v :
         {static_cast<long>(s.done), static_cast<long>(s.code), static_cast<long>(s.won)})
      h = Mix(h, v);
  }
  return h;
}

}  // namespace

// The fewest commands from `start` to the goals of `target`: true with the beats typed
// and the state after the last of them.
bool Search(const State& start, int maxBeats, std::vector<std::string>& found, State& end) {
  std::vector<State> states{start};
  std::unordered_set<std::uint64_t> seen{Key(start)};
  // 0-1 breadth first: a silent beat goes to the front, a command to the back.
  std::deque<int> queue{0};
  const std::size_t lengths = beatLengths.size();
  while (!queue.empty()) {
    const int at = queue.front();
    queue.pop_front();
    if (states[at].beats >= maxBeats) continue;
    for (int choice = 0; choice < 7; ++choice) {
      const std::string typed = kChoices[choice];
      State next = states[at];
      bool resting = true;
      for (std::size_t k = 0; k < lengths; ++k) {
        const Robot& r = next.sims[k].robot;
        resting = resting && std::fabs(r.speed) < 0.01f && r.targetSpeed == 0 &&
                  std::fabs(r.heading - r.targetHeading) < 0.01f;
      }
      if (typed.empty() && resting && lockCode.empty()) continue;  // waiting changes nothing
      next.parent = at;
      next.typed = static_cast<signed char>(choice);
      next.beats++;
      if (!typed.empty()) next.commands++;
      bool won = true;
      for (std::size_t k = 0; k < lengths; ++k) {
        Sim& sim = next.sims[k];
        if (!sim.won) Command(sim, typed);
        // The whole beat, so that a stage's end is where the next one starts from.
        for (int i = 0; i < beatLengths[k]; ++i) {
          Step(sim);
          sim.won = sim.won || Won(sim);
        }
        won = won && sim.won;
      }
      if (won) {
        std::vector<std::string> beats;
        for (const State* s = &next; s->parent >= 0; s = &states[s->parent])
          beats.insert(beats.begin(), s->typed == 0 ? "." : kChoices[s->typed]);
        found = beats;
        end = next;
        return true;
      }
      if (!seen.insert(Key(next)).second) continue;
      if (states.size() >= kMaxStates) {
        std::cout << "gave up after " << kMaxStates << " states, at " << next.commands
                  << " commands" << std::endl;
        return false;
      }
      states.push_back(next);
      if (typed.empty()) {
        queue.push_front(static_cast<int>(states.size()) - 1);
      } else {
        queue.push_back(static_cast<int>(states.size()) - 1);
      }
    }
  }
  std::cout << "no solution within " << maxBeats << " beats" << std::endl;
  return false;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: par_search LEVEL.txt [MAX_BEATS] [-STEPS] [GRID] [LOCK_CODE...]\n";
    return 2;
  }
  const Level read = Read(argv[1]);
  level = &read;
  int arg = 2;
  const int maxBeats = argc > arg ? std::atoi(argv[arg++]) : 80;
  if (argc > arg && argv[arg][0] == '-') beatLengths = {std::atoi(argv[arg++] + 1)};
  if (argc > arg && std::string(argv[arg]).find('.') != std::string::npos)
    grid = std::strtof(argv[arg++], nullptr);
  for (; arg < argc; ++arg) lockCode.push_back(argv[arg]);

  State start;
  for (Sim& sim : start.sims) {
    sim.robot.x = (read.startX + 0.5f) * read.tile;
    sim.robot.y = (read.startY + 0.5f) * read.tile;
    sim.robot.heading = sim.robot.targetHeading = read.heading;
  }
  // PAR_CHECK="1 . 10 ..." replays a candidate instead: where the robot is after each
  // beat, at each beat length, and whether it clears the level.
  if (const char* check = std::getenv("PAR_CHECK")) {
    std::istringstream tokens(check);
    std::string token;
    int beat = 0;
    while (tokens >> token) {
      int repeat = 1;
      if (token.rfind(".*", 0) == 0) repeat = std::atoi(token.c_str() + 2), token = ".";
      for (int n = 0; n < repeat; ++n) {
        std::cout << ++beat << " " << token << ":";
        for (std::size_t k = 0; k < beatLengths.size(); ++k) {
          Sim& sim = start.sims[k];
          if (!sim.won) Command(sim, token == "." ? "" : token);
          for (int i = 0; i < beatLengths[k] && !sim.won; ++i) {
            Step(sim);
            sim.won = Won(sim);
          }
          std::printf("  (%.2f, %.2f) %3.0f deg v%.2f goals %x%s", sim.robot.x / read.tile,
                      sim.robot.y / read.tile, sim.robot.heading * 57.29578f, sim.robot.speed,
                      sim.done, sim.won ? " won" : "");
        }
        std::cout << "\n";
      }
    }
    return 0;
  }
  // PAR_STAGES="1,9,f" searches goal by goal (masks in hex, in the order of the
  // level's goals): faster on a large level, though the best of each stage may not make
  // the best of all.
  std::vector<unsigned> stages{0};
  if (const char* text = std::getenv("PAR_STAGES")) {
    stages.clear();
    std::istringstream masks(text);
    std::string mask;
    while (std::getline(masks, mask, ',')) stages.push_back(std::stoul(mask, nullptr, 16));
  }
  std::vector<std::string> beats;
  State at = start;
  for (const unsigned stage : stages) {
    target = stage;
    std::vector<std::string> part;
    State end;
    for (Sim& sim : at.sims) sim.won = false;
    at.parent = -1;
    at.beats = 0;
    const short before = at.commands;
    if (!Search(at, maxBeats, part, end)) return 1;
    std::cerr << "stage " << std::hex << stage << std::dec << ": " << end.commands - before
              << " commands" << std::endl;
    beats.insert(beats.end(), part.begin(), part.end());
    at = end;
  }
  while (beats.back() == ".") beats.pop_back();  // the game plays on after the last
  int commands = 0;
  for (const std::string& b : beats) commands += b == "." ? 0 : 1;
  std::cout << commands << " commands, " << beats.size() << " beats:";
  for (const std::string& b : beats) std::cout << ' ' << b;
  std::cout << std::endl;
  return 0;
}
