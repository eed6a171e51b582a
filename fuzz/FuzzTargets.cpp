#include "fuzz/FuzzTargets.h"

#include <SFML/Window/Joystick.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "fuzz/FuzzHost.h"
#include "fuzz/ScriptFilter.h"
#include "game/Entity.h"
#include "game/Level.h"
#include "game/LevelLoader.h"
#include "level_source/LevelPack.h"
#include "level_source/LevelSource.h"
#include "level_source/LevelText.h"
#include "script/host/ScriptManager.h"

#ifndef TEST_SOURCE_DIR
#error "TEST_SOURCE_DIR names the tests' folder, where the level sources' embedded files are"
#endif

namespace fuzz {

namespace {

// A fault the sanitizers cannot see: said on standard error (the console streams are
// silenced while an input runs), then the process ends as a crash would.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz: %s\n", what.c_str());
  std::abort();
}

const Timespan kStep(15000000);  // the main loop's fixed step

// ---- loading a level ----

// Names the level loads scripts by: one that leaves the scratch directory could reach
// scripts on disk that the filter never saw.
bool StaysInScratch(const std::string& name) {
  return name.empty() || (name[0] != '/' && name.find("..") == std::string::npos);
}

bool LevelScriptsAllowed(const level_source::LevelContent& level) {
  if (!StaysInScratch(level.levelScript)) return false;
  for (const level_source::EntityRecord& entity : level.entities)
    if (entity.scripted && !StaysInScratch(entity.module)) return false;
  // Any embedded file may be loaded as a script, under whatever name a record gives.
  for (const level_source::EmbeddedFile& file : level.files)
    if (!ScriptTextAllowed(file.bytes)) return false;
  return true;
}

// The conversion of the decoded level into the game's: every field it carries, as read.
void CheckConversion(const Level& level, const level_source::LevelContent& decoded) {
  if (level.width != decoded.Width() || level.height != decoded.Height())
    Fail("board " + std::to_string(level.width) + " by " + std::to_string(level.height) +
         ", the decoder reads " + std::to_string(decoded.Width()) + " by " +
         std::to_string(decoded.Height()));
  if (level.columnMajor != decoded.columnMajor || level.walls != decoded.walls ||
      std::memcmp(&level.tileSize, &decoded.tileSize, sizeof level.tileSize) != 0)
    Fail("the layout, walls or tile size differ from the decoder's reading");
  const auto same = [](sf::Color colour, std::uint32_t rgb) {
    return colour.a == 255 &&
           (std::uint32_t(colour.r) << 16 | std::uint32_t(colour.g) << 8 | colour.b) == rgb;
  };
  if (!same(level.floorColour, decoded.floorColour) || !same(level.wallColour, decoded.wallColour))
    Fail("the floor or wall colour differs from the decoder's reading");
  const sf::Vector2f start = level.CellCentre(decoded.startX, decoded.startY);
  // The robot has not moved yet: its start cell and heading are the file's.
  if (level.robot.getPosition() != start ||
      level.robot.getRotation() != static_cast<float>(decoded.startHeading) * 90.0f)
    Fail("the robot does not start where the decoder reads");
  // A later file of a name replaces an earlier one.
  std::map<std::string, const std::string*> last;
  for (const level_source::EmbeddedFile& file : decoded.files) last[file.name] = &file.bytes;
  if (level.FileNames().size() != last.size())
    Fail(std::to_string(level.FileNames().size()) + " embedded files, the decoder reads " +
         std::to_string(last.size()) + " names");
  for (const auto& [name, bytes] : last) {
    Level::File file = level.OpenFile(name);
    std::string read(static_cast<std::size_t>(file.getSize()), '\0');
    file.read(read.data(), static_cast<sf::Int64>(read.size()));
    if (read != *bytes) Fail("embedded file '" + name + "' differs from the decoder's reading");
  }
}

// What the game does with a level: asks about cells, entities and files, and plays it.
void PlayLevel(Level& level) {
  for (int y = 0; y <= level.height && y < 256; ++y)
    for (int x = 0; x <= level.width && x < 256; ++x) {
      const auto cx = static_cast<std::uint8_t>(x);
      const auto cy = static_cast<std::uint8_t>(y);
      if (!level.CellBlocked(cx, cy)) level.CellOf(level.CellCentre(cx, cy).x);
    }
  std::vector<Entity*> near;
  for (Entity* entity : level.Entities()) {
    const sf::Vector2f at = entity->getPosition();
    level.EntitiesNear(near, level.CellOf(at.x), level.CellOf(at.y));
  }
  for (const std::string& name : level.FileNames()) {
    if (!level.HasFile(name)) Fail("the level lists a file '" + name + "' it does not have");
    Level::File file = level.OpenFile(name);
    std::vector<char> bytes(static_cast<std::size_t>(file.getSize()) + 1);
    file.read(bytes.data(), static_cast<sf::Int64>(bytes.size()));
    file.seek(-1);
  }

  // Every command of the built-in program, and bits that name none, with a few steps each.
  for (const char* bits : {"1", "01", "00", "10", "11", "0", "101"}) {
    if (level.robot.program) level.robot.program->Execute(bits, level.robot);
    for (int step = 0; step < 8; ++step) {
      level.robot.Update(kStep);
      // As the game state does: entities added while they tick wait for the next step.
      const std::size_t count = level.Entities().size();
      for (std::size_t i = 0; i < count && i < level.Entities().size(); ++i)
        level.Entities()[i]->Tick(kStep);
      for (std::size_t i = 0; i < level.Entities().size(); ++i) level.Entities()[i]->Update(kStep);
    }
  }
  level.CountCompletedGoals();
  level.CountGoals();
}

// ---- the level tool's source reader ----

std::string Encoded(const level_source::LevelContent& level, const char* what) {
  try {
    return level_source::Encode(level);
  } catch (const std::invalid_argument& e) {
    Fail(std::string(what) + " does not encode: " + e.what());
  }
}

// ---- reload ----

// Binds the hooks the target calls, keeps state across the reload and reloads again from
// its own OnReload: the default for either text when the input leaves it empty.
constexpr std::string_view kDefaultScript = R"(class Listener {
  int ticks = 0;
  string typed;
  void Bind() {
    Hooks::Add("Tick", "OnTick");
    Hooks::Add("Text.Entered", "OnText");
    Hooks::Add("OnCommand", "OnCommand");
    Hooks::Add("OnLevelEnd", "OnEnd");
  }
  void OnTick(const Timespan&in step) { ticks++; }
  void OnText(uint code) { typed += code == 48 ? "0" : "1"; }
  void OnCommand(const string&in bits, const string&in name) { typed = name; }
  void OnEnd() { Hooks::Remove("Tick"); }
}
Listener listener;
array<int> counts = {1, 2, 3};
int loads = 0;
void OnLoad() { loads++; listener.Bind(); }
void OnReload() { loads++; counts.insertLast(loads); }
)";

constexpr const char* kScriptName = "Game/Fuzz.as";

void CallHooks(ScriptManager& scripts) {
  for (int i = 0; i < 3; ++i) {
    scripts.Hooks().CallByName("Tick", kStep);
    scripts.Hooks().CallByName("Update", kStep);
  }
  scripts.Hooks().CallByName("Text.Entered", std::uint32_t('0'));
  scripts.Hooks().CallByName("Text.Entered", std::uint32_t('1'));
  scripts.Hooks().CallByName("OnCommand", std::string("01"), std::string("TURN_LEFT"));
  scripts.Hooks().CallByName("OnLevelEnd");
  scripts.Hooks().CallByName("Keyboard.Key", sf::Keyboard::Num0, true);
  scripts.Hooks().CallByName("Joystick.Button", 0u, 1u, false);
  scripts.Hooks().CallByName("Joystick.Moved", 0u, sf::Joystick::X, 0.5f);
  scripts.Hooks().CallByName("Mouse.Button", sf::Vector2f(1.0f, 2.0f), sf::Mouse::Left, true);
  scripts.Hooks().CallByName("Mouse.Moved", sf::Vector2f(3.0f, 4.0f));
  scripts.Hooks().CallByName("Tick", kStep);
}

}  // namespace

int FuzzLevelParse(const std::uint8_t* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  level_source::LevelContent decoded;
  std::string reason;
  const bool playable = LevelLoader::Decode(bytes, size, decoded, reason);
  if (playable && !LevelScriptsAllowed(decoded)) return -1;

  FuzzHost& host = FuzzHost::Get();
  host.Run([&] {
    Level& level = host.GetLevel();
    const bool parsed = LevelLoader(host.Services()).LoadBytes(level, bytes, size);
    if (parsed != playable)
      Fail(std::string("The level loader ") + (parsed ? "accepts" : "refuses") +
           " a file its decoding " + (playable ? "accepts" : "refuses: " + reason));
    if (!parsed) return;
    // Before anything plays: the robot is still on its start cell.
    CheckConversion(level, decoded);
    PlayLevel(level);
  });
  return 0;
}

int FuzzLevelSource(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // Where the seeds' `embed NAME from PATH` lines find their files.
  const std::string folder = TEST_SOURCE_DIR "/tools/lvltool";
  level_source::LevelContent level;
  std::string error;
  if (!level_source::ParseSource(text, "fuzz.txt", folder, level, error)) {
    if (error.rfind("fuzz.txt:", 0) != 0) Fail("an error without its place: " + error);
    return 0;
  }
  const std::string packed = Encoded(level, "a level the source reader accepts");
  level_source::LevelContent decoded;
  if (!level_source::Decode(reinterpret_cast<const unsigned char*>(packed.data()), packed.size(),
                            decoded, error))
    Fail("an encoded level does not decode: " + error);
  if (Encoded(decoded, "a decoded level") != packed)
    Fail("a level decoded from its bytes encodes to other bytes");

  const std::string source = level_source::WriteSource(level);
  level_source::LevelContent again;
  if (!level_source::ParseSource(source, "written.txt", folder, again, error))
    Fail("the source written for a level does not read: " + error + "\n" + source);
  if (Encoded(again, "a level read from written source") != packed)
    Fail("the source written for a level reads as another level:\n" + source);
  return 0;
}

int FuzzScriptReload(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  std::string_view first = input.substr(0, nul);
  std::string_view second = nul == std::string_view::npos ? "" : input.substr(nul + 1);
  if (first.empty()) first = kDefaultScript;
  if (second.empty()) second = kDefaultScript;
  if (!ScriptTextAllowed(first) || !ScriptTextAllowed(second)) return -1;

  FuzzHost& host = FuzzHost::Get();
  host.Run([&] {
    ScriptManager& scripts = host.Scripts();
    scripts.LoadFromMemory(kScriptName, first.data(), first.size());
    CallHooks(scripts);
    scripts.LoadFromMemory(kScriptName, second.data(), second.size());
    CallHooks(scripts);
    scripts.Unload(kScriptName);
    // Nothing of the unloaded script may be called any more.
    CallHooks(scripts);
  });
  return 0;
}

}  // namespace fuzz
