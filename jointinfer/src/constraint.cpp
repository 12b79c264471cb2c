/*
 * Classifies a constraint between two geometries and orders pairs of geometry keys. The
 * constructor normalises at once: it turns near-parallel or near-orthogonal angles, concentric
 * spheres and zero distances into simpler types, and rewrites the geometry kinds into lines,
 * planes and points. getOriginalType keeps the type from before these rewrites. Lookups by key or
 * by instance throw a std::string when neither geometry matches.
 */
#include "jointinfer/constraint.hpp"

#include "names.hpp"

#include <boost/lexical_cast.hpp>

#include <cmath>
#include <tuple>

namespace tavi {
namespace jointinfer {
namespace {

// Thrown as a std::string by both failed lookups, so callers must catch that type.
const char* const kKeyNotFound = "Given key is not associated with both the geometries in the constraint.";

// Writes the smaller key and then the larger as decimals with no separator, so {12, 3} and {3, 12}
// both give "312" and the order of the pair does not matter.
std::string keyText(const ConstraintKey& key)
{
    const unsigned low = key.keyOne < key.keyTwo ? key.keyOne : key.keyTwo;
    const unsigned high = key.keyOne < key.keyTwo ? key.keyTwo : key.keyOne;
    return boost::lexical_cast<std::string>(low) + boost::lexical_cast<std::string>(high);
}

bool isLineLike(ConstraintGeometry::Type type)
{
    return type == ConstraintGeometry::Cylinder || type == ConstraintGeometry::Circle;
}

} // namespace

// Orders by that text lexically, not numerically: {6, 3} gives "36" and sorts before {5, 40},
// which gives "540". Swapped pairs compare equal in both steps, so an ordered container treats {a,
// b} and {b, a} as one key.
bool operator<(const ConstraintKey& left, const ConstraintKey& right)
{
    const std::string leftText = keyText(left);
    const std::string rightText = keyText(right);
    if (leftText != rightText)
        return leftText < rightText;
    // Distinct pairs can share a text ("1" "123" and "11" "23"); the keys tell them apart.
    const auto ordered = [](const ConstraintKey& key) {
        return key.keyOne < key.keyTwo ? std::make_tuple(key.keyOne, key.keyTwo)
                                       : std::make_tuple(key.keyTwo, key.keyOne);
    };
    return ordered(left) < ordered(right);
}

Constraint::Constraint(Type type, const std::string& name, const ConstraintGeometry& one,
                       const ConstraintGeometry& two)
    : m_type(listedOrUnknown(type)), m_originalType(m_type), m_name(name), m_one(one), m_two(two)
{
    // normalise rewrites m_type only, so getOriginalType keeps the type from before normalising.
    normalise();
}

Constraint::Constraint(const Constraint& other) = default;
Constraint::Constraint(Constraint&& other) noexcept = default;
Constraint& Constraint::operator=(const Constraint& other) = default;
Constraint& Constraint::operator=(Constraint&& other) noexcept = default;
Constraint::~Constraint() = default;

Constraint::Type Constraint::getType() const
{
    return m_type;
}

Constraint::Type Constraint::getOriginalType() const
{
    return m_originalType;
}

std::string Constraint::getName() const
{
    return m_name;
}

const ConstraintGeometry& Constraint::getGeometryOne() const
{
    return m_one;
}

const ConstraintGeometry& Constraint::getGeometryTwo() const
{
    return m_two;
}

ConstraintKey Constraint::getKey() const
{
    return ConstraintKey{m_one.m_key, m_two.m_key};
}

void Constraint::normalise()
{
    // Geometry two's frame relative to geometry one's, so two's axis and position can be compared
    // in one's frame.
    const Transform3_T twoInOne = m_one.m_transform.inverseCompose(m_two.m_transform);
    // An angle whose axes are parallel or orthogonal within angleTolerance becomes Parallel or
    // Perpendicular; any other angle stays Angle.
    if (m_type == Angle) {
        const Vector3_T direction = twoInOne.xformDir(m_two.m_axis);
        if (isParallel(m_one.m_axis, direction))
            m_type = Parallel;
        else if (isOrthogonal(m_one.m_axis, direction))
            m_type = Perpendicular;
    }
    if (m_type == Concentric && m_one.m_type == ConstraintGeometry::Sphere &&
        m_two.m_type == ConstraintGeometry::Sphere)
        m_type = Coincident;
    // A circle facing a plane in a coincidence or distance is treated as a plane. This runs before
    // normaliseGeometryKinds, which would otherwise turn the circle into a line.
    if (m_type == Coincident || m_type == Distance) {
        if (m_one.m_type == ConstraintGeometry::Plane && m_two.m_type == ConstraintGeometry::Circle)
            m_two.setType(ConstraintGeometry::Plane);
        else if (m_one.m_type == ConstraintGeometry::Circle && m_two.m_type == ConstraintGeometry::Plane)
            m_one.setType(ConstraintGeometry::Plane);
    }
    normaliseGeometryKinds();
    // Only same-kind pairs are tested; a distance between, say, a line and a point stays a
    // distance.
    if (m_type == Distance && m_one.m_type == m_two.m_type)
        resolveDistance(twoInOne);
}

void Constraint::normaliseGeometryKinds()
{
    for (ConstraintGeometry* geometry : {&m_one, &m_two}) {
        switch (m_type) {
        case Concentric:
            if (geometry->m_type == ConstraintGeometry::Circle)
                geometry->setType(ConstraintGeometry::Cylinder);
            break;
        case Coincident:
        case Distance:
        // For these types, cylinders and circles become lines and spheres become points. An Angle
        // that reaches here was neither parallel nor orthogonal.
        case Perpendicular:
        case Parallel:
        case Angle:
            if (isLineLike(geometry->m_type))
                geometry->setType(ConstraintGeometry::Line);
            else if (geometry->m_type == ConstraintGeometry::Sphere)
                geometry->setType(ConstraintGeometry::Point);
            break;
        default:
            break;
        }
    }
}

// A distance of zero is a coincidence. The comparisons are strict, so NaN stays a distance.
void Constraint::resolveDistance(const Transform3_T& twoInOne)
{
    // Geometry two's position in geometry one's frame; each case below asks whether it lies on
    // geometry one.
    const Vector3_T p = twoInOne.xformPoint(m_two.m_position);
    bool coincident = false;
    switch (m_one.m_type) {
    case ConstraintGeometry::Line:
        coincident = isParallel(m_one.m_axis, p - m_one.m_position);
        break;
    case ConstraintGeometry::Plane:
        coincident = isPointOnPlane(m_one.m_position, m_one.m_axis, p);
        break;
    case ConstraintGeometry::Point:
        // A squared length under 1e-16 means the points are less than 1e-8 apart: positions 5e-9
        // apart give 2.5e-17 and count as coincident.
        coincident = (m_one.m_position - p).norm2() < 1e-16;
        break;
    default:
        break;
    }
    if (coincident)
        m_type = Coincident;
}

const ConstraintGeometry& Constraint::geometryWithKey(unsigned key) const
{
    // Geometry one is checked first, so it wins when both geometries carry the key.
    if (m_one.m_key == key)
        return m_one;
    if (m_two.m_key == key)
        return m_two;
    throw std::string(kKeyNotFound);
}

const ConstraintGeometry& Constraint::geometryOn(const ConstraintGeometry& reference) const
{
    if (m_one.isOnSameInstance(reference))
        return m_one;
    if (m_two.isOnSameInstance(reference))
        return m_two;
    throw std::string(kKeyNotFound);
}

const ConstraintGeometry& Constraint::partnerOf(const ConstraintGeometry& side) const
{
    // Compares addresses, so side must be one of this constraint's own geometries; any other
    // object, even an equal copy, gets geometry one back.
    return &side == &m_one ? m_two : m_one;
}

const Vector3_T& Constraint::getAxis(unsigned key) const
{
    return geometryWithKey(key).m_axis;
}

const Vector3_T& Constraint::getPosition(unsigned key) const
{
    return geometryWithKey(key).m_position;
}

std::string Constraint::getConstraintType() const
{
    // Geometry one's short name, then geometry two's, then the constraint's. These are the codes,
    // such as "PlnPlnCn", that the decision tables match.
    return m_one.typeToShortString() + m_two.typeToShortString() + typeToShortString();
}

std::string Constraint::typeToString() const
{
    return namesOf(m_type).name;
}

std::string Constraint::typeToShortString() const
{
    return namesOf(m_type).shortName;
}

bool Constraint::isEquivalent(const Constraint& other) const
{
    if (m_type != other.m_type)
        return false;
    return (other.m_one.isEquivalent(m_one) && other.m_two.isEquivalent(m_two)) ||
           (other.m_one.isEquivalent(m_two) && other.m_two.isEquivalent(m_one));
}

void Constraint::revertGeometryTypeIfNeeded()
{
    // Both geometries must have started as circles. Under Coincident, normalise made them lines,
    // and this puts the circle kind back on both.
    if (m_type == Coincident && m_one.m_originalType == ConstraintGeometry::Circle &&
        m_two.m_originalType == ConstraintGeometry::Circle) {
        m_one.setType(ConstraintGeometry::Circle);
        m_two.setType(ConstraintGeometry::Circle);
    }
}

bool Constraint::isParallel(const Vector3_T& a, const Vector3_T& b)
{
    return a.isParallel(b, angleTolerance, true);
}

bool Constraint::isOrthogonal(const Vector3_T& a, const Vector3_T& b)
{
    return a.isOrthogonal(b, angleTolerance);
}

bool Constraint::isPointOnLine(const Vector3_T& linePoint, const Vector3_T& lineDir, const Vector3_T& point)
{
    return lineDir.isParallel(point - linePoint, angleTolerance, true);
}

// The offset of the point along the normal, |n . (p - p0)| / |n|; a plane without normal
// holds no point.
bool Constraint::isPointOnPlane(const Vector3_T& planePosition, const Vector3_T& normal, const Vector3_T& point)
{
    const double length = normal.norm();
    // Written as a negated test so that a NaN length is also rejected. With normal (0, 0, 2) at
    // the origin, point (1, 1, 3e-9) gives 6e-9 / 2 = 3e-9, which is under 1e-8, so the point lies
    // on the plane.
    if (!(length > 0))
        return false;
    return std::fabs(normal.dot(point - planePosition)) / length < 1e-8;
}

Constraint::Type Constraint::getType(const std::string& name)
{
    const auto found = s_zMapEnum.find(lookupKey(name));
    return found == s_zMapEnum.end() ? Unknown : found->second;
}

} // namespace jointinfer
} // namespace tavi
