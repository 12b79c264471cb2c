#pragma once
// The service interface of the sample bundle the loader tests open.

#include <string>

namespace sample {

class IGreeter {
 public:
  virtual ~IGreeter() = default;
  virtual std::string greet() const = 0;
};

}  // namespace sample
