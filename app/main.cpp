// Entry point: the command line, start-up, the main loop, and an orderly end when
// anything fails.

#include <clocale>
#include <cstring>
#include <exception>
#include <iostream>

#include "app/Application.h"

namespace {

constexpr const char* kUsage = "usage: kestrunel [--no-error-panel] [--help]";

void PrintHelp(std::ostream& out) {
  out << kUsage << "\n"
      << "  --no-error-panel  do not draw script faults over the game (standard error still "
         "has them)\n"
      << "  --help            print this and exit\n";
}

}  // namespace

int main(int argc, char** argv) {
  bool errorPanel = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-error-panel") == 0) {
      errorPanel = false;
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
