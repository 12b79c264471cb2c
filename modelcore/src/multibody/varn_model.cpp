#include "modelcore/varn_model.hpp"

#include <limits>
#include <stdexcept>

namespace modelcore {

VarnModel::VarnModel(const std::string &createdUsing_, const std::string &createdFrom_,
                     const std::string &createdOn_, const std::string &createdBy_,
                     const std::string &name, boost::shared_ptr<Subsystem> top)
    : VarnBase(name), createdUsing(createdUsing_), createdFrom(createdFrom_),
      createdOn(createdOn_), createdBy(createdBy_), topSubsystem(top), frameCounter(-1) {}

VarnModel::VarnModel(const VarnModel &other) = default;
VarnModel &VarnModel::operator=(const VarnModel &other) = default;
VarnModel::~VarnModel() = default;

boost::shared_ptr<Subsystem> VarnModel::getTopSubsystem() { return topSubsystem; }

int VarnModel::getNextFrameId() {
    // A model read from a file may already use the largest identifier; a new
    // frame then has none left, and wrapping round would reuse one.
    if (frameCounter == std::numeric_limits<int32_t>::max())
        throw std::overflow_error("VarnModel: no frame identifier left");
    return ++frameCounter;
}

} // namespace modelcore
