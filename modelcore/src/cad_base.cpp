/*
 * CadBase gives each object a name, an id within its parent and a creation sequence number drawn
 * from one process-wide counter. Copy construction draws a new number, while assignment keeps the
 * target's own. The number therefore follows the object, not its contents.
 */
#include "modelcore/cad_base.hpp"

#include <atomic>

namespace modelcore {

namespace {

std::uint64_t nextCreationSequence()
{
    static std::atomic<std::uint64_t> counter{0};
    // Relaxed ordering is enough to hand out distinct values, and the first object gets 0.
    return counter.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

CadBase::CadBase(const std::string &name)
    : m_name(name), m_creationSequence(nextCreationSequence())
{
}

CadBase::CadBase(const std::string &name, const std::string &idInParent)
    : m_name(name), m_idInParent(idInParent), m_creationSequence(nextCreationSequence())
{
}

CadBase::CadBase(const CadBase &other)
    : m_name(other.m_name), m_idInParent(other.m_idInParent),
      m_creationSequence(nextCreationSequence())
{
}

CadBase &CadBase::operator=(const CadBase &other)
{
    m_name = other.m_name;
    m_idInParent = other.m_idInParent;
    return *this;
}

CadBase::~CadBase() = default;

void CadBase::setName(std::string &name)
{
    m_name = name;
}

void CadBase::setIdInParent(std::string &idInParent)
{
    m_idInParent = idInParent;
}

} // namespace modelcore
