/*
 * Declares the simulated objects and the host state they share: every SimObject holds a reference
 * to one Host::State, which journals calls, holds the fault rules, preferences, menus and save
 * records, and owns the objects made through make. Sim pairs one interface with SimObject's
 * counting and a facet hook that subclasses override to answer more IIDs, while DispatchStub fills
 * in IDispatch for interfaces built on it. Objects made by make live until the state is destroyed;
 * Release never frees them.
 */
#pragma once
// The simulated host's objects. Each implements one host interface, counts
// the references callers hold and asks the host state, at every call, whether
// a fault is injected for it.

#include <sldworks_testing/host.hpp>

#include <win32_testing/controls.hpp>
#include <win32_testing/server.hpp>

#include <deque>
#include <list>
#include <optional>
#include <string>
#include <vector>

namespace sldworks_testing {

class SimObject;
class SimUserUnit;

// The state that all simulated objects of one host refer to: it owns them, keeps the host-wide
// data their methods read and write, and decides through enter whether a call is faulted.
struct Host::State {
  // One fault rule for a method name, with a counter that starts at 0.
  struct Rule {
    std::string method;
    Fault fault;
    int seen = 0;
  };

  // Owns what make creates; the objects sit behind unique_ptr, so raw pointers handed out stay
  // valid as more are added.
  std::deque<std::unique_ptr<SimObject>> objects;
  // Documents are owned here, separately from objects; documentsByPath maps paths to them.
  std::vector<std::unique_ptr<SimDocument>> documents;
  // ActivateDoc and CloseDoc look documents up here by exact path.
  std::map<std::string, SimDocument*> documentsByPath;
  std::unique_ptr<SimObject> application;
  // What get_ActiveDoc returns; ActivateDoc sets it and CloseDoc of that document clears it.
  SimDocument* active = nullptr;
  std::string revision = "27.1.0";
  HWND frameWindow = nullptr;
  // Made on first use by IFrameObject and reused afterwards.
  SimObject* frame = nullptr;
  // Made on first use by IGetMathUtility and reused afterwards.
  SimObject* mathUtility = nullptr;
  // Preference values by number; a missing entry reads as VARIANT_FALSE for toggles and 0 for
  // integers.
  std::map<LONG, VARIANT_BOOL> toggles;
  std::map<LONG, LONG> integers;
  std::vector<std::string> journal;
  bool journaling = true;
  std::vector<Rule> rules;
  std::vector<SaveRecord> saves;
  // Counts Release calls made on an object with no references left; those calls change nothing
  // else.
  long overReleases = 0;

  /// The open documents in the order the host walks them.
  std::list<SimDocument*> open;
  win32_testing::EventSource* applicationEvents = nullptr;
  double unitFactor = 1.0;
  IDispatch* callback = nullptr;
  LONG callbackCookie = 0;
  LONG callbackModule = 0;
  std::vector<MenuRecord> menus;
  std::vector<MenuItemRecord> menuItems;
  std::vector<SaveAsTypeRecord> saveAsTypes;
  SimPage* page = nullptr;

  /// Journals the call and returns the fault injected for it, if any.
  const Fault* enter(const char* method, const std::string& label, const std::string& arguments = std::string());
  /// Keeps an object made during a call alive for the host's lifetime.
  template <class T, class... Args>
  T* make(Args&&... args) {
    // T must derive from SimObject and take the state as its first argument; make passes *this
    // ahead of the caller's arguments.
    auto object = std::make_unique<T>(*this, std::forward<Args>(args)...);
    T* raw = object.get();
    objects.push_back(std::move(object));
    return raw;
  }
  long outstanding() const;
};

// A null fault means no rule applies, so both helpers answer false and the call behaves normally.
inline bool failed(const Fault* fault) { return fault && fault->kind == Fault::Failure; }
inline bool is(const Fault* fault, Fault::Kind kind) { return fault && fault->kind == kind; }

/// A new BSTR of UTF-8 text.
inline BSTR text(const std::string& utf8) {
  // Converts to UTF-16 and allocates a BSTR of exactly that length; the caller frees it with
  // SysFreeString.
  const std::u16string wide = win32_testing::toUtf16(utf8);
  return SysAllocStringLen(wide.data(), UINT(wide.size()));
}

/// The object with one more reference, for the caller.
template <class Interface>
Interface* handOut(Interface* object) {
  // Null passes through without a reference taken, so an optional object can be handed out
  // directly.
  if (object) object->AddRef();
  return object;
}

/// Reference counting shared by every simulated object.
class SimObject {
 public:
  // The count starts at 0 and counts only callers' references; reaching 0 frees nothing, as the
  // host state owns the object.
  explicit SimObject(Host::State& host) : host_(host) {}
  virtual ~SimObject() = default;
  ULONG addRef() { return ULONG(++references_); }
  ULONG release() {
    // A Release at 0 is tallied in the host's overReleases and returns 0, so the count never goes
    // negative.
    if (references_ == 0) {
      ++host_.overReleases;
      return 0;
    }
    return ULONG(--references_);
  }
  long references() const { return references_; }

 protected:
  Host::State& host_;

 private:
  long references_ = 0;
};

template <class Interface>
const IID& iidOf();

/// IDispatch of an object the host hands out as IDispatch; early-bound callers never invoke it.
template <class Base>
class DispatchStub : public Base {
 public:
  // GetTypeInfoCount answers 0 and the other methods E_NOTIMPL; GetTypeInfo also nulls its out
  // pointer when it is given one.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
};

/// IUnknown for an object with one host interface.
template <class Interface>
class Sim : public Interface, public SimObject {
 public:
  using SimObject::SimObject;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    // A null out pointer gives E_POINTER; an unknown IID gives E_NOINTERFACE with the out pointer
    // null; a hit adds one reference on this object, whichever facet was returned.
    if (!object) return E_POINTER;
    *object = facet(riid);
    if (!*object) return E_NOINTERFACE;
    addRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return addRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return release(); }

 protected:
  virtual void* facet(REFIID riid) {
    // Answers IUnknown and the interface's own IID from iidOf; subclasses override this to add
    // more and fall back to it.
    if (riid == IID_IUnknown || riid == iidOf<Interface>()) return static_cast<Interface*>(this);
    return nullptr;
  }
};

// One child placement in a configuration: the document it places, which configuration of it, the
// local transform and the flags a child component reports. The defaults equal what the root
// component answers.
struct PlacementData {
  std::string name;
  SimDocument* document = nullptr;
  std::string configuration;
  Transform placement = Transform::identity();
  LONG suppression = 2;
  LONG visibility = 1;
  SHORT fixedFlag = 0;
  LONG solving = 0;
  std::optional<Appearance> appearance;
};

class SimComponent;

// One configuration of a document: mass, center and inertia feed SimMassProperty, appearance feeds
// the document's material values, and placements become the children of its root component.
class SimConfiguration : public Sim<IConfiguration> {
 public:
  SimConfiguration(Host::State& host, SimDocument* document, std::string name)
      : Sim(host), document_(document), name_(std::move(name)) {}
  HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override;
  HRESULT STDMETHODCALLTYPE GetRootComponent(IUnknown** root) override;

  /// The root of the configuration's component tree, made at first use.
  SimComponent* root();
  const std::string& name() const { return name_; }
  SimDocument* document() const { return document_; }

  double mass = 0;
  std::array<double, 3> centerOfMass{};
  std::array<double, 9> inertia{};
  std::optional<Appearance> appearance;
  // Held through unique_ptr so the PlacementData each child component points at keeps its address
  // when the vector grows.
  std::vector<std::unique_ptr<PlacementData>> placements;
  /// Coordinate systems placed otherwise in this configuration, by name.
  std::map<std::string, Transform> coordinateSystems;

 private:
  SimDocument* document_;
  std::string name_;
  SimComponent* root_ = nullptr;
};

class SimDocument;

/// The assembly facet of a document; its references count on the document.
class SimAssemblyFacet : public IAssemblyDoc {
 public:
  explicit SimAssemblyFacet(SimDocument& document) : document_(document) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE ResolveAllLightWeightComponents(VARIANT_BOOL warnUser, LONG* result) override;

 private:
  SimDocument& document_;
};

class SimDocument : public Sim<IModelDoc2> {
 public:
  // assembly_ is built with *this, so the facet refers back to the document that contains it.
  SimDocument(Host::State& host, std::string path, LONG type)
      : Sim(host), path_(std::move(path)), type_(type), assembly_(*this) {}
  HRESULT STDMETHODCALLTYPE GetPathName(BSTR* pathName) override;
  HRESULT STDMETHODCALLTYPE GetType(LONG* type) override;
  HRESULT STDMETHODCALLTYPE get_Visible(VARIANT_BOOL* shownNow) override;
  HRESULT STDMETHODCALLTYPE get_VersionNumber(LONG* version) override;
  HRESULT STDMETHODCALLTYPE get_LengthUnit(LONG* unit) override;
  HRESULT STDMETHODCALLTYPE IGetActiveConfiguration(IConfiguration** configuration) override;
  HRESULT STDMETHODCALLTYPE ShowConfiguration2(BSTR name, VARIANT_BOOL* shown) override;
  HRESULT STDMETHODCALLTYPE IGetMaterialPropertyValues(DOUBLE* values) override;
  HRESULT STDMETHODCALLTYPE get_Extension(IModelDocExtension** extension) override;
  HRESULT STDMETHODCALLTYPE SaveAs(BSTR pathName, LONG version, LONG options, LONG* errors, LONG* warnings,
                                   VARIANT_BOOL* saved) override;
  HRESULT STDMETHODCALLTYPE IFirstFeature(IFeature** feature) override;
  HRESULT STDMETHODCALLTYPE IGetNext(IModelDoc2** next) override;
  HRESULT STDMETHODCALLTYPE IGetUserUnit(LONG unitType, IDispatch** unit) override;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ~SimDocument() override;

  const std::string& path() const { return path_; }
  LONG type() const { return type_; }
  SimConfiguration* find(const std::string& configuration) const;
  SimConfiguration* shown() const { return shown_; }
  Host::State& hostState() { return host_; }

  /// The component of that full name in the shown configuration's tree; null when there is none.
  SimComponent* componentByPath(const std::string& fullName);

  // find searches these in order; the first of equal names wins.
  std::vector<SimConfiguration*> configurations;
  /// The top-level features, in order.
  std::vector<SimFeature*> features;
  /// The coordinate systems among them by name (the first of equal names).
  std::map<std::string, SimFeature*> coordinateSystems;
  // The shown configuration, null until one is shown; shown() reads it.
  SimConfiguration* shown_ = nullptr;
  LONG lengthUnit = 0;
  LONG version = 1;
  bool visible = false;
  double unitFactor = 1.0;
  /// The document's events: one connection point, of its own kind.
  win32_testing::EventSource* events = nullptr;
  /// Its place among the open documents, when open.
  std::list<SimDocument*>::iterator openAt;
  // isOpen tells whether openAt is meaningful; a std::list iterator stays valid while other
  // documents are added or removed.
  bool isOpen = false;

 protected:
  void* facet(REFIID riid) override;

 private:
  std::string path_;
  LONG type_;
  SimAssemblyFacet assembly_;
  // The extension made by get_Extension, kept as SimObject and cast back when handed out.
  SimObject* extension_ = nullptr;
};

// A node of a configuration's component tree, built on demand from placements; children and their
// name map are cached after first use.
class SimComponent : public Sim<IComponent2> {
 public:
  /// The root component of a configuration.
  SimComponent(Host::State& host, SimConfiguration* owner);
  /// A component below `parent`.
  SimComponent(Host::State& host, SimComponent* parent, const PlacementData* placement);

  HRESULT STDMETHODCALLTYPE IGetChildrenCount(LONG* count) override;
  HRESULT STDMETHODCALLTYPE IGetChildren(IComponent2** children) override;
  HRESULT STDMETHODCALLTYPE IGetModelDoc(IModelDoc2** document) override;
  HRESULT STDMETHODCALLTYPE GetSuppression(LONG* state) override;
  HRESULT STDMETHODCALLTYPE get_Visible(LONG* visible) override;
  HRESULT STDMETHODCALLTYPE get_ReferencedConfiguration(BSTR* configuration) override;
  HRESULT STDMETHODCALLTYPE IsFixed(VARIANT_BOOL* fixed) override;
  HRESULT STDMETHODCALLTYPE get_Solving(LONG* option) override;
  HRESULT STDMETHODCALLTYPE get_Transform2(IMathTransform** transform) override;
  HRESULT STDMETHODCALLTYPE get_Name2(BSTR* name) override;
  HRESULT STDMETHODCALLTYPE IGetMaterialPropertyValues(DOUBLE* values) override;

  /// The child placed under that short name; null when there is none.
  SimComponent* child(const std::string& name);

 private:
  const std::vector<SimComponent*>& children();

  // Null only for the root, and placement_ is null exactly then too.
  SimComponent* parent_ = nullptr;
  const PlacementData* placement_ = nullptr;
  SimDocument* document_;
  std::string configuration_;
  // '/'-joined names counted from below the root; empty for the root.
  std::string fullName_;
  // The journal label: "<root>" for the root, otherwise the full name.
  std::string label_;
  // The placements accumulated down from the root; the identity at the root.
  Transform world_;
  bool childrenBuilt_ = false;
  std::vector<SimComponent*> children_;
  std::map<std::string, SimComponent*> childrenByName_;
};

// Holds its own copy of one Transform; points, vectors and other transforms read it through
// value().
class SimTransform : public Sim<IMathTransform> {
 public:
  SimTransform(Host::State& host, const Transform& value) : Sim(host), value_(value) {}
  HRESULT STDMETHODCALLTYPE IGetArrayData(DOUBLE* values) override;
  HRESULT STDMETHODCALLTYPE IInverse(IMathTransform** inverse) override;
  HRESULT STDMETHODCALLTYPE IMultiply(IMathTransform* other, IMathTransform** product) override;
  const Transform& value() const { return value_; }

 private:
  Transform value_;
};

class SimExtension : public Sim<IModelDocExtension> {
 public:
  // Made once per document by get_Extension; it reads the document's coordinate systems and shown
  // configuration at each call.
  SimExtension(Host::State& host, SimDocument* document) : Sim(host), document_(document) {}
  HRESULT STDMETHODCALLTYPE CreateMassProperty(IMassProperty** massProperty) override;
  HRESULT STDMETHODCALLTYPE GetCoordinateSystemTransformByName(BSTR name, IMathTransform** transform) override;

 private:
  SimDocument* document_;
};

/// Mass properties of a document in the configuration shown when it was created.
class SimMassProperty : public Sim<IMassProperty> {
 public:
  SimMassProperty(Host::State& host, SimConfiguration* configuration, const std::string& label)
      : Sim(host), configuration_(configuration), label_(label) {}
  HRESULT STDMETHODCALLTYPE get_Mass(DOUBLE* mass) override;
  HRESULT STDMETHODCALLTYPE IGetCenterOfMass(DOUBLE* xyz) override;
  HRESULT STDMETHODCALLTYPE GetMomentOfInertia(LONG whichFrame, VARIANT* moments) override;

 private:
  // May be null, in which case every value reads as zero.
  SimConfiguration* configuration_;
  std::string label_;
};

// The application object, answering as ISldWorks through DispatchStub.
class SimApplication : public Sim<DispatchStub<ISldWorks>> {
 public:
  using Sim::Sim;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  HRESULT STDMETHODCALLTYPE IGetFirstDocument2(IModelDoc2** document) override;
  HRESULT STDMETHODCALLTYPE SetAddinCallbackInfo(LONG moduleHandle, IDispatch* handler, LONG cookie,
                                                 VARIANT_BOOL* done) override;
  HRESULT STDMETHODCALLTYPE AddMenu(LONG documentType, BSTR menu, LONG position, LONG* result) override;
  HRESULT STDMETHODCALLTYPE AddMenuItem2(LONG documentType, LONG cookie, BSTR item, LONG position, BSTR callback,
                                         BSTR enableMethod, BSTR hint, LONG* result) override;
  HRESULT STDMETHODCALLTYPE RemoveMenu(LONG documentType, BSTR menu, BSTR module, VARIANT_BOOL* done) override;
  HRESULT STDMETHODCALLTYPE AddFileSaveAsItem2(LONG cookie, BSTR callback, BSTR description, BSTR extension,
                                               LONG documentType, VARIANT_BOOL* done) override;
  HRESULT STDMETHODCALLTYPE RemoveFileSaveAsItem2(LONG cookie, BSTR callback, BSTR description, BSTR extension,
                                                  LONG documentType, VARIANT_BOOL* done) override;
  HRESULT STDMETHODCALLTYPE IGetUserUnit(LONG unitType, IDispatch** unit) override;
  HRESULT STDMETHODCALLTYPE CreatePropertyManagerPage(BSTR title, LONG options, IUnknown* handler, LONG* errors,
                                                      IDispatch** page) override;
  HRESULT STDMETHODCALLTYPE get_ActiveDoc(IModelDoc2** document) override;
  HRESULT STDMETHODCALLTYPE get_RevisionNumber(BSTR* revision) override;
  HRESULT STDMETHODCALLTYPE GetUserPreferenceToggle(LONG preference, VARIANT_BOOL* value) override;
  HRESULT STDMETHODCALLTYPE SetUserPreferenceToggle(LONG preference, VARIANT_BOOL value) override;
  HRESULT STDMETHODCALLTYPE GetUserPreferenceIntegerValue(LONG preference, LONG* value) override;
  HRESULT STDMETHODCALLTYPE SetUserPreferenceIntegerValue(LONG preference, LONG value,
                                                          VARIANT_BOOL* accepted) override;
  HRESULT STDMETHODCALLTYPE ActivateDoc(BSTR pathName, VARIANT_BOOL silent, LONG* errors,
                                        IModelDoc2** document) override;
  HRESULT STDMETHODCALLTYPE CloseDoc(BSTR pathName) override;
  HRESULT STDMETHODCALLTYPE IGetMathUtility(IMathUtility** utility) override;
  HRESULT STDMETHODCALLTYPE IFrameObject(IFrame** frame) override;
};

class SimMate;

/// A feature or sub-feature. Mates are sub-features of the "MateGroup" feature and carry a mate object.
class SimFeature : public Sim<IFeature> {
 public:
  // Mate hands out the attached mate, NotAMate the feature itself, and None nothing.
  enum class Specific { Mate, None, NotAMate };

  SimFeature(Host::State& host, SimDocument* document, SimFeature* parent, std::string typeName, std::string name);
  HRESULT STDMETHODCALLTYPE GetTypeName(BSTR* typeName) override;
  HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override;
  HRESULT STDMETHODCALLTYPE IGetNextFeature(IFeature** next) override;
  HRESULT STDMETHODCALLTYPE IGetFirstSubFeature(IFeature** first) override;
  HRESULT STDMETHODCALLTYPE IGetNextSubFeature(IFeature** next) override;
  HRESULT STDMETHODCALLTYPE IsSuppressed(VARIANT_BOOL* suppressed) override;
  HRESULT STDMETHODCALLTYPE GetSpecificFeature2(IUnknown** specific) override;

  const std::string& name() const { return name_; }
  SimDocument* document() const { return document_; }

  std::string typeName;
  bool suppressed = false;
  // Defaults to Mate, which answers null until mate is set.
  Specific specific = Specific::Mate;
  SimMate* mate = nullptr;
  // A coordinate system's own placement, read by GetCoordinateSystemTransformByName when the shown
  // configuration does not override it.
  std::optional<Transform> placement;
  // Sub-features in order; each one's position must be its index here.
  std::vector<SimFeature*> subFeatures;
  /// The feature's place in the list that holds it.
  std::size_t position = 0;

 private:
  /// The feature after this one in the list that holds it.
  SimFeature* following() const;

  SimDocument* document_;
  // Null for top-level features; it picks which list following() walks and which of the two
  // next-methods answers.
  SimFeature* parent_;
  std::string name_;
};

class SimMateEntity : public Sim<IMateEntity2> {
 public:
  // One side of a mate: the side's data is taken at construction, and its component is resolved by
  // full name through the document at each call.
  SimMateEntity(Host::State& host, SimDocument* document, MateSide side, std::string label)
      : Sim(host), document_(document), side_(std::move(side)), label_(std::move(label)) {}
  HRESULT STDMETHODCALLTYPE get_ReferenceType(LONG* type) override;
  HRESULT STDMETHODCALLTYPE GetEntityParamsSize(LONG* size) override;
  HRESULT STDMETHODCALLTYPE IGetEntityParams(DOUBLE* values) override;
  HRESULT STDMETHODCALLTYPE get_ReferenceComponent(IComponent2** component) override;

 private:
  SimDocument* document_;
  MateSide side_;
  std::string label_;
};

class SimMate : public Sim<IMate2> {
 public:
  SimMate(Host::State& host, std::string label) : Sim(host), label_(std::move(label)) {}
  HRESULT STDMETHODCALLTYPE GetMateEntityCount(LONG* count) override;
  HRESULT STDMETHODCALLTYPE MateEntity(LONG index, IMateEntity2** entity) override;
  HRESULT STDMETHODCALLTYPE get_Type(LONG* type) override;

  LONG type = 0;
  // Indexed from 0 by MateEntity and counted by GetMateEntityCount.
  std::vector<SimMateEntity*> entities;

 private:
  std::string label_;
};

class SimMathPoint : public Sim<IMathPoint> {
 public:
  // Copies three doubles from xyz at construction; the point never changes afterwards.
  SimMathPoint(Host::State& host, const double* xyz) : Sim(host), value_{xyz[0], xyz[1], xyz[2]} {}
  HRESULT STDMETHODCALLTYPE IMultiplyTransform(IMathTransform* transform, IMathPoint** result) override;
  HRESULT STDMETHODCALLTYPE IGetArrayData(DOUBLE* xyz) override;

 private:
  std::array<double, 3> value_;
};

class SimMathVector : public Sim<IMathVector> {
 public:
  // Copies three doubles from xyz at construction; the vector never changes afterwards.
  SimMathVector(Host::State& host, const double* xyz) : Sim(host), value_{xyz[0], xyz[1], xyz[2]} {}
  HRESULT STDMETHODCALLTYPE IMultiplyTransform(IMathTransform* transform, IMathVector** result) override;
  HRESULT STDMETHODCALLTYPE IGetArrayData(DOUBLE* xyz) override;

 private:
  std::array<double, 3> value_;
};

// Made once per host by IGetMathUtility; each point or vector it creates is a new object.
class SimMathUtility : public Sim<IMathUtility> {
 public:
  using Sim::Sim;
  HRESULT STDMETHODCALLTYPE ICreatePoint(DOUBLE* xyz, IMathPoint** point) override;
  HRESULT STDMETHODCALLTYPE ICreateVector(DOUBLE* xyz, IMathVector** vector) override;
};

class SimFrame : public Sim<IFrame> {
 public:
  using Sim::Sim;
  // Reports the window held in the host state.
  HRESULT STDMETHODCALLTYPE GetHWnd(HWND* window) override;
};

/// A user unit with its conversion factor.
class SimUserUnit : public Sim<DispatchStub<IUserUnit>> {
 public:
  // When answers is false the unit refuses IUserUnit while still answering IDispatch.
  SimUserUnit(Host::State& host, std::string label, double factor, bool answers)
      : Sim(host), label_(std::move(label)), factor_(factor), answers_(answers) {}
  HRESULT STDMETHODCALLTYPE GetConversionFactor(double* factor) override;

 protected:
  void* facet(REFIID riid) override {
    // IDispatch is answered first and always, IUserUnit only when answers_ is set, and IUnknown
    // through Sim::facet either way.
    if (riid == IID_IDispatch) return static_cast<IDispatch*>(this);
    if (riid == IID_IUserUnit && !answers_) return nullptr;
    return Sim::facet(riid);
  }

 private:
  std::string label_;
  double factor_;
  bool answers_;
};

/// One control of a page: a label, an option button or a text box.
class SimControl : public DispatchStub<IDispatch>,
                   public IPropertyManagerPageOption,
                   public IPropertyManagerPageLabel,
                   public IPropertyManagerPageTextbox,
                   public IPropertyManagerPageControl,
                   public SimObject {
 public:
  SimControl(Host::State& host, LONG id, SHORT type, std::string caption, SHORT align, LONG options, std::string tip,
             LONG group)
      : SimObject(host), id(id), type(type), caption(std::move(caption)), align(align), options(options),
        tip(std::move(tip)), group(group), text(this->caption) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return addRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return release(); }
  HRESULT STDMETHODCALLTYPE get_Checked(VARIANT_BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_Checked(VARIANT_BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_Text(BSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_Text(BSTR value) override;
  HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL value) override;

  LONG id;
  SHORT type;
  std::string caption;
  SHORT align;
  LONG options;
  std::string tip;
  LONG group;
  std::string text;
  // A control starts unchecked and enabled.
  VARIANT_BOOL checked = 0;
  bool enabled = true;
};

/// A group of a page.
class SimGroup : public Sim<DispatchStub<IPropertyManagerPageGroup>> {
 public:
  SimGroup(Host::State& host, SimPage* page, LONG id) : Sim(host), page_(page), id_(id) {}
  HRESULT STDMETHODCALLTYPE AddControl(LONG id, SHORT controlType, BSTR caption, SHORT leftAlign, LONG options,
                                       BSTR tip, IDispatch** control) override;

 protected:
  void* facet(REFIID riid) override {
    // AddGroupBox hands groups out as IDispatch, so that IID is answered as well.
    if (riid == IID_IDispatch) return static_cast<IDispatch*>(this);
    return Sim::facet(riid);
  }

 private:
  SimPage* page_;
  LONG id_;
};

/// A property-manager page; it holds its handler until it is closed.
class SimPage : public Sim<DispatchStub<IPropertyManagerPage2>> {
 public:
  SimPage(Host::State& host, std::string title, LONG options, IPropertyManagerPage2Handler2* handler)
      : Sim(host), title(std::move(title)), options(options), handler(handler) {}
  HRESULT STDMETHODCALLTYPE SetMessage(BSTR message, LONG style, VARIANT_BOOL* done) override;
  HRESULT STDMETHODCALLTYPE AddGroupBox(LONG id, BSTR caption, LONG options, IDispatch** group) override;
  HRESULT STDMETHODCALLTYPE Show(LONG* result) override;
  HRESULT STDMETHODCALLTYPE Close(VARIANT_BOOL okay) override;
  /// Lets go of the handler.
  void dropHandler();
  SimControl* control(LONG id) const;

  std::string title;
  LONG options;
  // Stored as given; the constructor takes no reference on it.
  IPropertyManagerPage2Handler2* handler;
  std::string message;
  LONG messageStyle = 0;
  std::vector<std::string> layout;
  std::vector<SimControl*> controls;
  std::map<LONG, SimControl*> controlsById;
  bool shown = false;
  bool closed = false;

 protected:
  void* facet(REFIID riid) override {
    // CreatePropertyManagerPage hands pages out as IDispatch, so that IID is answered as well.
    if (riid == IID_IDispatch) return static_cast<IDispatch*>(this);
    return Sim::facet(riid);
  }
};

}  // namespace sldworks_testing
