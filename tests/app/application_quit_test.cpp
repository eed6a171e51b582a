// Quitting the game: the application leaves its states, then destroys the script host.
// Every script object still ends, once, and the state the game scripts hold is gone over
// once in all, not once for each game script the state unloads.

#include <angelscript.h>
#include <gtest/gtest.h>

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/GameClock.h"
#include "game/GameState.h"
#include "tests/game/GameFixture.h"
#include "tests/game/LevelWriter.h"

using namespace AngelScript;

namespace {

// What the scripts of the running test report: the destructors that ran, in order, and
// how often the collector went over the probe.
struct Report {
  std::vector<std::string> ended;
  int probeVisits = 0;
};
Report* report = nullptr;

void Ended(const std::string& name) { report->ended.push_back(name); }

// A collectable object that counts the collector's passes over it (each pass that looks
// for cycles asks every live object for its references).
class Probe {
 public:
  static Probe* Make() {
    auto* probe = new Probe;
    asIScriptEngine* engine = asGetActiveContext()->GetEngine();
    engine->NotifyGarbageCollectorOfNewObject(probe, engine->GetTypeInfoByName("Probe"));
    return probe;
  }
  void AddRef() {
    flagged = false;
    ++count;
  }
  void Release() {
    flagged = false;
    if (--count == 0) delete this;
  }
  int Count() const { return count; }
  void Flag() { flagged = true; }
  bool Flagged() const { return flagged; }
  void References(asIScriptEngine*) { ++report->probeVisits; }
  void LetGo(asIScriptEngine*) {}

 private:
  int count = 1;
  bool flagged = false;
};

void RegisterReport(asIScriptEngine* engine) {
  engine->RegisterGlobalFunction("void Ended(const string&in)", asFUNCTION(Ended), asCALL_CDECL);
  engine->RegisterObjectType("Probe", 0, asOBJ_REF | asOBJ_GC);
  engine->RegisterObjectBehaviour("Probe", asBEHAVE_FACTORY, "Probe@ f()", asFUNCTION(Probe::Make),
                                  asCALL_CDECL);
  engine->RegisterObjectBehaviour("Probe", asBEHAVE_ADDREF, "void f()", asMETHOD(Probe, AddRef),
                                  asCALL_THISCALL);
  engine->RegisterObjectBehaviour("Probe", asBEHAVE_RELEASE, "void f()", asMETHOD(Probe, Release),
                                  asCALL_THISCALL);
  engine->RegisterObjectBehaviour("Probe", asBEHAVE_GETREFCOUNT, "int f()", asMETHOD(Probe, Count),
                                  asCALL_THISCALL);
  engine->RegisterObjectBehaviour("Probe", asBEHAVE_SETGCFLAG, "void f()", asMETHOD(Probe, Flag),
                                  asCALL_THISCALL);
  engine->RegisterObjectBehaviour("Probe", asBEHAVE_GETGCFLAG, "bool f()", asMETHOD(Probe, Flagged),
                                  asCALL_THISCALL);
  engine->RegisterObjectBehaviour("Probe", asBEHAVE_ENUMREFS, "void f(int&in)",
                                  asMETHOD(Probe, References), asCALL_THISCALL);
  engine->RegisterObjectBehaviour("Probe", asBEHAVE_RELEASEREFS, "void f(int&in)",
                                  asMETHOD(Probe, LetGo), asCALL_THISCALL);
}

class FixedClock : public GameClock {
 public:
  Timestamp Now() const override { return Timestamp(Timespan(5000000000)); }
};

class ApplicationQuitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    ASSERT_TRUE(target.create(200, 150));
    report = &reported;
    game = std::make_unique<GameApp>(
        [](ScriptManager& scripts) { scripts.AddExtension("Quit report", &RegisterReport); });
  }
  void TearDown() override {
    game.reset();
    report = nullptr;
  }

  // Game scripts (Game/Ended.as with what ends at exit, two more beside it) and a level
  // with an entity of a game script's class and a script of its own.
  void EnterTheGame() {
    game->directory.Write("Game/Ended.as", R"(
      class Named { string name; ~Named() { Ended(name); } }
      class Ring { Ring@ other; string name; ~Ring() { Ended(name); } }
      class Bound {
        Bound@ other; string name;
        void Bind() { Hooks::Add("Tick", "Run"); }
        void Run(const Timespan&in) {}
        ~Bound() { Ended(name); }
      }
      class Thing : ScriptEntity { ~Thing() { Ended("entity"); } }
      Named global;
      Ring@ ring;
      Probe@ probe = Probe();
      void OnLoad() {
        global.name = "global";
        Ring a; Ring b; a.name = "ring a"; b.name = "ring b"; @a.other = b; @b.other = a;
        @ring = a;
        Bound bound; bound.name = "bound"; bound.Bind();
        Bound c; Bound d; c.name = "bound ring c"; d.name = "bound ring d";
        @c.other = d; @d.other = c; c.Bind();
      }
    )");
    game->directory.Write("Game/Second.as", "int second = 2;\n");
    game->directory.Write("Game/Third.as", "int third = 3;\n");
    LevelWriter w;
    w.Board(10, 10);
    w.startX = 8;
    w.startY = 8;
    w.Goal(5, 5).Scripted(1, 1, "Game/Ended.as", "Thing");
    w.levelScript = "Keeper.as";
    w.File("Keeper.as", R"(
      class Keeper {
        void Bind() { Hooks::Add("Tick", "Run"); }
        void Run(const Timespan&in) {}
        ~Keeper() { Ended("level script"); }
      }
      void OnLoad() { Keeper k; k.Bind(); }
    )");
    game->directory.Write("Tutorial1.lvl", w.Bytes());
    game->app.States().target = &target;
    auto* state =
        new GameState(game->Services(), game->app.Get<sf::Font>(), std::make_shared<FixedClock>());
    game->app.States().SetState(state, false);  // owned by the state holder from here
    ASSERT_EQ(state->CurrentLevel().Entities().size(), 2u) << game->Err();
    ASSERT_TRUE(game->Scripts().Modules().IsLoaded("Game/Ended.as")) << game->Err();
  }

  sf::RenderTexture target;  // outlives the application, whose states leave on it
  Report reported;
  std::unique_ptr<GameApp> game;
};

TEST_F(ApplicationQuitTest, EveryScriptObjectEndsOnceAtQuit) {
  EnterTheGame();
  ASSERT_TRUE(reported.ended.empty());
  game.reset();
  std::vector<std::string> ended = reported.ended;
  std::sort(ended.begin(), ended.end());
  EXPECT_EQ(ended, (std::vector<std::string>{"bound", "bound ring c", "bound ring d", "entity",
                                             "global", "level script", "ring a", "ring b"}));
  // The state goes first, with its level's entities; the host then lets go of every
  // module's objects, those of the game scripts the state unloaded among them.
  const auto at = [&](const std::string& name) {
    return std::find(reported.ended.begin(), reported.ended.end(), name) - reported.ended.begin();
  };
  for (const char* host : {"global", "ring a", "bound ring c", "level script"})
    EXPECT_LT(at("entity"), at(host)) << host;
}

TEST_F(ApplicationQuitTest, TheStateIsGoneOverOnceNotOncePerGameScript) {
  EnterTheGame();
  reported.probeVisits = 0;
  game.reset();
  // Each unload of the three game scripts went over every object of the engine, twice.
  EXPECT_LE(reported.probeVisits, 1);
}

}  // namespace
