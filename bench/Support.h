#pragma once
// What the benchmarks share: quiet output, resident size, a scratch working folder,
// a bare script host, the 500-line reload script, the benchmark level, and the real
// program's pieces put together as Application::Run does, with frames driven here.

#include <angelscript.h>

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Event.hpp>
#include <deque>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "app/Application.h"
#include "app/MainLoop.h"
#include "game/GameClock.h"
#include "resources/ResourceManager.h"
#include "script/host/ScriptManager.h"

class GameState;

namespace bench {

// Keeps the host's start-up and engine chatter out of the table; the graphics
// library's error stream too. The last lines stay readable for a failure report.
class Quiet {
 public:
  Quiet();
  ~Quiet();
  Quiet(const Quiet&) = delete;
  Quiet& operator=(const Quiet&) = delete;
  std::string Tail() const;

 private:
  class Sink : public std::streambuf {
   public:
    std::string text;

   protected:
    int overflow(int c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
  };
  Sink sink;
  std::streambuf* out;
  std::streambuf* err;
  std::streambuf* sfErr;
};

// VmRSS of this process, in bytes.
double ResidentBytes();
// VmHWM: the largest VmRSS since the start or the last ResetPeakResident.
double PeakResidentBytes();
void ResetPeakResident();

// The content folder that holds the font and the generated sounds.
void SetContentDir(const std::string& dir);
const std::string& ContentDir();

// A fresh folder under the temporary directory, made the working directory while it
// lives, with the font and sounds of the content folder and the given files.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::map<std::string, std::string>& files);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  // Writes in place: open, write, close.
  static void Write(const std::string& name, const std::string& text);
  // Writes a new file and renames it over the old one.
  static void Replace(const std::string& name, const std::string& text);

  std::string path;

 private:
  std::string previous;
};

// A script host with the game's extensions and hooks, and no window.
struct Host {
  Host();
  ResourceManager resources;
  ScriptManager scripts;
};

// About 500 lines of functions; with `state` also 100 globals of four types and 50
// objects held only by their hook bindings, which the functions use. With a marker
// >= 0 an object bound to "Update" sets the global `seen` to it, so a frame shows
// which code ran, and `seenAt` to the time when it first ran.
std::string ReloadScript(int marker = -1, bool state = true);

// The game script of the benchmarks: counts commands and loads the level again at
// its end; "int Version()" returns `version`.
std::string FlowScript(int version);

// 32 by 32 cells of 32 units: walls round the edge and across, the robot in a corner
// facing a goal four cells ahead (it stands still unless typed at), and 20 entities
// of a script class that draws a square through the renderer, from "shapes.as"
// embedded in the level.
std::string BenchLevel();
constexpr int kBenchEntities = 20;

// Seconds to build the text in the module "plain" with the script library's builder alone
// (an earlier "plain" is discarded before the timing); the reference of a reload.
double PlainBuild(AngelScript::asIScriptEngine* engine, const std::string& text);

// Runs "int <declaration>" of the module; -1 when there is no such module or function,
// or it did not finish.
int CallInt(ScriptManager& scripts, const std::string& module, const char* declaration);

// A clock the caller moves.
class ManualClock : public GameClock {
 public:
  Timestamp Now() const override { return now; }
  Timestamp now = ::Now();
};

// The shipped game's files of the content folder: its game scripts, its built levels.
std::map<std::string, std::string> ShippedGame();

// The real program's services, window, main loop and game state, in a scratch folder
// whose "Tutorial1.lvl" is the benchmark level (with `benchLevel`; otherwise the files
// given hold the first level). Frames are the caller's to run.
class RealGame {
 public:
  RealGame(const std::map<std::string, std::string>& files,
           std::shared_ptr<const GameClock> clock = std::make_shared<SteadyGameClock>(),
           bool benchLevel = true);
  ~RealGame();
  RealGame(const RealGame&) = delete;
  RealGame& operator=(const RealGame&) = delete;

  ScriptManager& Scripts() { return *app.Get<ScriptManager>(); }
  sf::RenderWindow& Window() { return *app.Get<sf::RenderWindow>(); }
  // Events handed to the loop before the window's own.
  std::deque<sf::Event> typed;

  Quiet quiet;  // first: the application prints from its construction to its end
  ScratchFolder folder;
  Application app;
  std::unique_ptr<MainLoop> loop;
  GameState* state = nullptr;  // owned by the application's state holder
};

}  // namespace bench
