/*
 * Extends the simulated Application with what an add-in touches: an add-in site, the Ready and
 * batch-run properties, name-value maps, the Documents collection's OpenWithOptions and CloseAll,
 * and a command manager and user interface manager with button definitions, categories, command
 * bars, controls and environments. Each creating member writes down what the caller passed into
 * lists the tests read afterwards, and hands its new object back with a reference added. Event
 * sources sit behind the application events and each button definition, so tests can fire Ready
 * and clicks. The Application must already hold its Documents and Options objects.
 */
#include <inventor_testing/addin.hpp>

namespace inventor_testing {

namespace dispid = inventor::dispid;

namespace {

/// The object a property of the Application holds, or null.
HostObject* heldObject(HostObject& owner, DISPID id) {
  const VARIANT& value = owner.value(id);
  // The cast holds for properties set through property(DISPID, HostObject*), which store the
  // HostObject itself as the dispatch pointer.
  return value.vt == VT_DISPATCH ? static_cast<HostObject*>(value.pdispVal) : nullptr;
}

// Adds a reference because the caller of an out-parameter releases it, which keeps references()
// balanced; with no result slot it neither stores nor adds a reference.
void returnObject(VARIANT* result, HostObject& object) {
  if (!result) return;
  result->vt = VT_DISPATCH;
  result->pdispVal = &object;
  object.AddRef();
}

/// The text a VARIANT argument holds (empty for other types).
std::u16string textOf(const VARIANT& value) {
  // A null BSTR counts as empty; the length comes from SysStringLen, so embedded null characters
  // are kept.
  if (value.vt != VT_BSTR || !value.bstrVal) return std::u16string();
  return std::u16string(value.bstrVal, SysStringLen(value.bstrVal));
}

}  // namespace

AddInHost::AddInHost(Host& host) : host_(host) {
  HostObject& app = host_.application();
  site_ = &host_.makeObject("ApplicationAddInSite");
  site_->answers(inventor::IID_ApplicationAddInSite).property(dispid::AddInSite_Application, &app);

  // Close succeeds without doing anything; the batch-run switch is writable so the add-in can set
  // it.
  app.property(dispid::Application_Ready, true)
      .property(dispid::Application_BatchRunSwitch, true, true)
      .member(dispid::Application_Close, Access::Method, {}, [](const Arguments&, VARIANT*) { return S_OK; });

  // Reuses a TransientObjects object the Application already holds, so members given to it
  // elsewhere stay; otherwise it makes one.
  transientObjects_ = heldObject(app, dispid::Application_TransientObjects);
  if (!transientObjects_) {
    transientObjects_ = &host_.makeObject("TransientObjects");
    app.property(dispid::Application_TransientObjects, transientObjects_);
  }
  transientObjects_->member(dispid::TransientObjects_CreateNameValueMap, Access::Method, {},
                            [this](const Arguments&, VARIANT* result) {
                              returnObject(result, nameValueMap());
                              return S_OK;
                            });

  documents_ = heldObject(app, dispid::Application_Documents);
  documents_->member(dispid::Documents_OpenWithOptions, Access::Method, {VT_BSTR, VT_DISPATCH, VT_BOOL},
                     [this](const Arguments& arguments, VARIANT* result) {
                       // Arguments in the caller's order are the path, the options map and the
                       // visible flag.
                       DocumentOpening opening;
                       opening.fullFileName = arguments.asText(0);
                       opening.visible = arguments.asBool(2);
                       // Options are found by pointer identity among maps made here; a map from
                       // anywhere else leaves the recorded options empty.
                       for (std::size_t i = 0; i < maps_.size(); ++i) {
                         if (maps_[i] == arguments.asObject(1)) opening.options = mapContents_[i];
                       }
                       openings_.push_back(opening);
                       // The opening is recorded before failing, so tests still see the attempt.
                       if (failingOpenings_.count(opening.fullFileName)) return E_FAIL;
                       const std::u16string& path = opening.fullFileName;
                       // The suffix test is case-sensitive: "a.ipt" opens a part, while "a.IPT" or
                       // "a" opens an assembly.
                       const bool part = path.size() >= 4 && path.compare(path.size() - 4, 4, u".ipt") == 0;
                       HostObject& document = host_.makeObject(part ? "PartDocument" : "AssemblyDocument");
                       document.answers(part ? inventor::IID_PartDocument : inventor::IID_AssemblyDocument)
                           .property(dispid::Document_FullFileName, path.c_str());
                       // The opened document becomes active, as it would after opening in
                       // Inventor.
                       host_.setActiveDocument(&document);
                       returnObject(result, document);
                       return S_OK;
                     });
  documents_->member(dispid::Documents_CloseAll, Access::Method, {VT_BOOL},
                     [this](const Arguments& arguments, VARIANT*) {
                       // Records the boolean argument of every call and leaves no document active.
                       closeAllCalls_.push_back(arguments.asBool(0));
                       host_.setActiveDocument(nullptr);
                       return S_OK;
                     });
  buildUserInterface();
}

AddInHost::~AddInHost() {
  // Releases once each event source this host created; objects made by Host stay with Host.
  for (ButtonDefinitionRecord& definition : definitions_) definition.events->Release();
  applicationEvents_->Release();
  userInterfaceEvents_->Release();
}

void AddInHost::buildUserInterface() {
  HostObject& app = host_.application();
  applicationEvents_ = win32_testing::EventSource::create({inventor::DIID_ApplicationEventsSink});
  HostObject& applicationEventsObject = host_.makeObject("ApplicationEvents");
  // QueryInterface for the connection-point container on the events object reaches the event
  // source, so sinks advise there and fireReady reaches them.
  applicationEventsObject.delegates(IID_IConnectionPointContainer, applicationEvents_);
  app.property(dispid::Application_ApplicationEvents, &applicationEventsObject);

  controlDefinitions_ = &host_.makeObject("ControlDefinitions");
  commandCategories_ = &host_.makeObject("CommandCategories");
  commandManager_ = &host_.makeObject("CommandManager");
  commandManager_->property(dispid::CommandManager_ControlDefinitions, controlDefinitions_)
      .property(dispid::CommandManager_CommandCategories, commandCategories_);
  app.property(dispid::Application_CommandManager, commandManager_);

  controlDefinitions_->member(dispid::ControlDefinitions_AddButtonDefinition, Access::Method,
                              {VT_BSTR, VT_BSTR, VT_I4, VT_VARIANT, VT_BSTR, VT_BSTR, VT_VARIANT, VT_VARIANT, VT_I4},
                              [this](const Arguments& arguments, VARIANT* result) {
                                ButtonDefinitionRecord record;
                                record.displayName = arguments.asText(0);
                                record.internalName = arguments.asText(1);
                                record.classification = arguments.asLong(2);
                                record.clientIdType = arguments[3].vt;
                                record.clientId = textOf(arguments[3]);
                                record.description = arguments.asText(4);
                                record.tooltip = arguments.asText(5);
                                record.standardIconType = arguments[6].vt;
                                record.largeIconType = arguments[7].vt;
                                // True only when both icons arrive as VT_DISPATCH holding null.
                                record.iconsNull = arguments[6].vt == VT_DISPATCH && !arguments[6].pdispVal &&
                                                   arguments[7].vt == VT_DISPATCH && !arguments[7].pdispVal;
                                record.buttonDisplay = arguments.asLong(8);
                                // Each definition gets its own event source, so click fires on one
                                // button only.
                                record.events =
                                    win32_testing::EventSource::create({inventor::DIID_ButtonDefinitionSink});
                                HostObject& definition = host_.makeObject("ButtonDefinition");
                                definition.answers(inventor::IID_ButtonDefinition)
                                    .delegates(IID_IConnectionPointContainer, record.events)
                                    .property(dispid::ButtonDefinition_SwitchedOn, false, true);
                                record.definition = &definition;
                                definitions_.push_back(record);
                                // The hook runs before the object is returned, letting a test arm
                                // failures on it first.
                                if (onObjectMade_) onObjectMade_(definition);
                                returnObject(result, definition);
                                return S_OK;
                              });

  commandCategories_->member(
      dispid::CommandCategories_Add, Access::Method, {VT_BSTR, VT_BSTR, VT_VARIANT},
      [this](const Arguments& arguments, VARIANT* result) {
        HostObject& category = host_.makeObject("CommandCategory");
        // The lambda captures the index rather than a pointer, because categories_ may reallocate
        // as further categories are added.
        const std::size_t index = categories_.size();
        categories_.push_back({&category, arguments.asText(0), arguments.asText(1), textOf(arguments[2]), {}});
        category.member(dispid::CommandCategory_Add, Access::Method, {VT_DISPATCH},
                        [this, index](const Arguments& added, VARIANT*) {
                          // Records the added definition's pointer without taking a reference.
                          categories_[index].definitions.push_back(added.asObject(0));
                          return S_OK;
                        });
        if (onObjectMade_) onObjectMade_(category);
        returnObject(result, category);
        return S_OK;
      });

  userInterfaceEvents_ = win32_testing::EventSource::create({inventor::DIID_UserInterfaceEventsSink});
  HostObject& userInterfaceEventsObject = host_.makeObject("UserInterfaceEvents");
  userInterfaceEventsObject.delegates(IID_IConnectionPointContainer, userInterfaceEvents_);

  commandBars_ = &host_.makeObject("CommandBars");
  commandBars_->member(
      dispid::CommandBars_Add, Access::Method, {VT_BSTR, VT_BSTR, VT_I4, VT_VARIANT},
      [this](const Arguments& arguments, VARIANT* result) {
        // The second argument becomes the bar's internal name, which Item later looks up.
        HostObject& bar = commandBar(arguments.asText(1));
        bars_.push_back({&bar, arguments.asText(0), arguments.asText(1), arguments.asLong(2), textOf(arguments[3])});
        if (onObjectMade_) onObjectMade_(bar);
        returnObject(result, bar);
        return S_OK;
      });
  commandBars_->member(dispid::Collection_Item, Access::Get, {VT_VARIANT},
                       [this](const Arguments& arguments, VARIANT* result) {
                         // Looks up by internal name; an unknown name gives E_INVALIDARG.
                         HostObject* bar = commandBarNamed(textOf(arguments[0]));
                         if (!bar) return E_INVALIDARG;
                         returnObject(result, *bar);
                         return S_OK;
                       });

  menuBar_ = &host_.makeObject("MenuBar");
  menuControls_ = &controlsObject("menu bar");
  menuBar_->property(dispid::CommandBar_Controls, menuControls_);
  // Registers the menu bar's controls the same way bars made by Add register theirs.
  controlsOf_[menuBar_] = menuControls_;
  assemblyEnvironment_ = &host_.makeObject("Environment");
  assemblyEnvironment_->property(dispid::Environment_DefaultMenuBar, menuBar_);
  environments_ = &host_.makeObject("Environments");
  environments_->member(dispid::Collection_Item, Access::Get, {VT_VARIANT},
                        [this](const Arguments& arguments, VARIANT* result) {
                          // Only the assembly environment's name answers, and only while
                          // assemblyEnvironmentPresent_ is set; any other name gives E_INVALIDARG.
                          if (!assemblyEnvironmentPresent_ || textOf(arguments[0]) != u"AMxAssemblyEnvironment") {
                            return E_INVALIDARG;
                          }
                          returnObject(result, *assemblyEnvironment_);
                          return S_OK;
                        });

  userInterfaceManager_ = &host_.makeObject("UserInterfaceManager");
  userInterfaceManager_->property(dispid::UserInterfaceManager_CommandBars, commandBars_)
      .property(dispid::UserInterfaceManager_Environments, environments_)
      .property(dispid::UserInterfaceManager_UserInterfaceEvents, &userInterfaceEventsObject);
  app.property(dispid::Application_UserInterfaceManager, userInterfaceManager_);
}

// With duplicate internal names, the first bar added wins.
HostObject* AddInHost::commandBarNamed(const std::u16string& internalName) const {
  for (const CommandBarRecord& record : bars_) {
    if (record.internalName == internalName) return record.bar;
  }
  return nullptr;
}

HostObject& AddInHost::commandBar(const std::u16string& internalName) {
  HostObject& bar = host_.makeObject("CommandBar");
  HostObject& controls = controlsObject("command bar");
  bar.answers(inventor::IID_CommandBar)
      .property(dispid::CommandBar_InternalName, internalName.c_str())
      .property(dispid::CommandBar_Controls, &controls);
  controlsOf_[&bar] = &controls;
  return bar;
}

HostObject& AddInHost::controlsObject(const std::string& owner) {
  HostObject& controls = host_.makeObject("CommandBarControls of " + owner);
  // The members below capture this list by reference, so it must not move while the controls
  // object is in use.
  std::vector<ControlRecord>& list = controls_[&controls];
  controls.member(dispid::Collection_Count, Access::Get, {}, [&list](const Arguments&, VARIANT* result) {
    result->vt = VT_I4;
    result->lVal = LONG(list.size());
    return S_OK;
  });
  controls.member(dispid::Collection_Item, Access::Get, {VT_I4}, [&list](const Arguments& arguments, VARIANT* result) {
    const LONG index = arguments.asLong(0);
    // Indexes start at 1: with two controls, Item(2) returns list[1], while Item(0) and Item(3)
    // give E_INVALIDARG.
    if (index < 1 || std::size_t(index) > list.size()) return E_INVALIDARG;
    returnObject(result, *list[std::size_t(index - 1)].control);
    return S_OK;
  });
  controls.member(dispid::CommandBarControls_AddButton, Access::Method, {VT_DISPATCH, VT_I4},
                  [this, &controls](const Arguments& arguments, VARIANT* result) {
                    std::u16string name;
                    // The control takes the internal name of the definition passed in; a
                    // definition not made here leaves it empty.
                    for (const ButtonDefinitionRecord& record : definitions_) {
                      if (record.definition == arguments.asObject(0)) name = record.internalName;
                    }
                    returnObject(result,
                                 makeControl(controls, "button", name, arguments.asObject(0), arguments.asLong(1)));
                    return S_OK;
                  });
  controls.member(dispid::CommandBarControls_AddPopup, Access::Method, {VT_DISPATCH, VT_I4},
                  [this, &controls](const Arguments& arguments, VARIANT* result) {
                    // The popup's target is taken to be a command bar made here; a null one gives
                    // an empty name.
                    const HostObject* bar = static_cast<const HostObject*>(arguments.asObject(0));
                    const std::u16string name = bar ? bar->text(dispid::CommandBar_InternalName) : u"";
                    returnObject(result, makeControl(controls, "popup", name, bar, arguments.asLong(1)));
                    return S_OK;
                  });
  return controls;
}

HostObject& AddInHost::makeControl(HostObject& controlsObject, std::string kind, const std::u16string& internalName,
                                   const IDispatch* target, LONG argument) {
  HostObject& control = host_.makeObject("CommandBarControl");
  control.property(dispid::CommandBarControl_InternalName, internalName.c_str());
  std::vector<ControlRecord>& list = controls_[&controlsObject];
  // Delete removes only the control's record; the object itself stays with the Host. A second
  // Delete finds nothing and returns E_FAIL.
  control.member(dispid::CommandBarControl_Delete, Access::Method, {}, [&list, &control](const Arguments&, VARIANT*) {
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->control == &control) {
        list.erase(it);
        return S_OK;
      }
    }
    return E_FAIL;  // deleted already
  });
  list.push_back({&control, std::move(kind), internalName, target, argument});
  return control;
}

// Seeds a control as if it were there before the add-in ran, with kind "existing", no target and
// argument 0.
HostObject& AddInHost::addExistingControl(HostObject& controlsObject, const std::u16string& internalName) {
  return makeControl(controlsObject, "existing", internalName, nullptr, 0);
}

// Fires RunBatchWhenReady with 1 and a null context, returning one HRESULT per advised sink.
std::vector<HRESULT> AddInHost::fireReady() {
  return applicationEvents_->fire(inventor::DIID_ApplicationEventsSink, dispid::ApplicationEvents_RunBatchWhenReady,
                                  {CComVariant(LONG(1)), CComVariant(static_cast<IDispatch*>(nullptr))});
}

std::vector<HRESULT> AddInHost::click(const std::u16string& internalName) {
  // Fires on the first definition with the name; with no match nothing fires and the result is
  // empty.
  for (ButtonDefinitionRecord& record : definitions_) {
    if (record.internalName == internalName) {
      return record.events->fire(inventor::DIID_ButtonDefinitionSink, dispid::ButtonDefinitionSink_Click,
                                 {CComVariant(static_cast<IDispatch*>(nullptr))});
    }
  }
  return {};
}

HostObject& AddInHost::options() { return *heldObject(host_.application(), dispid::Application_Options); }

// Replaces the Ready property's value, so later reads see the new state.
void AddInHost::setReady(bool ready) { host_.application().property(dispid::Application_Ready, ready); }

HostObject& AddInHost::nameValueMap() {
  HostObject& map = host_.makeObject("NameValueMap");
  // The map's index into mapContents_ is captured so that the parallel vectors stay matched as
  // more maps are made.
  const std::size_t index = maps_.size();
  maps_.push_back(&map);
  mapContents_.emplace_back();
  map.member(dispid::NameValueMap_Add, Access::Method, {VT_BSTR, VT_VARIANT},
             [this, index](const Arguments& arguments, VARIANT*) {
               const VARIANT& value = arguments[1];
               std::u16string text;
               // Values that are not text are stored as empty text beside their name.
               if (value.vt == VT_BSTR && value.bstrVal) text.assign(value.bstrVal, SysStringLen(value.bstrVal));
               mapContents_[index].emplace_back(arguments.asText(0), text);
               return S_OK;
             });
  return map;
}

}  // namespace inventor_testing
