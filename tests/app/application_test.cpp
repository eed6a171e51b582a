#include "app/Application.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <cstdlib>
#include <cstring>
#include <typeindex>
#include <vector>

#include "resources/ResourceManager.h"
#include "script/host/ScriptManager.h"
#include "watch/FileWatcher.h"

namespace {

TEST(Application, RegistersServicesWithoutCreatingThem) {
  testing::internal::CaptureStdout();
  Application app;
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(app.Get<ScriptManager>(), nullptr);
  EXPECT_EQ(app.Get<ResourceManager>(), nullptr);
  EXPECT_EQ(app.Get<Application>(), &app);
  EXPECT_THROW(app.Get<int>(), std::out_of_range);
}

TEST(Application, IteratesServicesInTheFixedOrder) {
  testing::internal::CaptureStdout();
  Application app;
  testing::internal::GetCapturedStdout();
  const std::vector<std::type_index> expected = {typeid(ScriptManager), typeid(sf::RenderWindow),
                                                 typeid(Application),   typeid(sf::Font),
                                                 typeid(FileWatcher),   typeid(ResourceManager)};
  EXPECT_EQ(app.Services().IterationOrder(), expected);
  app.StartServices();
  EXPECT_NE(app.Get<ScriptManager>(), nullptr);
  EXPECT_FALSE(app.Get<sf::RenderWindow>()->isOpen());
}

// A frame's block of the graphics driver (about 2 MB) comes from the heap and stays
// there once freed, so the next frame does not fault its pages in again; a block of
// 8 MB still comes from the system and goes back to it. By default the first would be
// mapped from the system and given back on every free.
TEST(Application, KeepsAFrameSizedBlockInTheHeapAndGivesALargeOneBack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator stands in for the system's";
#endif
  KeepFrameMemory();
  for (const std::size_t size : {std::size_t{2} << 20, std::size_t{8} << 20}) {
    SCOPED_TRACE(size);
    const bool kept = size < (std::size_t{4} << 20);
    const struct mallinfo2 before = mallinfo2();
    void* block = std::malloc(size);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, size);
    const struct mallinfo2 held = mallinfo2();
    EXPECT_EQ(held.hblkhd > before.hblkhd, !kept) << "mapped from the system";
    std::free(block);
    const struct mallinfo2 after = mallinfo2();
    EXPECT_EQ(after.hblkhd, before.hblkhd);
    if (kept) {
      EXPECT_GE(after.arena, held.arena) << "the heap was not cut back";
    }
  }
}

}  // namespace
