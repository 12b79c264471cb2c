#pragma once

// Names the CAD model's document operations need in their declarations,
// without pulling the XML library's headers into every user of the model.

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace modelcore {
struct ReadHelper;
} // namespace modelcore
