#include "app/Application.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <typeindex>
#include <vector>

#include "base/Log.h"
#include "resources/ResourceManager.h"
#include "script/calls/FaultLog.h"
#include "script/host/ScriptManager.h"
#include "watch/FileWatcher.h"
#include "watch/TempDir.h"

namespace {

TEST(Application, RegistersServicesWithoutCreatingThem) {
  LogCapture quiet;
  Application app;
  EXPECT_EQ(app.Get<ScriptManager>(), nullptr);
  EXPECT_EQ(app.Get<ResourceManager>(), nullptr);
  EXPECT_EQ(app.Get<Application>(), &app);
  EXPECT_THROW(app.Get<int>(), std::out_of_range);
}

TEST(Application, IteratesServicesInTheFixedOrder) {
  LogCapture quiet;
  Application app;
  const std::vector<std::type_index> expected = {typeid(ScriptManager), typeid(sf::RenderWindow),
                                                 typeid(Application),   typeid(sf::Font),
                                                 typeid(FileWatcher),   typeid(ResourceManager)};
  EXPECT_EQ(app.Services().IterationOrder(), expected);
  app.StartServices();
  EXPECT_NE(app.Get<ScriptManager>(), nullptr);
  EXPECT_FALSE(app.Get<sf::RenderWindow>()->isOpen());
}

// The application connects its fault log as the route of problems while it runs: the
// saved data's trouble reaches the panel as well as standard error, once, and after the
// application has gone it reaches standard error alone.
TEST(Application, ProblemsOfTheSavedDataReachThePanelWhileItRuns) {
  TempDir dir;
  dir.Write("save.json", "[1]");
  const char* was = std::getenv("KESTRUNEL_DATA_DIR");
  const std::string kept = was ? was : "";
  setenv("KESTRUNEL_DATA_DIR", dir.path.c_str(), 1);
  LogCapture capture;
  {
    Application app;
    app.Init();
    const std::vector<FaultLog::Fault>& faults = app.Get<ScriptManager>()->Faults().Faults();
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].kind, FaultLog::Fault::Kind::kProblem);
    EXPECT_NE(faults[0].message.find("is damaged"), std::string::npos) << faults[0].message;
  }
  if (was)
    setenv("KESTRUNEL_DATA_DIR", kept.c_str(), 1);
  else
    unsetenv("KESTRUNEL_DATA_DIR");
  EXPECT_EQ(Log::Route(nullptr), nullptr);
  const std::string err = capture.Err();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("is damaged"), std::string::npos) << err;
  EXPECT_NE(capture.Out().find("Init took "), std::string::npos) << capture.Out();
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
