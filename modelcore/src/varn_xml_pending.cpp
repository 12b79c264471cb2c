// Placeholder read and write members of the multibody classes, so that the
// library links until the Plenra XML reader and writer take their place.
// Reads yield nothing and writes fail.

#include "modelcore/varn_model.hpp"

namespace modelcore {

#if defined(MODELCORE_HAS_MECHANISM_SIMPLIFIER)
// Compiled only when MODELCORE_HAS_MECHANISM_SIMPLIFIER is defined. It writes TAVIT_XML_READ_ERROR
// through error only when a pointer is given, so callers may pass nullptr. The returned pointer is
// always empty and must be tested before use.
boost::shared_ptr<VarnModel> VarnModel::readFromXML(TavitError *error, std::string const &,
                                                    MechanismSimplifier::Option) {
    if (error != nullptr)
        *error = TAVIT_XML_READ_ERROR;
    return boost::shared_ptr<VarnModel>();
}
#endif

// Ignores the element and the helper and reports no error code, so the empty pointer is the
// caller's only sign that nothing was read.
boost::shared_ptr<VarnModel> VarnModel::readFromXMLElement(xercesc::DOMElement *, ReadHelper &) {
    return boost::shared_ptr<VarnModel>();
}
// Returns TAVIT_XML_READ_ERROR whatever path is given, and opens or creates no file.
TavitError VarnModel::writeToXML(std::string const &) const { return TAVIT_XML_READ_ERROR; }
// Adds nothing to the document and returns nullptr, so a caller that appends the result must check
// for null first.
xercesc::DOMElement *VarnModel::writeToXMLElement(xercesc::DOMDocument *) const {
    return nullptr;
}

// Each read member below follows the same pattern: it ignores its arguments and returns an empty
// pointer of its own class.
boost::shared_ptr<Subsystem> Subsystem::readFromXMLElement(xercesc::DOMElement *, ReadHelper &) {
    return boost::shared_ptr<Subsystem>();
}
xercesc::DOMElement *Subsystem::writeToXMLElement(xercesc::DOMDocument *) const {
    return nullptr;
}
// Leaves the given element exactly as it was, with no attributes or children added.
void Subsystem::writeIntoXMLElement(xercesc::DOMElement *, xercesc::DOMDocument *) const {}

boost::shared_ptr<Body> Body::readFromXMLElement(xercesc::DOMElement *, ReadHelper &) {
    return boost::shared_ptr<Body>();
}
xercesc::DOMElement *Body::writeToXMLElement(xercesc::DOMDocument *) const { return nullptr; }

boost::shared_ptr<Frame> Frame::readFromXMLElement(xercesc::DOMElement *, ReadHelper &) {
    return boost::shared_ptr<Frame>();
}
xercesc::DOMElement *Frame::writeToXMLElement(xercesc::DOMDocument *) const { return nullptr; }
// FrameRef has only a write member here. Like the others, it returns nullptr.
xercesc::DOMElement *FrameRef::writeToXMLElement(xercesc::DOMDocument *) const {
    return nullptr;
}

boost::shared_ptr<Ground> Ground::readFromXMLElement(xercesc::DOMElement *, ReadHelper &) {
    return boost::shared_ptr<Ground>();
}
xercesc::DOMElement *Ground::writeToXMLElement(xercesc::DOMDocument *) const { return nullptr; }

boost::shared_ptr<Joint> Joint::readFromXMLElement(xercesc::DOMElement *, ReadHelper &) {
    return boost::shared_ptr<Joint>();
}
xercesc::DOMElement *Joint::writeToXMLElement(xercesc::DOMDocument *) const { return nullptr; }

boost::shared_ptr<Primitive> Primitive::readFromXMLElement(xercesc::DOMElement *, ReadHelper &) {
    return boost::shared_ptr<Primitive>();
}
xercesc::DOMElement *Primitive::writeToXMLElement(xercesc::DOMDocument *) const {
    return nullptr;
}

} // namespace modelcore
