/*
 * Builds a named coordinate system placed in its parent by rotation and translation, always at
 * scale 1.
 */
#include "modelcore/cad_cs.hpp"

namespace modelcore {

CadCS::CadCS(const std::string &name, const std::string &idInParent, const double rotation[9],
             const double translation[3])
    : CadBase(name, idInParent), Transform(rotation, translation, 1.0)
{
}

CadCS::~CadCS() = default;

} // namespace modelcore
