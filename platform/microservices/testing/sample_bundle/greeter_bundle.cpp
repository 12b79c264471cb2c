// A bundle of one component, sample::GreeterImpl providing sample::IGreeter,
// built the way product bundles are, so the loader and the resource reader
// are tested without any product code. Two extra exports let tests see the
// bundle context it was given and how many implementations are alive.
#include "greeter.hpp"

#include <cppmicroservices/BundleContext.h>
#include <cppmicroservices/ComponentInstance.h>

#include <atomic>
#include <new>

#define SAMPLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace sample {
namespace {

std::atomic<cppmicroservices::BundleContext*> bundleContext{nullptr};
std::atomic<int> liveGreeters{0};

class GreeterImpl final : public IGreeter {
 public:
  GreeterImpl() { ++liveGreeters; }
  ~GreeterImpl() override { --liveGreeters; }
  std::string greet() const override { return "hello"; }
};

using Component = cppmicroservices::service::component::detail::ComponentInstanceImpl<GreeterImpl, IGreeter>;

}  // namespace
}  // namespace sample

using cppmicroservices::service::component::ComponentInstance;

SAMPLE_EXPORT ComponentInstance* NewInstance_sample_GreeterImpl() noexcept {
  return new (std::nothrow) sample::Component();
}

SAMPLE_EXPORT void DeleteInstance_sample_GreeterImpl(ComponentInstance* instance) noexcept { delete instance; }

SAMPLE_EXPORT void _us_set_bundle_context_instance_sample_greeter(cppmicroservices::BundleContext* context) noexcept {
  sample::bundleContext.exchange(context);
}

SAMPLE_EXPORT cppmicroservices::BundleContext* sample_bundle_context() noexcept { return sample::bundleContext; }

SAMPLE_EXPORT int sample_live_greeters() noexcept { return sample::liveGreeters; }
