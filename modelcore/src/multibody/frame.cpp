#include "modelcore/frame.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace modelcore {
namespace {

const double kIdentityOrientation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const double kOrigin[3] = {0, 0, 0};
const char *const kWorld = "WORLD";

} // namespace

Frame::Frame(const std::string &name, int id_, const double position_[3],
             TavitLengthUnit positionUnits_, const std::string &posRefFrame_,
             const double orientation_[9], TavitAngleUnit orientationUnits_,
             TavitRotType orientationType_, const std::string &orientationRefFrame_)
    : VarnBase(name), id(id_), positionUnits(positionUnits_), posRefFrame(posRefFrame_),
      orientationUnits(orientationUnits_), orientationType(orientationType_),
      orientationRefFrame(orientationRefFrame_) {
    std::copy(position_, position_ + 3, position);
    std::copy(orientation_, orientation_ + 9, orientation);
}

Frame::Frame(const std::string &name, int id_, TavitLengthUnit positionUnits_)
    : Frame(name, id_, kOrigin, positionUnits_, kWorld, kIdentityOrientation, TAVIT_ANGLE_RAD,
            TAVIT_ROT_3X3_TRANSFORM, kWorld) {}

Frame::Frame(const Frame &other) = default;
Frame &Frame::operator=(const Frame &other) = default;
Frame::~Frame() = default;

int Frame::getID() const { return id; }
const double *Frame::getPosition() const { return position; }
TavitLengthUnit Frame::getPositionUnits() const { return positionUnits; }
TavitAngleUnit Frame::getOrientationUnits() const { return orientationUnits; }
TavitRotType Frame::getOrientationType() const { return orientationType; }
const std::string &Frame::getPosRefFrame() const { return posRefFrame; }
const std::string &Frame::getOrientationRefFrame() const { return orientationRefFrame; }
const double *Frame::getOrientation() const { return orientation; }
std::string Frame::getDisplayName() const { return displayName; }

void Frame::setPosition(const double position_[3]) {
    std::copy(position_, position_ + 3, position);
}
void Frame::setOrientation(const double orientation_[9]) {
    std::copy(orientation_, orientation_ + 9, orientation);
}
void Frame::setPositionUnits(TavitLengthUnit units) { positionUnits = units; }
void Frame::setOrientationUnits(TavitAngleUnit units) { orientationUnits = units; }
void Frame::setOrientationType(TavitRotType type) { orientationType = type; }
void Frame::setPosRefFrame(const std::string &refFrame) { posRefFrame = refFrame; }
void Frame::setOrientationRefFrame(const std::string &refFrame) { orientationRefFrame = refFrame; }
void Frame::setDisplayName(const std::string &displayName_) { displayName = displayName_; }

void Frame::setAutoName(size_t n) {
    // The number is n + 1 as a signed 32-bit value.
    const auto number = static_cast<int32_t>(static_cast<uint32_t>(n + 1));
    // Written without printf: every body names at least one frame so.
    char text[16] = {'C', 'S'};
    const std::to_chars_result written = std::to_chars(text + 2, text + sizeof text, number);
    std::string autoName(text, written.ptr);
    setName(autoName);
}

FrameRef::FrameRef(boost::shared_ptr<Frame> frame_) : frame(std::move(frame_)) {}
FrameRef::FrameRef(const FrameRef &other) = default;
FrameRef &FrameRef::operator=(const FrameRef &other) = default;
FrameRef::~FrameRef() = default;

boost::shared_ptr<Frame> FrameRef::getFrame() { return frame; }
boost::shared_ptr<const Frame> FrameRef::getFrame() const { return frame; }
void FrameRef::setFrame(boost::shared_ptr<Frame> frame_) { frame = std::move(frame_); }

const std::string &FrameRef::getName() const {
    const std::string &ownName = VarnBase::getName();
    if (ownName.empty() && frame)
        return frame->getName();
    return ownName;
}

} // namespace modelcore
