// The instance tree: one Instance per occurrence, nested as the assembly
// nests them, and what the later sections need of it (sub-assembly
// occurrences, flexible definitions, distinct part definitions).

#include <inventor/inventor_ids.h>

#include "exportassemblyxml.h"
#include "exportassemblyxml_internal.h"
#include "hostcall.h"

namespace dispid = inventor::dispid;
using exportxml::narrow;

namespace {

/// Render-style sources: the part's own style, or an override on the occurrence.
constexpr LONG kStyleFromPart = 37121;
// Sources 37121 and 37122 are both taken as the part's own style. Any other source leaves both
// style fields null.
constexpr LONG kStyleFromPartAlternate = 37122;
constexpr LONG kStyleOverride = 37123;

/// What one occurrence says of itself.
struct OccurrenceFacts {
  CString name;
  // The document key, which deduplicates parts and flexible assemblies.
  CComBSTR key;
  LONG documentType = 0;
  // Defaults to visible, so a failed read writes no visible attribute.
  VARIANT_BOOL visible = VARIANT_TRUE;
  // These flags default to false, so failed reads omit grounded and treat the occurrence as rigid
  // and without its own geometry.
  VARIANT_BOOL flexible = VARIANT_FALSE;
  VARIANT_BOOL grounded = VARIANT_FALSE;
  VARIANT_BOOL ownGeometry = VARIANT_FALSE;
  CComPtr<IDispatch> partStyle;
  CComPtr<IDispatch> instanceStyle;
};

// If the call fails or returns no object, both styles stay null.
void readRenderStyle(IDispatch* occurrence, OccurrenceFacts& facts) {
  LONG source = 0;
  CComVariant style;
  if (FAILED(HostMethod(occurrence, dispid::Occurrence_RenderStyle, &style, HostArg::Reference(&source))) ||
      style.vt != VT_DISPATCH || !style.pdispVal) {
    return;
  }
  // partStyle goes into the part entry and is written in the Parts section; instanceStyle is
  // written inside the Instance.
  if (source == kStyleFromPart || source == kStyleFromPartAlternate) facts.partStyle = style.pdispVal;
  if (source == kStyleOverride) facts.instanceStyle = style.pdispVal;
}

}  // namespace

// Writes the nested Instance elements. Along the way it appends every sub-assembly occurrence to
// list and fills flexibleAssemblies and partDefinitions, which ExportAssemblies and ExportParts
// then read.
void ExportAssemblyXML::ExportInstanceTree(IDispatch* definition, std::vector<CComPtr<IDispatch>>& list) {
  CComPtr<IDispatch> occurrences;
  if (FAILED(HostGetObject(definition, dispid::ComponentDefinition_Occurrences, &occurrences))) {
    INVENTOR_LOG_AND_THROW("  get_Occurrences failed.");
  }
  writer->WriteStartTag(vocabulary::InstanceTree);
  writer->WriteContent(vocabulary::InstanceTree, [&] { ExportInstances(occurrences, nullptr, list); });
}

void ExportAssemblyXML::ExportInstances(IDispatch* occurrences, IDispatch* parent,
                                        std::vector<CComPtr<IDispatch>>& list) {
  LONG count = 0;
  // An unreadable count leaves 0, and no instances are written. Items are indexed from 1.
  HostGetCount(occurrences, &count);
  for (LONG index = 1; index <= count; ++index) {
    CComPtr<IDispatch> occurrence;
    if (FAILED(HostGetItem(occurrences, index, &occurrence))) {
      INVENTOR_DEBUG_LOG("  get_Item failed.");
      continue;
    }
    // A failed occurrence is logged and skipped, and its siblings are still exported.
    if (FAILED(ExportInstance(occurrence, parent, list))) INVENTOR_DEBUG_LOG("  ExportInstance failed.");
  }
}

HRESULT ExportAssemblyXML::ExportInstance(IDispatch* occurrence, IDispatch* parent,
                                          std::vector<CComPtr<IDispatch>>& list) {
  VARIANT_BOOL excluded = VARIANT_FALSE;
  // An excluded occurrence and all its children are left out. It returns S_OK, so nothing is
  // logged.
  if (SUCCEEDED(HostGetBool(occurrence, dispid::Occurrence_Excluded, &excluded)) && excluded != VARIANT_FALSE) {
    return S_OK;
  }
  CComPtr<IDispatch> definition;
  HRESULT hr = HostGetObject(occurrence, dispid::Occurrence_Definition, &definition);
  if (FAILED(hr)) {
    INVENTOR_DEBUG_LOG("  get_Definition failed");
    return hr;
  }
  CComPtr<IDispatch> document;
  hr = HostGetObject(definition, dispid::ComponentDefinition_Document, &document);
  if (FAILED(hr)) {
    INVENTOR_DEBUG_LOG("  get_Document failed");
    return hr;
  }

  OccurrenceFacts facts;
  HostGetText(occurrence, dispid::Occurrence_Name, &facts.name);
  facts.key = GetDocumentKey(document);
  CComVariant documentType;
  // Both the read and the conversion to a long throw on failure.
  HostGetRaising(occurrence, dispid::Occurrence_DefinitionDocumentType, &documentType);
  RaiseOnFailure(documentType.ChangeType(VT_I4));
  facts.documentType = documentType.lVal;
  HostGetBool(occurrence, dispid::Occurrence_Visible, &facts.visible);
  HostGetBool(occurrence, dispid::Occurrence_Flexible, &facts.flexible);
  HostGetBool(occurrence, dispid::Occurrence_Grounded, &facts.grounded);
  HostGetBool(occurrence, dispid::Occurrence_OwnGeometry, &facts.ownGeometry);
  readRenderStyle(occurrence, facts);

  // Everything that can fail is read before the start tag, so a failure never leaves a tag half written.
  const bool isAssembly = facts.documentType == inventor::documenttype::Assembly;
  CComBSTR transientUid;
  if (isAssembly) {
    // A sub-assembly placed flexibly once stays in the set, even if other placements are rigid.
    if (facts.flexible != VARIANT_FALSE) flexibleAssemblies.insert(facts.key);
    // Every placement is appended, including repeats; ExportAssembly removes the duplicates.
    list.emplace_back(occurrence);
  } else if (facts.documentType == inventor::documenttype::Part) {
    transientUid = AddPartEntry(occurrence, document, facts.key, facts.ownGeometry != VARIANT_FALSE,
                                facts.partStyle);
  }
  writer->OpenStartTag(vocabulary::Instance);
  writer->WriteAttribute("name", narrow(facts.name));
  if (facts.visible == VARIANT_FALSE) writer->WriteAttribute("visible", false);
  if (facts.grounded != VARIANT_FALSE) writer->WriteAttribute("grounded", true);
  writer->WriteAttribute("uid", GetOccurrenceName(occurrence));
  writer->WriteAttribute("entityUid", narrow(facts.key));
  // The rigid attribute is written only for assemblies that are not flexible.
  if (isAssembly && facts.flexible == VARIANT_FALSE) writer->WriteAttribute("rigid", true);
  if (transientUid.Length() > 0) writer->WriteAttribute("transientUid", narrow(transientUid));
  writer->CloseStartTag();

  writer->WriteContent(vocabulary::Instance, [&] {
    CComPtr<IDispatch> placement;
    if (FAILED(HostGetObject(occurrence, dispid::Occurrence_Transformation, &placement))) {
      INVENTOR_LOG_AND_THROW("  get_Transformation");
    }
    // Inside a sub-assembly the placement is made relative to the parent. For example, with parent
    // translation (10,0,0) and child (12,0,0), the written translation is (2,0,0).
    if (parent) {
      CComPtr<IDispatch> parentPlacement;
      if (FAILED(HostGetObject(parent, dispid::Occurrence_Transformation, &parentPlacement))) {
        INVENTOR_LOG_AND_THROW("  get_Transformation failed.");
      }
      // Inverts parentPlacement in place, on the matrix just read for this call.
      if (FAILED(HostMethod(parentPlacement, dispid::Matrix_Invert, nullptr))) {
        INVENTOR_LOG_AND_THROW("  Invert failed.");
      }
      if (FAILED(HostMethod(placement, dispid::Matrix_PreMultiplyBy, nullptr, HostArg::Object(parentPlacement)))) {
        INVENTOR_LOG_AND_THROW("  PreMultiplyBy failed.");
      }
    }
    ExportTransform(placement);
    if (facts.instanceStyle) ExportVisualProperties(facts.instanceStyle);
    // Parts have no sub-occurrences.
    if (!isAssembly) return;
    CComPtr<IDispatch> subOccurrences;
    if (FAILED(HostGetObject(occurrence, dispid::Occurrence_SubOccurrences, &subOccurrences))) {
      INVENTOR_LOG_AND_THROW("  get_SubOccurrences");
    }
    CComPtr<IDispatch> enumerator;
    // If the sub-occurrences are not an enumerator, the children are skipped without a log entry.
    subOccurrences->QueryInterface(inventor::IID_OccurrenceEnumerator, reinterpret_cast<void**>(&enumerator));
    // Recurses with this occurrence as the parent of its children.
    if (enumerator) ExportInstances(enumerator, occurrence, list);
  });
  return S_OK;
}

// For a part occurrence with its own geometry, tries to make a transient copy. On success the copy
// replaces the document and the key, and its key is returned. On failure any partly made document
// is closed and the original is used. Otherwise the returned value is empty.
CComBSTR ExportAssemblyXML::AddPartEntry(IDispatch* occurrence, IDispatch* document, const CComBSTR& key,
                                         bool ownGeometry, IDispatch* partStyle) {
  CComPtr<IDispatch> partDocument;
  document->QueryInterface(inventor::IID_PartDocument, reinterpret_cast<void**>(&partDocument));
  CComBSTR uid = key;
  CComBSTR transientUid;
  if (partDocument && ownGeometry) {
    CComPtr<IDispatch> partDefinition;
    if (FAILED(HostGetObject(partDocument, dispid::PartDocument_ComponentDefinition, &partDefinition))) {
      INVENTOR_LOG_AND_THROW("  get_ComponentDefinition");
    }
    CComPtr<IDispatch> transientDocument;
    CComPtr<IDispatch> transientDefinition;
    const HRESULT hr =
        CreateTransientPart(occurrence, partDocument, partDefinition, &transientDocument, &transientDefinition);
    if (FAILED(hr)) {
      if (transientDocument) HostMethod(transientDocument, dispid::Document_Close, nullptr, HostArg::Bool(true));
    } else if (transientDocument) {
      partDocument = transientDocument;
      uid = GetDocumentKey(transientDocument);
      transientUid = uid;
      transientDocuments.push_back(transientDocument);
    }
  }
  // emplace keeps the first entry for a key, so later placements of the same part do not replace
  // its style. A document that is not a part is never added.
  if (partDocument) partDefinitions.emplace(uid, PartEntry{partDocument, partStyle, transientUid.Length() > 0});
  return transientUid;
}

void ExportAssemblyXML::ExportInstancePath(IDispatch* occurrence) {
  // An entity of the top assembly has no occurrence and so no path.
  if (!occurrence) return;
  CComPtr<IDispatch> path;
  if (FAILED(HostGetObject(occurrence, dispid::Occurrence_OccurrencePath, &path))) {
    INVENTOR_LOG_AND_THROW("  get_OccurrencePath failed.");
  }
  LONG count = 0;
  HostGetCount(path, &count);
  // An empty path writes no InstancePath element.
  if (count <= 0) return;
  writer->WriteStartTag(vocabulary::InstancePath);
  writer->WriteContent(vocabulary::InstancePath, [&] {
    for (LONG index = 1; index <= count; ++index) {
      CComPtr<IDispatch> item;
      if (FAILED(HostGetItem(path, index, &item))) INVENTOR_LOG_AND_THROW("  get_Item failed.");
      writer->WriteTextElement(vocabulary::Uid, GetOccurrenceName(item));
    }
  });
}

void ExportAssemblyXML::ExportTransform(IDispatch* matrix) {
  // Filled by GetTransform with 9 rotation values and 3 translation values.
  double rotation[9];
  double translation[3];
  GetTransform(matrix, rotation, translation);
  WriteTransform(rotation, translation);
}

void ExportAssemblyXML::WriteTransform(const double rotation[9], const double translation[3]) {
  writer->WriteStartTag(vocabulary::Transform);
  writer->WriteVectorElement(vocabulary::Rotation, std::vector<double>(rotation, rotation + 9));
  writer->WriteVectorElement(vocabulary::Translation, std::vector<double>(translation, translation + 3));
  writer->WriteEndTag(vocabulary::Transform);
}
