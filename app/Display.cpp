#include "app/Display.h"

#include <dlfcn.h>

// The X library is loaded for the question only: the window library links it anyway, and
// the game needs no build-time dependency of its own on it.
bool DisplayAvailable() {
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
  if (!x11) return true;
  using Open = void* (*)(const char*);
  using Close = int (*)(void*);
  const auto open = reinterpret_cast<Open>(dlsym(x11, "XOpenDisplay"));
  const auto close = reinterpret_cast<Close>(dlsym(x11, "XCloseDisplay"));
  bool available = true;
  if (open && close) {
    void* display = open(nullptr);
    available = display != nullptr;
    if (display) close(display);
  }
  dlclose(x11);
  return available;
}
