#pragma once
// A script host with the whole game interface, a scratch folder for real resource files, and
// script text in which $NAME stands for the path of file NAME in that folder.

#include <angelscript.h>
#include <gtest/gtest.h>
#include <scripthelper.h>
#include <stdlib.h>

#include <cctype>
#include <string>

#include "support/ScriptHarness.h"
#include "watch/TempDir.h"

class GameScriptTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Sounds need an audio device; the null driver plays without a sound card. An
    // environment that chose its own configuration keeps it.
    setenv("ALSOFT_CONF", TEST_SOURCE_DIR "/alsoft-null.conf", 0);
  }

  GameScriptTest() {
    h.scripts.AddExtension("Test helpers", [](AngelScript::asIScriptEngine* e) {
      // Accessors named get_/set_ without the "property" keyword, as the declarations are.
      e->SetEngineProperty(AngelScript::asEP_PROPERTY_ACCESSOR_MODE, 2);
      // getExceptionInfo(), so scripts can print what they caught.
      AngelScript::RegisterExceptionRoutines(e);
    });
  }

  // The script with every "$name" replaced by the path of `name` in the scratch folder.
  std::string WithPaths(std::string text) const {
    for (std::size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at)) {
      std::size_t end = at + 1;
      while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) ||
                                   text[end] == '.' || text[end] == '_'))
        ++end;
      const std::string path = dir / text.substr(at + 1, end - at - 1);
      text.replace(at, end - at, path);
      at += path.size();
    }
    return text;
  }

  bool Load(const std::string& text, const std::string& name = "test.as") {
    return h.Load(WithPaths(text), name);
  }
  // Runs "void main()" and gives what it printed.
  std::string RunMain() {
    h.ClearOutput();
    if (!h.Run("void main()")) return "exception: " + h.exception;
    return h.Out();
  }

  TempDir dir;
  ScriptHarness h{ScriptHarness::Api::Game};
};
