// Entry point: the command line, start-up, the main loop, and an orderly end when
// anything fails.

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "app/ApiDeclarations.h"
#include "app/ApiDocs.h"
#include "app/Application.h"
#include "app/ScriptCheck.h"
#include "app/ScriptInterface.h"
#include "base/Log.h"

namespace {

constexpr const char* kUsage =
    "usage: kestrunel [--no-error-panel] [--fps N] [--check [DIR]] [--api] [--api-docs] [--help]";
constexpr unsigned long kMaxFps = 1000;
// --beat-seconds S is for tests (a shorter beat plays faster), so neither the usage
// line nor --help shows it to players.
constexpr double kMinBeat = 0.05;
constexpr double kMaxBeat = 10.0;

// A whole number of frames per second from 0 (no limit) to kMaxFps, or nothing.
bool ParseFps(const char* text, unsigned& fps) {
  if (!text || *text < '0' || *text > '9') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (errno != 0 || *end != '\0' || value > kMaxFps) return false;
  fps = static_cast<unsigned>(value);
  return true;
}

// Seconds from kMinBeat to kMaxBeat, written as a plain decimal number, or nothing.
bool ParseBeat(const char* text, float& seconds) {
  if (!text || *text < '0' || *text > '9') return false;
  if (text[std::strspn(text, "0123456789.")] != '\0') return false;  // no exponent, no hex
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text, &end);
  if (errno != 0 || *end != '\0' || value < kMinBeat || value > kMaxBeat) return false;
  seconds = static_cast<float>(value);
  return true;
}

void PrintHelp(std::ostream& out) {
  out << kUsage << "\n"
      << "  --no-error-panel  do not draw script faults over the game (standard error still "
         "has them)\n"
      << "  --check [DIR]     build every script of DIR (default: here) and its levels, run "
         "nothing;\n"
      << "                    print FILE:LINE:COL: error: ... per problem; exit 1 on errors\n"
      << "  --api             print the script interface as declarations (as.predefined)\n"
      << "  --api-docs        print the script interface reference (docs/api.md)\n"
      << "  --fps N           hold the game to at most N frames a second (1 to 1000), or 0 "
         "for no limit;\n"
      << "                    by default it keeps to the display's vertical sync, at most "
         "60 a second\n"
      << "  --help            print this and exit\n";
}

// The tools: no window, no sound, nothing of the game run.
int RunTool(const std::string& tool, const std::string& dir) {
  if (tool == "--check") return CheckGameFolder(dir, Log::Out(), Log::Err());
  ScriptInterface api;
  if (tool == "--api")
    WritePredefined(Log::Out(), api.Listing(), api.Hooks());
  else
    WriteApiDocs(Log::Out(), api.Listing(), api.Hooks());
  Log::Out().flush();
  return Log::Out() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool errorPanel = true;
  std::string tool;
  std::string dir = ".";
  std::optional<unsigned> fps;  // unset: the window paces itself
  float beat = 1.0f;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-error-panel") == 0) {
      errorPanel = false;
    } else if (std::strcmp(argv[i], "--fps") == 0) {
      const char* value = i + 1 < argc ? argv[++i] : nullptr;
      unsigned asked = 0;
      if (!ParseFps(value, asked)) {
        Log::Err() << "kestrunel: --fps takes a whole number of frames a second from 0 to "
                   << kMaxFps << (value ? std::string(", not '") + value + "'" : std::string())
                   << "\n"
                   << kUsage << std::endl;
        return 2;
      }
      fps = asked;
    } else if (std::strcmp(argv[i], "--beat-seconds") == 0) {
      const char* value = i + 1 < argc ? argv[++i] : nullptr;
      if (!ParseBeat(value, beat)) {
        Log::Err() << "kestrunel: --beat-seconds (for tests) takes seconds from " << kMinBeat
                   << " to " << kMaxBeat
                   << (value ? std::string(", not '") + value + "'" : std::string()) << "\n"
                   << kUsage << std::endl;
        return 2;
      }
    } else if (std::strcmp(argv[i], "--help") == 0) {
      PrintHelp(Log::Out());
      return 0;
    } else if (tool.empty() && std::strcmp(argv[i], "--check") == 0) {
      tool = argv[i];
      if (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) dir = argv[++i];
    } else if (tool.empty() &&
               (std::strcmp(argv[i], "--api") == 0 || std::strcmp(argv[i], "--api-docs") == 0)) {
      tool = argv[i];
    } else {
      Log::Err() << kUsage << std::endl;
      return 2;
    }
  }

  std::setlocale(LC_ALL, "");
  try {
    if (!tool.empty()) return RunTool(tool, dir);
    Application app;
    app.SetErrorPanel(errorPanel);
    app.SetFrameLimit(fps);
    app.SetBeatPeriod(beat);
    app.Init();
    app.Run();
  } catch (const std::exception& e) {
    // The application is destroyed by now, exactly as on a normal exit.
    Log::Err() << "kestrunel: " << e.what() << std::endl;
    return 1;
  } catch (...) {
    Log::Err() << "kestrunel: unexpected error" << std::endl;
    return 1;
  }
  return 0;
}
