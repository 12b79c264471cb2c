// The CAD half of the Plenra XML file: the fully expanded instance tree of a
// definition, written only. Reading it back is not supported.

#include "modelcore/cad_model.hpp"
#include "modelcore/read_helper.hpp"
#include "modelcore/xml_numbers.hpp"

#include "plenra_xml/xml_encoding.hpp"

#include <string>
#include <vector>

namespace modelcore {

namespace {

using util::appendQuoted;
using util::appendReal;
using util::appendReals;
using util::appendWhole;
using xercesc::DOMDocument;
using xercesc::DOMElement;

// Written as the formatVersion child of the document's root element by writeToXML.
const char *const kFormatVersion = "1.0.4";

/// Raised when a definition turns up again inside itself: such a model has
/// no finite document.
struct PlacementLoop {};

// A null material adds no element, so the material child is optional in the output.
void appendMaterial(DOMDocument *doc, DOMElement *parent, const tavit_vis_mat_prop *material)
{
    if (material != nullptr) {
        parent->appendChild(util::writeMaterialProp(doc, material));
    }
}

// Writes one end of a constraint as four children: the component's name (empty when there is no
// component), the geometry type as its integer value, and a three-value location and axis.
void appendSide(DOMDocument *doc, DOMElement *parent, const XMLCh *compTag, const AssemComp *comp,
                const XMLCh *typeTag, TavitGeomType type, const XMLCh *locationTag,
                const double *location, const XMLCh *axisTag, const double *axis)
{
    appendQuoted(doc, parent, compTag, comp != nullptr ? comp->getName() : std::string());
    appendWhole(doc, parent, typeTag, static_cast<int>(type));
    appendReals(doc, parent, locationTag, location, 3);
    appendReals(doc, parent, axisTag, axis, 3);
}

/// Builds the elements of one document, keeping the chain of definitions
/// being written so that a model placing itself is caught instead of being
/// expanded without end.
class CadDocumentBuilder {
public:
    explicit CadDocumentBuilder(DOMDocument *doc) : m_doc(doc) {}

    DOMElement *model(const CadModel &model)
    {
        // Linear scan of the definitions now being expanded: writing A, which places B, which
        // places A again, finds A on the chain and throws. The same definition placed twice side
        // by side is not a loop, because it is popped after each expansion and written out in full
        // each time.
        for (const CadModel *onChain : m_chain) {
            if (onChain == &model) {
                throw PlacementLoop();
            }
        }
        m_chain.push_back(&model);
        // Children are appended in a fixed order: name, mass, six inertia values, volume, surface
        // area, three-value CG, geometry file name, optional material, then the two lists.
        DOMElement *element = util::createElement(m_doc, u"CadModel");
        appendQuoted(m_doc, element, u"name", model.getName());
        appendReal(m_doc, element, u"mass", model.getMass());
        appendReals(m_doc, element, u"inertia", model.getInertia(), 6);
        appendReal(m_doc, element, u"volume", model.getVolume());
        appendReal(m_doc, element, u"surfaceArea", model.getSArea());
        appendReals(m_doc, element, u"cg", model.getCG(), 3);
        appendQuoted(m_doc, element, u"geometryFileName", model.getFileName());
        appendMaterial(m_doc, element, model.getMatProps());
        // Child instances and constraints are written as list elements after the model's own
        // values; ref expands each instance's definition by calling model again.
        element->appendChild(list(u"cadmodels", model.getChildModelCount(), [&](std::size_t i) {
            return ref(*model.getChildModelAt(i));
        }));
        element->appendChild(list(u"constrains", model.getConstrainCount(), [&](std::size_t i) {
            return constrain(*model.getConstrainAt(i));
        }));
        // Popping only on a normal return is enough, because a throw abandons the whole builder.
        m_chain.pop_back();
        return element;
    }

    DOMElement *ref(const CadModelRef &ref)
    {
        DOMElement *element = util::createElement(m_doc, u"CadModelRef");
        appendQuoted(m_doc, element, u"name", ref.getName());
        appendReals(m_doc, element, u"translation", ref.getTrans(), 3);
        appendReals(m_doc, element, u"rotation", ref.getRotation(), 9);
        // Booleans are written as 1 or 0.
        appendWhole(m_doc, element, u"flexible", ref.isFlexible() ? 1 : 0);
        appendWhole(m_doc, element, u"fixed", ref.isFixed() ? 1 : 0);
        appendMaterial(m_doc, element, ref.getMatProps());
        // An instance without a definition has nothing to expand.
        if (boost::shared_ptr<const CadModel> placed = ref.getCadModel()) {
            element->appendChild(model(*placed));
        }
        return element;
    }

    DOMElement *constrain(const Constrain &constrain)
    {
        DOMElement *element = util::createElement(m_doc, u"Constrain");
        appendQuoted(m_doc, element, u"name", constrain.getName());
        appendWhole(m_doc, element, u"type", static_cast<int>(constrain.getType()));
        // Both ends share one writer and differ only in the tags numbered 1 and 2.
        appendSide(m_doc, element, u"comp1", constrain.getBody1Comp(), u"entity1Type",
                   constrain.getBody1Type(), u"entity1Location", constrain.getBody1Location(),
                   u"entity1Axis", constrain.getBody1Axis());
        appendSide(m_doc, element, u"comp2", constrain.getBody2Comp(), u"entity2Type",
                   constrain.getBody2Type(), u"entity2Location", constrain.getBody2Location(),
                   u"entity2Axis", constrain.getBody2Axis());
        return element;
    }

private:
    /// A list element with one child per entry; without entries it holds an
    /// empty text so that it is written with a start and an end tag.
    template <typename WriteEntry>
    DOMElement *list(const XMLCh *tag, std::size_t count, WriteEntry writeEntry)
    {
        if (count == 0) {
            return util::createEmptyListElement(m_doc, tag);
        }
        DOMElement *element = util::createElement(m_doc, tag);
        for (std::size_t i = 0; i < count; ++i) {
            element->appendChild(writeEntry(i));
        }
        return element;
    }

    DOMDocument *m_doc;
    // Addresses of the definitions from the outermost model down to the one being written; it
    // grows by one per nesting level.
    std::vector<const CadModel *> m_chain;
};

} // namespace

TavitError CadModel::writeToXML(const std::string &path) const
{
    // The callable gives false when the model places itself or the file is not written, and true
    // once writeDocumentFile succeeds.
    const bool written = util::runWithXmlLibrary([&] {
        util::DocumentPtr doc = util::createPlenraDocument();
        DOMElement *root = doc->getDocumentElement();
        // The version child comes before the model element in the root.
        appendQuoted(doc.get(), root, u"formatVersion", kFormatVersion);
        DOMElement *model = writeToXMLElement(doc.get());
        // A placement loop leaves no element to attach, and nothing is written to the path.
        if (model == nullptr) {
            return false;
        }
        root->appendChild(model);
        // Only success is reported; the text of a write error is not passed on.
        std::string error;
        return util::writeDocumentFile(doc.get(), path, error);
    });
    return written ? TAVIT_OK : TAVIT_XML_READ_ERROR;
}

xercesc::DOMElement *CadModel::writeToXMLElement(xercesc::DOMDocument *document) const
{
    // Each call uses a new builder with an empty chain, so loops are looked for only below this
    // model.
    try {
        return CadDocumentBuilder(document).model(*this);
    } catch (const PlacementLoop &) {
        return nullptr;
    }
}

xercesc::DOMElement *CadModelRef::writeToXMLElement(xercesc::DOMDocument *document) const
{
    try {
        return CadDocumentBuilder(document).ref(*this);
    } catch (const PlacementLoop &) {
        return nullptr;
    }
}

xercesc::DOMElement *Constrain::writeToXMLElement(xercesc::DOMDocument *document) const
{
    // No try is needed: constrain writes no models, so it cannot raise PlacementLoop.
    return CadDocumentBuilder(document).constrain(*this);
}

boost::shared_ptr<CadModel> CadModel::readFromXML(TavitError *error, const std::string &path) const
{
    if (error != nullptr) {
        *error = TAVIT_OK;
    }
    // The file is parsed and its versions taken, but no model is built from it.
    util::runWithXmlLibrary([&] {
        util::LocalFileParser parser;
        std::string parseError;
        DOMDocument *doc = parser.parse(path, parseError);
        if (doc == nullptr) {
            return false;
        }
        ReadHelper helper;
        DOMElement *root = doc->getDocumentElement();
        helper.formatVersion = util::getChildText(root, "formatVersion");
        // internalVersion is read only when a formatVersion child is present; otherwise it keeps
        // ReadHelper's default.
        if (!helper.formatVersion.empty()) {
            util::from_string(helper.internalVersion, util::getChildText(root, "internalVersion"));
        }
        return readFromXMLElement(util::findFirstElement(root, "CadModel"), helper) != nullptr;
    });
    if (error != nullptr) {
        *error = TAVIT_XML_READ_ERROR;
    }
    return boost::shared_ptr<CadModel>();
}

boost::shared_ptr<CadModel> CadModel::readFromXMLElement(xercesc::DOMElement *, ReadHelper &)
{
    return boost::shared_ptr<CadModel>();
}

boost::shared_ptr<CadModelRef> CadModelRef::readFromXMLElement(xercesc::DOMElement *, ReadHelper &)
{
    return boost::shared_ptr<CadModelRef>();
}

boost::shared_ptr<Constrain> Constrain::readFromXMLElement(xercesc::DOMElement *, ReadHelper &)
{
    return boost::shared_ptr<Constrain>();
}

} // namespace modelcore
