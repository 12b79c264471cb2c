/*
 * CadModelRef places a shared CadModel inside a parent. It carries a name and a parent id through
 * CadBase, and a rotation, translation and scale through Transform. It also holds flexible and
 * fixed flags, an instance id and a material of its own. Copies share the model, but each one
 * takes a fresh copyMaterial result, and the instance id decides the display name.
 */
#include "modelcore/cad_model_ref.hpp"

#include "modelcore/cad_model.hpp"

#include "util/material_copy.hpp"

#include <limits>

namespace modelcore {

// The instance id starts at the largest std::uint64_t value, not 0, so getDisplayName appends it
// to the name.
CadModelRef::CadModelRef(const std::string &name, const std::string &idInParent,
                         boost::shared_ptr<CadModel> model, const double rotation[9],
                         const double translation[3], double scale, bool flexible, bool fixed,
                         const tavit_vis_mat_prop *material)
    : CadBase(name, idInParent), Transform(rotation, translation, scale), m_model(model),
      m_flexible(flexible), m_fixed(fixed),
      m_instanceId(std::numeric_limits<std::uint64_t>::max()),
      m_material(copyMaterial(material))
{
}

CadModelRef::CadModelRef(const CadModelRef &other)
    : CadBase(other), Transform(other), m_model(other.m_model), m_flexible(other.m_flexible),
      m_fixed(other.m_fixed), m_instanceId(other.m_instanceId),
      m_material(copyMaterial(other.m_material.get()))
{
}

CadModelRef &CadModelRef::operator=(const CadModelRef &other)
{
    if (this == &other) {
        return *this;
    }
    CadBase::operator=(other);
    Transform::operator=(other);
    m_model = other.m_model;
    m_flexible = other.m_flexible;
    m_fixed = other.m_fixed;
    m_instanceId = other.m_instanceId;
    m_material = copyMaterial(other.m_material.get());
    return *this;
}

CadModelRef::~CadModelRef() = default;

std::string CadModelRef::getDisplayName() const
{
    // An id of 0 gives the bare name and any other id is appended, so "wheel" with id 3 shows as
    // "wheel-3".
    if (m_instanceId == 0) {
        return getName();
    }
    return getName() + "-" + std::to_string(m_instanceId);
}

void CadModelRef::setMatProp(const tavit_vis_mat_prop *material)
{
    m_material = copyMaterial(material);
}

} // namespace modelcore
