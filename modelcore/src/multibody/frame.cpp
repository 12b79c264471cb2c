/*
 * Holds a frame's id, position, orientation and their units, and a reference type that can lend a
 * frame's name. The two reference-frame texts and the display name live in a Texts record that is
 * made only when one of them first differs from its default: "WORLD" for the references and empty
 * for the display name. Until the record exists, the getters answer those defaults. Copying a
 * frame duplicates the record. setAutoName gives a frame a name made of CS and a number, and
 * FrameRef shares a frame and falls back to that frame's name when its own name is empty.
 */
#include "modelcore/frame.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace modelcore {
namespace {

// The placement the short constructor gives: identity rotation at the origin.
const double kIdentityOrientation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const double kOrigin[3] = {0, 0, 0};
const char *const kWorld = "WORLD";

/// The reference frame a frame has while it keeps no texts of its own.
const std::string &worldText() {
    // This is a function-local static, so the reference getters can return a reference even when
    // no texts record exists.
    static const std::string world(kWorld);
    return world;
}

} // namespace

struct Frame::Texts {
    std::string posRefFrame;
    std::string orientationRefFrame;
    std::string displayName;
};

Frame::Frame(const std::string &name, int id_, const double position_[3],
             TavitLengthUnit positionUnits_, const std::string &posRefFrame_,
             const double orientation_[9], TavitAngleUnit orientationUnits_,
             TavitRotType orientationType_, const std::string &orientationRefFrame_)
    : VarnBase(name), id(id_), positionUnits(positionUnits_),
      orientationUnits(orientationUnits_), orientationType(orientationType_) {
    std::copy(position_, position_ + 3, position);
    std::copy(orientation_, orientation_ + 9, orientation);
    // The setters make a record only for texts that differ from the defaults, so a frame built
    // with WORLD references and no display name keeps none.
    setPosRefFrame(posRefFrame_);
    setOrientationRefFrame(orientationRefFrame_);
}

// Radians and a 3x3 matrix describe the identity orientation written below. Both references read
// as WORLD because no record is made.
Frame::Frame(const std::string &name, int id_, TavitLengthUnit positionUnits_)
    : VarnBase(name), id(id_), positionUnits(positionUnits_), orientationUnits(TAVIT_ANGLE_RAD),
      orientationType(TAVIT_ROT_3X3_TRANSFORM) {
    std::copy(kOrigin, kOrigin + 3, position);
    std::copy(kIdentityOrientation, kIdentityOrientation + 9, orientation);
}

// The copy gets its own texts record, or none when other has none.
Frame::Frame(const Frame &other)
    : VarnBase(other), id(other.id), positionUnits(other.positionUnits),
      orientationUnits(other.orientationUnits), orientationType(other.orientationType),
      texts(other.texts ? new Texts(*other.texts) : nullptr) {
    std::copy(other.position, other.position + 3, position);
    std::copy(other.orientation, other.orientation + 9, orientation);
}

Frame &Frame::operator=(const Frame &other) {
    if (this == &other)
        return *this;
    // Copy the texts first so a failed allocation leaves this frame whole.
    std::unique_ptr<Texts> copied(other.texts ? new Texts(*other.texts) : nullptr);
    VarnBase::operator=(other);
    id = other.id;
    positionUnits = other.positionUnits;
    orientationUnits = other.orientationUnits;
    orientationType = other.orientationType;
    std::copy(other.position, other.position + 3, position);
    std::copy(other.orientation, other.orientation + 9, orientation);
    texts = std::move(copied);
    return *this;
}

Frame::~Frame() = default;

// The record is created on first need, seeded with all three defaults, so setting one text leaves
// the other two reading as before.
Frame::Texts &Frame::ownTexts() {
    if (!texts)
        texts.reset(new Texts{worldText(), worldText(), std::string()});
    return *texts;
}

int Frame::getID() const { return id; }
const double *Frame::getPosition() const { return position; }
TavitLengthUnit Frame::getPositionUnits() const { return positionUnits; }
TavitAngleUnit Frame::getOrientationUnits() const { return orientationUnits; }
TavitRotType Frame::getOrientationType() const { return orientationType; }
const std::string &Frame::getPosRefFrame() const {
    return texts ? texts->posRefFrame : worldText();
}
const std::string &Frame::getOrientationRefFrame() const {
    return texts ? texts->orientationRefFrame : worldText();
}
const double *Frame::getOrientation() const { return orientation; }
// Returns a copy, which is empty when no record exists.
std::string Frame::getDisplayName() const { return texts ? texts->displayName : std::string(); }

void Frame::setPosition(const double position_[3]) {
    std::copy(position_, position_ + 3, position);
}
void Frame::setOrientation(const double orientation_[9]) {
    std::copy(orientation_, orientation_ + 9, orientation);
}
void Frame::setPositionUnits(TavitLengthUnit units) { positionUnits = units; }
void Frame::setOrientationUnits(TavitAngleUnit units) { orientationUnits = units; }
void Frame::setOrientationType(TavitRotType type) { orientationType = type; }

// Setting WORLD on a frame without a record changes nothing that can be read back, so no record is
// made. Once a record exists, every value is stored in it, WORLD included.
void Frame::setPosRefFrame(const std::string &refFrame) {
    if (texts || refFrame != kWorld)
        ownTexts().posRefFrame = refFrame;
}
void Frame::setOrientationRefFrame(const std::string &refFrame) {
    if (texts || refFrame != kWorld)
        ownTexts().orientationRefFrame = refFrame;
}
// An empty display name on a frame without a record is likewise skipped.
void Frame::setDisplayName(const std::string &displayName_) {
    if (texts || !displayName_.empty())
        ownTexts().displayName = displayName_;
}

void Frame::setAutoName(size_t n) {
    // The number is n + 1 as a signed 32-bit value.
    const auto number = static_cast<int32_t>(static_cast<uint32_t>(n + 1));
    // Written without printf: every body names at least one frame so.
    char text[16] = {'C', 'S'};
    // The 16-byte buffer holds CS plus the at most eleven characters of any int32 with its sign,
    // so to_chars cannot run out of room. The name ends where the digits end, without a
    // terminator; for example, n = 4 gives CS5.
    const std::to_chars_result written = std::to_chars(text + 2, text + sizeof text, number);
    std::string autoName(text, written.ptr);
    setName(autoName);
}

// The reference gets no name of its own here; getName covers that case.
FrameRef::FrameRef(boost::shared_ptr<Frame> frame_) : frame(std::move(frame_)) {}
FrameRef::FrameRef(const FrameRef &other) = default;
FrameRef &FrameRef::operator=(const FrameRef &other) = default;
FrameRef::~FrameRef() = default;

boost::shared_ptr<Frame> FrameRef::getFrame() { return frame; }
boost::shared_ptr<const Frame> FrameRef::getFrame() const { return frame; }
void FrameRef::setFrame(boost::shared_ptr<Frame> frame_) { frame = std::move(frame_); }

// The result is a reference into the held frame when this reference has no name of its own. An
// empty own name with no frame gives that empty name back.
const std::string &FrameRef::getName() const {
    const std::string &ownName = VarnBase::getName();
    if (ownName.empty() && frame)
        return frame->getName();
    return ownName;
}

} // namespace modelcore
