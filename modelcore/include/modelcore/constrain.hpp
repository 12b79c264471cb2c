#pragma once

#include "modelcore/assem_comp.hpp"
#include "modelcore/cad_base.hpp"
#include "modelcore/cad_xml_fwd.hpp"
#include "modelcore/export.hpp"
#include "modelcore/tavit_types.hpp"

#include <boost/shared_ptr.hpp>

#include <memory>
#include <optional>
#include <string>

namespace modelcore {

/// An assembly constraint between two part instances below one sub-assembly.
/// A side without a component path belongs to the constraining sub-assembly.
class MODELCORE_API Constrain : public CadBase {
public:
    /// Copies the given paths (the caller keeps its own) and the four vectors.
    Constrain(const std::string &name, TavitConstrainType type, const AssemComp *comp1,
              const AssemComp *comp2, TavitGeomType geom1, TavitGeomType geom2,
              const double loc1[3], const double axis1[3], const double loc2[3],
              const double axis2[3]);
    /// Owns fresh copies of the source's component paths.
    Constrain(const Constrain &other);
    Constrain &operator=(const Constrain &other);
    ~Constrain() override;

    /// The kind of constraint.
    TavitConstrainType getType() const { return m_type; }
    /// Path to the part of entity 1, or null.
    const AssemComp *getBody1Comp() const { return m_comp1 ? &*m_comp1 : nullptr; }
    /// Path to the part of entity 2, or null.
    const AssemComp *getBody2Comp() const { return m_comp2 ? &*m_comp2 : nullptr; }
    /// Geometry kind of entity 1.
    TavitGeomType getBody1Type() const { return m_geom1; }
    /// Geometry kind of entity 2.
    TavitGeomType getBody2Type() const { return m_geom2; }
    /// Location of entity 1 in its part's frame.
    const double *getBody1Location() const { return m_loc1; }
    /// Axis of entity 1 in its part's frame.
    const double *getBody1Axis() const { return m_axis1; }
    /// Location of entity 2 in its part's frame.
    const double *getBody2Location() const { return m_loc2; }
    /// Axis of entity 2 in its part's frame.
    const double *getBody2Axis() const { return m_axis2; }

    /// Location of entity 1 in the constraining assembly's frame.
    void getBody1LocationInAssemCS(double out[3]) const;
    /// Axis of entity 1 in the constraining assembly's frame (scaled, not normalised).
    void getBody1AxisInAssemCS(double out[3]) const;
    /// Location of entity 2 in the constraining assembly's frame.
    void getBody2LocationInAssemCS(double out[3]) const;
    /// Axis of entity 2 in the constraining assembly's frame (scaled, not normalised).
    void getBody2AxisInAssemCS(double out[3]) const;

    /// A new, unattached element describing the constraint.
    xercesc::DOMElement *writeToXMLElement(xercesc::DOMDocument *document) const;
    /// CAD documents are not read back: always an empty pointer.
    static boost::shared_ptr<Constrain> readFromXMLElement(xercesc::DOMElement *element,
                                                           ReadHelper &helper);

private:
    TavitConstrainType m_type;
    // Held inside the constraint rather than on their own: a constraint costs
    // one allocation, and releasing it touches no memory elsewhere.
    std::optional<AssemComp> m_comp1;
    std::optional<AssemComp> m_comp2;
    TavitGeomType m_geom1;
    TavitGeomType m_geom2;
    double m_loc1[3];
    double m_axis1[3];
    double m_loc2[3];
    double m_axis2[3];
};

} // namespace modelcore
