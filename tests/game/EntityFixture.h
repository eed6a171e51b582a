#pragma once
// A level current for scripts (engine user data kLevel), on a board of 4 x 4 cells of 32
// units with a wall at (2, 1), and the shared class in every module built. Scripts can
// call "int EntitiesInLevel()".

#include <angelscript.h>

#include <string>

#include "game/Entity.h"
#include "game/EntityApi.h"
#include "game/Level.h"
#include "game/UserData.h"
#include "tests/game/GameFixture.h"
#include "tests/game/LevelWriter.h"

using namespace AngelScript;  // the library's macros name its functions unqualified

inline int EntitiesInLevel() {
  AngelScript::asIScriptContext* context = AngelScript::asGetActiveContext();
  const Level* level = user_data::Get<user_data::kLevel>(context->GetEngine());
  return level ? static_cast<int>(level->Entities().size()) : -1;
}

class EntityTest : public ::testing::Test {
 protected:
  EntityTest()
      : game([](ScriptManager& scripts) {
          scripts.AddExtension("Test level", [](AngelScript::asIScriptEngine* e) {
            e->RegisterGlobalFunction("int EntitiesInLevel()", asFUNCTION(EntitiesInLevel),
                                      AngelScript::asCALL_CDECL);
          });
        }) {
    game.Scripts().Modules().SetPreBuildCallback(&AddScriptEntitySection);
    LevelWriter board;
    board.Board(4, 4);
    board.walls = {0, 0b0100, 0, 0};
    game.LoadLevel(level, board.Bytes());
    user_data::Set<user_data::kLevel>(game.Engine(), &level);
  }
  ~EntityTest() override { user_data::Set<user_data::kLevel>(game.Engine(), nullptr); }

  bool Load(const std::string& text, const std::string& name = "ent.as") {
    module = name;
    return game.LoadScript(name, text);
  }
  AngelScript::asIScriptModule* Module() {
    return game.Engine()->GetModule(module.c_str(), AngelScript::asGM_ONLY_IF_EXISTS);
  }
  bool Run(const std::string& declaration) {
    return RunFunction(Module(), declaration, &exception);
  }
  // The object held by a global handle of the module.
  AngelScript::asIScriptObject* Global(const std::string& name) {
    AngelScript::asIScriptModule* m = Module();
    const int index = m ? m->GetGlobalVarIndexByName(name.c_str()) : -1;
    if (index < 0) return nullptr;
    return *static_cast<AngelScript::asIScriptObject**>(m->GetAddressOfGlobalVar(index));
  }
  Entity* Only() { return level.Entities().size() == 1 ? level.Entities()[0] : nullptr; }

  GameApp game;
  Level level;  // ends its entities before the engine goes
  std::string module;
  std::string exception;
};
