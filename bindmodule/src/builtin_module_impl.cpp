#include "builtin_module_impl.hpp"

#include <unordered_map>

#include "modelbind/tavim.hpp"

namespace Orvane {
namespace builtin {
namespace _modelbind_builtinimpl_ {

namespace {

// Made on first use, thread-safely, and destroyed at exit. Nothing fills
// them: the module registers no functions.
std::unordered_map<std::u16string, void*>& wideEntries() {
  static std::unordered_map<std::u16string, void*> entries;
  return entries;
}

std::unordered_map<std::string, void*>& entries() {
  static std::unordered_map<std::string, void*> entries;
  return entries;
}

template <class Table, class Name>
void* find(const Table& table, const Name& name) {
  const auto found = table.find(name);
  return found == table.end() ? nullptr : found->second;
}

}  // namespace

IBuiltinModuleImpl::~IBuiltinModuleImpl() = default;

void IBuiltinModuleImpl::initialize() { CalvoraInitialize_modelbind(); }

void IBuiltinModuleImpl::terminate() { CalvoraTerminate_modelbind(); }

void* IBuiltinModuleImpl::lookupEntry(const char16_t* name) {
  if (!name) return nullptr;
  return find(wideEntries(), std::u16string(name));
}

void* IBuiltinModuleImpl::lookupEntry(const std::string& name) { return find(entries(), name); }

}  // namespace _modelbind_builtinimpl_
}  // namespace builtin
}  // namespace Orvane
