#pragma once
// A render texture that scripts draw on through sf::Renderer, and a script host with
// the standard extensions and the graphics groups of the binding table (up to "Text").
// Needs a display (the suite runs under Xvfb).

#include <angelscript.h>
#include <gtest/gtest.h>
#include <scripthelper.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <string>

#include "script_api/BindingTable.h"
#include "script_api/Render.h"
#include "script_api/UserData.h"
#include "support/ScriptHarness.h"

// After the standard extensions (already in `h`): the graphics groups of the binding table
// up to "Text" with their preservers, and the exception routines.
inline void AddGraphicsGroups(ScriptHarness& h) {
  for (const BindingTableRow& row : BindingTable()) {
    h.scripts.AddExtension(row.name, row.registration);
    if (row.preserverFactory) h.scripts.Tracker().AddPreservedType(row.name, row.preserverFactory);
    if (std::string(row.name) == "Text") break;
  }
  h.scripts.AddExtension("Exceptions", AngelScript::RegisterExceptionRoutines);
}

class DrawingTest : public ::testing::Test {
 protected:
  static constexpr unsigned kSize = 64;

  DrawingTest() { AddGraphicsGroups(h); }

  void SetUp() override {
    ASSERT_TRUE(target.create(kSize, kSize));
    target.clear(sf::Color::Black);
    h.Init();
    h.ClearOutput();
  }

  // Loads the script and runs its "void Paint(sf::Renderer@)" on the target, with
  // `states` attached to the call as a script entity's draw does (none when null).
  bool Paint(const std::string& script, const sf::RenderStates* states = nullptr) {
    if (!h.Load(script)) {
      exception = "build failed: " + h.Err();
      return false;
    }
    AngelScript::asIScriptFunction* paint =
        h.Module()->GetFunctionByDecl("void Paint(sf::Renderer@)");
    if (!paint) {
      exception = "no Paint";
      return false;
    }
    AngelScript::asIScriptContext* context = h.Engine()->RequestContext();
    context->Prepare(paint);
    context->SetArgObject(0, static_cast<sf::RenderTarget*>(&target));
    user_data::Set<user_data::kRenderStates>(context, states);
    const int result = context->Execute();
    exception = result == AngelScript::asEXECUTION_EXCEPTION ? context->GetExceptionString() : "";
    // Contexts are pooled: the states must not reach the next call.
    user_data::Set<user_data::kRenderStates>(context, nullptr);
    h.Engine()->ReturnContext(context);
    return result == AngelScript::asEXECUTION_FINISHED;
  }

  sf::Image Pixels() {
    target.display();
    return target.getTexture().copyToImage();
  }

  static bool Is(const sf::Image& image, unsigned x, unsigned y, sf::Color color) {
    return image.getPixel(x, y) == color;
  }

  ScriptHarness h;
  sf::RenderTexture target;
  std::string exception;
};
