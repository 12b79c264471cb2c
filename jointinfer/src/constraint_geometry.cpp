/*
 * Builds the geometry on one side of a constraint and identifies its instance. The constructor
 * joins the instance uids into a slash path and hashes that path into a 32-bit key.
 * isOnSameInstance compares key and path together, and isEquivalent adds tests on kind, position
 * and axis. setType changes only the current kind, leaving the original kind as constructed.
 */
#include "jointinfer/constraint.hpp"

#include "directions.hpp"
#include "names.hpp"

#include <cstdint>

namespace tavi {
namespace jointinfer {
namespace {

std::string uidPathOf(const std::vector<std::string>& uids)
{
    // An empty uid list is named "CAD_Assembly"; {"a", "b"} gives "a/b".
    if (uids.empty())
        return "CAD_Assembly";
    std::string path = uids.front();
    for (std::size_t i = 1; i < uids.size(); ++i)
        path += "/" + uids[i];
    return path;
}

// h = 31 h + c over the bytes taken as signed 8-bit values, wrapping at 32 bits.
unsigned keyOf(const std::string& path)
{
    // "ab" gives 97, then 97 * 31 + 98 = 3105. A byte 0xC3 adds -61, which wraps within the 32
    // bits.
    std::uint32_t hash = 0;
    for (const char c : path)
        hash = hash * 31u + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
    return hash;
}

} // namespace

bool lacksDirection(const ConstraintGeometry& geometry)
{
    const Vector3_T& axis = geometry.getAxis();
    // An exact zero test on all three components; a point never lacks a direction.
    return geometry.getType() != ConstraintGeometry::Point && axis.x() == 0 && axis.y() == 0 && axis.z() == 0;
}

bool lacksDirection(const Constraint& constraint)
{
    return lacksDirection(constraint.getGeometryOne()) || lacksDirection(constraint.getGeometryTwo());
}

ConstraintGeometry::ConstraintGeometry(Type type, const std::vector<std::string>& instUids,
                                       const Transform3_T& transform, const Vector3_T& position,
                                       const Vector3_T& axis)
    : m_type(listedOrUnknown(type))
    , m_originalType(m_type)
    , m_instUids(instUids)
    , m_transform(transform)
    , m_position(position)
    , m_axis(axis)
    , m_key(0)
    , m_instUidPath(uidPathOf(instUids))
{
    // Set in the body, after all members are initialised, so it reads the finished path.
    m_key = keyOf(m_instUidPath);
}

ConstraintGeometry::ConstraintGeometry(Type type, const std::vector<std::string>& instUids,
                                       const Transform3_T& transform, const Vector3_T& position)
    : ConstraintGeometry(type, instUids, transform, position, Vector3_T::K)
{
}

ConstraintGeometry::ConstraintGeometry(const ConstraintGeometry& other) = default;
ConstraintGeometry::ConstraintGeometry(ConstraintGeometry&& other) noexcept = default;
ConstraintGeometry& ConstraintGeometry::operator=(const ConstraintGeometry& other) = default;
ConstraintGeometry& ConstraintGeometry::operator=(ConstraintGeometry&& other) noexcept = default;
ConstraintGeometry::~ConstraintGeometry() = default;

ConstraintGeometry::Type ConstraintGeometry::getType() const
{
    return m_type;
}

ConstraintGeometry::Type ConstraintGeometry::getOriginalType() const
{
    return m_originalType;
}

const std::vector<std::string>& ConstraintGeometry::getInstUids() const
{
    return m_instUids;
}

const std::string& ConstraintGeometry::getInstUidPath() const
{
    return m_instUidPath;
}

const Transform3_T& ConstraintGeometry::getTransform() const
{
    return m_transform;
}

const Vector3_T& ConstraintGeometry::getPosition() const
{
    return m_position;
}

const Vector3_T& ConstraintGeometry::getAxis() const
{
    return m_axis;
}

unsigned ConstraintGeometry::getKey() const
{
    return m_key;
}

ConstraintGeometry::Type ConstraintGeometry::getType(const std::string& name)
{
    const auto found = s_zMapEnum.find(lookupKey(name));
    return found == s_zMapEnum.end() ? Unknown : found->second;
}

std::string ConstraintGeometry::typeToString() const
{
    return namesOf(m_type).name;
}

std::string ConstraintGeometry::typeToShortString() const
{
    return namesOf(m_type).shortName;
}

void ConstraintGeometry::setType(Type type)
{
    m_type = listedOrUnknown(type);
}

bool ConstraintGeometry::isOnSameInstance(const ConstraintGeometry& other) const
{
    // Different paths can hash to the same key, so the path settles the match.
    return m_key == other.m_key && m_instUidPath == other.m_instUidPath;
}

bool ConstraintGeometry::isEquivalent(const ConstraintGeometry& other) const
{
    if (m_type != other.m_type || m_instUidPath != other.m_instUidPath)
        return false;
    // Points match when closer than 1e-8; their axes are not compared.
    if (m_type == Point)
        return (other.m_position - m_position).norm2() < 1e-16;
    // A non-point with a zero axis is never equivalent to anything, itself included.
    if (lacksDirection(*this) || lacksDirection(other))
        return false;
    if (!Constraint::isParallel(m_axis, other.m_axis))
        return false;
    // Parallel planes of one instance are equivalent wherever they lie.
    return m_type == Plane || Constraint::isParallel(m_axis, m_position - other.m_position);
}

} // namespace jointinfer
} // namespace tavi
