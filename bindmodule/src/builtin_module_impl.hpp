#pragma once

#include <modreg/IBuiltinModule.hpp>

#include <string>

namespace Orvane {
namespace builtin {
namespace _modelbind_builtinimpl_ {

/// The builtin module "modelbind": brings modelbind's package up and down
/// for the registry. It registers no entries, so every lookup answers null.
class IBuiltinModuleImpl final : public IBuiltinModule {
 public:
  IBuiltinModuleImpl() = default;
  ~IBuiltinModuleImpl() override;

  /// Registers the package "tavimport" through modelbind's entry point.
  void initialize() override;
  /// Calls modelbind's closing entry point.
  void terminate() override;
  /// The entry under the UTF-16 name, or null (also for a null name).
  void* lookupEntry(const char16_t* name) override;
  /// The entry under the name, or null.
  void* lookupEntry(const std::string& name) override;
};

}  // namespace _modelbind_builtinimpl_
}  // namespace builtin
}  // namespace Orvane
