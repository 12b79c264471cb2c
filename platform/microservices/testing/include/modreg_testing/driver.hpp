#pragma once
// Test-only: the builtin-module registry's side of a module bundle. It takes
// the Orvane::builtin::IBuiltinModule service the loader hands over and calls
// it as the registry does, journaling each call and what it answered.

#include <modreg/IBuiltinModule.hpp>

#include <memory>
#include <string>
#include <vector>

namespace modreg_testing {

/// Drives one builtin module.
///
/// Journal entries: "initialize", "terminate", and for a lookup
/// `lookupEntry u"<name>"` (UTF-16 form, `u(null)` for a null name) or
/// `lookupEntry "<name>"`, followed by " -> null" or " -> entry".
class ModuleDriver {
 public:
  /// Takes a share of the module; throws std::invalid_argument for null.
  explicit ModuleDriver(std::shared_ptr<Orvane::builtin::IBuiltinModule> module);

  void initialize();
  void terminate();
  void* lookupEntry(const char16_t* name);
  void* lookupEntry(const std::string& name);
  /// Lets go of the module, as the registry does before its bundle is unloaded.
  void release() { module_.reset(); }

  const std::vector<std::string>& journal() const { return journal_; }

 private:
  Orvane::builtin::IBuiltinModule& module() const;
  void* answered(std::string call, void* entry);

  std::shared_ptr<Orvane::builtin::IBuiltinModule> module_;
  std::vector<std::string> journal_;
};

}  // namespace modreg_testing
