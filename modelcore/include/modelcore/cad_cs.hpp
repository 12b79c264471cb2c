#pragma once

#include "modelcore/cad_base.hpp"
#include "modelcore/export.hpp"
#include "modelcore/transform.hpp"

#include <string>

namespace modelcore {

/// A named coordinate system of a definition, placed in the definition's frame.
class MODELCORE_API CadCS : public CadBase, public Transform {
public:
    /// Copies the rotation and translation; the scale is 1.
    CadCS(const std::string &name, const std::string &idInParent, const double rotation[9],
          const double translation[3]);
    ~CadCS() override;
};

} // namespace modelcore
