// Finds the fewest commands that clear a level: a breadth-first search over what to type
// on each beat, with the robot simulated as the game moves it (15 ms steps, a beat every
// 65, 67 and 69 of them at once, as the solutions test plays it: a solution must clear
// the level at all three). Silent beats cost nothing, so the search runs by commands
// first and beats second, and merges states whose robots are in (nearly) the same
// place, pose and speed with the same goals done. The solutions test then plays the
// answer through the real game before it becomes a par.
//
//   g++ -O2 -std=c++17 tools/par_search.cpp -o /tmp/par_search
//   /tmp/par_search content/levels/Maze.txt [MAX_BEATS] [LOCK_CODE...]
//
// A lock code ("10 01 01 10") makes the cell of the level's Door entity solid until the
// code has come on that many beats in a row, and the lock a goal, as in "The lock".
#include <cmath>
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

constexpr int kBeatLengths[] = {65, 67, 69};

struct State {
  Sim sims[3];
  int parent = -1;
  std::string typed;  // on the beat that led here
  int commands = 0, beats = 0;
};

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

bool Won(const Sim& s) {
  const unsigned all = (1u << level->goals.size()) - 1;
  return s.done == all && (lockCode.empty() || s.code >= static_cast<int>(lockCode.size()));
}

std::string Key(const Sim& s) {
  const Robot& r = s.robot;
  char text[160];
  std::snprintf(text, sizeof text, "%d %d %d %d %d %d %u %d", static_cast<int>(r.x * 2),
                static_cast<int>(r.y * 2), static_cast<int>(std::lround(r.heading * 20)),
                static_cast<int>(std::lround(r.speed * 40)),
                static_cast<int>(std::lround(r.targetSpeed * 4)),
                static_cast<int>(std::lround(r.targetHeading / 1.5707964f)), s.done, s.code);
  return text;
}

std::string Key(const State& s) {
  return Key(s.sims[0]) + "|" + Key(s.sims[1]) + "|" + Key(s.sims[2]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: par_search LEVEL.txt [MAX_BEATS] [LOCK_CODE...]\n";
    return 2;
  }
  const Level read = Read(argv[1]);
  level = &read;
  const int maxBeats = argc > 2 ? std::atoi(argv[2]) : 80;
  for (int i = 3; i < argc; ++i) lockCode.push_back(argv[i]);

  State start;
  for (Sim& sim : start.sims) {
    sim.robot.x = (read.startX + 0.5f) * read.tile;
    sim.robot.y = (read.startY + 0.5f) * read.tile;
    sim.robot.heading = sim.robot.targetHeading = read.heading;
  }
  std::vector<State> states{start};
  std::unordered_set<std::string> seen{Key(start)};
  // 0-1 breadth first: a silent beat goes to the front, a command to the back.
  std::deque<int> queue{0};
  const char* choices[] = {"", "0", "1", "00", "01", "10", "11"};
  while (!queue.empty()) {
    const int at = queue.front();
    queue.pop_front();
    if (states[at].beats >= maxBeats) continue;
    for (const char* typed : choices) {
      State next = states[at];
      bool resting = true;
      for (const Sim& sim : next.sims)
        resting = resting && std::fabs(sim.robot.speed) < 0.01f && sim.robot.targetSpeed == 0 &&
                  std::fabs(sim.robot.heading - sim.robot.targetHeading) < 0.01f;
      if (!*typed && resting && lockCode.empty()) continue;  // waiting at rest changes nothing
      next.parent = at;
      next.typed = typed;
      next.beats++;
      if (*typed) next.commands++;
      bool won = true;
      for (int k = 0; k < 3; ++k) {
        Sim& sim = next.sims[k];
        if (!sim.won) Command(sim, typed);
        for (int i = 0; i < kBeatLengths[k] && !sim.won; ++i) {
          Step(sim);
          sim.won = Won(sim);
        }
        won = won && sim.won;
      }
      if (won) {
        std::vector<std::string> beats;
        for (const State* s = &next; s->parent >= 0; s = &states[s->parent])
          beats.insert(beats.begin(), s->typed.empty() ? "." : s->typed);
        std::cout << next.commands << " commands, " << next.beats << " beats:";
        while (beats.back() == ".") beats.pop_back();  // the game plays on after the last
        for (const std::string& b : beats) std::cout << ' ' << b;
        std::cout << std::endl;
        return 0;
      }
      if (!seen.insert(Key(next)).second) continue;
      states.push_back(next);
      if (*typed) {
        queue.push_back(static_cast<int>(states.size()) - 1);
      } else {
        queue.push_front(static_cast<int>(states.size()) - 1);
      }
    }
  }
  std::cout << "no solution within " << maxBeats << " beats" << std::endl;
  return 1;
}
