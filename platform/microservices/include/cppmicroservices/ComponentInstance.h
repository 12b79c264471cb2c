#pragma once
// Declarative-services component instances: what a bundle's NewInstance_
// export creates and the runtime activates, asks for services and deletes.

#include <cppmicroservices/export.h>

#include <memory>
#include <string>
#include <typeinfo>

namespace cppmicroservices {

namespace detail {
/// The readable C++ name of a type ("ns::Type"), by which services are named.
PLATFORM_MICROSERVICES_API std::string DemangledName(const std::type_info& type);
}  // namespace detail

/// The name under which a service interface is provided and asked for.
template <class Interface>
std::string InterfaceName() {
  return detail::DemangledName(typeid(Interface));
}

namespace service {
namespace component {

/// A component as the runtime sees it, whatever its implementation class.
class PLATFORM_MICROSERVICES_API ComponentInstance {
 public:
  ComponentInstance();
  virtual ~ComponentInstance();
  ComponentInstance(const ComponentInstance&) = delete;
  ComponentInstance& operator=(const ComponentInstance&) = delete;

  /// Creates the implementation object; the runtime calls it once the component is satisfied.
  virtual void Activate() = 0;
  /// Lets go of the implementation object; it lives on while a service user still holds it.
  virtual void Deactivate() = 0;
  /// The implementation as the named interface, or null when inactive or not provided.
  virtual std::shared_ptr<void> GetInterface(const std::string& interfaceName) const = 0;
};

namespace detail {

/// A component whose implementation class `Impl` provides each of `Interfaces`
/// and needs no service references.
template <class Impl, class... Interfaces>
class ComponentInstanceImpl final : public ComponentInstance {
 public:
  ComponentInstanceImpl() = default;

  void Activate() override { impl_ = std::make_shared<Impl>(); }

  void Deactivate() override { impl_.reset(); }

  std::shared_ptr<void> GetInterface(const std::string& interfaceName) const override {
    std::shared_ptr<void> found;
    (void)(... || ((found = AsInterface<Interfaces>(interfaceName)) != nullptr));
    return found;
  }

 private:
  // Each interface is a base of Impl; its service points at that base.
  template <class Interface>
  std::shared_ptr<void> AsInterface(const std::string& interfaceName) const {
    if (!impl_ || InterfaceName<Interface>() != interfaceName) return nullptr;
    return std::static_pointer_cast<Interface>(impl_);
  }
  std::shared_ptr<Impl> impl_;
};

}  // namespace detail
}  // namespace component
}  // namespace service
}  // namespace cppmicroservices
