/*
 * Keeps the single host state of the process, the armed fault countdowns that make chosen host
 * steps raise, the journal of host events, the host's error type and the table of interned texts.
 */
#include "host_state.hpp"

#include <new>
#include <unordered_set>

namespace calvora_standin {

HostState& hostState() {
  static HostState state;
  return state;
}

// A countdown of 0 is off. Otherwise each call lowers it, and the call that reaches 0 raises. So 3
// lets two calls pass and fails the third, and the fault is off again afterwards.
void checkFault(Fault fault) {
  int& countdown = hostState().faultCountdown[static_cast<int>(fault)];
  if (countdown == 0 || --countdown > 0) return;
  if (fault == Fault::InfoAllocation || fault == Fault::Signature) throw std::bad_alloc();
  static const char* const steps[] = {"array",     "object",    "instance data", "addClass",
                                      "addMethod", "info",      "signature"};
  throw Ostrel::HostError(std::string("Calvora refused the ") + steps[static_cast<int>(fault)]);
}

void record(std::string entry) { hostState().journal.push_back(std::move(entry)); }

}  // namespace calvora_standin

namespace Ostrel {

HostError::HostError(const std::string& text) : std::runtime_error(text) {}
HostError::~HostError() = default;

namespace internal {

const char* makeInterned(std::string&& text) {
  // Never freed: interned names stay valid for the life of the process.
  static auto* table = new std::unordered_set<std::string>();
  // insert hands back the stored element when the text is already there, so equal texts share one
  // pointer.
  return table->insert(std::move(text)).first->c_str();
}

}  // namespace internal
}  // namespace Ostrel
