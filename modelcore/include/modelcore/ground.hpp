#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "modelcore/export.hpp"
#include "modelcore/frame.hpp"
#include "modelcore/varn_base.hpp"

namespace modelcore {

/// Anchors one frame to the world.
class MODELCORE_API Ground : public VarnBase {
public:
    /// Names a nameless frame CS1. Throws std::invalid_argument for an empty frame.
    Ground(const std::string &name, boost::shared_ptr<Frame> frame);
    Ground(const Ground &other);
    Ground &operator=(const Ground &other);
    ~Ground() override;

    boost::shared_ptr<Frame> getFrame();
    boost::shared_ptr<const Frame> getFrame() const;

    /// Reads one ground element with its frame.
    static boost::shared_ptr<Ground> readFromXMLElement(xercesc::DOMElement *element,
                                                        ReadHelper &helper);
    /// A new "Ground" element.
    xercesc::DOMElement *writeToXMLElement(xercesc::DOMDocument *doc) const;

private:
    boost::shared_ptr<Frame> frame;
};

} // namespace modelcore
