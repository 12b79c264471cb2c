#pragma once
// What the simulated Inventor offers an add-in beyond the model it exports:
// the add-in site, the application and user-interface event sources, the
// ready flag, the batch switch and quitting, the command manager with button
// definitions a test clicks, command categories, command bars, environments
// and their menu bars with controls, opening documents with options and
// closing them all. Every member is a plain host member, so each call is
// journaled and can be made to fail.

#include <inventor_testing/host.hpp>
#include <win32_testing/server.hpp>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace inventor_testing {

/// One opening of a document with options: the path, the options in the order they were added, and the
/// open-visible flag.
struct DocumentOpening {
  std::u16string fullFileName;
  std::vector<std::pair<std::u16string, std::u16string>> options;
  bool visible = false;
};

/// One AddButtonDefinition call and the definition it made.
struct ButtonDefinitionRecord {
  HostObject* definition = nullptr;
  std::u16string displayName;
  std::u16string internalName;
  LONG classification = 0;
  VARTYPE clientIdType = VT_EMPTY;
  std::u16string clientId;
  std::u16string description;
  std::u16string tooltip;
  /// Types of the two icon arguments, and whether both held a null object.
  VARTYPE standardIconType = VT_EMPTY;
  VARTYPE largeIconType = VT_EMPTY;
  bool iconsNull = false;
  LONG buttonDisplay = 0;
  /// Source of the definition's click events.
  win32_testing::EventSource* events = nullptr;
};

/// One command category and the definitions added to it.
struct CategoryRecord {
  HostObject* category = nullptr;
  std::u16string displayName;
  std::u16string internalName;
  std::u16string clientId;
  std::vector<const IDispatch*> definitions;
};

/// One command bar made by CommandBars.Add.
struct CommandBarRecord {
  HostObject* bar = nullptr;
  std::u16string displayName;
  std::u16string internalName;
  LONG kind = 0;
  std::u16string clientId;
};

/// One control of a command bar or menu bar.
struct ControlRecord {
  HostObject* control = nullptr;
  /// "button", "popup" or "existing".
  std::string kind;
  std::u16string internalName;
  /// The button definition or command bar it was made from.
  const IDispatch* target = nullptr;
  LONG argument = 0;
};

/// Builds the add-in's side of Inventor on a Host; the Host owns every object.
class AddInHost {
 public:
  /// Gives the Application the ready flag (true), the batch switch, Close, transient objects with name-value
  /// maps, and its Documents collection OpenWithOptions and CloseAll; makes the add-in site.
  explicit AddInHost(Host& host);
  ~AddInHost();
  AddInHost(const AddInHost&) = delete;
  AddInHost& operator=(const AddInHost&) = delete;

  Host& host() { return host_; }
  HostObject& application() { return host_.application(); }
  /// The ApplicationAddInSite handed to Activate: answers its interface and Application.
  HostObject& site() { return *site_; }
  HostObject& options();
  HostObject& documents() { return *documents_; }
  HostObject& transientObjects() { return *transientObjects_; }

  /// What Inventor's ready flag reads.
  void setReady(bool ready);
  /// Every document opening with options, in order. An opened document becomes the active one: a part
  /// document for a path ending in ".ipt", else an assembly document. CloseAll leaves none active.
  const std::vector<DocumentOpening>& openings() const { return openings_; }
  /// Openings of this path fail with E_FAIL.
  void failOpening(const std::u16string& fullFileName) { failingOpenings_.insert(fullFileName); }
  /// The arguments of every CloseAll, in order.
  const std::vector<bool>& closeAllCalls() const { return closeAllCalls_; }
  /// Name-value maps made so far.
  std::size_t mapCount() const { return maps_.size(); }

  // Events.
  /// The Application's event source (ready event).
  win32_testing::EventSource& applicationEvents() { return *applicationEvents_; }
  /// The user-interface manager's event source.
  win32_testing::EventSource& userInterfaceEvents() { return *userInterfaceEvents_; }
  /// Fires the ready event; the results of the advised sinks.
  std::vector<HRESULT> fireReady();
  /// Clicks the button with the internal name; the results of its advised sinks (none when no such button).
  std::vector<HRESULT> click(const std::u16string& internalName);

  // User interface.
  HostObject& commandManager() { return *commandManager_; }
  HostObject& controlDefinitions() { return *controlDefinitions_; }
  HostObject& commandCategories() { return *commandCategories_; }
  HostObject& userInterfaceManager() { return *userInterfaceManager_; }
  HostObject& commandBars() { return *commandBars_; }
  HostObject& environments() { return *environments_; }
  HostObject& assemblyEnvironment() { return *assemblyEnvironment_; }
  HostObject& assemblyMenuBar() { return *menuBar_; }
  /// The controls of the assembly environment's menu bar.
  HostObject& menuControls() { return *menuControls_; }
  /// Environments no longer answer "AMxAssemblyEnvironment".
  void removeAssemblyEnvironment() { assemblyEnvironmentPresent_ = false; }
  /// A command bar answering the command-bar interface, with internal name and controls; not in CommandBars.
  HostObject& commandBar(const std::u16string& internalName);
  /// The controls object of a command bar or menu bar made here.
  HostObject& controlsOf(HostObject& bar) { return *controlsOf_.at(&bar); }
  /// The controls a controls object holds now, in order.
  const std::vector<ControlRecord>& controls(const HostObject& controlsObject) const {
    return controls_.at(&controlsObject);
  }
  /// Adds a control with the internal name to a controls object, as if an earlier session had left it.
  HostObject& addExistingControl(HostObject& controlsObject, const std::u16string& internalName);
  /// A collection of command bars as the command-bars event hands it over.
  HostObject& commandBarCollection(std::vector<HostObject*> bars) {
    return host_.makeCollection("CommandBarsEnumerator", std::move(bars));
  }

  /// Called with every button definition, command category and command bar the add-in makes, right after it
  /// is made, so a test can arm failures on objects that do not exist yet.
  void onObjectMade(std::function<void(HostObject& made)> callback) { onObjectMade_ = std::move(callback); }

  const std::vector<ButtonDefinitionRecord>& buttonDefinitions() const { return definitions_; }
  const std::vector<CategoryRecord>& categories() const { return categories_; }
  const std::vector<CommandBarRecord>& addedCommandBars() const { return bars_; }

 private:
  HostObject& nameValueMap();
  HostObject& controlsObject(const std::string& owner);
  HostObject& makeControl(HostObject& controlsObject, std::string kind, const std::u16string& internalName,
                          const IDispatch* target, LONG argument);
  void buildUserInterface();
  HostObject* commandBarNamed(const std::u16string& internalName) const;

  Host& host_;
  HostObject* site_ = nullptr;
  HostObject* documents_ = nullptr;
  HostObject* transientObjects_ = nullptr;
  std::vector<HostObject*> maps_;
  std::vector<std::vector<std::pair<std::u16string, std::u16string>>> mapContents_;
  std::vector<DocumentOpening> openings_;
  std::set<std::u16string> failingOpenings_;
  std::vector<bool> closeAllCalls_;

  win32_testing::EventSource* applicationEvents_ = nullptr;
  win32_testing::EventSource* userInterfaceEvents_ = nullptr;
  HostObject* commandManager_ = nullptr;
  HostObject* controlDefinitions_ = nullptr;
  HostObject* commandCategories_ = nullptr;
  HostObject* userInterfaceManager_ = nullptr;
  HostObject* commandBars_ = nullptr;
  HostObject* environments_ = nullptr;
  HostObject* assemblyEnvironment_ = nullptr;
  HostObject* menuBar_ = nullptr;
  HostObject* menuControls_ = nullptr;
  bool assemblyEnvironmentPresent_ = true;
  std::function<void(HostObject& made)> onObjectMade_;
  std::vector<ButtonDefinitionRecord> definitions_;
  std::vector<CategoryRecord> categories_;
  std::vector<CommandBarRecord> bars_;
  std::map<const HostObject*, HostObject*> controlsOf_;
  std::map<const HostObject*, std::vector<ControlRecord>> controls_;
};

}  // namespace inventor_testing
