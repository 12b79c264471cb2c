#pragma once

#include "modelcore/cad_base.hpp"
#include "modelcore/export.hpp"

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace modelcore {

class CadModelRef;

/// A named CAD joint of a definition; kept for completeness of the model, its
/// instance lists are neither filled nor read by the toolkit.
class MODELCORE_API CadJoint : public CadBase {
public:
    explicit CadJoint(const std::string &name);
    ~CadJoint() override;

private:
    std::vector<boost::shared_ptr<CadModelRef>> m_firstRefs;
    std::vector<boost::shared_ptr<CadModelRef>> m_secondRefs;
};

} // namespace modelcore
