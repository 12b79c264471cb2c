#pragma once

#include <string>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "modelcore/compact_text.hpp"
#include "modelcore/export.hpp"
#include "modelcore/varn_fwd.hpp"

namespace modelcore {

/// Base of every multibody element: a name, a node identifier naming the
/// element's place in the model, and a weak link to its container.
class MODELCORE_API VarnBase {
public:
    VarnBase();
    explicit VarnBase(const std::string &name);
    VarnBase(const VarnBase &other);
    VarnBase &operator=(const VarnBase &other);
    virtual ~VarnBase();

    /// The element's name.
    virtual const std::string &getName() const;
    /// Replaces the name by a copy of the argument.
    virtual void setName(std::string &name);
    /// Replaces the node identifier.
    virtual void setNodeID(std::string id);

    /// A copy of the node identifier.
    std::string getNodeID() const;
    /// The container; empty when none was set or it no longer exists.
    boost::shared_ptr<VarnBase> getParent() const;
    /// Links to the container without keeping it alive; empty clears the link.
    void setParent(boost::shared_ptr<VarnBase> parent);

private:
    std::string name;
    CompactText nodeID;
    boost::weak_ptr<VarnBase> parent;
};

} // namespace modelcore
