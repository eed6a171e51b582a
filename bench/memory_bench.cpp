// Resident size, which has no reference to divide by: its growth over 900 reloads
// after a warm-up of 100, and over minutes 1 to 10 of play simulated as fast as the
// machine goes (the game state on a clock moved by fixed steps, random typing of 0
// and 1 every beat, a game script saved now and then).

#include <angelscript.h>

#include <SFML/Window/Event.hpp>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>

#include "bench/Bench.h"
#include "bench/Sections.h"
#include "bench/Support.h"
#include "game/GameState.h"

namespace {

constexpr double kLimit = 1048576.0;  // 1 MiB

bench::Row Reloads() {
  bench::Host host;
  const std::string text = bench::ReloadScript();
  bench::Quiet quiet;
  double warm = 0.0;
  for (int i = 1; i <= 1000; ++i) {
    if (!host.scripts.LoadFromMemory("reload.as", text.data(), text.size()))
      throw std::runtime_error("the reload script failed to build:\n" + quiet.Tail());
    if (i == 100) warm = bench::ResidentBytes();
  }
  const double after = bench::ResidentBytes();
  return bench::GrowthRow("Memory, 1000 reloads (100 globals, 50 tracked)", "at reload 100", warm,
                          "at 1000", after, kLimit);
}

AngelScript::asIScriptModule* Flow(ScriptManager& scripts) {
  return scripts.GetEngine()->GetModule("game/flow.as", AngelScript::asGM_ONLY_IF_EXISTS);
}

int Global(ScriptManager& scripts, const char* name) {
  AngelScript::asIScriptModule* module = Flow(scripts);
  const int index = module ? module->GetGlobalVarIndexByName(name) : -1;
  return index < 0 ? -1 : *static_cast<int*>(module->GetAddressOfGlobalVar(index));
}

sf::Event Typed(char key) {
  sf::Event event;
  event.type = sf::Event::TextEntered;
  event.text.unicode = static_cast<sf::Uint32>(key);
  return event;
}

bench::Row Play() {
  constexpr const char* kFlow = "Game/Flow.as";
  constexpr Timespan kStep = MainLoop::kTickLength;  // one fixed step per frame
  constexpr std::int64_t kStepsPerSecond = 1000000000 / kStep.count();
  constexpr std::int64_t kReloadEvery = 20;  // simulated seconds

  auto clock = std::make_shared<bench::ManualClock>();
  bench::RealGame game({{kFlow, bench::FlowScript(0)}}, clock);
  game.loop->Begin(clock->now);
  std::mt19937 random(34);
  std::uniform_int_distribution<int> bit(0, 1);
  double minute1 = 0.0;
  int saves = 0;
  const std::int64_t steps = 600 * kStepsPerSecond;
  for (std::int64_t step = 1; step <= steps; ++step) {
    // Halfway through each beat the player types one or two keys.
    if (step % kStepsPerSecond == kStepsPerSecond / 2) {
      const int keys = 1 + bit(random);
      for (int k = 0; k < keys; ++k) game.typed.push_back(Typed(bit(random) ? '1' : '0'));
    }
    if (step % (kReloadEvery * kStepsPerSecond) == 0) {
      ++saves;
      if (saves % 2)
        bench::ScratchFolder::Write(kFlow, bench::FlowScript(saves));
      else
        bench::ScratchFolder::Replace(kFlow, bench::FlowScript(saves));
    }
    clock->now += kStep;
    game.loop->Frame(clock->now);
    if (step == 60 * kStepsPerSecond) minute1 = bench::ResidentBytes();
  }
  const double minute10 = bench::ResidentBytes();
  // The game script was rebuilt on every save and heard the commands all along.
  const int version = bench::CallInt(game.Scripts(), "game/flow.as", "int Version()");
  const int commands = Global(game.Scripts(), "commands");
  if (version != saves || commands < 100)
    throw std::runtime_error("the game script missed saves or commands:\n" + game.quiet.Tail());
  std::fprintf(stderr, "bench: play: %d commands, %d levels ended, %d saves\n", commands,
               Global(game.Scripts(), "levels"), saves);
  return bench::GrowthRow("Memory, 10 simulated minutes of play", "at minute 1", minute1,
                          "at minute 10", minute10, kLimit);
}

}  // namespace

std::vector<bench::Row> MemoryRows() { return {Reloads(), Play()}; }
