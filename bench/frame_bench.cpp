// The cost of a frame of the game: the real main loop with the game state on the
// benchmark level (32 by 32 cells with walls, 512 track marks, 20 scripted entities
// drawing through the renderer), against a bare loop that issues the same draw calls
// from geometry made beforehand, in the same window, in alternating rounds. Then the
// shipped game on its first level at --fps 60 against a bare loop of the same draws
// under the window library's limit: what the game does in a frame beyond drawing.

#include <stdlib.h>
#include <time.h>

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/ConvexShape.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/ErrorPanel.h"
#include "app/FramePacer.h"
#include "app/LinuxFrameClock.h"
#include "bench/Bench.h"
#include "bench/LevelOneScreen.h"
#include "bench/Quads.h"
#include "bench/Sections.h"
#include "bench/Support.h"
#include "game/Entity.h"
#include "game/GameState.h"
#include "game/ParticleLayer.h"
#include "script/calls/FaultLog.h"
#include "script/host/ScriptManager.h"
#include "storage/SaveStore.h"

namespace {

constexpr int kFramesPerRound = 60;
// The frame cap's rows: rounds of three seconds at 60 frames a second, in turn.
constexpr unsigned kCappedFps = 60;
constexpr int kCappedFrames = 180;
constexpr int kCappedRounds = 3;
constexpr int kRounds = 15;
// Marks are spread over their lifetime, so a slow frame sees a few of them expire.
constexpr std::size_t kMarksExpiringInAFrame = 16;

// Keeps the layer at its bound with marks spread over the board and over their
// lifetime, so each frame draws a full layer and only a few are replaced.
class Marks {
 public:
  explicit Marks(ParticleLayer& marks) : layer(marks) {
    const Timespan spacing(TrackMark.lifetime /
                           static_cast<std::int64_t>(ParticleLayer::kCapacity));
    for (std::size_t i = 0; i < ParticleLayer::kCapacity; ++i) {
      Emit();
      layer.Update(spacing);
    }
    TopUp();
  }
  void TopUp() {
    while (layer.Particles().size() < ParticleLayer::kCapacity) Emit();
  }

 private:
  void Emit() {
    std::uniform_real_distribution<float> cell(40.0f, 31.0f * 32.0f - 40.0f);
    std::uniform_real_distribution<float> turn(0.0f, 6.2831853f);
    layer.Emit(sf::Vector2f(cell(random), cell(random)), sf::Vector2f(0.0f, 0.0f), turn(random));
  }
  ParticleLayer& layer;
  std::mt19937 random{34};
};

// The draw calls of one game frame, with everything built once.
class BareFrame {
 public:
  BareFrame(GameState& state, const sf::Font& font) : text("", font, 30) {
    Level& level = state.CurrentLevel();
    const float t = level.tileSize;
    bench::AddQuad(board, 0.0f, 0.0f, level.width * t, level.height * t, level.floorColour);
    for (int x = 0; x < level.width; ++x)
      for (int y = 0; y < level.height; ++y)
        if (level.CellBlocked(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)))
          bench::AddQuad(board, x * t, y * t, x * t + t, y * t + t, level.wallColour);
    clearColour = level.clearColour;

    for (const Particle& p : state.Tracks().Particles()) {
      const sf::Vector2f a = 4.0f * sf::Vector2f(std::cos(p.rotation), std::sin(p.rotation));
      const sf::Vector2f b = 2.0f * sf::Vector2f(std::sin(p.rotation), -std::cos(p.rotation));
      const sf::Color colour(64, 64, 64, 120);
      for (const sf::Vector2f& corner :
           {p.position - b - a, p.position - b + a, p.position + b + a, p.position + b - a})
        marks.append(sf::Vertex(corner, colour));
    }
    box.setOrigin(8.0f, 8.0f);
    box.setFillColor(sf::Color::Red);
    for (const Entity* entity : level.Entities())
      if (entity->IsScripted()) shapes.push_back(entity->getTransform());

    robot.setPoint(0, sf::Vector2f(20.0f, 0.0f));
    robot.setPoint(1, sf::Vector2f(0.0f, 10.0f));
    robot.setPoint(2, sf::Vector2f(-20.0f, 10.0f));
    robot.setPoint(3, sf::Vector2f(-20.0f, -10.0f));
    robot.setPoint(4, sf::Vector2f(0.0f, -10.0f));
    robotTransform = level.robot.getTransform();
    ball.setScale(0.5f, 1.0f);
    ball.setPosition(700.0f, 5.0f);
    text.setPosition(750.0f, 0.0f);
  }

  void Draw(sf::RenderWindow& window, const sf::View& world, const sf::View& ui) {
    window.clear(sf::Color::Black);
    window.setView(world);
    window.clear(clearColour);
    window.draw(board);
    window.draw(marks);
    for (const sf::Transform& transform : shapes) window.draw(box, sf::RenderStates(transform));
    window.draw(robot, sf::RenderStates(robotTransform));
    window.setView(ui);
    window.draw(ball);
    window.draw(text);
    window.display();
  }

 private:
  sf::VertexArray board{sf::Quads};
  sf::VertexArray marks{sf::Quads};
  sf::Color clearColour;
  sf::RectangleShape box{sf::Vector2f(16.0f, 16.0f)};
  std::vector<sf::Transform> shapes;
  sf::ConvexShape robot{5};
  sf::Transform robotTransform;
  sf::CircleShape ball{10.0f, 30};
  sf::Text text;
};

double ProcessCpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double ThreadCpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Seconds of wall time and of CPU time (every thread of the process: the graphics
// driver draws on threads of its own; and the calling thread's alone) over a run of
// frames.
struct Spent {
  double wall = 0.0;
  double cpu = 0.0;
  double ownCpu = 0.0;
};

// One round of the game's loop under its cap, as Run paces it: each frame and the wait
// after it, as many periods as frames. `beforeFrame` runs ahead of every frame.
template <typename BeforeFrame>
void PacedRound(MainLoop& loop, FrameClock& clock, Spent& spent, BeforeFrame beforeFrame) {
  FramePacer pacer(clock, kCappedFps);
  loop.Begin(pacer.Start());
  const double cpu = ProcessCpuSeconds();
  const double own = ThreadCpuSeconds();
  const Timestamp first = pacer.Next();  // at once
  Timestamp now = first;
  for (int i = 0; i < kCappedFrames; ++i) {
    beforeFrame();
    loop.Frame(now);
    now = pacer.Next();
  }
  spent.cpu += ProcessCpuSeconds() - cpu;
  spent.ownCpu += ThreadCpuSeconds() - own;
  spent.wall += std::chrono::duration<double>(now - first).count();
}

// The same number of frames of `draw` under the window library's own limit.
template <typename Draw>
void LimitedRound(sf::RenderWindow& window, Spent& spent, Draw draw) {
  window.setFramerateLimit(kCappedFps);
  draw();  // the limit counts from this frame
  const double cpu = ProcessCpuSeconds();
  const double own = ThreadCpuSeconds();
  const Timestamp first = Now();
  for (int i = 0; i < kCappedFrames; ++i) draw();
  spent.cpu += ProcessCpuSeconds() - cpu;
  spent.ownCpu += ThreadCpuSeconds() - own;
  spent.wall += std::chrono::duration<double>(Now() - first).count();
  window.setFramerateLimit(0);
}

// A fresh, empty data folder for the game while it lives: no progress kept from
// another run may open a menu over the first level.
class ScratchData {
 public:
  ScratchData() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kestrunel-bench-data-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
    const char* old = getenv("KESTRUNEL_DATA_DIR");
    if (old) previous = old;
    hadPrevious = old != nullptr;
    setenv("KESTRUNEL_DATA_DIR", path.c_str(), 1);
  }
  ~ScratchData() {
    if (hadPrevious)
      setenv("KESTRUNEL_DATA_DIR", previous.c_str(), 1);
    else
      unsetenv("KESTRUNEL_DATA_DIR");
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  ScratchData(const ScratchData&) = delete;
  ScratchData& operator=(const ScratchData&) = delete;

 private:
  std::string path;
  std::string previous;
  bool hadPrevious = false;
};

// The shipped game (its scripts and levels from the content folder, the error panel and
// the saved data as Application::Run has them) on its first level at --fps 60, its
// frames under its cap as Run paces them, against the bare loop of the same screen's
// draws under the window library's limit, in alternating rounds in the same window;
// with `paused`, under the pause menu (Escape).
bench::Row ShippedFrameRow(bool paused) {
  ScratchData data;
  bench::RealGame game(bench::ShippedGame(), std::make_shared<SteadyGameClock>(), false);
  MainLoop& loop = *game.loop;
  ErrorPanel panel(game.Scripts().Faults(), game.app.Get<sf::Font>());
  loop.overlay = &panel;
  loop.saved = &game.app.Saved();
  const LevelOneScreen bare(*game.app.Get<sf::Font>(), paused);
  sf::RenderWindow& window = game.Window();
  if (paused) {
    sf::Event escape;
    escape.type = sf::Event::KeyPressed;
    escape.key = sf::Event::KeyEvent{sf::Keyboard::Escape, false, false, false, false};
    game.typed.push_back(escape);
    escape.type = sf::Event::KeyReleased;
    game.typed.push_back(escape);
  }
  loop.Begin(Now());
  loop.Frame(Now());
  // The first level as the player meets it: its sign and its goal, no fault; the menu
  // up only when asked for.
  auto check = [&] {
    if (game.state->CurrentLevel().Entities().size() != 2 || game.state->Paused() != paused ||
        !game.Scripts().Faults().Faults().empty())
      throw std::runtime_error("the shipped game is not on its first level:\n" + game.quiet.Tail());
  };
  check();

  LinuxFrameClock clock;
  Spent real, reference;
  // Warm-up: the glyphs of both, the first beat.
  for (int i = 0; i < 30; ++i) loop.Frame(Now());
  for (int i = 0; i < 30; ++i) bare.Draw(window);
  for (int i = 0; i < kCappedRounds; ++i) {
    PacedRound(loop, clock, real, [] {});
    LimitedRound(window, reference, [&] { bare.Draw(window); });
  }
  check();
  const double realRate = real.cpu / real.wall;
  const double referenceRate = reference.cpu / reference.wall;
  return {
      std::string("CPU time a second at --fps 60: the shipped game on its first level") +
          (paused ? " under the pause menu" : "") +
          " against a bare loop of the same draws under the window library's limit",
      bench::Human(realRate) + "/s (main thread " + bench::Human(real.ownCpu / real.wall) + "/s)",
      bench::Human(referenceRate) + "/s (main thread " +
          bench::Human(reference.ownCpu / reference.wall) + "/s)",
      bench::Format("%.2f", realRate / referenceRate),
      "<= 1.50",
      realRate <= 1.5 * referenceRate};
}

std::vector<bench::Row> BenchLevelRows();

}  // namespace

std::vector<bench::Row> FrameRows() {
  std::vector<bench::Row> rows = BenchLevelRows();  // its game is gone before the next
  rows.push_back(ShippedFrameRow(false));
  rows.push_back(ShippedFrameRow(true));
  return rows;
}

namespace {

std::vector<bench::Row> BenchLevelRows() {
  bench::RealGame game({});
  GameState& state = *game.state;
  ParticleLayer* layer = state.CurrentLevel().robot.tracks;
  if (!layer) throw std::runtime_error("the robot has no track layer");
  Marks marks(*layer);
  MainLoop& loop = *game.loop;
  BareFrame bare(state, *game.app.Get<sf::Font>());
  sf::RenderWindow& window = game.Window();

  // The fewest marks a frame drew: one may expire during a frame, a few may not.
  std::size_t fewest = ParticleLayer::kCapacity;
  auto real = [&] {
    loop.Begin(Now());  // the steps of the bare round are not caught up
    for (int i = 0; i < kFramesPerRound; ++i) {
      marks.TopUp();
      loop.Frame(Now());
      fewest = std::min(fewest, layer->Particles().size());
    }
  };
  auto reference = [&] {
    for (int i = 0; i < kFramesPerRound; ++i) bare.Draw(window, loop.worldView, loop.uiView);
  };
  real();  // warm-up: shaders, glyphs, the first beat
  reference();
  const bench::Result frame = bench::Compare("Frame, 32x32 board, 512 marks, 20 scripted", real,
                                             reference, kRounds, kFramesPerRound, "frame", 0.8);
  if (fewest + kMarksExpiringInAFrame < ParticleLayer::kCapacity)
    throw std::runtime_error("the track layer was not kept full: " + std::to_string(fewest) +
                             " marks in a frame");

  // The frame cap, side by side with the window library's own limit over the same draws:
  // the mean period against the one asked for, and the CPU time that the waiting costs.
  LinuxFrameClock clock;
  Spent capped, limited;
  for (int i = 0; i < kCappedRounds; ++i) {
    PacedRound(loop, clock, capped, [&] { marks.TopUp(); });
    LimitedRound(window, limited, [&] { bare.Draw(window, loop.worldView, loop.uiView); });
  }
  const double asked = 1.0 / kCappedFps;
  const double period = capped.wall / (kCappedFrames * kCappedRounds);
  const double off = period / asked - 1.0;
  const bench::Row periodRow = {
      "Frame cap at --fps 60: mean period of the game's frames against the one asked for",
      bench::Human(period) + " (limit of the window library: " +
          bench::Human(limited.wall / (kCappedFrames * kCappedRounds)) + ")",
      bench::Human(asked) + " asked",
      bench::Format("%+.2f%%", off * 100.0),
      "within 1%",
      off <= 0.01 && off >= -0.01};
  const double cappedRate = capped.cpu / capped.wall;
  const double limitedRate = limited.cpu / limited.wall;
  const bench::Row cpuRow = {
      "CPU time a second at --fps 60: the game's loop and cap against the same draws under "
      "the window library's limit",
      bench::Human(cappedRate) + "/s",
      bench::Human(limitedRate) + "/s",
      bench::Format("%.2f", cappedRate / limitedRate),
      "<= 1.50",
      cappedRate <= 1.5 * limitedRate};
  return {bench::RateRow(frame), periodRow, cpuRow};
}

}  // namespace
