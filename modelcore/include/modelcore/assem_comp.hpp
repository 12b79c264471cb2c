#pragma once

#include "modelcore/export.hpp"

#include <boost/container/small_vector.hpp>
#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace modelcore {

class CadModel;
class CadModelRef;

/// An instance path: the chain of placed references from an assembly down to
/// one instance, root first. The empty path names the assembly itself.
class MODELCORE_API AssemComp {
public:
    /// The empty path.
    AssemComp();
    AssemComp(const AssemComp &other);
    AssemComp &operator=(const AssemComp &other);
    virtual ~AssemComp();

    /// Appends an element at the leaf end; an empty pointer is ignored.
    void addCadModelRef(boost::shared_ptr<CadModelRef> ref);
    /// Removes the leaf element; does nothing on an empty path.
    void removeRefFromBack();
    /// Number of elements.
    std::size_t getCadModelRefCount() const { return m_path.size(); }
    /// The element at the index, or an empty pointer past the end.
    boost::shared_ptr<const CadModelRef> getCadModelRefAt(std::size_t index) const;
    /// The leaf, or an empty pointer for the empty path.
    boost::shared_ptr<const CadModelRef> getCadModelRefAtEnd() const;
    /// The element names joined by "/", root first.
    std::string getName() const;
    /// A new heap copy that the caller owns.
    AssemComp *copy() const;

    /// The first path below the assembly, in pre-order, whose text form equals
    /// the given text; a new object that the caller owns, or null when there is
    /// none or the search would have to enter a model that places itself.
    static AssemComp *createAssemComp(const std::string &path, boost::shared_ptr<CadModel> assembly);

    /// Placement of the leaf model's frame in the assembly frame.
    void getCumulativeTransform(double rotation[9], double translation[3], double &scale) const;
    /// Maps a point (direction false) or a direction (true) from the leaf
    /// model's frame into the assembly frame.
    void transformToAssemCS(const double in[3], double out[3], bool direction) const;

private:
    friend class CadModel;

    // Most paths are a few levels deep: those are held inside the object,
    // so a path costs one allocation, not two, and releasing it one pointer
    // hop less to the references it holds.
    boost::container::small_vector<boost::shared_ptr<CadModelRef>, 3> m_path;
};

} // namespace modelcore
