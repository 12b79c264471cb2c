/*
 * Models a primitive as a type, a reference-frame name and a three-component axis. Every
 * constructor and setAxis copy the axis and scale it to unit length unless it is nearly zero. A
 * primitive built from a type alone sits in WORLD with a zero axis, and one built from a name
 * takes its type from that name.
 */
#include "modelcore/primitive.hpp"

#include <algorithm>
#include <cmath>

#include "modelcore/enum_strings.hpp"

namespace modelcore {
namespace {

const double kZeroAxis[3] = {0, 0, 0};
/// An axis no longer than this is stored as given.
constexpr double kMinAxisLength = 1e-6;

} // namespace

Primitive::Primitive(TavitPrimType type_) : refFrame("WORLD"), type(type_) {
    setAxis(kZeroAxis);
}

Primitive::Primitive(TavitPrimType type_, const double axis_[3], const std::string &refFrame_)
    : VarnBase(util::fromPrimTypeToStr(type_)), refFrame(refFrame_), type(type_) {
    setAxis(axis_);
}

Primitive::Primitive(std::string name, const double axis_[3], const std::string &refFrame_)
    : VarnBase(name), refFrame(refFrame_), type(util::fromStrToPrimType(name)) {
    setAxis(axis_);
}

Primitive::Primitive(const Primitive &other) = default;
Primitive &Primitive::operator=(const Primitive &other) = default;
Primitive::~Primitive() = default;

const double *Primitive::getAxis() const { return axis; }

void Primitive::setAxis(const double axis_[3]) {
    std::copy(axis_, axis_ + 3, axis);
    normalizeAxis();
}

const std::string &Primitive::getRefFrame() const { return refFrame; }
void Primitive::setRefFrame(const std::string &refFrame_) { refFrame = refFrame_; }
TavitPrimType Primitive::getType() const { return type; }

// Divides by the Euclidean length, so {0, 3, 4} has length 5 and becomes {0, 0.6, 0.8}. A length
// of at most 1e-6, such as the zero axis, is kept unchanged rather than divided by almost nothing.
void Primitive::normalizeAxis() {
    const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    if (length > kMinAxisLength)
        for (double &value : axis)
            value /= length;
}

} // namespace modelcore
