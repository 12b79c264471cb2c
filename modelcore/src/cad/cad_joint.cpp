/*
 * A named CAD joint, built from its name alone through the CAD base.
 */
#include "modelcore/cad_joint.hpp"

#include "modelcore/cad_model_ref.hpp"

namespace modelcore {

CadJoint::CadJoint(const std::string &name) : CadBase(name)
{
}

CadJoint::~CadJoint() = default;

} // namespace modelcore
