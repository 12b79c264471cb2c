#include "modelcore/cad_model.hpp"

#include "cad/cad_base_renames.hpp"
#include "util/material_copy.hpp"

#include <algorithm>

namespace modelcore {

namespace {

template <typename T>
boost::shared_ptr<T> elementAt(const std::vector<boost::shared_ptr<T>> &list, std::size_t index)
{
    return index < list.size() ? list[index] : boost::shared_ptr<T>();
}

} // namespace

CadModel::CadModel(const std::string &name, double mass, const double inertia[6],
                   const double cg[3], double volume, double surfaceArea,
                   const std::string &geomFileName, const tavit_vis_mat_prop *material)
    : CadBase(name), m_mass(mass), m_volume(volume), m_surfaceArea(surfaceArea),
      m_geomFileName(geomFileName), m_material(copyMaterial(material)),
      m_indexedRenameCount(cadRenameCount())
{
    std::copy(inertia, inertia + 6, m_inertia);
    std::copy(cg, cg + 3, m_cg);
}

CadModel::CadModel(const CadModel &other)
    : CadBase(other), m_children(other.m_children), m_constrains(other.m_constrains),
      m_joints(other.m_joints), m_coordinateSystems(other.m_coordinateSystems),
      m_mass(other.m_mass), m_volume(other.m_volume), m_surfaceArea(other.m_surfaceArea),
      m_geomFileName(other.m_geomFileName), m_material(copyMaterial(other.m_material.get())),
      m_childCountByName(other.m_childCountByName),
      m_childrenByLeadingSegment(other.m_childrenByLeadingSegment),
      m_indexedRenameCount(other.m_indexedRenameCount)
{
    std::copy(other.m_inertia, other.m_inertia + 6, m_inertia);
    std::copy(other.m_cg, other.m_cg + 3, m_cg);
}

CadModel &CadModel::operator=(const CadModel &other)
{
    if (this == &other) {
        return *this;
    }
    CadBase::operator=(other);
    m_children = other.m_children;
    m_constrains = other.m_constrains;
    m_joints = other.m_joints;
    m_coordinateSystems = other.m_coordinateSystems;
    m_mass = other.m_mass;
    std::copy(other.m_inertia, other.m_inertia + 6, m_inertia);
    std::copy(other.m_cg, other.m_cg + 3, m_cg);
    m_volume = other.m_volume;
    m_surfaceArea = other.m_surfaceArea;
    m_geomFileName = other.m_geomFileName;
    m_material = copyMaterial(other.m_material.get());
    m_childCountByName = other.m_childCountByName;
    m_childrenByLeadingSegment = other.m_childrenByLeadingSegment;
    m_indexedRenameCount = other.m_indexedRenameCount;
    return *this;
}

CadModel::~CadModel() = default;

void CadModel::addCadModelRef(boost::shared_ptr<CadModelRef> ref)
{
    if (!ref) {
        return;
    }
    const std::size_t sameName = childCountNamed(ref->getName());
    m_children.push_back(ref);
    indexChild(m_children.size() - 1);
    ref->setInstanceId(sameName);
}

void CadModel::addConstrain(boost::shared_ptr<Constrain> constrain)
{
    if (constrain) {
        m_constrains.push_back(constrain);
    }
}

void CadModel::addCadJoint(boost::shared_ptr<CadJoint> joint)
{
    if (joint) {
        m_joints.push_back(joint);
    }
}

void CadModel::addCS(boost::shared_ptr<CadCS> cs)
{
    if (cs) {
        m_coordinateSystems.push_back(cs);
    }
}

boost::shared_ptr<CadModelRef> CadModel::getChildModelAt(std::size_t index)
{
    return elementAt(m_children, index);
}

boost::shared_ptr<const CadModelRef> CadModel::getChildModelAt(std::size_t index) const
{
    return elementAt(m_children, index);
}

boost::shared_ptr<const Constrain> CadModel::getConstrainAt(std::size_t index) const
{
    return elementAt(m_constrains, index);
}

boost::shared_ptr<const CadJoint> CadModel::getCadJointAt(std::size_t index) const
{
    return elementAt(m_joints, index);
}

boost::shared_ptr<CadCS> CadModel::getCSAt(std::size_t index)
{
    return elementAt(m_coordinateSystems, index);
}

boost::shared_ptr<const CadCS> CadModel::getCSAt(std::size_t index) const
{
    return elementAt(m_coordinateSystems, index);
}

std::size_t CadModel::childCountNamed(const std::string &name) const
{
    refreshChildIndex();
    const auto found = m_childCountByName.find(name);
    return found == m_childCountByName.end() ? 0 : found->second;
}

const std::vector<std::size_t> &CadModel::childPositionsContinuing(const std::string &path,
                                                                   std::size_t nameOffset) const
{
    static const std::vector<std::size_t> none;
    refreshChildIndex();
    const std::size_t segmentEnd = std::min(path.find('/', nameOffset), path.size());
    const auto found =
        m_childrenByLeadingSegment.find(path.substr(nameOffset, segmentEnd - nameOffset));
    return found == m_childrenByLeadingSegment.end() ? none : found->second;
}

void CadModel::indexChild(std::size_t position) const
{
    const std::string &name = m_children[position]->getName();
    ++m_childCountByName[name];
    m_childrenByLeadingSegment[name.substr(0, name.find('/'))].push_back(position);
}

void CadModel::refreshChildIndex() const
{
    const std::uint64_t renames = cadRenameCount();
    if (renames == m_indexedRenameCount) {
        return;
    }
    m_childCountByName.clear();
    m_childrenByLeadingSegment.clear();
    for (std::size_t position = 0; position < m_children.size(); ++position) {
        indexChild(position);
    }
    m_indexedRenameCount = renames;
}

void CadModel::setGeomFileName(std::string &fileName)
{
    m_geomFileName = fileName;
}

void CadModel::setMatProp(const tavit_vis_mat_prop *material)
{
    m_material = copyMaterial(material);
}

} // namespace modelcore
