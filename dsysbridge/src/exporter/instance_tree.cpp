/*
 * Writes the root assembly's instance tree: one Instance element per resolved component, nested as
 * in the assembly, each with its transform relative to its parent and its appearance. While
 * walking, it records what later sections need: sub-assembly components in the caller's list,
 * flexible sub-assembly names, part definitions keyed by document and configuration, and part
 * document names for the constraint check. Below the top level, the fixed flag is read from the
 * matching component of the sub-assembly's own document, found by short name.
 */
#include <importxml/import_xml_vocabulary.hpp>
#include <importxml/import_xml_writer.hpp>

#include <cmath>
#include <unordered_map>

#include "dsysbridge/resources.hpp"
#include "dsysbridge/sw_export_assembly_xml.hpp"
#include "exporter/element_content.hpp"
#include "helpers/host_values.hpp"
#include "helpers/short_name.hpp"

namespace vocabulary = ImportXmlVocabulary;

namespace {

/// The children of a component as the host hands them out; the caller holds each reference.
std::vector<CComPtr<IComponent2>> ChildrenOf(IComponent2* component) {
  LONG count = 0;
  CheckHostCall(component->IGetChildrenCount(&count), "  IGetChildrenCount failed");
  // Pointers are attached even when IGetChildren failed, so any references handed out are released
  // when the throw below drops the vector.
  std::vector<IComponent2*> array(count > 0 ? std::size_t(count) : 0, nullptr);
  HRESULT result = S_OK;
  if (!array.empty()) result = component->IGetChildren(array.data());
  std::vector<CComPtr<IComponent2>> children;
  children.reserve(array.size());
  for (IComponent2* child : array) {
    children.emplace_back();
    children.back().Attach(child);
  }
  CheckHostCall(result, "  IGetChildren failed");
  return children;
}

/// The components of a sub-assembly's own document, in its referenced
/// configuration, indexed by short name (the first of equal names wins).
/// Empty when the component has no document or the document no root.
class OwnComponentIndex {
 public:
  explicit OwnComponentIndex(IComponent2* component) {
    CComPtr<IModelDoc2> document;
    component->IGetModelDoc(&document);
    if (!document) return;
    CComBSTR configurationName;
    component->get_ReferencedConfiguration(&configurationName);
    // The guard shows the referenced configuration only while the index is built, and components_
    // keeps the children read in the meantime.
    ActiveConfigurationGuard guard(document, configurationName);
    CComPtr<IConfiguration> configuration;
    document->IGetActiveConfiguration(&configuration);
    if (!configuration) return;
    CComPtr<IUnknown> rootUnknown;
    configuration->GetRootComponent(&rootUnknown);
    CComPtr<IComponent2> root;
    rootUnknown.QueryInterface(IID_IComponent2, &root);
    if (!root) return;
    // Sized from the document root's own children, not from the instance's.
    components_ = ChildrenOf(root);
    byShortName_.reserve(components_.size());
    for (const auto& own : components_) {
      // emplace keeps the first entry for a name, and the map borrows pointers that components_
      // keeps alive.
      if (own) byShortName_.emplace(ShortNameOf(own), own);
    }
  }

  bool Empty() const { return components_.empty(); }
  IComponent2* Find(const std::string& shortName) const {
    const auto found = byShortName_.find(shortName);
    return found == byShortName_.end() ? nullptr : found->second;
  }

 private:
  std::vector<CComPtr<IComponent2>> components_;
  std::unordered_map<std::string, IComponent2*> byShortName_;
};

/// The same characters, compared exactly.
bool SameHostText(BSTR a, BSTR b) {
  const UINT length = SysStringLen(a);
  // Unlike the guard's locale comparison, every character counts here, so "Default" and "default"
  // differ.
  if (length != SysStringLen(b)) return false;
  for (UINT i = 0; i < length; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

void SwExportAssemblyXML::WriteInstanceTree(IModelDoc2* document, std::vector<IComponent2*>& list) {
  CComPtr<IConfiguration> configuration;
  CheckHostResult(document->IGetActiveConfiguration(&configuration), configuration,
                  "  IGetActiveConfiguration failed");
  CComPtr<IUnknown> root;
  configuration->GetRootComponent(&root);
  // A configuration without a root component cannot be walked.
  if (!root) throw HostCallFailure{"  IGetActiveConfiguration failed"};
  LONG resolved = 0;
  CheckHostCall(m_assemblyDoc->ResolveAllLightWeightComponents(VARIANT_FALSE, &resolved),
                "  ResolveAllLightWeightComponents failed");
  // WriteInstance compares parents with m_rootComponent to tell top-level instances from nested
  // ones.
  root.QueryInterface(IID_IComponent2, &m_rootComponent);
  if (!m_rootComponent) throw HostCallFailure{"  IGetActiveConfiguration failed"};
  m_writer->WriteStartTag(vocabulary::InstanceTree);
  WriteElementContent(vocabulary::InstanceTree,
                      [&] { WriteChildInstances(m_rootComponent, list, true); });
}

void SwExportAssemblyXML::WriteChildInstances(IComponent2* component, std::vector<IComponent2*>& list,
                                              bool topLevel) {
  std::vector<CComPtr<IComponent2>> children = ChildrenOf(component);
  std::unique_ptr<OwnComponentIndex> own;
  if (!topLevel) own = std::make_unique<OwnComponentIndex>(component);
  for (CComPtr<IComponent2>& child : children) {
    IComponent2* source = child;
    if (own && !own->Empty() && child) {
      // A child with no counterpart of the same short name keeps its own fixed flag.
      if (IComponent2* counterpart = own->Find(GetComponentShortName(child))) source = counterpart;
    }
    VARIANT_BOOL fixed = 0;
    if (source) source->IsFixed(&fixed);
    // Sub-assembly instances stay listed until "Assemblies" is written.
    m_heldComponents.push_back(child);
    // fixed is compared with 1, so only that value marks an instance grounded.
    WriteInstance(child, component, list, fixed == 1);
  }
}

void SwExportAssemblyXML::WriteInstance(IComponent2* component, IComponent2* parent, std::vector<IComponent2*>& list,
                                        bool grounded) {
  if (!component) return;
  LONG suppression = -1;
  component->GetSuppression(&suppression);
  // State 0 is skipped silently. State 1 stops the export with a message, which still closes the
  // open elements.
  if (suppression == 0) return;
  if (suppression == 1) throw std::string("Resolve all components and try again.");

  CComPtr<IModelDoc2> document;
  CheckHostResult(component->IGetModelDoc(&document), document, "  IGetModelDoc failed");
  LONG type = -1;
  document->GetType(&type);

  const std::string shortName = GetComponentShortName(component);
  const std::string documentName = GetDocumentName(document);
  m_writer->OpenStartTag(vocabulary::Instance);
  m_writer->WriteAttribute("name", shortName);
  LONG visible = -1;
  component->get_Visible(&visible);
  if (visible == 0) m_writer->WriteAttribute("visible", false);
  m_writer->WriteAttribute("uid", shortName);
  if (grounded) m_writer->WriteAttribute("grounded", true);
  if (type == assemblyDocument) {
    m_writer->WriteAttribute("entityUid", documentName);
    LONG solving = -1;
    component->get_Solving(&solving);
    // Any solving value other than 1 writes rigid. A value of 1 marks the document flexible, so
    // its constraints are exported later.
    if (solving != 1) m_writer->WriteAttribute("rigid", true);
    if (solving == 1) m_flexibleAssemblies.insert(documentName);
    list.push_back(component);
  } else {
    CComBSTR configuration;
    component->get_ReferencedConfiguration(&configuration);
    // Example key: "Bracket*:*Default". It equals the uid GetDefinitionUid gives while WritePart
    // has that configuration active.
    const std::string entityUid = documentName + "*:*" + BstrToString(configuration);
    m_writer->WriteAttribute("entityUid", entityUid);
    auto found = m_partDefinitions.find(entityUid);
    if (found == m_partDefinitions.end()) {
      PartRecord& record = m_partDefinitions[entityUid];
      record.document = document;
      record.configurations.push_back(std::move(configuration));
    } else {
      auto& known = found->second.configurations;
      bool seen = false;
      // A configuration already listed is not added a second time.
      for (const CComBSTR& name : known) seen = seen || SameHostText(name, configuration);
      if (!seen) known.push_back(std::move(configuration));
    }
    m_partDocumentNames.insert(documentName);
  }
  m_writer->CloseStartTag();

  WriteElementContent(vocabulary::Instance, [&] {
    CComPtr<IMathTransform> transform = GetTransform(component);
    // Top-level instances keep the host transform; nested ones are made relative by multiplying
    // with the parent's inverse.
    if (parent != m_rootComponent) {
      CComPtr<IMathTransform> parentTransform = GetTransform(parent);
      CComPtr<IMathTransform> inverse;
      CheckHostResult(parentTransform->IInverse(&inverse), inverse, "  IInverse failed");
      CComPtr<IMathTransform> relative;
      CheckHostResult(transform->IMultiply(inverse, &relative), relative, "  IMultiply failed");
      transform = relative;
    }
    WriteTransform(transform);
    double appearance[9] = {};
    if (component->IGetMaterialPropertyValues(appearance) == 0) WriteVisualProperties(appearance);
    // Children are written inside this Instance, after its transform, so sub-assembly instances
    // nest in the XML.
    if (type == assemblyDocument) WriteChildInstances(component, list, false);
  });
}

CComPtr<IMathTransform> SwExportAssemblyXML::GetTransform(IComponent2* component) {
  CComPtr<IMathTransform> transform;
  CheckHostResult(component->get_Transform2(&transform), transform, "  get_Transform2 failed");
  return transform;
}

void SwExportAssemblyXML::WriteTransform(IMathTransform* transform) {
  double d[16] = {};
  transform->IGetArrayData(d);
  m_writer->WriteStartTag(vocabulary::Transform);
  // The first nine array values are written in the order 0,3,6,1,4,7,2,5,8, which swaps rows and
  // columns of their stored order.
  m_writer->WriteVectorElement(vocabulary::Rotation, {d[0], d[3], d[6], d[1], d[4], d[7], d[2], d[5], d[8]});
  std::vector<double> translation = {d[9], d[10], d[11]};
  for (double& value : translation) {
    // Example: a translation value of 3e-17 is written as 0.
    if (std::fabs(value) < 5e-16) value = 0.0;
  }
  m_writer->WriteVectorElement(vocabulary::Translation, translation);
  m_writer->WriteEndTag(vocabulary::Transform);
}

std::string SwExportAssemblyXML::GetComponentShortName(IComponent2* component) { return ShortNameOf(component); }

void SwExportAssemblyXML::WriteInstancePath(IComponent2* component) {
  CComBSTR fullName;
  component->get_Name2(&fullName);
  const std::string name = BstrToString(fullName);
  if (name.empty()) return;
  m_writer->WriteStartTag(vocabulary::InstancePath);
  std::string piece;
  // Example: "Sub-1/Bracket-2" gives Uid "Sub-1" and then Uid "Bracket-2". Two slashes in a row
  // give an empty Uid, but a trailing slash does not.
  for (char c : name) {
    if (c == '/') {
      m_writer->WriteTextElement(vocabulary::Uid, piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) m_writer->WriteTextElement(vocabulary::Uid, piece);
  m_writer->WriteEndTag(vocabulary::InstancePath);
}
