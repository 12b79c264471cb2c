#pragma once

#include "modelcore/export.hpp"

#include <cstdint>
#include <string>

namespace modelcore {

/// Common part of every CAD model object: its name and the caller's
/// identifier of it within its parent.
class MODELCORE_API CadBase {
public:
    /// A named object with an empty id in parent.
    explicit CadBase(const std::string &name);
    CadBase(const std::string &name, const std::string &idInParent);
    /// A copy is a new object: it carries the source's texts and a new creation sequence number.
    CadBase(const CadBase &other);
    /// Takes the texts; the target keeps its own creation sequence number.
    CadBase &operator=(const CadBase &other);
    virtual ~CadBase();

    /// The stored name.
    const std::string &getName() const { return m_name; }
    /// The caller's identifier of the object within its parent.
    std::string getIdInParent() const { return m_idInParent; }
    /// Replaces the name.
    void setName(std::string &name);
    /// Replaces the id in parent.
    void setIdInParent(std::string &idInParent);

    /// Process-wide creation order, unique per object: orders objects the same
    /// way on every run of the same building steps, unlike their addresses.
    std::uint64_t getCreationSequence() const { return m_creationSequence; }

private:
    std::string m_name;
    std::string m_idInParent;
    std::uint64_t m_creationSequence;
};

} // namespace modelcore
