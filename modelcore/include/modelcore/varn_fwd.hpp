#pragma once

// The multibody classes and the XML names their read and write members
// mention, declared without pulling the XML library's headers into every user.

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace modelcore {
struct ReadHelper;
class VarnBase;
class VarnModel;
class Subsystem;
class SubsystemRef;
class Body;
class BodyRef;
class Frame;
class FrameRef;
class Ground;
class Joint;
class Primitive;
} // namespace modelcore
