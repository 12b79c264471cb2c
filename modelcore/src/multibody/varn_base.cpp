/*
 * Gives named model objects a name, a node ID that is stored from a string's characters and
 * returned as a new string, and a weakly held parent that getParent returns as empty once the
 * parent is gone.
 */
#include "modelcore/varn_base.hpp"

namespace modelcore {

VarnBase::VarnBase() = default;
VarnBase::VarnBase(const std::string &name_) : name(name_) {}
VarnBase::VarnBase(const VarnBase &other) = default;
VarnBase &VarnBase::operator=(const VarnBase &other) = default;
VarnBase::~VarnBase() = default;

const std::string &VarnBase::getName() const { return name; }
void VarnBase::setName(std::string &name_) { name = name_; }
void VarnBase::setNodeID(std::string id) { nodeID.assign(id.data(), id.size()); }
std::string VarnBase::getNodeID() const { return nodeID.str(); }
boost::shared_ptr<VarnBase> VarnBase::getParent() const { return parent.lock(); }
void VarnBase::setParent(boost::shared_ptr<VarnBase> parent_) { parent = parent_; }

} // namespace modelcore
