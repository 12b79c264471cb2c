// The three entry points through which the service framework starts the
// bundle and its declarative-services runtime creates and deletes the
// component. They are C functions the framework finds by name, so nothing
// may escape them.
#include "builtin_module_impl.hpp"

#include <cppmicroservices/BundleContext.h>
#include <cppmicroservices/ComponentInstance.h>

#include <atomic>
#include <new>

#define BINDMODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using cppmicroservices::service::component::ComponentInstance;
using Orvane::builtin::IBuiltinModule;
using Orvane::builtin::_modelbind_builtinimpl_::IBuiltinModuleImpl;

using BuiltinModuleComponent =
    cppmicroservices::service::component::detail::ComponentInstanceImpl<IBuiltinModuleImpl, IBuiltinModule>;

/// The framework's context for this bundle; null until the bundle is started.
std::atomic<cppmicroservices::BundleContext*> bundleContext{nullptr};

}  // namespace

BINDMODULE_EXPORT ComponentInstance* NewInstance_Orvane_builtin__modelbind_builtinimpl__IBuiltinModuleImpl() noexcept {
  try {
    return new (std::nothrow) BuiltinModuleComponent();
  } catch (...) {
    return nullptr;
  }
}

BINDMODULE_EXPORT void DeleteInstance_Orvane_builtin__modelbind_builtinimpl__IBuiltinModuleImpl(
    ComponentInstance* instance) noexcept {
  delete instance;
}

BINDMODULE_EXPORT void _us_set_bundle_context_instance_com_orvane_modelbind_builtinimpl(
    cppmicroservices::BundleContext* context) noexcept {
  bundleContext.exchange(context);
}
