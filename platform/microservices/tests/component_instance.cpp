/*
 * Tests ComponentInstanceImpl against an implementation with two interface bases: interface names,
 * interfaces given only between Activate and Deactivate, pointers adjusted to each base, and the
 * implementation's lifetime. liveImpls counts live Both objects across all tests, so each test
 * must leave it back at zero.
 */
#include <cppmicroservices/BundleContext.h>
#include <cppmicroservices/ComponentInstance.h>

#include <gtest/gtest.h>

namespace {

struct First {
  virtual ~First() = default;
  int first = 1;
};
struct Second {
  virtual ~Second() = default;
  int second = 2;
};
struct Unprovided {
  virtual ~Unprovided() = default;
};

int liveImpls = 0;

struct Both final : First, Second {
  Both() { ++liveImpls; }
  ~Both() override { --liveImpls; }
};

using BothComponent = cppmicroservices::service::component::detail::ComponentInstanceImpl<Both, First, Second>;

TEST(ComponentInstance, InterfacesAreNamedByTheirQualifiedTypeNames) {
  EXPECT_EQ(cppmicroservices::InterfaceName<First>(), "(anonymous namespace)::First");
  EXPECT_EQ(cppmicroservices::InterfaceName<cppmicroservices::BundleContext>(),
            "cppmicroservices::BundleContext");
}

TEST(ComponentInstance, ProvidesEachInterfaceAsItsBaseOnlyWhileActive) {
  BothComponent component;
  const std::string first = cppmicroservices::InterfaceName<First>();
  const std::string second = cppmicroservices::InterfaceName<Second>();
  EXPECT_EQ(component.GetInterface(first), nullptr);
  // No implementation exists before Activate; the component creates it there.
  EXPECT_EQ(liveImpls, 0);

  component.Activate();
  ASSERT_EQ(liveImpls, 1);
  auto asFirst = std::static_pointer_cast<First>(component.GetInterface(first));
  auto asSecond = std::static_pointer_cast<Second>(component.GetInterface(second));
  ASSERT_NE(asFirst, nullptr);
  ASSERT_NE(asSecond, nullptr);
  // The second base sits at an offset: the service must point at it, not at the object.
  EXPECT_EQ(asFirst->first, 1);
  EXPECT_EQ(asSecond->second, 2);
  // Both services reach one and the same Both object.
  EXPECT_EQ(dynamic_cast<Both*>(asSecond.get()), dynamic_cast<Both*>(asFirst.get()));
  EXPECT_EQ(component.GetInterface(cppmicroservices::InterfaceName<Unprovided>()), nullptr);
  // An empty name matches no interface.
  EXPECT_EQ(component.GetInterface(""), nullptr);

  // Only asSecond stays held across Deactivate, to show a held service outliving deactivation.
  asFirst.reset();
  component.Deactivate();
  EXPECT_EQ(component.GetInterface(second), nullptr);
  EXPECT_EQ(liveImpls, 1) << "a held service keeps its implementation";
  asSecond.reset();
  EXPECT_EQ(liveImpls, 0);
}

TEST(ComponentInstance, DeletingThroughTheBaseReleasesTheImplementation) {
  std::unique_ptr<cppmicroservices::service::component::ComponentInstance> component(new BothComponent);
  component->Activate();
  // Deleting the active component through its base pointer must destroy the implementation; the
  // counter returning to zero shows it.
  component.reset();
  EXPECT_EQ(liveImpls, 0);
}

}  // namespace
