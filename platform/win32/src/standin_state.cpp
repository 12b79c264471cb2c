#include "standin_state.hpp"

namespace win32_standin {

State& state() {
  static State* const instance = new State();  // outlives every static destructor that may still call in
  return *instance;
}

HRESULT injectedFailure(const char* api) {
  auto& faults = state().faults;
  if (faults.empty()) return S_OK;
  auto found = faults.find(api);
  if (found == faults.end()) return S_OK;
  InjectedFault& fault = found->second;
  ++fault.calls;
  // onCall 0 fails every call. Otherwise only the matching call fails; with onCall 3, only the
  // third call returns the armed result.
  if (fault.onCall == 0 || fault.onCall == fault.calls) return fault.result;
  return S_OK;
}

int& apartmentDepth() {
  thread_local int depth = 0;
  return depth;
}

}  // namespace win32_standin
