#pragma once
// The context through which a bundle reaches the service framework. The
// framework owns it and hands a bundle a pointer to it when the bundle is
// started; the bundle only keeps that pointer.

#include <cppmicroservices/export.h>

#include <string>

namespace cppmicroservices {

/// One started bundle's view of the framework.
class PLATFORM_MICROSERVICES_API BundleContext {
 public:
  BundleContext(std::string symbolicName, std::string location);
  virtual ~BundleContext();
  BundleContext(const BundleContext&) = delete;
  BundleContext& operator=(const BundleContext&) = delete;

  /// The bundle's symbolic name, as its manifest gives it.
  const std::string& GetSymbolicName() const { return symbolicName_; }
  /// The file the bundle was loaded from.
  const std::string& GetLocation() const { return location_; }

 private:
  std::string symbolicName_;
  std::string location_;
};

}  // namespace cppmicroservices
