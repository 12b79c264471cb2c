#pragma once

#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

#include "modelcore/export.hpp"
#include "modelcore/mechanism_simplifier.hpp"
#include "modelcore/subsystem.hpp"
#include "modelcore/tavit_types.hpp"
#include "modelcore/varn_base.hpp"

namespace modelcore {

/// A whole multibody model: one top subsystem and the data of its making.
class MODELCORE_API VarnModel : public VarnBase {
public:
    /// Shares top without setting its parent.
    VarnModel(const std::string &createdUsing, const std::string &createdFrom,
              const std::string &createdOn, const std::string &createdBy,
              const std::string &name, boost::shared_ptr<Subsystem> top);
    VarnModel(const VarnModel &other);
    VarnModel &operator=(const VarnModel &other);
    ~VarnModel() override;

    boost::shared_ptr<Subsystem> getTopSubsystem();
    /// The next frame identifier of this model: 0, 1, 2, ... for a model
    /// made in memory; for a model read from a file, numbering continues
    /// after the largest frame number the file holds. Throws
    /// std::overflow_error once the largest 32-bit identifier was handed out.
    int getNextFrameId();

    /// Reads a Plenra XML model file, simplified as the option says. Every
    /// failure (missing file, not XML, refused file) gives an empty result
    /// and *error 3 with no reason: a caller who needs one checks the path
    /// first. Frames keep the numbers the file gives them, and the node id
    /// of the top element goes to the top subsystem, not to the model (a
    /// file older than format 1.0.4 gives the model its root's node id
    /// instead). So that stored files read and write as they always have,
    /// writing the model back raises every frame number by one (joint ends
    /// still name their frames) and writes the top node id empty.
    static boost::shared_ptr<VarnModel> readFromXML(TavitError *error, std::string const &path,
                                                    MechanismSimplifier::Option option);
    /// Reads the model from the document's root element.
    static boost::shared_ptr<VarnModel> readFromXMLElement(xercesc::DOMElement *root,
                                                           ReadHelper &helper);
    /// Writes the model as a Plenra XML file: 0 when written, else 3. A
    /// frame with an identifier is numbered identifier + 1, and the top node
    /// id is the model's own, which a read leaves empty (see readFromXML).
    /// Joints keep the names they hold: renaming a body leaves its joints'
    /// names as they are.
    TavitError writeToXML(std::string const &path) const;
    /// Fills the document's root element and returns it.
    xercesc::DOMElement *writeToXMLElement(xercesc::DOMDocument *doc) const;

private:
    std::string createdUsing;
    std::string createdFrom;
    std::string createdOn;
    std::string createdBy;
    boost::shared_ptr<Subsystem> topSubsystem;
    int32_t frameCounter;
};

} // namespace modelcore
