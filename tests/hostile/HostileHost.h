#pragma once
// A host with the game's script interface running one hostile script, "hostile.as", for
// fixtures that break it and then look at what is left.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/ScriptHarness.h"

namespace hostile {

class HostileHost {
 protected:
  HostileHost() : h(ScriptHarness::Api::Game) {}

  bool Load(const std::string& text) { return h.Load(text, "hostile.as"); }
  int Global(const char* name) {
    const int* value = h.Global<int>(name);
    return value ? *value : -1;
  }
  // Runs a function that must finish, and returns what it printed.
  std::string Finished(const std::string& declaration) {
    h.ClearOutput();
    EXPECT_TRUE(h.Run(declaration)) << declaration << ": " << h.exception;
    return h.Out();
  }
  void Type() { h.scripts.Hooks().CallByName("Text.Entered", std::uint32_t(48)); }

  ScriptHarness h;
};

}  // namespace hostile
