#include "jointinfer/connection.hpp"

#include "names.hpp"

namespace tavi {
namespace jointinfer {

Frame::Frame(const Transform3_T& transform, const std::vector<std::string>& instUids)
    : m_transform(transform), m_instUids(instUids)
{
}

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

Connection::Connection(Type type, const std::vector<Constraint>& constraints)
    : Connection(type, Frame(), Frame(), constraints)
{
}

Connection::Connection(Type type, const Frame& base, const Frame& follower, const std::u16string& name)
    : m_type(type), m_status(Solved), m_base(base), m_follower(follower), m_translated(false), m_name(name)
{
}

std::string Connection::getTypeName() const
{
    return nameOf(m_type);
}

} // namespace jointinfer
} // namespace tavi
