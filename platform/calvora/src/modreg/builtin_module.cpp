#include "modreg/IBuiltinModule.hpp"

namespace Orvane {
namespace builtin {

// Out of line so the interface's type information lives here once, shared by
// the registry and every module bundle.
IBuiltinModule::IBuiltinModule() = default;
IBuiltinModule::~IBuiltinModule() = default;

}  // namespace builtin
}  // namespace Orvane
