/*
 * Forwards initialize, terminate and both forms of lookupEntry to the builtin module it shares,
 * journaling each call before making it and each lookup together with its result.
 */
#include <modreg_testing/driver.hpp>

#include <stdexcept>

namespace modreg_testing {

namespace {

/// The name for the journal; non-ASCII units show as '?'.
std::string printable(const char16_t* name) {
  // Example: the UTF-16 name "ab" followed by U+00E9 is written as u"ab?"; a null name is written
  // u(null).
  if (!name) return "u(null)";
  std::string text = "u\"";
  for (; *name; ++name) text += *name < 0x80 ? static_cast<char>(*name) : '?';
  return text + "\"";
}

}  // namespace

ModuleDriver::ModuleDriver(std::shared_ptr<Orvane::builtin::IBuiltinModule> module) : module_(std::move(module)) {
  if (!module_) throw std::invalid_argument("no builtin module to drive");
}

Orvane::builtin::IBuiltinModule& ModuleDriver::module() const {
  // After release, every forwarding call throws logic_error instead of dereferencing null.
  if (!module_) throw std::logic_error("the builtin module was released");
  return *module_;
}

void ModuleDriver::initialize() {
  // Journaled before the call, so the entry appears even if the module throws.
  journal_.push_back("initialize");
  module().initialize();
}

void ModuleDriver::terminate() {
  journal_.push_back("terminate");
  module().terminate();
}

void* ModuleDriver::lookupEntry(const char16_t* name) {
  return answered("lookupEntry " + printable(name), module().lookupEntry(name));
}

void* ModuleDriver::lookupEntry(const std::string& name) {
  return answered("lookupEntry \"" + name + "\"", module().lookupEntry(name));
}

void* ModuleDriver::answered(std::string call, void* entry) {
  journal_.push_back(std::move(call) + (entry ? " -> entry" : " -> null"));
  return entry;
}

}  // namespace modreg_testing
