/*
 * Transform holds nine rotation values, three translation values and a scale, defaulting to the
 * identity, a zero offset and scale 1.
 */
#include "modelcore/transform.hpp"

#include <algorithm>

namespace modelcore {

Transform::Transform()
    : rotation{1, 0, 0, 0, 1, 0, 0, 0, 1}, translation{0, 0, 0}, scale(1.0) {}

Transform::Transform(const double rotation_[9], const double translation_[3], double scale_)
    : scale(scale_) {
    std::copy(rotation_, rotation_ + 9, rotation);
    std::copy(translation_, translation_ + 3, translation);
}

Transform::~Transform() = default;

} // namespace modelcore
