#include <gtest/gtest.h>

#include <SFML/Graphics/Font.hpp>
#include <memory>

#include "resources/ResourceManager.h"
#include "script_api/ResourcesPreserver.h"

namespace {

// A handle is saved by copying (the copy holds its own count until it is
// cleaned up) and put back by assignment.
TEST(ResourceHandlePreserver, CopiesOutAndAssignsBack) {
  ResourceManager manager;
  auto font = manager.GetFont(CONTENT_DIR "/FiraSans-Regular.otf");
  ReloadTracker::PreserverFactory make = ResourceHandlePreserver();
  std::unique_ptr<AngelScript::CUserType> preserver(make());

  AngelScript::CSerializedValue record;
  preserver->Store(&record, &font);
  EXPECT_EQ(manager.UseCount(font.get()), 2);

  ResourceManager::res_ptr<sf::Font> restored;
  preserver->Restore(&record, &restored);
  EXPECT_EQ(restored.get(), font.get());
  EXPECT_EQ(manager.UseCount(font.get()), 3);

  preserver->CleanupUserData(&record);
  EXPECT_EQ(record.GetUserData(), nullptr);
  EXPECT_EQ(manager.UseCount(font.get()), 2);

  // An empty handle is saved as empty and empties the target.
  ResourceManager::res_ptr<sf::Font> empty;
  AngelScript::CSerializedValue emptyRecord;
  preserver->Store(&emptyRecord, &empty);
  ResourceManager::res_ptr<sf::Font> target = font;
  preserver->Restore(&emptyRecord, &target);
  preserver->CleanupUserData(&emptyRecord);
  EXPECT_EQ(target.get(), nullptr);
  EXPECT_EQ(manager.UseCount(font.get()), 2);
}

}  // namespace
