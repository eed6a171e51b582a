/*
 * Checks that a new Application knows its services before they exist, and that it lists them in a
 * fixed order that StartServices then fills. Output is captured around the constructor so that its
 * lines stay out of the test log.
 */
#include "app/Application.h"

#include <gtest/gtest.h>

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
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
  // An unregistered type throws, unlike a registered service that is not started yet, which gives
  // null.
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
  // The window object exists now but no window is open.
  EXPECT_FALSE(app.Get<sf::RenderWindow>()->isOpen());
}

}  // namespace
