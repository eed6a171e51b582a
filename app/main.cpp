// Entry point: start-up, the main loop, and an orderly end when anything fails.

#include <clocale>
#include <exception>
#include <iostream>

#include "app/Application.h"

int main() {
  std::setlocale(LC_ALL, "");
  try {
    Application app;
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
