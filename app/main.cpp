// Entry point: the command line, start-up, the main loop, and an orderly end when
// anything fails.

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "app/Application.h"

namespace {

constexpr const char* kUsage = "usage: kestrunel [--no-error-panel] [--fps N] [--help]";
constexpr unsigned long kMaxFps = 1000;

// A whole number of frames per second from 1 to kMaxFps, or nothing.
bool ParseFps(const char* text, unsigned& fps) {
  if (!text || *text < '0' || *text > '9') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (errno != 0 || *end != '\0' || value < 1 || value > kMaxFps) return false;
  fps = static_cast<unsigned>(value);
  return true;
}

void PrintHelp(std::ostream& out) {
  out << kUsage << "\n"
      << "  --no-error-panel  do not draw script faults over the game (standard error still "
         "has them)\n"
      << "  --fps N           hold the game to at most N frames a second (1 to 1000; by "
         "default it never waits)\n"
      << "  --help            print this and exit\n";
}

}  // namespace

int main(int argc, char** argv) {
  bool errorPanel = true;
  unsigned fps = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-error-panel") == 0) {
      errorPanel = false;
    } else if (std::strcmp(argv[i], "--fps") == 0) {
      const char* value = i + 1 < argc ? argv[++i] : nullptr;
      if (!ParseFps(value, fps)) {
        std::cerr << "kestrunel: --fps takes a whole number of frames a second from 1 to "
                  << kMaxFps << (value ? std::string(", not '") + value + "'" : std::string())
                  << "\n"
                  << kUsage << std::endl;
        return 2;
      }
    } else if (std::strcmp(argv[i], "--help") == 0) {
      PrintHelp(std::cout);
      return 0;
    } else {
      std::cerr << kUsage << std::endl;
      return 2;
    }
  }

  std::setlocale(LC_ALL, "");
  try {
    Application app;
    app.SetErrorPanel(errorPanel);
    app.SetFrameLimit(fps);
    app.Init();
    app.Run();
  } catch (const std::exception& e) {
    // The application is destroyed by now, exactly as on a normal exit.
    std::cerr << "kestrunel: " << e.what() << std::endl;
    return 1;
  } catch (...) {
    std::cerr << "kestrunel: unexpected error" << std::endl;
    return 1;
  }
  return 0;
}
