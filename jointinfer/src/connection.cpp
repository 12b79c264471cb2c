/*
 * Holds the outcome of turning constraints into a joint. Frame pairs a transform with the instance
 * uids it belongs to. Connection carries the joint type, a status, its constraints, and a base and
 * a follower frame. The three constructors set the status to Solved, so a caller that cannot solve
 * the group has to lower it afterwards through setConstraintsToConnectionStatus. The constructors
 * that take constraints mark the connection translated and copy the list into both the current and
 * the original constraints. The named constructor takes no constraints and leaves translated
 * false.
 */
#include "jointinfer/connection.hpp"

#include "names.hpp"

namespace tavi {
namespace jointinfer {

Frame::Frame() = default;

Frame::Frame(const Transform3_T& transform, const std::vector<std::string>& instUids)
    : m_transform(transform), m_instUids(instUids)
{
}

Frame::Frame(const Frame& other) = default;
Frame::Frame(Frame&& other) noexcept = default;
Frame& Frame::operator=(const Frame& other) = default;
Frame& Frame::operator=(Frame&& other) noexcept = default;
Frame::~Frame() = default;

const Transform3_T& Frame::getTransform() const
{
    return m_transform;
}

const std::vector<std::string>& Frame::getInstUids() const
{
    return m_instUids;
}

// The same list seeds both m_constraints and m_originalConstraints, so the two getters agree until
// setOriginalConstraints is called.
Connection::Connection(Type type, const Frame& base, const Frame& follower,
                       const std::vector<Constraint>& constraints)
    : m_type(type)
    , m_status(Solved)
    , m_constraints(constraints)
    , m_originalConstraints(constraints)
    , m_base(base)
    , m_follower(follower)
    , m_translated(true)
{
}

// Delegates so that the status, the two copies of the list and the translated flag are set in one
// place.
Connection::Connection(Type type, const std::vector<Constraint>& constraints)
    : Connection(type, Frame(), Frame(), constraints)
{
}

Connection::Connection(Type type, const Frame& base, const Frame& follower, const std::u16string& name)
    : m_type(type), m_status(Solved), m_base(base), m_follower(follower), m_translated(false), m_name(name)
{
}

Connection::Connection(const Connection& other) = default;
Connection::Connection(Connection&& other) noexcept = default;
Connection& Connection::operator=(const Connection& other) = default;
Connection& Connection::operator=(Connection&& other) noexcept = default;
Connection::~Connection() = default;

Connection::Type Connection::getType() const
{
    return m_type;
}

std::string Connection::getTypeName() const
{
    return nameOf(m_type);
}

Connection::ConstraintsToConnectionStatus Connection::getConstraintsToConnectionStatus() const
{
    return m_status;
}

const std::vector<Constraint>& Connection::getConstraints() const
{
    return m_constraints;
}

const Frame& Connection::getBaseFrame() const
{
    return m_base;
}

const Frame& Connection::getFollowerFrame() const
{
    return m_follower;
}

bool Connection::translated() const
{
    return m_translated;
}

const std::u16string& Connection::getName() const
{
    return m_name;
}

void Connection::setConstraintsToConnectionStatus(ConstraintsToConnectionStatus status)
{
    m_status = status;
}

const std::vector<Constraint>& Connection::getOriginalConstraints() const
{
    return m_originalConstraints;
}

// Only the original list changes; getConstraints still returns the list given at construction.
void Connection::setOriginalConstraints(const std::vector<Constraint>& constraints)
{
    m_originalConstraints = constraints;
}

} // namespace jointinfer
} // namespace tavi
