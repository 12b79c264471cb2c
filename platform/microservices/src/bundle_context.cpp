/*
 * Constructs a bundle context that keeps the symbolic name and location it was given; destruction
 * does nothing more.
 */
#include <cppmicroservices/BundleContext.h>

#include <utility>

namespace cppmicroservices {

BundleContext::BundleContext(std::string symbolicName, std::string location)
    : symbolicName_(std::move(symbolicName)), location_(std::move(location)) {}

BundleContext::~BundleContext() = default;

}  // namespace cppmicroservices
