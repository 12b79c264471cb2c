#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "modelcore/export.hpp"
#include "modelcore/tavit_types.hpp"
#include "modelcore/varn_base.hpp"

namespace modelcore {

/// One elementary motion element of a joint, with its axis given in a named
/// reference frame.
class MODELCORE_API Primitive : public VarnBase {
public:
    /// Empty name, zero axis in "WORLD".
    explicit Primitive(TavitPrimType type);
    /// Named after the type; the axis is normalised.
    Primitive(TavitPrimType type, const double axis[3], const std::string &refFrame);
    Primitive(const Primitive &other);
    Primitive &operator=(const Primitive &other);
    ~Primitive() override;

    const double *getAxis() const;
    /// Copies and normalises the axis.
    void setAxis(const double axis[3]);
    const std::string &getRefFrame() const;
    void setRefFrame(const std::string &refFrame);
    TavitPrimType getType() const;

    /// Reads one primitive element; its type comes from its name.
    static boost::shared_ptr<Primitive> readFromXMLElement(xercesc::DOMElement *element,
                                                           ReadHelper &helper);
    /// A new "Primitive" element.
    xercesc::DOMElement *writeToXMLElement(xercesc::DOMDocument *doc) const;

private:
    /// The type is the one whose text is the name (0 when none).
    Primitive(std::string name, const double axis[3], const std::string &refFrame);
    /// Scales the axis to unit length unless it is no longer than 1e-6.
    void normalizeAxis();

    double axis[3];
    std::string refFrame;
    TavitPrimType type;
};

} // namespace modelcore
