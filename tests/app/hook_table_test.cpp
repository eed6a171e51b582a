// The hook table of the scripting guide is the hooks the game declares: the same names
// with the same signatures, nothing more and nothing missing.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "app/ApplicationHooks.h"
#include "game/GameHooks.h"

namespace {

std::map<std::string, std::string> DocumentedHooks() {
  std::ifstream in(std::string(TEST_SOURCE_DIR) + "/../docs/scripting.md");
  std::map<std::string, std::string> hooks;
  const std::regex row(R"(^\| `([A-Za-z.]+)` \| `(void f\(.*\))` \|)");
  std::string line;
  std::smatch match;
  while (std::getline(in, line))
    if (std::regex_search(line, match, row)) hooks[match[1]] = match[2];
  return hooks;
}

}  // namespace

TEST(HookTable, GuideListsEveryDeclaredHookWithItsSignature) {
  std::map<std::string, std::string> declared;
  for (const HookInfo& hook : kApplicationHooks) declared[hook.name] = hook.declaration;
  for (const HookInfo& hook : {HookInfo(kOnCommand), HookInfo(kOnLevelEnd)})
    declared[hook.name] = hook.declaration;
  EXPECT_EQ(DocumentedHooks(), declared);
}
