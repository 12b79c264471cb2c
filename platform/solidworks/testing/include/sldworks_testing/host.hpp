#pragma once
// Simulated SolidWorks for tests, examples and benchmarks: a builder for
// parts, assemblies, configurations and components, a call journal,
// reference counts, and failure injection for any call. Product code never
// includes this header.

#include <atlbase.h>
#include <sldworks.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sldworks_testing {

/// The host's 16 transform values: a 3x3 block acting on row vectors
/// (p' = p * R + t), the translation, the scale and three unused values.
struct Transform {
  std::array<double, 16> data{};

  static Transform identity();
  static Transform translation(double x, double y, double z);
  /// A right-handed rotation about the z axis.
  static Transform rotationZ(double radians);
  /// A right-handed rotation about the x axis.
  static Transform rotationX(double radians);
  /// This placement followed by `next`.
  Transform then(const Transform& next) const;
  Transform inverse() const;
};

/// The nine appearance values: red, green, blue, ambient, diffuse, specular, shininess, transparency, emission.
using Appearance = std::array<double, 9>;

/// How an injected fault shows in a call.
struct Fault {
  enum Kind {
    Failure,        ///< the call returns `code` and leaves its outputs untouched
    NullResult,     ///< the call succeeds but hands out a null interface or text
    FalseResult,    ///< the call succeeds but its boolean result is VARIANT_FALSE
    ShortArray,     ///< an array result holds fewer values than it should
    MistypedArray,  ///< an array result holds values of another type
    Throws,         ///< the call throws std::bad_alloc, as memory running out in the caller's process would
    WrongInterface, ///< the call hands out an object that answers none of the interfaces expected of it
  };
  Kind kind = Failure;
  HRESULT code = E_FAIL;
  /// Label of the one object whose calls fail (a document's path, a configuration's or component's name); empty: any.
  std::string object;
  /// Only the n-th matching call fails (counted from 1); 0: every matching call.
  int nthCall = 0;
};

class Host;
class SimDocument;
class SimConfiguration;
class SimFeature;
struct PlacementData;

/// One side of a mate as the builder describes it.
struct MateSide {
  /// Full name of the component in the document's shown configuration ("Shaft-1/Bracket-1"); empty: none.
  std::string component;
  LONG referenceType = 0;
  /// The parameter array, of any length: position (0-2), direction (3-5), further values.
  std::vector<double> params;
};

/// Builder handle of one mate: a sub-feature of the document's "MateGroup".
class Mate {
 public:
  /// The sub-feature's type name ("MateCoincident" unless set).
  Mate& typeName(const std::string& name);
  Mate& suppressed(bool on);
  Mate& entity(const MateSide& entity);
  /// The feature hands out no specific object.
  Mate& withoutSpecificObject();
  /// The feature's specific object does not answer the mate interface.
  Mate& notAMate();

 private:
  friend class Document;
  explicit Mate(SimFeature* sim) : sim_(sim) {}
  SimFeature* sim_;
};

/// Builder handle of one component placed in a configuration.
class Component {
 public:
  /// Placement relative to the assembly that holds the component.
  Component& transform(const Transform& placement);
  Component& suppression(LONG state);
  Component& visibility(LONG visible);
  /// The 16-bit fixed flag in the holding assembly (the host's true is -1).
  Component& fixedFlag(SHORT flag);
  Component& solving(LONG option);
  Component& appearance(const Appearance& values);

 private:
  friend class Configuration;
  explicit Component(PlacementData* data) : data_(data) {}
  PlacementData* data_;
};

/// Builder handle of one configuration of a document.
class Configuration {
 public:
  Configuration& mass(double value);
  Configuration& centerOfMass(double x, double y, double z);
  /// The inertia tensor, row by row.
  Configuration& inertia(const std::array<double, 9>& rows);
  Configuration& appearance(const Appearance& values);
  /// Places the document's coordinate system of that name (added with Document::coordinateSystem) here
  /// while this configuration is shown; other configurations keep the document's placement.
  Configuration& coordinateSystem(const std::string& name, const Transform& placement);
  /// Places `document` in its configuration `configuration` under the short name `name`.
  Component& add(class Document& document, const std::string& configuration, const std::string& name);

 private:
  friend class Document;
  explicit Configuration(SimConfiguration* sim) : sim_(sim) {}
  SimConfiguration* sim_;
  std::vector<std::unique_ptr<Component>> components_;
};

/// Builder handle of one part or assembly document.
class Document {
 public:
  /// The configuration of that name, added when missing; the first one added is shown.
  Configuration& configuration(const std::string& name);
  Document& lengthUnit(LONG code);
  Document& version(LONG number);
  Document& visible(bool shown);
  /// Shows the named configuration (which must exist).
  Document& show(const std::string& configuration);
  const std::string& pathName() const;

  /// Adds a mate of the type code between two entities; the "MateGroup" feature is added with the first mate.
  Mate& mate(const std::string& name, LONG type, const MateSide& first, const MateSide& second);
  /// Adds a mate of the type code without entities.
  Mate& mate(const std::string& name, LONG type);
  /// Adds a sub-feature of another kind to the "MateGroup" feature.
  Document& mateGroupFeature(const std::string& typeName, const std::string& name);
  /// Adds a coordinate system (a top-level "CoordSys" feature) placed in the document, in every configuration
  /// that places it no other way.
  Document& coordinateSystem(const std::string& name, const Transform& placement);
  /// Adds a top-level feature of any kind.
  Document& feature(const std::string& typeName, const std::string& name);
  /// The factor of the document's length unit (metres into the unit; 1 unless set).
  Document& unitFactor(double factor);

 private:
  friend class Host;
  friend class Configuration;
  explicit Document(SimDocument* sim) : sim_(sim) {}
  SimFeature* mateGroup();
  SimDocument* sim_;
  std::map<std::string, std::unique_ptr<Configuration>> configurations_;
  std::vector<std::unique_ptr<Mate>> mates_;
};

/// One save the host performed.
struct SaveRecord {
  /// The path as the add-in passed it; a Windows path is written where the Windows layer maps it.
  std::string path;
  std::string document;
  std::string configuration;
  /// The integer user preference 211 while the file was saved.
  LONG preference211 = 0;
};

/// A menu the add-in added.
struct MenuRecord {
  LONG documentType = 0;
  std::string text;
  LONG position = 0;
};

/// A menu item the add-in added; absent texts (null BSTRs) are empty with their flag false.
struct MenuItemRecord {
  LONG documentType = 0;
  LONG cookie = 0;
  std::string text;
  LONG position = 0;
  std::string callback;
  bool hasCallback = false;
  bool hasEnableMethod = false;
  std::string hint;
  bool hasHint = false;
};

/// A Save-As file type the add-in added.
struct SaveAsTypeRecord {
  LONG cookie = 0;
  std::string callback;
  std::string description;
  std::string extension;
  LONG documentType = 0;
};

class SimPage;

/// The property-manager page an add-in made, as a user sees and uses it.
class PropertyPage {
 public:
  const std::string& title() const;
  LONG options() const;
  /// The message and its style.
  const std::string& message() const;
  LONG messageStyle() const;
  /// One line per group ("group <id> '<caption>' <options>") and per control, in order
  /// ("control <id> type <type> '<caption>' align <alignment> options <options> tip '<tip>'").
  std::vector<std::string> layout() const;
  bool shown() const;
  bool closed() const;

  std::string text(LONG id) const;
  /// Types into a text box: replaces its text.
  void type(LONG id, const std::string& text);
  /// The option's checked state as last set (any non-zero value is checked).
  VARIANT_BOOL checked(LONG id) const;
  bool enabled(LONG id) const;
  /// Clicks an option button: checks it, unchecks the other options of its group and notifies the handler
  /// (its option-check notification); the handler's result.
  HRESULT click(LONG id);
  /// Presses OK: the handler's close notification with reason 1; the page closes when it answers 0.
  HRESULT ok();
  /// The handler the page reports to; null when it has none.
  IPropertyManagerPage2Handler2* handler() const;

 private:
  friend class Host;
  explicit PropertyPage(SimPage* sim) : sim_(sim) {}
  SimPage* sim_;
};

/// The simulated host. It owns every object it hands out and outlives them;
/// reference counts are kept only to see that callers balance them.
class Host {
 public:
  Host();
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  /// Adds an open document, invisible until shown or activated.
  Document& part(const std::string& pathName);
  Document& assembly(const std::string& pathName);
  Document& drawing(const std::string& pathName);
  /// Closes an open document: its documents events get event 2 (their results returned), then it leaves the
  /// open documents.
  std::vector<HRESULT> close(Document& document);
  /// Reports a document's file as opened: application event 11 with its path (results returned).
  std::vector<HRESULT> reportOpened(Document& document);
  /// Fires an event of the application's or a document's event interface into every advised sink.
  std::vector<HRESULT> fireApplicationEvent(DISPID dispid, std::vector<CComVariant> arguments = {});
  std::vector<HRESULT> fireDocumentEvent(Document& document, DISPID dispid, std::vector<CComVariant> arguments = {});
  /// Sinks advised on the application's and on a document's event interface.
  std::size_t applicationSinks() const;
  std::size_t documentSinks(const Document& document) const;
  /// The factor of the application's length unit (1 unless set).
  void setUnitFactor(double factor);

  /// What the add-in registered: its callback object (a reference is held until it is replaced), module
  /// handle and cookie; menus, menu items and Save-As types present now.
  IDispatch* callbackObject() const;
  LONG callbackCookie() const;
  LONG callbackModuleHandle() const;
  const std::vector<MenuRecord>& menus() const;
  const std::vector<MenuItemRecord>& menuItems() const;
  const std::vector<SaveAsTypeRecord>& saveAsTypes() const;
  /// Picks the menu item of that text: calls its callback by name on the callback object. E_INVALIDARG
  /// when there is no such item or it has no callback.
  HRESULT pickMenuItem(const std::string& text);
  /// Saves through the Save-As type of that description: calls its callback by name with the file name.
  HRESULT saveAsType(const std::string& description, const std::string& fileName);
  /// Calls a method of the callback object by name, as the host does.
  HRESULT callByName(const std::string& name, std::vector<CComVariant> arguments = {}, VARIANT* result = nullptr);
  /// The property-manager page made last; null when none was made.
  PropertyPage* propertyPage();

  /// The application interface (no reference is taken for the caller).
  ISldWorks* application();
  void setRevision(const std::string& revision);
  /// The window the host's frame reports (null unless set).
  void setFrameWindow(HWND window);
  /// Makes the document active and visible.
  void activate(Document& document);

  std::string activeDocumentPath() const;
  std::string shownConfiguration(const Document& document) const;
  bool isVisible(const Document& document) const;

  VARIANT_BOOL toggle(LONG preference) const;
  void setToggle(LONG preference, VARIANT_BOOL value);
  LONG integerPreference(LONG preference) const;
  void setIntegerPreference(LONG preference, LONG value);

  /// References held by callers over all objects the host handed out.
  long outstandingReferences() const;
  /// Releases beyond an object's count.
  long overReleases() const;

  /// Each call as "<object label>.<method>(<arguments>)", in order.
  const std::vector<std::string>& journal() const;
  /// Only the journal entries of one method.
  std::vector<std::string> calls(const std::string& method) const;
  void clearJournal();
  /// Journaling costs time and memory; benchmarks switch it off.
  void setJournaling(bool on);

  /// Makes calls of `method` show the fault.
  void inject(const std::string& method, const Fault& fault);
  void clearFaults();

  const std::vector<SaveRecord>& saves() const;

  struct State;

 private:
  Document& addDocument(const std::string& pathName, LONG type);
  std::unique_ptr<PropertyPage> page_;

  std::unique_ptr<State> state_;
  std::vector<std::unique_ptr<Document>> documents_;
};

}  // namespace sldworks_testing
