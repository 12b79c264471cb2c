/*
 * Gives each CAD object a name, an identifier in its parent and a number from one process-wide
 * counter, and counts name changes in a second counter that name lookups compare against to know
 * when to rebuild.
 */
#include "modelcore/cad_base.hpp"

#include "cad/cad_base_renames.hpp"

#include <atomic>

namespace modelcore {

namespace {

std::uint64_t nextCreationSequence()
{
    static std::atomic<std::uint64_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed);
}

std::atomic<std::uint64_t> s_renameCount{0};

} // namespace

std::uint64_t cadRenameCount()
{
    return s_renameCount.load(std::memory_order_relaxed);
}

CadBase::CadBase(const std::string &name)
    : m_name(name), m_creationSequence(nextCreationSequence())
{
}

CadBase::CadBase(const std::string &name, const std::string &idInParent)
    : m_name(name), m_idInParent(idInParent), m_creationSequence(nextCreationSequence())
{
}

// A copy draws a fresh creation number instead of taking the source's.
CadBase::CadBase(const CadBase &other)
    : m_name(other.m_name), m_idInParent(other.m_idInParent),
      m_creationSequence(nextCreationSequence())
{
}

// Keeps this object's own creation number, and counts a rename only when the name actually
// differs.
CadBase &CadBase::operator=(const CadBase &other)
{
    if (m_name != other.m_name) {
        s_renameCount.fetch_add(1, std::memory_order_relaxed);
    }
    m_name = other.m_name;
    m_idInParent = other.m_idInParent;
    return *this;
}

CadBase::~CadBase() = default;

// Counts a rename even when the new name equals the old one.
void CadBase::setName(std::string &name)
{
    m_name = name;
    s_renameCount.fetch_add(1, std::memory_order_relaxed);
}

void CadBase::setIdInParent(std::string &idInParent)
{
    m_idInParent = idInParent;
}

} // namespace modelcore
