/*
 * Walks the assembly's component tree from the active configuration's root and writes one Instance
 * element for each written child, with name, uid, entityUid, flags, a transform relative to its
 * parent instance and optional visual properties, recursing into sub-assemblies. The walk also
 * fills shared members: sub-assembly components go into the caller's list, part entities into
 * m_partDefinitions and m_partDocumentNames, flexible sub-assemblies into m_flexibleAssemblies,
 * and every child into m_heldComponents. WriteInstanceTree must run first, because it sets
 * m_rootComponent, which WriteInstance compares parents against.
 */
#include <importxml/import_xml_vocabulary.hpp>
#include <importxml/import_xml_writer.hpp>

#include <cmath>
#include <unordered_map>

#include "dsysbridge/resources.hpp"
#include "dsysbridge/sw_export_assembly_xml.hpp"
#include "element_content.hpp"
#include "short_name.hpp"

namespace vocabulary = ImportXmlVocabulary;

namespace {

/// The children of a component as the host hands them out; the caller holds each reference.
std::vector<HostPtr<IComponent2>> ChildrenOf(IComponent2* component) {
  // A negative count is treated as zero, and with no children IGetChildren is never called on an
  // empty buffer.
  LONG count = 0;
  CheckHostCall(component->IGetChildrenCount(&count), "  IGetChildrenCount failed");
  std::vector<IComponent2*> array(count > 0 ? std::size_t(count) : 0, nullptr);
  HRESULT result = S_OK;
  if (!array.empty()) result = component->IGetChildren(array.data());
  // Every slot is wrapped before the call's result is checked, so the vector owns what the host
  // filled in even when CheckHostCall throws.
  std::vector<HostPtr<IComponent2>> children;
  children.reserve(array.size());
  for (IComponent2* child : array) children.emplace_back(child);
  CheckHostCall(result, "  IGetChildren failed");
  return children;
}

/// The components of a sub-assembly's own document, in its referenced
/// configuration, indexed by short name (the first of equal names wins).
/// Empty when the component has no document or the document no root.
class OwnComponentIndex {
 public:
  // Each missing step (no document, no active configuration, no root, or no IComponent2 on it)
  // returns early and leaves the index empty.
  explicit OwnComponentIndex(IComponent2* component) {
    HostPtr<IModelDoc2> document;
    component->IGetModelDoc(document.Out());
    if (!document) return;
    HostString configurationName;
    component->get_ReferencedConfiguration(configurationName.Out());
    ActiveConfigurationGuard guard(document.Get(), configurationName.Get());
    HostPtr<IConfiguration> configuration;
    document->IGetActiveConfiguration(configuration.Out());
    if (!configuration) return;
    HostPtr<IUnknown> rootUnknown;
    configuration->GetRootComponent(rootUnknown.Out());
    HostPtr<IComponent2> root = rootUnknown.Query<IComponent2>(IID_IComponent2);
    if (!root) return;
    // Sized from the document root's own children, not from the instance's.
    components_ = ChildrenOf(root.Get());
    // emplace keeps an existing key, so when two components share the short name 'Bolt-1', Find
    // returns the first in child order.
    byShortName_.reserve(components_.size());
    for (const auto& own : components_) {
      if (own) byShortName_.emplace(ShortNameOf(own.Get()), own.Get());
    }
  }

  bool Empty() const { return components_.empty(); }
  IComponent2* Find(const std::string& shortName) const {
    const auto found = byShortName_.find(shortName);
    return found == byShortName_.end() ? nullptr : found->second;
  }

 private:
  std::vector<HostPtr<IComponent2>> components_;
  std::unordered_map<std::string, IComponent2*> byShortName_;
};

// A null BSTR has length 0, so it matches an empty stored name.
bool SameHostText(const HostString& a, BSTR b) { return a.SameText(b); }

}  // namespace

// Lightweight components are resolved through m_assemblyDoc, not through the document argument,
// which only supplies the active configuration.
void SwExportAssemblyXML::WriteInstanceTree(IModelDoc2* document, std::vector<IComponent2*>& list) {
  HostPtr<IConfiguration> configuration;
  CheckHostResult(document->IGetActiveConfiguration(configuration.Out()), configuration,
                  "  IGetActiveConfiguration failed");
  HostPtr<IUnknown> root;
  configuration->GetRootComponent(root.Out());
  // A configuration without a root component cannot be walked.
  if (!root) throw HostCallFailure{"  IGetActiveConfiguration failed"};
  LONG resolved = 0;
  CheckHostCall(m_assemblyDoc->ResolveAllLightWeightComponents(VARIANT_FALSE, &resolved),
                "  ResolveAllLightWeightComponents failed");
  m_rootComponent = root.Query<IComponent2>(IID_IComponent2);
  if (!m_rootComponent) throw HostCallFailure{"  IGetActiveConfiguration failed"};
  m_writer->WriteStartTag(vocabulary::InstanceTree);
  WriteElementContent(vocabulary::InstanceTree,
                      [&] { WriteChildInstances(m_rootComponent.Get(), list, true); });
}

// At top level no index is built. Below it, a child whose short name matches a component of the
// sub-assembly's own document has its fixed flag read from that counterpart. Otherwise the flag
// comes from the child itself, and a null child reads as not fixed.
void SwExportAssemblyXML::WriteChildInstances(IComponent2* component, std::vector<IComponent2*>& list,
                                              bool topLevel) {
  std::vector<HostPtr<IComponent2>> children = ChildrenOf(component);
  std::unique_ptr<OwnComponentIndex> own;
  if (!topLevel) own = std::make_unique<OwnComponentIndex>(component);
  for (HostPtr<IComponent2>& child : children) {
    IComponent2* source = child.Get();
    if (own && !own->Empty() && child) {
      if (IComponent2* counterpart = own->Find(GetComponentShortName(child.Get()))) source = counterpart;
    }
    VARIANT_BOOL fixed = 0;
    if (source) source->IsFixed(&fixed);
    // Sub-assembly instances stay listed until "Assemblies" is written.
    m_heldComponents.push_back(child);
    WriteInstance(child.Get(), component, list, fixed == 1);
  }
}

// Returns without writing for a null component or suppression 0, and throws a std::string for
// suppression 1. Any other value is written, including -1 left when the call sets nothing.
void SwExportAssemblyXML::WriteInstance(IComponent2* component, IComponent2* parent, std::vector<IComponent2*>& list,
                                        bool grounded) {
  if (!component) return;
  LONG suppression = -1;
  component->GetSuppression(&suppression);
  if (suppression == 0) return;
  if (suppression == 1) throw std::string("Resolve all components and try again.");

  HostPtr<IModelDoc2> document;
  CheckHostResult(component->IGetModelDoc(document.Out()), document, "  IGetModelDoc failed");
  LONG type = -1;
  document->GetType(&type);

  const std::string shortName = GetComponentShortName(component);
  const std::string documentName = GetDocumentName(document.Get());
  m_writer->OpenStartTag(vocabulary::Instance);
  m_writer->WriteAttribute("name", shortName);
  LONG visible = -1;
  component->get_Visible(&visible);
  if (visible == 0) m_writer->WriteAttribute("visible", false);
  m_writer->WriteAttribute("uid", shortName);
  if (grounded) m_writer->WriteAttribute("grounded", true);
  // Type 2 is the assembly document type. Such an instance uses its document name as entityUid and
  // is appended to list. It is marked rigid unless get_Solving gives 1, and in that case its
  // document goes into m_flexibleAssemblies.
  if (type == 2) {
    m_writer->WriteAttribute("entityUid", documentName);
    LONG solving = -1;
    component->get_Solving(&solving);
    if (solving != 1) m_writer->WriteAttribute("rigid", true);
    if (solving == 1) m_flexibleAssemblies.insert(documentName);
    list.push_back(component);
  } else {
    // Other types join the document and the referenced configuration: document 'bracket' with
    // configuration 'Default' gives 'bracket*:*Default'.
    HostString configuration;
    component->get_ReferencedConfiguration(configuration.Out());
    const std::string entityUid = documentName + "*:*" + BstrToString(configuration.Get());
    m_writer->WriteAttribute("entityUid", entityUid);
    auto found = m_partDefinitions.find(entityUid);
    // The first instance of an entityUid records its document and configuration. Later ones add
    // the configuration only when its text matches none already stored.
    if (found == m_partDefinitions.end()) {
      PartRecord& record = m_partDefinitions[entityUid];
      record.document = document;
      record.configurations.push_back(std::move(configuration));
    } else {
      auto& known = found->second.configurations;
      bool seen = false;
      for (const HostString& name : known) seen = seen || SameHostText(name, configuration.Get());
      if (!seen) known.push_back(std::move(configuration));
    }
    m_partDocumentNames.insert(documentName);
  }
  m_writer->CloseStartTag();

  // For a parent other than the root, the transform is multiplied by the inverse of the parent's
  // transform. The root's direct children keep their own transform.
  WriteElementContent(vocabulary::Instance, [&] {
    HostPtr<IMathTransform> transform = GetTransform(component);
    if (parent != m_rootComponent.Get()) {
      HostPtr<IMathTransform> parentTransform = GetTransform(parent);
      HostPtr<IMathTransform> inverse;
      CheckHostResult(parentTransform->IInverse(inverse.Out()), inverse, "  IInverse failed");
      HostPtr<IMathTransform> relative;
      CheckHostResult(transform->IMultiply(inverse.Get(), relative.Out()), relative, "  IMultiply failed");
      transform = relative;
    }
    WriteTransform(transform.Get());
    double appearance[9] = {};
    // The nine appearance values are written only when the call returns 0.
    if (component->IGetMaterialPropertyValues(appearance) == 0) WriteVisualProperties(appearance);
    if (type == 2) WriteChildInstances(component, list, false);
  });
}

HostPtr<IMathTransform> SwExportAssemblyXML::GetTransform(IComponent2* component) {
  HostPtr<IMathTransform> transform;
  CheckHostResult(component->get_Transform2(transform.Out()), transform, "  get_Transform2 failed");
  return transform;
}

// The first nine values are written in the order 0,3,6,1,4,7,2,5,8, the transpose of reading them
// three at a time. Values 9 to 11 form the translation.
void SwExportAssemblyXML::WriteTransform(IMathTransform* transform) {
  double d[16] = {};
  transform->IGetArrayData(d);
  m_writer->WriteStartTag(vocabulary::Transform);
  m_writer->WriteVectorElement(vocabulary::Rotation, {d[0], d[3], d[6], d[1], d[4], d[7], d[2], d[5], d[8]});
  std::vector<double> translation = {d[9], d[10], d[11]};
  // For example, 3e-17 is written as 0, while 5e-16 itself is kept.
  for (double& value : translation) {
    if (std::fabs(value) < 5e-16) value = 0.0;
  }
  m_writer->WriteVectorElement(vocabulary::Translation, translation);
  m_writer->WriteEndTag(vocabulary::Transform);
}

std::string SwExportAssemblyXML::GetComponentShortName(IComponent2* component) { return ShortNameOf(component); }

// Writes one Uid for each '/'-separated piece: 'Sub-1/Bolt-2' gives 'Sub-1' then 'Bolt-2'. An
// empty name writes nothing. Two slashes in a row write an empty Uid, and a trailing slash adds
// none.
void SwExportAssemblyXML::WriteInstancePath(IComponent2* component) {
  HostString fullName;
  component->get_Name2(fullName.Out());
  const std::string name = BstrToString(fullName.Get());
  if (name.empty()) return;
  m_writer->WriteStartTag(vocabulary::InstancePath);
  std::string piece;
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
