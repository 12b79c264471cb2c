#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "modelcore/export.hpp"
#include "modelcore/tavit_types.hpp"
#include "modelcore/varn_base.hpp"

namespace modelcore {

/// A named position and orientation, each given in a named reference frame.
class MODELCORE_API Frame : public VarnBase {
public:
    Frame(const std::string &name, int id, const double position[3], TavitLengthUnit positionUnits,
          const std::string &posRefFrame, const double orientation[9],
          TavitAngleUnit orientationUnits, TavitRotType orientationType,
          const std::string &orientationRefFrame);
    /// At the origin of "WORLD" with identity orientation in rad, "3x3 Transform".
    Frame(const std::string &name, int id, TavitLengthUnit positionUnits);
    Frame(const Frame &other);
    Frame &operator=(const Frame &other);
    ~Frame() override;

    /// Identifier within the model; -1 when the frame has none.
    int getID() const;
    const double *getPosition() const;
    TavitLengthUnit getPositionUnits() const;
    TavitAngleUnit getOrientationUnits() const;
    TavitRotType getOrientationType() const;
    const std::string &getPosRefFrame() const;
    const std::string &getOrientationRefFrame() const;
    /// Nine values read as the orientation type says.
    const double *getOrientation() const;
    /// A copy of the display name, which is independent of the name.
    std::string getDisplayName() const;

    void setPosition(const double position[3]);
    void setOrientation(const double orientation[9]);
    void setPositionUnits(TavitLengthUnit units);
    void setOrientationUnits(TavitAngleUnit units);
    void setOrientationType(TavitRotType type);
    void setPosRefFrame(const std::string &refFrame);
    void setOrientationRefFrame(const std::string &refFrame);
    void setDisplayName(const std::string &displayName);
    /// Names the frame "CS<n+1>": 0 gives CS1.
    void setAutoName(size_t n);

    /// Reads one frame element.
    static boost::shared_ptr<Frame> readFromXMLElement(xercesc::DOMElement *element,
                                                       ReadHelper &helper);
    /// A new "Frame" element holding the frame's values.
    xercesc::DOMElement *writeToXMLElement(xercesc::DOMDocument *doc) const;

private:
    /// The texts most frames leave as they are made.
    struct Texts;

    /// The texts, made only once one differs from "WORLD", "WORLD" and none.
    Texts &ownTexts();

    int id;
    TavitLengthUnit positionUnits;
    TavitAngleUnit orientationUnits;
    TavitRotType orientationType;
    double position[3];
    double orientation[9];
    // Kept aside: a model holds several frames per body, and nearly all of
    // them refer to "WORLD" without a display name.
    std::unique_ptr<Texts> texts;
};

/// A reference to a frame; joint ends and subsystem ports use it.
class MODELCORE_API FrameRef : public VarnBase {
public:
    explicit FrameRef(boost::shared_ptr<Frame> frame);
    FrameRef(const FrameRef &other);
    FrameRef &operator=(const FrameRef &other);
    ~FrameRef() override;

    /// The referenced frame, possibly empty.
    boost::shared_ptr<Frame> getFrame();
    boost::shared_ptr<const Frame> getFrame() const;
    void setFrame(boost::shared_ptr<Frame> frame);
    /// The own name when set, else the referenced frame's name.
    const std::string &getName() const override;

    /// A new frame-reference element carrying only the frame's number.
    xercesc::DOMElement *writeToXMLElement(xercesc::DOMDocument *doc) const;

private:
    boost::shared_ptr<Frame> frame;
};

} // namespace modelcore
