#pragma once
// modreg, Calvora's builtin-module registry: the service interface through
// which the registry brings a builtin module up and down and asks it for
// entries. A module's bundle provides it as a declarative-services component.

#include <string>

#include "calvora/api.hpp"

namespace Orvane {
namespace builtin {

/// A builtin module as the registry drives it.
class CALVORA_API IBuiltinModule {
 public:
  IBuiltinModule();
  virtual ~IBuiltinModule();
  IBuiltinModule(const IBuiltinModule&) = delete;
  IBuiltinModule& operator=(const IBuiltinModule&) = delete;

  /// Brings the module up: its packages become known to the host.
  virtual void initialize() = 0;
  /// Takes the module down again.
  virtual void terminate() = 0;
  /// The entry registered under the NUL-terminated UTF-16 name, or null.
  virtual void* lookupEntry(const char16_t* name) = 0;
  /// The entry registered under the name, or null.
  virtual void* lookupEntry(const std::string& name) = 0;
};

}  // namespace builtin
}  // namespace Orvane
