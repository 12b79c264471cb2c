/*
 * Constrain holds a constraint between two sides, each with an optional component path, a geometry
 * type, a location and an axis of three values. Paths are held by value in optionals, where an
 * empty one means the side lies directly in the constraining assembly. Copying and assignment
 * duplicate both paths and all four vectors. The four getters map a side's vector into the
 * assembly frame through its path, passing true for axes and false for locations.
 */
#include "modelcore/constrain.hpp"

#include <algorithm>

namespace modelcore {

namespace {

std::optional<AssemComp> copyPath(const AssemComp *path)
{
    // A null path becomes an empty optional; otherwise the optional holds its own AssemComp, so
    // the object keeps no pointer to the caller's path.
    return path == nullptr ? std::nullopt : std::optional<AssemComp>(*path);
}

void copyVec3(const double *from, double *to)
{
    std::copy(from, from + 3, to);
}

/// A vector of one side in the constraining assembly's frame: through the
/// side's path when it has one, else it is already there.
void mapToAssembly(const AssemComp *path, const double *vector, bool direction, double out[3])
{
    if (path == nullptr) {
        copyVec3(vector, out);
        return;
    }
    path->transformToAssemCS(vector, out, direction);
}

} // namespace

Constrain::Constrain(const std::string &name, TavitConstrainType type, const AssemComp *comp1,
                     const AssemComp *comp2, TavitGeomType geom1, TavitGeomType geom2,
                     const double loc1[3], const double axis1[3], const double loc2[3],
                     const double axis2[3])
    : CadBase(name), m_type(type), m_comp1(copyPath(comp1)), m_comp2(copyPath(comp2)),
      m_geom1(geom1), m_geom2(geom2)
{
    // Each vector argument must point at three values, because std::copy reads exactly three from
    // each one.
    copyVec3(loc1, m_loc1);
    copyVec3(axis1, m_axis1);
    copyVec3(loc2, m_loc2);
    copyVec3(axis2, m_axis2);
}

Constrain::Constrain(const Constrain &other)
    : CadBase(other), m_type(other.m_type), m_comp1(copyPath(other.getBody1Comp())),
      m_comp2(copyPath(other.getBody2Comp())), m_geom1(other.m_geom1), m_geom2(other.m_geom2)
{
    copyVec3(other.m_loc1, m_loc1);
    copyVec3(other.m_axis1, m_axis1);
    copyVec3(other.m_loc2, m_loc2);
    copyVec3(other.m_axis2, m_axis2);
}

Constrain &Constrain::operator=(const Constrain &other)
{
    // Self-assignment returns early, before any member or path is overwritten.
    if (this == &other) {
        return *this;
    }
    CadBase::operator=(other);
    m_type = other.m_type;
    m_comp1 = copyPath(other.getBody1Comp());
    m_comp2 = copyPath(other.getBody2Comp());
    m_geom1 = other.m_geom1;
    m_geom2 = other.m_geom2;
    copyVec3(other.m_loc1, m_loc1);
    copyVec3(other.m_axis1, m_axis1);
    copyVec3(other.m_loc2, m_loc2);
    copyVec3(other.m_axis2, m_axis2);
    return *this;
}

Constrain::~Constrain() = default;

void Constrain::getBody1LocationInAssemCS(double out[3]) const
{
    mapToAssembly(getBody1Comp(), m_loc1, false, out);
}

void Constrain::getBody1AxisInAssemCS(double out[3]) const
{
    mapToAssembly(getBody1Comp(), m_axis1, true, out);
}

void Constrain::getBody2LocationInAssemCS(double out[3]) const
{
    mapToAssembly(getBody2Comp(), m_loc2, false, out);
}

void Constrain::getBody2AxisInAssemCS(double out[3]) const
{
    mapToAssembly(getBody2Comp(), m_axis2, true, out);
}

} // namespace modelcore
