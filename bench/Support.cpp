/*
 * Silences the standard streams, reads memory figures from /proc, generates script and level
 * texts, and assembles the game in a temporary folder so that it can be measured. For a full game
 * the file texts are collected first, the scratch folder writes them and becomes the working
 * directory, and only then do the application, window, loop and state start inside it. The stream
 * buffers, the working directory and the content folder belong to the whole process, so objects
 * that change the first two must end in the reverse order of their creation. Any change of the
 * content folder has to come before the code that reads it.
 */
#include "bench/Support.h"

#include <scriptbuilder.h>

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Err.hpp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "app/ScriptSetup.h"
#include "bench/Bench.h"
#include "game/GameState.h"
#include "level_source/LevelPack.h"
#include "state/StateManager.h"
#include "watch/FileWatcher.h"

namespace fs = std::filesystem;

namespace bench {

namespace {

constexpr std::size_t kTailLength = 4096;

// Trims only once the text passes twice the tail length, so the erase is paid for rarely: at 8193
// characters the first 4097 go and 4096 stay.
void Keep(std::string& text, const char* s, std::size_t n) {
  text.append(s, n);
  if (text.size() > 2 * kTailLength) text.erase(0, text.size() - kTailLength);
}

std::string& ContentDirValue() {
  static std::string dir = (fs::path(__FILE__).parent_path().parent_path() / "content").string();
  return dir;
}

}  // namespace

// The sink is declared before the saved pointers, so it exists by the time the streams are pointed
// at it. Each rdbuf call returns the buffer that was in place, which the destructor puts back.
Quiet::Quiet()
    : out(std::cout.rdbuf(&sink)), err(std::cerr.rdbuf(&sink)), sfErr(sf::err().rdbuf(&sink)) {}

Quiet::~Quiet() {
  std::cout.rdbuf(out);
  std::cerr.rdbuf(err);
  sf::err().rdbuf(sfErr);
}

// Between trims the sink can hold up to 8192 characters, hence the cut to the last 4096 here.
std::string Quiet::Tail() const {
  return sink.text.size() > kTailLength ? sink.text.substr(sink.text.size() - kTailLength)
                                        : sink.text;
}

// The sink sets up no buffer of its own, so single characters arrive here and runs of them in
// xsputn.
int Quiet::Sink::overflow(int c) {
  if (c != EOF) {
    const char ch = static_cast<char>(c);
    Keep(text, &ch, 1);
  }
  return c;
}

std::streamsize Quiet::Sink::xsputn(const char* s, std::streamsize n) {
  Keep(text, s, static_cast<std::size_t>(n));
  return n;
}

namespace {

// The field name includes its colon and must start the line. The figure is in kB: atof skips the
// padding and stops at the unit, so "VmRSS:   2048 kB" gives 2097152 bytes.
double StatusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  const std::size_t length = std::strlen(field);
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, length, field) == 0) return std::atof(line.c_str() + length) * 1024.0;
  throw std::runtime_error(std::string("no ") + field + " in /proc/self/status");
}

}  // namespace

double ResidentBytes() { return StatusBytes("VmRSS:"); }

double PeakResidentBytes() { return StatusBytes("VmHWM:"); }

void ResetPeakResident() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  // Closing flushes the write, so a refusal by the kernel shows in the stream state tested next.
  clear.close();
  if (!clear) throw std::runtime_error("cannot reset the peak in /proc/self/clear_refs");
}

// Made absolute at once, because a scratch folder later changes the working directory and a
// relative path would then point elsewhere.
void SetContentDir(const std::string& dir) { ContentDirValue() = fs::absolute(dir).string(); }
const std::string& ContentDir() { return ContentDirValue(); }

ScratchFolder::ScratchFolder(const std::map<std::string, std::string>& files)
    : previous(fs::current_path().string()) {
  std::string pattern = (fs::temp_directory_path() / "kestrunel-bench-XXXXXX").string();
  // mkdtemp replaces the X's in place, so the pattern has to be a writable string; afterwards it
  // holds the real folder name.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path = pattern;
  for (const char* name :
       {"FiraSans-Regular.otf", "tick.wav", "tick-fail.wav", "tick-success.wav", "goal.wav"}) {
    const fs::path from = fs::path(ContentDir()) / name;
    if (!fs::exists(from))
      throw std::runtime_error(from.string() + " is missing (make content builds the sounds)");
    fs::copy_file(from, fs::path(path) / name);
  }
  // The given names are relative and may start with "Game/". Opening a file creates no folder, so
  // both the subfolder and the change of directory must precede the writes.
  fs::create_directories(fs::path(path) / "Game");
  fs::current_path(path);
  for (const auto& file : files) Write(file.first, file.second);
}

// Steps out of the folder before removing it. The error_code overloads keep a failed cleanup from
// throwing out of a destructor.
ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  fs::current_path(previous, ignored);
  fs::remove_all(path, ignored);
}

// A relative name lands in the current working directory. The close comes before the test so that
// a failed flush is reported too.
void ScratchFolder::Write(const std::string& name, const std::string& text) {
  std::ofstream file(name, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file) throw std::runtime_error("cannot write " + name);
}

// The temporary file sits beside its target, so the rename replaces it in one step and a reader
// finds either the old text or the new, not a half-written one.
void ScratchFolder::Replace(const std::string& name, const std::string& text) {
  Write(name + ".tmp", text);
  fs::rename(name + ".tmp", name);
}

double PlainBuild(AngelScript::asIScriptEngine* engine, const std::string& text) {
  // The earlier build goes first, outside the timing: a discard runs a collection cycle
  // over every object of the engine, which a reload does not.
  engine->DiscardModule("plain");
  return Seconds([&] {
    AngelScript::CScriptBuilder builder;
    builder.StartNewModule(engine, "plain");
    builder.AddSectionFromMemory("plain", text.data(), static_cast<unsigned>(text.size()));
    builder.BuildModule();
  });
}

// A script that itself returns -1 looks the same as a failure. The return value is read only after
// a finished execution, and the context goes back to the engine on either outcome.
int CallInt(ScriptManager& scripts, const std::string& module, const char* declaration) {
  AngelScript::asIScriptEngine* engine = scripts.GetEngine();
  AngelScript::asIScriptModule* m =
      engine->GetModule(module.c_str(), AngelScript::asGM_ONLY_IF_EXISTS);
  AngelScript::asIScriptFunction* function = m ? m->GetFunctionByDecl(declaration) : nullptr;
  if (!function) return -1;
  AngelScript::asIScriptContext* context = engine->RequestContext();
  int result = -1;
  if (context->Prepare(function) >= 0 && context->Execute() == AngelScript::asEXECUTION_FINISHED)
    result = static_cast<int>(context->GetReturnDWord());
  engine->ReturnContext(context);
  return result;
}

Host::Host() {
  Quiet quiet;
  AddScriptExtensions(scripts, resources);
  DeclareApplicationHooks(scripts);
  scripts.Init();
}

std::string ReloadScript(int marker, bool state) {
  std::ostringstream s;
  int lines = 0;
  if (state) {
    for (int i = 0; i < 25; ++i) s << "int counter" << i << " = " << i << ";\n";
    for (int i = 0; i < 25; ++i) s << "float ratio" << i << " = " << i << ".5f;\n";
    for (int i = 0; i < 25; ++i) s << "string name" << i << " = \"name " << i << "\";\n";
    for (int i = 0; i < 25; ++i) s << "array<int> list" << i << " = {1, 2, " << i << "};\n";
    s << "class Tracked {\n  int value = 7;\n  string label = \"x\";\n"
         "  void Bind() { Hooks::Add(\"Text.Entered\", \"OnText\"); }\n"
         "  void OnText(uint c) { value += c; }\n}\n";
    lines += 106;
  }
  if (marker >= 0) {
    s << "int seen = -1;\nTimestamp seenAt;\nclass Marker {\n"
         "  void Bind() { Hooks::Add(\"Update\", \"OnUpdate\"); }\n"
         "  void OnUpdate(const Timespan&in) { if (seen != "
      << marker << ") seenAt = Time::Now; seen = " << marker << "; }\n}\n";
    lines += 7;
  }
  s << "void OnLoad() {\n";
  if (state) s << "  for (int i = 0; i < 50; i++) { Tracked t; t.Bind(); }\n";
  if (marker >= 0) s << "  Marker m; m.Bind();\n";
  s << "}\n";
  lines += 2 + (state ? 1 : 0) + (marker >= 0 ? 1 : 0);
  // Fills up with five-line functions until the count reaches 496, so it ends between 496 and 500.
  // With state and no marker it starts from 109 and adds 78 functions, reaching 499.
  for (int f = 0; lines < 496; ++f) {
    s << "int Work" << f << "(int x) {\n  int y = x * " << f << ";\n";
    if (state)
      s << "  if (y > 10) y -= counter" << (f % 25) << ";\n  return y + list" << (f % 25)
        << "[0];\n}\n";
    else
      s << "  if (y > 10) y -= " << (f % 25) << ";\n  return y + " << (f % 7) << ";\n}\n";
    lines += 5;
  }
  return s.str();
}

std::string FlowScript(int version) {
  return "int Version() { return " + std::to_string(version) + R"(; }
int commands = 0;
int levels = 0;
class Flow {
  void Bind() { Hooks::Add("OnCommand", "Heard"); Hooks::Add("OnLevelEnd", "Ended"); }
  void Heard(const string&in input, const string&in name) { commands++; }
  void Ended() { levels++; LoadLevel("Tutorial1.lvl"); }
}
void OnLoad() { Flow f; f.Bind(); }
)";
}

// The entities stand in two rows of ten, on y 5 and 8, above the wall at y 10: number 13 gets x
// 10, y 8 and heading 1.
std::string BenchLevel() {
  level_source::LevelContent level;
  level.walls.assign(32, 0);
  level.otherDimension = 32;
  level.tileSize = 32.0f;
  level.floorColour = 0xD8D0C0;
  level.wallColour = 0x303848;
  for (int i = 0; i < 32; ++i) {
    level.SetWall(i, 0);
    level.SetWall(i, 31);
    level.SetWall(0, i);
    level.SetWall(31, i);
  }
  for (int x = 4; x < 28; ++x) level.SetWall(x, 10);
  for (int y = 14; y < 28; ++y) level.SetWall(16, y);
  level.startX = 2;
  level.startY = 2;
  for (int i = 0; i < kBenchEntities; ++i) {
    level_source::EntityRecord shape;
    shape.scripted = true;
    shape.x = static_cast<std::uint8_t>(4 + (i % 10) * 2);
    shape.y = static_cast<std::uint8_t>(5 + (i / 10) * 3);
    shape.heading = static_cast<unsigned>(i % 4);
    shape.module = "shapes.as";
    shape.className = "Shape";
    level.entities.push_back(shape);
  }
  level_source::EntityRecord goal;
  goal.x = 6;
  goal.y = 2;
  goal.module = "Goal";
  level.entities.push_back(goal);
  level.files.push_back({"shapes.as", R"(
class Shape : ScriptEntity {
  void Tick(const Timespan&in) {}
  void Draw(sf::Renderer@ r) {
    sf::RectangleShape box(sf::Vec2(16, 16));
    box.Origin = sf::Vec2(8, 8);
    box.FillColor = sf::Color::Red;
    r.Draw(box);
  }
}
)"});
  return level_source::Encode(level);
}

// Keys are paths relative to the game's folder, the form ScratchFolder expects, so the map can be
// handed to RealGame as it is.
std::map<std::string, std::string> ShippedGame() {
  std::map<std::string, std::string> files;
  const fs::path content(ContentDir());
  const auto read = [](const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    if (!file) throw std::runtime_error("cannot read " + path.string());
    return text.str();
  };
  for (const auto& entry : fs::directory_iterator(content / "Game"))
    if (entry.path().extension() == ".as")
      files["Game/" + entry.path().filename().string()] = read(entry.path());
  for (const auto& entry : fs::directory_iterator(content))
    if (entry.path().extension() == ".lvl")
      files[entry.path().filename().string()] = read(entry.path());
  if (!files.count("Tutorial1.lvl"))
    throw std::runtime_error(content.string() + " has no Tutorial1.lvl (make content builds it)");
  return files;
}

// Member order matters: the folder is filled and made the working directory before the application
// is constructed, and is removed only after the application is gone. The files are copied so that
// the benchmark level can replace the first one without touching the caller's map.
RealGame::RealGame(const std::map<std::string, std::string>& files,
                   std::shared_ptr<const GameClock> clock, bool benchLevel)
    : folder([&files, benchLevel] {
        std::map<std::string, std::string> all = files;
        if (benchLevel) all["Tutorial1.lvl"] = BenchLevel();
        return all;
      }()) {
  app.Init();
  sf::RenderWindow& window = Window();
  window.create(sf::VideoMode(800, 600, 32), "Kestrunel #34 bench", sf::Style::Default,
                sf::ContextSettings());
  loop = std::make_unique<MainLoop>(window, app.States(), Scripts(), *app.Get<FileWatcher>());
  // Queued events are served first, one a call, and the window is asked only when the queue is
  // empty. The lambda holds this object's address, which stays valid because copying is disabled.
  loop->pollEvent = [this](sf::Event& event) {
    if (typed.empty()) return Window().pollEvent(event);
    event = typed.front();
    typed.pop_front();
    return true;
  };
  loop->uiView = window.getDefaultView();
  loop->worldView = sf::View(sf::Vector2f(0, 0), sf::Vector2f(0, 2500));
  FitViews(window.getSize(), loop->uiView, loop->worldView);
  window.setView(loop->worldView);
  app.States().target = &window;
  state = new GameState(app.GameServices(), app.Get<sf::Font>(), std::move(clock));
  app.States().SetState(state, false);
  // Reads the view back from the window, so a view set there while the state was being installed
  // is the one the loop uses.
  loop->worldView = window.getView();
  // Expects 21 entities, the 20 shapes and the goal. Any other number stops the benchmark here
  // with the last captured output, rather than timing the wrong scene.
  if (benchLevel && state->CurrentLevel().Entities().size() != kBenchEntities + 1)
    throw std::runtime_error("the benchmark level did not load:\n" + quiet.Tail());
}

// The loop was given references to the application's window and states, so it goes while they
// still exist.
RealGame::~RealGame() { loop.reset(); }

}  // namespace bench
