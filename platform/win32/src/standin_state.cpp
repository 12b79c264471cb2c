#include "standin_state.hpp"

namespace win32_standin {

State& state() {
  static State* const instance = new State();  // outlives every static destructor that may still call in
  return *instance;
}

int& apartmentDepth() {
  thread_local int depth = 0;
  return depth;
}

}  // namespace win32_standin
