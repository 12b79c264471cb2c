/*
 * A ground holds exactly one frame, which must exist. A nameless frame is named CS1 at
 * construction, and copies of the ground share that frame.
 */
#include "modelcore/ground.hpp"

#include <stdexcept>

namespace modelcore {
namespace {

// The check runs in the initializer, so the constructor body can dereference frame.
boost::shared_ptr<Frame> requireFrame(boost::shared_ptr<Frame> frame) {
    if (!frame)
        throw std::invalid_argument("Ground: empty frame");
    return frame;
}

} // namespace

Ground::Ground(const std::string &name, boost::shared_ptr<Frame> frame_)
    : VarnBase(name), frame(requireFrame(std::move(frame_))) {
    // Grounds name a nameless frame without any counter: always CS1.
    if (frame->getName().empty())
        frame->setAutoName(0);
}

Ground::Ground(const Ground &other) = default;
Ground &Ground::operator=(const Ground &other) = default;
Ground::~Ground() = default;

boost::shared_ptr<Frame> Ground::getFrame() { return frame; }
boost::shared_ptr<const Frame> Ground::getFrame() const { return frame; }

} // namespace modelcore
