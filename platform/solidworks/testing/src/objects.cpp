/*
 * Implements the simulated host's COM objects: the application, documents and their
 * configurations, component trees, features and mates, math objects and mass properties. Nearly
 * every method first calls the host state's enter with its own name and a label, returns the code
 * of an injected Failure before writing any output, and otherwise answers from plain data.
 * NullResult and FalseResult faults turn the answer into null or false while the call still
 * succeeds. Component trees, the document extension, the math utility and the frame are built on
 * first request and kept by the host state through make, so later calls hand out those same
 * objects with one more reference each.
 */
#include "objects.hpp"

#include <win32_testing/controls.hpp>

#include <cmath>
#include <fstream>

namespace sldworks_testing {

// Each specialization gives Sim::facet the IID its interface answers to; a DispatchStub wrapper
// answers to the interface it wraps. The primary template has no definition, so a Sim over a type
// without an entry here fails to link.
template <>
const IID& iidOf<DispatchStub<ISldWorks>>() { return IID_ISldWorks; }
template <>
const IID& iidOf<DispatchStub<IUserUnit>>() { return IID_IUserUnit; }
template <>
const IID& iidOf<DispatchStub<IPropertyManagerPageGroup>>() { return IID_IPropertyManagerPageGroup; }
template <>
const IID& iidOf<DispatchStub<IPropertyManagerPage2>>() { return IID_IPropertyManagerPage2; }
template <>
const IID& iidOf<IModelDoc2>() { return IID_IModelDoc2; }
template <>
const IID& iidOf<IConfiguration>() { return IID_IConfiguration; }
template <>
const IID& iidOf<IComponent2>() { return IID_IComponent2; }
template <>
const IID& iidOf<IMathTransform>() { return IID_IMathTransform; }
template <>
const IID& iidOf<IModelDocExtension>() { return IID_IModelDocExtension; }
template <>
const IID& iidOf<IMassProperty>() { return IID_IMassProperty; }
template <>
const IID& iidOf<IFeature>() { return IID_IFeature; }
template <>
const IID& iidOf<IMate2>() { return IID_IMate2; }
template <>
const IID& iidOf<IMateEntity2>() { return IID_IMateEntity2; }
template <>
const IID& iidOf<IMathUtility>() { return IID_IMathUtility; }
template <>
const IID& iidOf<IMathPoint>() { return IID_IMathPoint; }
template <>
const IID& iidOf<IMathVector>() { return IID_IMathVector; }
template <>
const IID& iidOf<IFrame>() { return IID_IFrame; }


// ---- configuration

HRESULT SimConfiguration::get_Name(BSTR* name) {
  // enter journals the call under the configuration's name; the Failure check must come before any
  // output is written.
  const Fault* fault = host_.enter("get_Name", name_);
  if (failed(fault)) return fault->code;
  *name = is(fault, Fault::NullResult) ? nullptr : text(name_);
  return S_OK;
}

HRESULT SimConfiguration::GetRootComponent(IUnknown** root) {
  const Fault* fault = host_.enter("GetRootComponent", name_);
  if (failed(fault)) return fault->code;
  // Only documents of type 2 have a component tree; for any other type, as under a NullResult
  // fault, the root is null with S_OK.
  if (is(fault, Fault::NullResult) || document_->type() != 2) {
    *root = nullptr;
    return S_OK;
  }
  *root = handOut(static_cast<IComponent2*>(this->root()));
  return S_OK;
}

SimComponent* SimConfiguration::root() {
  // make keeps the component in the host state, so this cached pointer stays valid for the host's
  // lifetime.
  if (!root_) root_ = host_.make<SimComponent>(this);
  return root_;
}

// ---- document

void* SimDocument::facet(REFIID riid) {
  // Only type 2 documents answer IAssemblyDoc, with the embedded facet; everything else falls back
  // to Sim::facet.
  if (riid == IID_IAssemblyDoc && type_ == 2) return static_cast<IAssemblyDoc*>(&assembly_);
  return Sim::facet(riid);
}

HRESULT SimAssemblyFacet::QueryInterface(REFIID riid, void** object) {
  // Queries go through the document's QueryInterface, so the facet answers exactly what the
  // document answers.
  return document_.QueryInterface(riid, object);
}
ULONG SimAssemblyFacet::AddRef() { return document_.AddRef(); }
ULONG SimAssemblyFacet::Release() { return document_.Release(); }

HRESULT SimAssemblyFacet::ResolveAllLightWeightComponents(VARIANT_BOOL warnUser,
                                                           LONG* result) {
  // Lightweight components stay so: the stand-in acts like a host that could not resolve them.
  const Fault* fault = document_.hostState().enter("ResolveAllLightWeightComponents", document_.path(),
                                                   warnUser ? "true" : "false");
  if (failed(fault)) return fault->code;
  *result = 0;
  return S_OK;
}

// Linear search by exact name: with duplicate names the first in configurations wins, and an
// unknown name gives null.
SimConfiguration* SimDocument::find(const std::string& configuration) const {
  for (SimConfiguration* candidate : configurations) {
    if (candidate->name() == configuration) return candidate;
  }
  return nullptr;
}

HRESULT SimDocument::GetPathName(BSTR* pathName) {
  const Fault* fault = host_.enter("GetPathName", path_);
  if (failed(fault)) return fault->code;
  *pathName = is(fault, Fault::NullResult) ? nullptr : text(path_);
  return S_OK;
}

HRESULT SimDocument::GetType(LONG* type) {
  // The type is fixed at construction; no fault kind but Failure changes this answer.
  const Fault* fault = host_.enter("GetType", path_);
  if (failed(fault)) return fault->code;
  *type = type_;
  return S_OK;
}

HRESULT SimDocument::get_Visible(VARIANT_BOOL* shownNow) {
  const Fault* fault = host_.enter("get_Visible", path_);
  if (failed(fault)) return fault->code;
  *shownNow = visible ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT SimDocument::get_VersionNumber(LONG* version) {
  const Fault* fault = host_.enter("get_VersionNumber", path_);
  if (failed(fault)) return fault->code;
  *version = this->version;
  return S_OK;
}

HRESULT SimDocument::get_LengthUnit(LONG* unit) {
  const Fault* fault = host_.enter("get_LengthUnit", path_);
  if (failed(fault)) return fault->code;
  *unit = lengthUnit;
  return S_OK;
}

HRESULT SimDocument::IGetActiveConfiguration(IConfiguration** configuration) {
  const Fault* fault = host_.enter("IGetActiveConfiguration", path_);
  if (failed(fault)) return fault->code;
  *configuration = is(fault, Fault::NullResult) ? nullptr : handOut<IConfiguration>(shown_);
  return S_OK;
}

HRESULT SimDocument::ShowConfiguration2(BSTR name, VARIANT_BOOL* shown) {
  const std::string wanted = win32_testing::toUtf8(name);
  // The requested name goes into the journal as the call's argument.
  const Fault* fault = host_.enter("ShowConfiguration2", path_, wanted);
  if (failed(fault)) return fault->code;
  SimConfiguration* configuration = find(wanted);
  // An unknown name or a FalseResult fault answers false and leaves the shown configuration as it
  // was.
  if (!configuration || is(fault, Fault::FalseResult)) {
    *shown = VARIANT_FALSE;
    return S_OK;
  }
  // From now on IGetActiveConfiguration, IGetMaterialPropertyValues, componentByPath and
  // coordinate-system lookups answer from this configuration; mass property objects already made
  // keep the one they captured.
  shown_ = configuration;
  *shown = VARIANT_TRUE;
  return S_OK;
}

HRESULT SimDocument::IGetMaterialPropertyValues(DOUBLE* values) {
  const Fault* fault = host_.enter("IGetMaterialPropertyValues", path_);
  if (failed(fault)) return fault->code;
  // Without a shown configuration, or when it has no appearance, the call returns S_FALSE and
  // leaves values untouched.
  if (!shown_ || !shown_->appearance) return S_FALSE;
  // Copies every appearance value; the caller's buffer must hold that many.
  std::copy(shown_->appearance->begin(), shown_->appearance->end(), values);
  return S_OK;
}

HRESULT SimDocument::get_Extension(IModelDocExtension** extension) {
  const Fault* fault = host_.enter("get_Extension", path_);
  if (failed(fault)) return fault->code;
  if (is(fault, Fault::NullResult)) {
    *extension = nullptr;
    return S_OK;
  }
  // The extension is made once per document, only on a call that gets past the NullResult check,
  // and the same object is handed out on later calls.
  if (!extension_) extension_ = host_.make<SimExtension>(this);
  *extension = handOut<IModelDocExtension>(static_cast<SimExtension*>(extension_));
  return S_OK;
}

HRESULT SimDocument::SaveAs(BSTR pathName, LONG version, LONG options, LONG* errors, LONG* warnings,
                            VARIANT_BOOL* saved) {
  const std::string target = win32_testing::toUtf8(pathName);
  // version and options appear only in the journal, joined to the target path by commas as
  // target,version,options.
  const Fault* fault =
      host_.enter("SaveAs", path_, target + "," + std::to_string(version) + "," + std::to_string(options));
  if (failed(fault)) return fault->code;
  *errors = 0;
  *warnings = 0;
  // A FalseResult fault reports an unsaved document with S_OK, writing no file and adding no save
  // record.
  if (is(fault, Fault::FalseResult)) {
    *saved = VARIANT_FALSE;
    return S_OK;
  }
  // With no configuration shown, both the marker file and the record carry an empty configuration
  // name.
  const std::string configuration = shown_ ? shown_->name() : std::string();
  // The host takes a Windows path as the add-in's own files do: through the Windows layer's drive mapping.
  std::ofstream marker(win32_testing::mapPath(target), std::ios::binary | std::ios::trunc);
  // The marker holds two lines: document= followed by this document's path, and configuration=
  // followed by the shown name.
  marker << "document=" << path_ << "\nconfiguration=" << configuration << "\n";
  marker.close();
  // The stream is checked after close, so a failed open, write or flush each end with errors set
  // to 1, E_FAIL and no save record.
  if (!marker) {
    *errors = 1;
    *saved = VARIANT_FALSE;
    return E_FAIL;
  }
  // The record notes integer preference 211 as it stands at save time, or 0 when it was never set,
  // next to the target, the source path and the configuration.
  const auto preference = host_.integers.find(211);
  host_.saves.push_back(
      SaveRecord{target, path_, configuration, preference == host_.integers.end() ? 0 : preference->second});
  *saved = VARIANT_TRUE;
  return S_OK;
}

HRESULT SimDocument::IFirstFeature(IFeature** feature) {
  const Fault* fault = host_.enter("IFirstFeature", path_);
  if (failed(fault)) return fault->code;
  *feature = is(fault, Fault::NullResult) || features.empty() ? nullptr : handOut<IFeature>(features.front());
  return S_OK;
}

SimComponent* SimDocument::componentByPath(const std::string& fullName) {
  // Only type 2 documents with a shown configuration have a tree; an empty name gives null rather
  // than the root.
  if (!shown_ || type_ != 2 || fullName.empty()) return nullptr;
  SimComponent* component = shown_->root();
  std::size_t start = 0;
  // Looks up one '/'-separated segment per step starting at the root: "A/B" finds child "A" of the
  // root, then child "B" of that, matching the full names the component constructor builds. A
  // missing segment makes the component null and ends the walk.
  while (component && start <= fullName.size()) {
    const std::size_t slash = fullName.find('/', start);
    const std::size_t end = slash == std::string::npos ? fullName.size() : slash;
    component = component->child(fullName.substr(start, end - start));
    // The last segment has been looked up; without this break start would not advance and the loop
    // would look the same segment up again from the found component.
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return component;
}

// ---- features and mates

SimFeature::SimFeature(Host::State& host, SimDocument* document, SimFeature* parent, std::string typeName,
                       std::string name)
    : Sim(host), typeName(std::move(typeName)), document_(document), parent_(parent), name_(std::move(name)) {}

SimFeature* SimFeature::following() const {
  // Top-level features step through the document's list and sub-features through their parent's;
  // position must be the feature's index in that list.
  const std::vector<SimFeature*>& list = parent_ ? parent_->subFeatures : document_->features;
  // The last feature of its list has no follower and gets null.
  return position + 1 < list.size() ? list[position + 1] : nullptr;
}

HRESULT SimFeature::GetTypeName(BSTR* typeName) {
  const Fault* fault = host_.enter("GetTypeName", name_);
  if (failed(fault)) return fault->code;
  *typeName = is(fault, Fault::NullResult) ? nullptr : text(this->typeName);
  return S_OK;
}

HRESULT SimFeature::get_Name(BSTR* name) {
  const Fault* fault = host_.enter("get_Name", name_);
  if (failed(fault)) return fault->code;
  *name = is(fault, Fault::NullResult) ? nullptr : text(name_);
  return S_OK;
}

HRESULT SimFeature::IGetNextFeature(IFeature** next) {
  const Fault* fault = host_.enter("IGetNextFeature", name_);
  if (failed(fault)) return fault->code;
  *next = is(fault, Fault::NullResult) || parent_ ? nullptr : handOut<IFeature>(following());
  return S_OK;
}

HRESULT SimFeature::IGetFirstSubFeature(IFeature** first) {
  const Fault* fault = host_.enter("IGetFirstSubFeature", name_);
  if (failed(fault)) return fault->code;
  *first = is(fault, Fault::NullResult) || subFeatures.empty() ? nullptr : handOut<IFeature>(subFeatures.front());
  return S_OK;
}

HRESULT SimFeature::IGetNextSubFeature(IFeature** next) {
  const Fault* fault = host_.enter("IGetNextSubFeature", name_);
  if (failed(fault)) return fault->code;
  *next = is(fault, Fault::NullResult) || !parent_ ? nullptr : handOut<IFeature>(following());
  return S_OK;
}

HRESULT SimFeature::IsSuppressed(VARIANT_BOOL* suppressed) {
  const Fault* fault = host_.enter("IsSuppressed", name_);
  if (failed(fault)) return fault->code;
  *suppressed = this->suppressed ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT SimFeature::GetSpecificFeature2(IUnknown** specific) {
  const Fault* fault = host_.enter("GetSpecificFeature2", name_);
  if (failed(fault)) return fault->code;
  // Null for a NullResult fault, for kind None, and for kind Mate when no mate is attached.
  if (is(fault, Fault::NullResult) || this->specific == Specific::None || (!mate && this->specific == Specific::Mate)) {
    *specific = nullptr;
  } else if (this->specific == Specific::NotAMate) {
    *specific = handOut<IUnknown>(static_cast<IFeature*>(this));
  } else {
    *specific = handOut<IUnknown>(static_cast<IMate2*>(mate));
  }
  return S_OK;
}

HRESULT SimMate::GetMateEntityCount(LONG* count) {
  const Fault* fault = host_.enter("GetMateEntityCount", label_);
  if (failed(fault)) return fault->code;
  *count = LONG(entities.size());
  return S_OK;
}

HRESULT SimMate::MateEntity(LONG index, IMateEntity2** entity) {
  const Fault* fault = host_.enter("MateEntity", label_, std::to_string(index));
  if (failed(fault)) return fault->code;
  // Bounds are checked after the fault check, so an out-of-range index gives E_INVALIDARG even
  // under a NullResult fault, and index 0 of a mate with no entities is out of range.
  if (index < 0 || std::size_t(index) >= entities.size()) return E_INVALIDARG;
  *entity = is(fault, Fault::NullResult) ? nullptr : handOut<IMateEntity2>(entities[std::size_t(index)]);
  return S_OK;
}

HRESULT SimMate::get_Type(LONG* type) {
  const Fault* fault = host_.enter("get_Type", label_);
  if (failed(fault)) return fault->code;
  *type = this->type;
  return S_OK;
}

HRESULT SimMateEntity::get_ReferenceType(LONG* type) {
  const Fault* fault = host_.enter("get_ReferenceType", label_);
  if (failed(fault)) return fault->code;
  *type = side_.referenceType;
  return S_OK;
}

HRESULT SimMateEntity::GetEntityParamsSize(LONG* size) {
  const Fault* fault = host_.enter("GetEntityParamsSize", label_);
  if (failed(fault)) return fault->code;
  *size = LONG(side_.params.size());
  return S_OK;
}

HRESULT SimMateEntity::IGetEntityParams(DOUBLE* values) {
  const Fault* fault = host_.enter("IGetEntityParams", label_);
  if (failed(fault)) return fault->code;
  // Like the host, fills as many values as it reported: the caller sized the array.
  std::copy(side_.params.begin(), side_.params.end(), values);
  return S_OK;
}

HRESULT SimMateEntity::get_ReferenceComponent(IComponent2** component) {
  const Fault* fault = host_.enter("get_ReferenceComponent", label_);
  if (failed(fault)) return fault->code;
  *component = is(fault, Fault::NullResult) ? nullptr
                                            : handOut<IComponent2>(document_->componentByPath(side_.component));
  return S_OK;
}

// ---- math utility

namespace {

/// p * R (+ t): the host's row-vector convention.
std::array<double, 3> moved(const std::array<double, 3>& value, const Transform& by, bool translate) {
  // Result column c sums value[k] times data[k * 3 + c] over k, so data[0..8] is the rotation by
  // rows and data[9..11] the translation. Example: value (1,2,3) with identity rotation entries
  // and translation (10,0,0) gives (11,2,3) with translation and (1,2,3) without.
  std::array<double, 3> result{};
  for (int column = 0; column < 3; ++column) {
    // A point starts each sum from the translation entry; a vector starts from zero, so only the
    // rotation moves it.
    double sum = translate ? by.data[9 + column] : 0.0;
    for (int k = 0; k < 3; ++k) sum += value[k] * by.data[k * 3 + column];
    result[column] = sum;
  }
  return result;
}

}  // namespace

HRESULT SimMathUtility::ICreatePoint(DOUBLE* xyz, IMathPoint** point) {
  const Fault* fault = host_.enter("ICreatePoint", "math");
  if (failed(fault)) return fault->code;
  *point = is(fault, Fault::NullResult) ? nullptr : handOut<IMathPoint>(host_.make<SimMathPoint>(xyz));
  return S_OK;
}

HRESULT SimMathUtility::ICreateVector(DOUBLE* xyz, IMathVector** vector) {
  const Fault* fault = host_.enter("ICreateVector", "math");
  if (failed(fault)) return fault->code;
  *vector = is(fault, Fault::NullResult) ? nullptr : handOut<IMathVector>(host_.make<SimMathVector>(xyz));
  return S_OK;
}

HRESULT SimMathPoint::IMultiplyTransform(IMathTransform* transform, IMathPoint** result) {
  const Fault* fault = host_.enter("IMultiplyTransform", "point");
  if (failed(fault)) return fault->code;
  // A null transform gives E_INVALIDARG and leaves result unset.
  if (!transform) return E_INVALIDARG;
  // Each call makes a new point; this point's own value never changes.
  const std::array<double, 3> value = moved(value_, static_cast<SimTransform*>(transform)->value(), true);
  *result = is(fault, Fault::NullResult) ? nullptr : handOut<IMathPoint>(host_.make<SimMathPoint>(value.data()));
  return S_OK;
}

HRESULT SimMathPoint::IGetArrayData(DOUBLE* xyz) {
  const Fault* fault = host_.enter("IGetArrayData", "point");
  if (failed(fault)) return fault->code;
  std::copy(value_.begin(), value_.end(), xyz);
  return S_OK;
}

HRESULT SimMathVector::IMultiplyTransform(IMathTransform* transform, IMathVector** result) {
  const Fault* fault = host_.enter("IMultiplyTransform", "vector");
  if (failed(fault)) return fault->code;
  if (!transform) return E_INVALIDARG;
  // As for points but without translation.
  const std::array<double, 3> value = moved(value_, static_cast<SimTransform*>(transform)->value(), false);
  *result = is(fault, Fault::NullResult) ? nullptr : handOut<IMathVector>(host_.make<SimMathVector>(value.data()));
  return S_OK;
}

HRESULT SimMathVector::IGetArrayData(DOUBLE* xyz) {
  const Fault* fault = host_.enter("IGetArrayData", "vector");
  if (failed(fault)) return fault->code;
  std::copy(value_.begin(), value_.end(), xyz);
  return S_OK;
}

HRESULT SimFrame::GetHWnd(HWND* window) {
  const Fault* fault = host_.enter("GetHWnd", "frame");
  if (failed(fault)) return fault->code;
  *window = host_.frameWindow;
  return S_OK;
}

// ---- component

SimComponent::SimComponent(Host::State& host, SimConfiguration* owner)
    : Sim(host),
      document_(owner->document()),
      configuration_(owner->name()),
      label_("<root>"),
      world_(Transform::identity()) {}

// The document and configuration come from the placement, so a sub-assembly's children come from
// that sub-assembly's own configuration. Children directly under the root take just their
// placement name and deeper ones append it to the parent's full name with '/', as in "A/B"; the
// world transform is placement.then(parent's world).
SimComponent::SimComponent(Host::State& host, SimComponent* parent, const PlacementData* placement)
    : Sim(host),
      parent_(parent),
      placement_(placement),
      document_(placement->document),
      configuration_(placement->configuration),
      fullName_(parent->parent_ ? parent->fullName_ + "/" + placement->name : placement->name),
      label_(fullName_),
      world_(placement->placement.then(parent->world_)) {}

SimComponent* SimComponent::child(const std::string& name) {
  // The name map is filled from the children on first use; with duplicate short names emplace
  // keeps the first child. With no children the map stays empty and is refilled on each call,
  // which is cheap because children() is cached.
  if (childrenByName_.empty()) {
    for (SimComponent* candidate : children()) childrenByName_.emplace(candidate->placement_->name, candidate);
  }
  const auto found = childrenByName_.find(name);
  return found == childrenByName_.end() ? nullptr : found->second;
}

const std::vector<SimComponent*>& SimComponent::children() {
  if (childrenBuilt_) return children_;
  // The flag is set before the checks, so a component whose document is not of type 2, or whose
  // configuration is missing, keeps an empty child list even if data is added later.
  childrenBuilt_ = true;
  if (document_->type() != 2) return children_;
  const SimConfiguration* configuration = document_->find(configuration_);
  if (!configuration) return children_;
  children_.reserve(configuration->placements.size());
  for (const auto& placement : configuration->placements) {
    // Each child lives in the host state; its placement pointer refers into the configuration's
    // placements, which must outlive it.
    children_.push_back(host_.make<SimComponent>(this, placement.get()));
  }
  return children_;
}

HRESULT SimComponent::IGetChildrenCount(LONG* count) {
  const Fault* fault = host_.enter("IGetChildrenCount", label_);
  if (failed(fault)) return fault->code;
  *count = LONG(children().size());
  return S_OK;
}

HRESULT SimComponent::IGetChildren(IComponent2** children) {
  const Fault* fault = host_.enter("IGetChildren", label_);
  if (failed(fault)) return fault->code;
  // Like the host, fills as many entries as there are children: the caller sized the array.
  for (SimComponent* child : this->children()) *children++ = handOut<IComponent2>(child);
  return S_OK;
}

HRESULT SimComponent::IGetModelDoc(IModelDoc2** document) {
  const Fault* fault = host_.enter("IGetModelDoc", label_);
  if (failed(fault)) return fault->code;
  *document = is(fault, Fault::NullResult) ? nullptr : handOut<IModelDoc2>(document_);
  return S_OK;
}

HRESULT SimComponent::GetSuppression(LONG* state) {
  const Fault* fault = host_.enter("GetSuppression", label_);
  if (failed(fault)) return fault->code;
  *state = placement_ ? placement_->suppression : 2;
  return S_OK;
}

HRESULT SimComponent::get_Visible(LONG* visible) {
  const Fault* fault = host_.enter("get_Visible", label_);
  if (failed(fault)) return fault->code;
  *visible = placement_ ? placement_->visibility : 1;
  return S_OK;
}

HRESULT SimComponent::get_ReferencedConfiguration(BSTR* configuration) {
  const Fault* fault = host_.enter("get_ReferencedConfiguration", label_);
  if (failed(fault)) return fault->code;
  *configuration = is(fault, Fault::NullResult) ? nullptr : text(configuration_);
  return S_OK;
}

HRESULT SimComponent::IsFixed(VARIANT_BOOL* fixed) {
  const Fault* fault = host_.enter("IsFixed", label_);
  if (failed(fault)) return fault->code;
  // Seen from the top-level assembly, a component inside a sub-assembly is
  // never fixed: its own flag lives in the sub-assembly's document.
  const bool inOwnDocument = parent_ && !parent_->parent_;
  *fixed = inOwnDocument ? placement_->fixedFlag : SHORT(0);
  return S_OK;
}

HRESULT SimComponent::get_Solving(LONG* option) {
  const Fault* fault = host_.enter("get_Solving", label_);
  if (failed(fault)) return fault->code;
  *option = placement_ ? placement_->solving : 0;
  return S_OK;
}

HRESULT SimComponent::get_Transform2(IMathTransform** transform) {
  const Fault* fault = host_.enter("get_Transform2", label_);
  if (failed(fault)) return fault->code;
  *transform = is(fault, Fault::NullResult) ? nullptr : handOut<IMathTransform>(host_.make<SimTransform>(world_));
  return S_OK;
}

HRESULT SimComponent::get_Name2(BSTR* name) {
  const Fault* fault = host_.enter("get_Name2", label_);
  if (failed(fault)) return fault->code;
  *name = is(fault, Fault::NullResult) ? nullptr : text(fullName_);
  return S_OK;
}

HRESULT SimComponent::IGetMaterialPropertyValues(DOUBLE* values) {
  const Fault* fault = host_.enter("IGetMaterialPropertyValues", label_);
  if (failed(fault)) return fault->code;
  // The root, or a placement without an appearance, returns S_FALSE and leaves values untouched.
  if (!placement_ || !placement_->appearance) return S_FALSE;
  std::copy(placement_->appearance->begin(), placement_->appearance->end(), values);
  return S_OK;
}

// ---- transform

HRESULT SimTransform::IGetArrayData(DOUBLE* values) {
  const Fault* fault = host_.enter("IGetArrayData", "transform");
  if (failed(fault)) return fault->code;
  // Copies the whole data array; the caller's buffer must be at least that long.
  std::copy(value_.data.begin(), value_.data.end(), values);
  return S_OK;
}

HRESULT SimTransform::IInverse(IMathTransform** inverse) {
  const Fault* fault = host_.enter("IInverse", "transform");
  if (failed(fault)) return fault->code;
  *inverse = is(fault, Fault::NullResult) ? nullptr
                                          : handOut<IMathTransform>(host_.make<SimTransform>(value_.inverse()));
  return S_OK;
}

HRESULT SimTransform::IMultiply(IMathTransform* other, IMathTransform** product) {
  const Fault* fault = host_.enter("IMultiply", "transform");
  if (failed(fault)) return fault->code;
  if (!other) return E_INVALIDARG;
  const Transform& next = static_cast<SimTransform*>(other)->value();
  *product = is(fault, Fault::NullResult) ? nullptr
                                          : handOut<IMathTransform>(host_.make<SimTransform>(value_.then(next)));
  return S_OK;
}

// ---- mass properties

HRESULT SimExtension::GetCoordinateSystemTransformByName(BSTR name, IMathTransform** transform) {
  const std::string wanted = win32_testing::toUtf8(name);
  // The journal label is the requested name, not the document path.
  const Fault* fault = host_.enter("GetCoordinateSystemTransformByName", wanted);
  if (failed(fault)) return fault->code;
  const auto found = document_->coordinateSystems.find(wanted);
  // An unknown name answers null with E_INVALIDARG, even under a NullResult fault.
  if (found == document_->coordinateSystems.end()) {
    *transform = nullptr;
    return E_INVALIDARG;
  }
  // Read in the configuration shown now, as the host does.
  const Transform* placement = &*found->second->placement;
  // A per-configuration entry replaces the feature's own placement; with no configuration shown
  // the feature's placement is used.
  if (const SimConfiguration* shown = document_->shown()) {
    const auto own = shown->coordinateSystems.find(wanted);
    if (own != shown->coordinateSystems.end()) placement = &own->second;
  }
  *transform = is(fault, Fault::NullResult) ? nullptr : handOut<IMathTransform>(host_.make<SimTransform>(*placement));
  return S_OK;
}

HRESULT SimExtension::CreateMassProperty(IMassProperty** massProperty) {
  const Fault* fault = host_.enter("CreateMassProperty", document_->path());
  if (failed(fault)) return fault->code;
  *massProperty = is(fault, Fault::NullResult)
                      ? nullptr
                      : handOut<IMassProperty>(host_.make<SimMassProperty>(document_->shown(), document_->path()));
  return S_OK;
}

HRESULT SimMassProperty::get_Mass(DOUBLE* mass) {
  const Fault* fault = host_.enter("get_Mass", label_);
  if (failed(fault)) return fault->code;
  *mass = configuration_ ? configuration_->mass : 0.0;
  return S_OK;
}

HRESULT SimMassProperty::IGetCenterOfMass(DOUBLE* xyz) {
  const Fault* fault = host_.enter("IGetCenterOfMass", label_);
  if (failed(fault)) return fault->code;
  // Without a configuration all three coordinates are 0; the caller's buffer needs room for three
  // doubles.
  for (int i = 0; i < 3; ++i) xyz[i] = configuration_ ? configuration_->centerOfMass[i] : 0.0;
  return S_OK;
}

HRESULT SimMassProperty::GetMomentOfInertia(LONG whichFrame, VARIANT* moments) {
  // whichFrame only appears in the journal; it does not change the values.
  const Fault* fault = host_.enter("GetMomentOfInertia", label_, std::to_string(whichFrame));
  if (failed(fault)) return fault->code;
  // The VARIANT is reset first, so a NullResult fault leaves it VT_EMPTY with S_OK.
  VariantInit(moments);
  if (is(fault, Fault::NullResult)) return S_OK;
  // Nine values, all zero when there is no configuration.
  const std::array<double, 9> rows = configuration_ ? configuration_->inertia : std::array<double, 9>{};
  // A MistypedArray fault answers nine 32-bit integers instead of doubles, each truncated toward
  // zero by the LONG conversion, so 2.7 becomes 2.
  if (is(fault, Fault::MistypedArray)) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 9);
    LONG* values = nullptr;
    SafeArrayAccessData(array, reinterpret_cast<void**>(&values));
    for (int i = 0; i < 9; ++i) values[i] = LONG(rows[i]);
    SafeArrayUnaccessData(array);
    moments->vt = VT_ARRAY | VT_I4;
    moments->parray = array;
    return S_OK;
  }
  // A ShortArray fault keeps only the first five values; otherwise all nine go into a zero-based
  // VT_R8 array that the caller owns through the VARIANT.
  const ULONG count = is(fault, Fault::ShortArray) ? 5 : 9;
  SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, count);
  double* values = nullptr;
  SafeArrayAccessData(array, reinterpret_cast<void**>(&values));
  std::copy(rows.begin(), rows.begin() + count, values);
  SafeArrayUnaccessData(array);
  moments->vt = VT_ARRAY | VT_R8;
  moments->parray = array;
  return S_OK;
}

// ---- application

HRESULT SimApplication::get_ActiveDoc(IModelDoc2** document) {
  const Fault* fault = host_.enter("get_ActiveDoc", "app");
  if (failed(fault)) return fault->code;
  *document = is(fault, Fault::NullResult) ? nullptr : handOut<IModelDoc2>(host_.active);
  return S_OK;
}

HRESULT SimApplication::get_RevisionNumber(BSTR* revision) {
  const Fault* fault = host_.enter("get_RevisionNumber", "app");
  if (failed(fault)) return fault->code;
  *revision = is(fault, Fault::NullResult) ? nullptr : text(host_.revision);
  return S_OK;
}

HRESULT SimApplication::GetUserPreferenceToggle(LONG preference, VARIANT_BOOL* value) {
  const Fault* fault = host_.enter("GetUserPreferenceToggle", "app", std::to_string(preference));
  if (failed(fault)) return fault->code;
  // A toggle that was never set reads as VARIANT_FALSE.
  const auto found = host_.toggles.find(preference);
  *value = found == host_.toggles.end() ? VARIANT_FALSE : found->second;
  return S_OK;
}

HRESULT SimApplication::SetUserPreferenceToggle(LONG preference, VARIANT_BOOL value) {
  const Fault* fault =
      host_.enter("SetUserPreferenceToggle", "app", std::to_string(preference) + "," + std::to_string(value));
  if (failed(fault)) return fault->code;
  // Stores the value as given, replacing any earlier one; GetUserPreferenceToggle returns it
  // afterwards.
  host_.toggles[preference] = value;
  return S_OK;
}

HRESULT SimApplication::GetUserPreferenceIntegerValue(LONG preference, LONG* value) {
  const Fault* fault = host_.enter("GetUserPreferenceIntegerValue", "app", std::to_string(preference));
  if (failed(fault)) return fault->code;
  // An integer preference that was never set reads as 0.
  const auto found = host_.integers.find(preference);
  *value = found == host_.integers.end() ? 0 : found->second;
  return S_OK;
}

HRESULT SimApplication::SetUserPreferenceIntegerValue(LONG preference, LONG value, VARIANT_BOOL* accepted) {
  const Fault* fault = host_.enter("SetUserPreferenceIntegerValue", "app",
                                   std::to_string(preference) + "," + std::to_string(value));
  if (failed(fault)) return fault->code;
  // A FalseResult fault refuses the value and keeps whatever was stored before.
  if (is(fault, Fault::FalseResult)) {
    *accepted = VARIANT_FALSE;
    return S_OK;
  }
  // The value stored here for preference 211 is what SaveAs later records.
  host_.integers[preference] = value;
  *accepted = VARIANT_TRUE;
  return S_OK;
}

HRESULT SimApplication::ActivateDoc(BSTR pathName, VARIANT_BOOL silent, LONG* errors, IModelDoc2** document) {
  const std::string path = win32_testing::toUtf8(pathName);
  const Fault* fault = host_.enter("ActivateDoc", "app", path + "," + std::to_string(silent));
  if (failed(fault)) return fault->code;
  // The path must match a key of documentsByPath exactly; an unknown path sets errors to 1 and
  // answers null with E_INVALIDARG.
  const auto found = host_.documentsByPath.find(path);
  if (found == host_.documentsByPath.end()) {
    *errors = 1;
    *document = nullptr;
    return E_INVALIDARG;
  }
  *errors = 0;
  // Activation happens even under a NullResult fault; only the returned pointer is null.
  host_.active = found->second;
  found->second->visible = true;
  *document = is(fault, Fault::NullResult) ? nullptr : handOut<IModelDoc2>(found->second);
  return S_OK;
}

HRESULT SimApplication::IGetMathUtility(IMathUtility** utility) {
  const Fault* fault = host_.enter("IGetMathUtility", "app");
  if (failed(fault)) return fault->code;
  // Made once and shared by all callers, even when a NullResult fault nulls this answer.
  if (!host_.mathUtility) host_.mathUtility = host_.make<SimMathUtility>();
  *utility = is(fault, Fault::NullResult) ? nullptr
                                          : handOut<IMathUtility>(static_cast<SimMathUtility*>(host_.mathUtility));
  return S_OK;
}

HRESULT SimApplication::IFrameObject(IFrame** frame) {
  const Fault* fault = host_.enter("IFrameObject", "app");
  if (failed(fault)) return fault->code;
  // Made once and shared by all callers, even when a NullResult fault nulls this answer.
  if (!host_.frame) host_.frame = host_.make<SimFrame>();
  *frame = is(fault, Fault::NullResult) ? nullptr : handOut<IFrame>(static_cast<SimFrame*>(host_.frame));
  return S_OK;
}

HRESULT SimApplication::CloseDoc(BSTR pathName) {
  const std::string path = win32_testing::toUtf8(pathName);
  const Fault* fault = host_.enter("CloseDoc", "app", path);
  if (failed(fault)) return fault->code;
  const auto found = host_.documentsByPath.find(path);
  // An unknown path gives E_INVALIDARG and changes nothing.
  if (found == host_.documentsByPath.end()) return E_INVALIDARG;
  // Closing only hides the document and clears it as active; it stays in documentsByPath, so
  // ActivateDoc can bring it back.
  found->second->visible = false;
  if (host_.active == found->second) host_.active = nullptr;
  return S_OK;
}

}  // namespace sldworks_testing
