/*
 * Checks when a service registry builds and destroys its services, which of them it owns, and what
 * lookups give back. Services log their construction and destruction to one shared list, which the
 * fixture empties before each test, so lifetimes can be compared as text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/ServiceRegistry.h"

namespace {

std::vector<std::string> events;

// Each N is a distinct type, hence a separate typeid key.
template <int N>
struct Service {
  Service() { events.push_back("create " + std::to_string(N)); }
  ~Service() { events.push_back("destroy " + std::to_string(N)); }
  int value = N;
};

class ServiceRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { events.clear(); }
};

TEST_F(ServiceRegistryTest, CreatesAndDestroysInTheFixedOrderNotRegistrationOrder) {
  {
    // The inner scope ends the registry first, so the destroy entries are logged before the
    // comparison.
    ServiceRegistry registry;
    registry.SetOrder({typeid(Service<2>), typeid(Service<1>)});
    registry.Register<Service<3>>();
    registry.Register<Service<1>>();
    registry.Register<Service<2>>();
    EXPECT_TRUE(events.empty()) << "registration only records how to make a service";
    registry.StartServices();
  }
  // 2 and 1 lead because SetOrder lists them; 3 is unlisted and follows, though registered first.
  // Destruction repeats the creation order instead of reversing it.
  const std::vector<std::string> expected = {"create 2",  "create 1",  "create 3",
                                             "destroy 2", "destroy 1", "destroy 3"};
  EXPECT_EQ(events, expected);
}

TEST_F(ServiceRegistryTest, GetBeforeStartIsNullAndInstancesAreNotOwned) {
  Service<7>* given = new Service<7>();
  {
    ServiceRegistry registry;
    registry.Register<Service<1>>();
    registry.RegisterInstance(given);
    EXPECT_EQ(registry.Get<Service<1>>(), nullptr);
    EXPECT_EQ(registry.Get<Service<7>>(), given);
    registry.StartServices();
    EXPECT_EQ(registry.Get<Service<7>>(), given);
    EXPECT_EQ(registry.Get<Service<1>>()->value, 1);
  }
  // The instance handed in outlives the registry and stays the caller's to delete.
  EXPECT_EQ(events.back(), "destroy 1");
  delete given;
}

TEST_F(ServiceRegistryTest, SecondRegistrationKeepsTheFirstInstance) {
  ServiceRegistry registry;
  registry.Register<Service<1>>();
  registry.StartServices();
  Service<1>* first = registry.Get<Service<1>>();
  // Neither a repeated Register nor a RegisterInstance may replace the running service.
  registry.Register<Service<1>>();
  Service<1> other;
  registry.RegisterInstance(&other);
  EXPECT_EQ(registry.Get<Service<1>>(), first);
}

TEST_F(ServiceRegistryTest, RegisterAfterStartCreatesAtOnce) {
  ServiceRegistry registry;
  registry.StartServices();
  registry.Register<Service<4>>();
  ASSERT_NE(registry.Get<Service<4>>(), nullptr);
  EXPECT_EQ(events, std::vector<std::string>{"create 4"});
}

TEST_F(ServiceRegistryTest, UnknownTypeThrowsOutOfRange) {
  ServiceRegistry registry;
  try {
    registry.Get<Service<9>>();
    FAIL() << "expected std::out_of_range";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "invalid unordered_map<K, T> key");
  }
}

}  // namespace
