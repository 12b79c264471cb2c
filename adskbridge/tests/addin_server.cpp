/*
 * Exercises the add-in server against the simulated host. The cases cover loading the server
 * through its class factory and driving it by dispatch, and what first and later activations
 * build: five buttons, a category, a bar and a menu popup. They also cover how each failing
 * activation step ends with its own result and log lines, how deactivation lets go of every
 * reference and subscription, and how user-interface events and button clicks behave. Table-driven
 * failure cases make a fresh host and server for each entry. The fixture's TearDown checks that
 * nothing is left held.
 */
#include <calvora_testing/auto_server.hpp>
#include <exportgate/tavit.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "addin_fixture.hpp"
#include "adskbridgemodule.h"

namespace {

namespace dispid = inventor::dispid;
using addin_testing::AddInTest;
using addin_testing::expectLetGo;
using addin_testing::kHandlerSource;
using addin_testing::kServerSource;
using addin_testing::LogLine;
using inventor_testing::AddInHost;
using inventor_testing::ControlRecord;
using inventor_testing::HostObject;

// Client id that every definition, the category and the bar must carry.
const std::u16string kClientId = u"{211E1E2F-0B05-42DC-9132-696263A0CFAC}";

/// The five buttons as the add-in must make them, in order.
struct ExpectedButton {
  const char16_t* displayName;
  const char16_t* internalName;
  const char16_t* description;
  const char16_t* tooltip;
};
// Order matters: entry i is compared with the i-th definition, the i-th category member and the
// i-th bar button.
const ExpectedButton expectedButtons[] = {
    {u"Settings...", u"Varn_Internal:Settings", u"Open Fyrnis Link Export Settings dialog box",
     u"Fyrnis Link Export Settings"},
    {u"Export Fyrnis...", u"Varn_Internal:Export2G", u"Export current assembly to XML file for use in Fyrnis",
     u"Export current assembly to XML file for use in Fyrnis"},
    {u"Help", u"Varn_Internal:Help", u"Launches Fyrnis Link Help page", u"Fyrnis Link Help"},
    {u"Demos", u"Varn_Internal:Demo", u"Launch Fyrnis Link Demos page", u"Fyrnis Link Demos"},
    {u"About Fyrnis Link", u"Varn_Internal:About", u"Open About dialog box for Fyrnis Link", u"Fyrnis Link About"},
};

using AddInServer = AddInTest;

TEST_F(AddInServer, AutomationAndExecuteCommandAreNotOffered) {
  // A null out pointer is rejected before anything else is checked.
  EXPECT_EQ(E_INVALIDARG, server_->get_Automation(nullptr));
  // The out pointer starts non-null, to show that the refusing call still clears it.
  IDispatch* automation = reinterpret_cast<IDispatch*>(&host_);
  EXPECT_EQ(E_NOTIMPL, server_->get_Automation(&automation));
  EXPECT_EQ(nullptr, automation);
  EXPECT_EQ(E_NOTIMPL, server_->ExecuteCommand(5));
}

TEST_F(AddInServer, InventorLoadsTheServerThroughItsClassFactoryAndDrivesItByDispid) {
  // The module lock count before the test; once the instance made below is released, the count
  // must be back to this value.
  const LONG locks = _AtlModule.GetLockCount();
  IClassFactory* factory = nullptr;
  ASSERT_EQ(S_OK, AddInGetClassObject(CLSID_Inventor2VarnAddInServer, IID_IClassFactory,
                                      reinterpret_cast<void**>(&factory)));
  IDispatch* server = nullptr;
  ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&server)));
  factory->Release();
  // S_FALSE: the live instance keeps the module loaded even though the factory is already
  // released.
  EXPECT_EQ(S_FALSE, AddInCanUnloadNow());

  const auto call = [server](DISPID id, std::vector<CComVariant> arguments) {
    // Dispatch expects arguments last-first, so the list given in declaration order is reversed.
    std::reverse(arguments.begin(), arguments.end());
    // These are shallow VARIANTARG copies; the CComVariants in arguments still own the values and
    // outlive the Invoke.
    std::vector<VARIANTARG> laidOut(arguments.begin(), arguments.end());
    // An empty list passes a null array with a count of zero, as the Deactivate call below does.
    DISPPARAMS params{laidOut.empty() ? nullptr : laidOut.data(), nullptr, UINT(laidOut.size()), 0};
    return server->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  };
  CComVariant firstTime;
  firstTime.vt = VT_BOOL;
  firstTime.boolVal = VARIANT_TRUE;
  // The site comes first and FirstTime second; call reverses them for dispatch.
  EXPECT_EQ(S_OK, call(dispid::AddInServer_Activate, {CComVariant(&addIn_.site()), firstTime}));
  EXPECT_EQ(5u, addIn_.buttonDefinitions().size());
  EXPECT_EQ(1u, addIn_.addedCommandBars().size());
  // Through dispatch, ExecuteCommand is refused just as it is through the interface.
  EXPECT_EQ(E_NOTIMPL, call(dispid::AddInServer_ExecuteCommand, {CComVariant(LONG(3))}));
  EXPECT_EQ(S_OK, call(dispid::AddInServer_Deactivate, {}));
  EXPECT_EQ(0, host_.outstandingReferences());
  server->Release();
  // Releasing the last reference must give back the lock that the factory's instance took.
  EXPECT_EQ(locks, _AtlModule.GetLockCount());
}

TEST_F(AddInServer, FirstActivationBuildsButtonsCategoryBarAndPopup) {
  ASSERT_EQ(S_OK, activate(true));
  // Activation makes the host's main window the owner of every message box and the add-in's module
  // the resource module.
  EXPECT_EQ(host_.mainWindow(), GetMessageOwnerWindow());
  EXPECT_EQ(GetAddInModule(), GetResourceModule());

  const auto& definitions = addIn_.buttonDefinitions();
  ASSERT_EQ(5u, definitions.size());
  for (std::size_t i = 0; i < definitions.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expectedButtons[i].displayName, definitions[i].displayName);
    EXPECT_EQ(expectedButtons[i].internalName, definitions[i].internalName);
    EXPECT_EQ(expectedButtons[i].description, definitions[i].description);
    EXPECT_EQ(expectedButtons[i].tooltip, definitions[i].tooltip);
    // Each definition's arguments are checked as the host received them: a string client id and
    // both icons passed as null dispatch pointers.
    EXPECT_EQ(2, definitions[i].classification);
    EXPECT_EQ(VT_BSTR, definitions[i].clientIdType);
    EXPECT_EQ(kClientId, definitions[i].clientId);
    EXPECT_EQ(VT_DISPATCH, definitions[i].standardIconType);
    EXPECT_EQ(VT_DISPATCH, definitions[i].largeIconType);
    EXPECT_TRUE(definitions[i].iconsNull);
    EXPECT_EQ(43010, definitions[i].buttonDisplay);
    // Every button must be switched on and have exactly one subscription on the button-definition
    // sink.
    EXPECT_EQ(VARIANT_TRUE, definitions[i].definition->value(dispid::ButtonDefinition_SwitchedOn).boolVal);
    EXPECT_EQ(1u, definitions[i].events->cookies(inventor::DIID_ButtonDefinitionSink).size());
  }

  ASSERT_EQ(1u, addIn_.categories().size());
  const inventor_testing::CategoryRecord& category = addIn_.categories()[0];
  EXPECT_EQ(u"Varn Category", category.displayName);
  EXPECT_EQ(u"Varn:Category", category.internalName);
  EXPECT_EQ(kClientId, category.clientId);
  ASSERT_EQ(5u, category.definitions.size());
  // The category holds the same definition objects, in creation order.
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(definitions[i].definition, category.definitions[i]);

  ASSERT_EQ(1u, addIn_.addedCommandBars().size());
  const inventor_testing::CommandBarRecord& bar = addIn_.addedCommandBars()[0];
  EXPECT_EQ(u"Fyrnis Link", bar.displayName);
  EXPECT_EQ(u"Varn:VarnBar", bar.internalName);
  EXPECT_EQ(43266, bar.kind);
  EXPECT_EQ(kClientId, bar.clientId);
  const std::vector<ControlRecord>& buttons = addIn_.controls(addIn_.controlsOf(*bar.bar));
  ASSERT_EQ(5u, buttons.size());
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ("button", buttons[i].kind);
    EXPECT_EQ(definitions[i].definition, buttons[i].target);
    EXPECT_EQ(0, buttons[i].argument);
  }
  // The first activation adds one popup to the assembly menu, and the popup points at the new bar.
  const std::vector<ControlRecord>& menu = addIn_.controls(addIn_.menuControls());
  ASSERT_EQ(1u, menu.size());
  EXPECT_EQ("popup", menu[0].kind);
  EXPECT_EQ(bar.bar, menu[0].target);
  EXPECT_EQ(4, menu[0].argument);

  // One subscription each on the user-interface and application event sinks.
  EXPECT_EQ(1u, addIn_.userInterfaceEvents().cookies(inventor::DIID_UserInterfaceEventsSink).size());
  EXPECT_EQ(1u, addIn_.applicationEvents().cookies(inventor::DIID_ApplicationEventsSink).size());
  // A clean activation writes no debug-log line.
  EXPECT_TRUE(logLines().empty());
}

TEST_F(AddInServer, LaterActivationMakesNoBarAndNoPopup) {
  // With FirstTime false, the server still makes the definitions, the category and the
  // user-interface subscription, but never asks for command bars or environments.
  ASSERT_EQ(S_OK, activate(false));
  EXPECT_EQ(5u, addIn_.buttonDefinitions().size());
  EXPECT_EQ(1u, addIn_.categories().size());
  EXPECT_TRUE(addIn_.addedCommandBars().empty());
  EXPECT_TRUE(addIn_.controls(addIn_.menuControls()).empty());
  EXPECT_EQ(1u, addIn_.userInterfaceEvents().cookies(inventor::DIID_UserInterfaceEventsSink).size());
  EXPECT_EQ(0u, host_.callCount(dispid::UserInterfaceManager_CommandBars));
  EXPECT_EQ(0u, host_.callCount(dispid::UserInterfaceManager_Environments));
}

TEST_F(AddInServer, OldPopupsAreAllDeletedBeforeTheNewOne) {
  HostObject& controls = addIn_.menuControls();
  // Two old popups with the add-in's internal name sit among other controls; activation must
  // delete both, keep the others in order, and append one new popup at the end.
  addIn_.addExistingControl(controls, u"File");
  addIn_.addExistingControl(controls, u"Varn:VarnBar");
  addIn_.addExistingControl(controls, u"Varn:VarnBar");
  addIn_.addExistingControl(controls, u"Help");
  ASSERT_EQ(S_OK, activate(true));
  const std::vector<ControlRecord>& menu = addIn_.controls(controls);
  ASSERT_EQ(3u, menu.size());
  EXPECT_EQ(u"File", menu[0].internalName);
  EXPECT_EQ(u"Help", menu[1].internalName);
  EXPECT_EQ("popup", menu[2].kind);
  EXPECT_EQ(u"Varn:VarnBar", menu[2].internalName);
}

TEST_F(AddInServer, MissingAssemblyEnvironmentIsNoFailure) {
  // Without an assembly environment, the bar is still added and activation succeeds; only the
  // popup is skipped, and the application subscription still follows.
  addIn_.removeAssemblyEnvironment();
  ASSERT_EQ(S_OK, activate(true));
  EXPECT_EQ(1u, addIn_.addedCommandBars().size());
  EXPECT_TRUE(addIn_.controls(addIn_.menuControls()).empty());
  EXPECT_EQ(1u, addIn_.applicationEvents().cookies(inventor::DIID_ApplicationEventsSink).size());
  EXPECT_TRUE(logLines().empty());
}

/// One failing step of the activation: what the test arms, the result and the log lines.
struct ActivationFailure {
  const char* name;
  // Runs on the fresh host before the server is made, and arms either a refusal or a counted
  // failure.
  std::function<void(AddInHost&)> arm;
  HRESULT result;
  // Expected lines in the order they are written; an empty list means the step fails without
  // logging.
  std::vector<LogLine> log;
};

// Steps are listed in activation order. A count picks the n-th call: 3 on ControlDefinitions fails
// while the third button, Help, is made. Count 6 on CommandManager passes the five handlers and
// fails the category's own call. Advise counts 5, 6 and 7 reach the last button, the
// user-interface events and the application events.
std::vector<ActivationFailure> activationFailures() {
  const HRESULT failure = E_FAIL;
  const LogLine buildUi{kServerSource, "  BuildUI failed."};
  return {
      {"not an add-in site",
       [](AddInHost& a) { a.site().refuse(inventor::IID_ApplicationAddInSite); },
       E_NOINTERFACE,
       {{kServerSource, "  ApplicationAddInSite query interface failed."}}},
      {"Application",
       [=](AddInHost& a) { a.site().fail(dispid::AddInSite_Application, failure); },
       failure,
       {{kServerSource, "  get_Application failed."}}},
      {"command manager",
       [=](AddInHost& a) { a.application().fail(dispid::Application_CommandManager, failure); },
       failure,
       {{kHandlerSource, "  get_CommandManager failed."},
        {kServerSource, "  Settings create button definition failed."},
        buildUi}},
      {"control definitions",
       [=](AddInHost& a) { a.commandManager().fail(dispid::CommandManager_ControlDefinitions, failure, 3); },
       failure,
       {{kHandlerSource, "  get_ControlDefinitions failed."},
        {kServerSource, "  Help create button definition failed."},
        buildUi}},
      {"second button definition",
       [=](AddInHost& a) { a.controlDefinitions().fail(dispid::ControlDefinitions_AddButtonDefinition, failure, 2); },
       failure,
       {{kHandlerSource, "  AddButtonDefinition failed."},
        {kServerSource, "  Export create button definition failed."},
        buildUi}},
      {"last button subscription",
       [=](AddInHost&) { win32_testing::injectFailure("IConnectionPoint::Advise", failure, 5); },
       failure,
       {{kHandlerSource, "  DispEventAdvise failed."},
        {kServerSource, "  About create button definition failed."},
        buildUi}},
      {"command manager for the category",
       [=](AddInHost& a) { a.application().fail(dispid::Application_CommandManager, failure, 6); },
       failure,
       {{kServerSource, "  get_CommandManager failed."},
        {kServerSource, "  Add Command to Category failed."},
        buildUi}},
      {"command categories",
       [=](AddInHost& a) { a.commandManager().fail(dispid::CommandManager_CommandCategories, failure); },
       failure,
       {{kServerSource, "  get_CommandCategories failed."},
        {kServerSource, "  Add Command to Category failed."},
        buildUi}},
      {"category",
       [=](AddInHost& a) { a.commandCategories().fail(dispid::CommandCategories_Add, failure); },
       failure,
       {{kServerSource, "  Categories add failed."}, {kServerSource, "  Add Command to Category failed."}, buildUi}},
      {"definition without its interface",
       [=](AddInHost& a) {
         // AddButtonDefinition is replaced by a method that returns an object of another type, so
         // the definition comes back but subscribing to it fails with E_NOINTERFACE.
         a.controlDefinitions().member(
             dispid::ControlDefinitions_AddButtonDefinition, inventor_testing::Access::Method,
             {VT_BSTR, VT_BSTR, VT_I4, VT_VARIANT, VT_BSTR, VT_BSTR, VT_VARIANT, VT_VARIANT, VT_I4},
             [&a](const inventor_testing::Arguments&, VARIANT* result) {
               result->vt = VT_DISPATCH;
               result->pdispVal = &a.host().makeObject("NotAButtonDefinition");
               // The result carries its own reference, as a dispatch result must; expectLetGo
               // checks that the server releases it.
               result->pdispVal->AddRef();
               return S_OK;
             });
       },
       E_NOINTERFACE,
       {{kHandlerSource, "  DispEventAdvise failed."},
        {kServerSource, "  Settings create button definition failed."},
        buildUi}},
      {"definition refusing its interface",
       [=](AddInHost& a) {
         a.onObjectMade([](HostObject& made) {
           // Every button definition refuses its interface, so the handlers are still made and the
           // failure surfaces at the server's category step, as E_FAIL.
           if (made.typeName() == "ButtonDefinition") made.refuse(inventor::IID_ButtonDefinition);
         });
       },
       E_FAIL,
       {{kServerSource, "  GetButtonDefinition failed."},
        {kServerSource, "  Add Command to Category failed."},
        buildUi}},
      {"adding to the category",
       [=](AddInHost& a) {
         a.onObjectMade([=](HostObject& made) {
           // The category is made by the host during activation, so its failure is armed when it
           // is created; count 3 fails the addition of the third definition.
           if (made.typeName() == "CommandCategory") made.fail(dispid::CommandCategory_Add, failure, 3);
         });
       },
       failure,
       {{kServerSource, "  CommandCategory Add failed."},
        {kServerSource, "  Add Command to Category failed."},
        buildUi}},
      {"user-interface manager",
       [=](AddInHost& a) { a.application().fail(dispid::Application_UserInterfaceManager, failure); },
       failure,
       {{kServerSource, "  get_UserInterfaceManager failed."}, buildUi}},
      {"command bars",
       [=](AddInHost& a) { a.userInterfaceManager().fail(dispid::UserInterfaceManager_CommandBars, failure); },
       failure,
       {{kServerSource, "  get_CommandBars failed."}, buildUi}},
      {"command bar",
       [=](AddInHost& a) { a.commandBars().fail(dispid::CommandBars_Add, failure); },
       failure,
       {{kServerSource, "  Add command bar failed."}, buildUi}},
      {"controls of the new bar",
       [=](AddInHost& a) {
         a.onObjectMade([=](HostObject& made) {
           // The new bar fails when its controls are read, which ends the add-buttons step.
           if (made.typeName() == "CommandBar") made.fail(dispid::CommandBar_Controls, failure);
         });
       },
       failure,
       {{kServerSource, "  get_Controls failed."}, {kServerSource, "  Add button to command bar failed."}, buildUi}},
      {"button on the new bar",
       [=](AddInHost& a) {
         a.onObjectMade([=, &a](HostObject& made) {
           if (made.typeName() == "CommandBar") {
             // The new bar's controls collection fails on its fourth AddButton, after three
             // buttons have been placed.
             a.controlsOf(made).fail(dispid::CommandBarControls_AddButton, failure, 4);
           }
         });
       },
       failure,
       {{kServerSource, "  AddButton failed."}, {kServerSource, "  Add button to command bar failed."}, buildUi}},
      {"environments",
       [=](AddInHost& a) { a.userInterfaceManager().fail(dispid::UserInterfaceManager_Environments, failure); },
       failure,
       {{kServerSource, "  get_Environments failed."}, buildUi}},
      {"menu bar",
       [=](AddInHost& a) { a.assemblyEnvironment().fail(dispid::Environment_DefaultMenuBar, failure); },
       failure,
       {{kServerSource, "  get_DefaultMenuBar failed."}, buildUi}},
      {"menu controls",
       [=](AddInHost& a) { a.assemblyMenuBar().fail(dispid::CommandBar_Controls, failure); },
       failure,
       {{kServerSource, "  get_Controls failed."}, buildUi}},
      {"popup",
       [=](AddInHost& a) { a.menuControls().fail(dispid::CommandBarControls_AddPopup, failure); },
       failure,
       {{kServerSource, "  AddPopup failed."}, buildUi}},
      {"user-interface events",
       [=](AddInHost& a) { a.userInterfaceManager().fail(dispid::UserInterfaceManager_UserInterfaceEvents, failure); },
       failure,
       {{kServerSource, "  get_UserInterfaceEvents failed."}, buildUi}},
      {"user-interface subscription",
       [=](AddInHost&) { win32_testing::injectFailure("IConnectionPoint::Advise", failure, 6); },
       failure,
       {{kServerSource, "  DispEventAdvise failed."}, buildUi}},
      {"application events",
       [=](AddInHost& a) { a.application().fail(dispid::Application_ApplicationEvents, failure); },
       failure,
       {}},
      {"application subscription",
       [=](AddInHost&) { win32_testing::injectFailure("IConnectionPoint::Advise", failure, 7); },
       failure,
       {{kServerSource, "  DispEventAdvise failed."}}},
  };
}

TEST_F(AddInServer, EachFailingActivationStepEndsItWithItsLogLine) {
  for (const ActivationFailure& step : activationFailures()) {
    SCOPED_TRACE(step.name);
    // Each step gets its own host and server, so leftovers from one step cannot reach the next.
    auto host = std::make_unique<inventor_testing::Host>();
    auto addIn = std::make_unique<AddInHost>(*host);
    step.arm(*addIn);
    CComObject<CInventor2VarnAddInServer>* server = nullptr;
    ASSERT_EQ(S_OK, CComObject<CInventor2VarnAddInServer>::CreateInstance(&server));
    server->AddRef();
    EXPECT_EQ(step.result, server->Activate(&addIn->site(), VARIANT_TRUE));
    // logLines closes and removes the log, so each step sees only its own lines.
    EXPECT_EQ(step.log, logLines());
    EXPECT_EQ(S_OK, server->Deactivate());
    // A second Deactivate after a failed activation must succeed and release nothing twice.
    EXPECT_EQ(S_OK, server->Deactivate());
    server->Release();
    // Faults injected at the Win32 layer persist across steps unless they are reset here.
    win32_testing::resetFaults();
    expectLetGo(*host, *addIn);
  }
}

TEST_F(AddInServer, DeactivateLetsGoOfEverythingOnceAndCanBeRepeated) {
  // Deactivating a server that was never activated succeeds.
  EXPECT_EQ(S_OK, server_->Deactivate());  // never activated
  ASSERT_EQ(S_OK, activate(true));
  // Activation holds host references, and deactivation must return all of them.
  EXPECT_LT(0, host_.outstandingReferences());
  EXPECT_EQ(S_OK, server_->Deactivate());
  EXPECT_EQ(0, host_.outstandingReferences());
  EXPECT_EQ(0, host_.overReleases());
  EXPECT_TRUE(addIn_.applicationEvents().cookies(inventor::DIID_ApplicationEventsSink).empty());
  EXPECT_TRUE(addIn_.userInterfaceEvents().cookies(inventor::DIID_UserInterfaceEventsSink).empty());
  for (const auto& definition : addIn_.buttonDefinitions()) {
    EXPECT_TRUE(definition.events->cookies(inventor::DIID_ButtonDefinitionSink).empty());
  }
  // After deactivation a click reaches no handler, because the button subscriptions are gone.
  EXPECT_TRUE(addIn_.click(u"Varn_Internal:About").empty());
  // A repeated Deactivate must not release anything again, which overReleases would show.
  EXPECT_EQ(S_OK, server_->Deactivate());
  EXPECT_EQ(0, host_.overReleases());

  // Inventor may activate again: a later activation builds the buttons anew.
  ASSERT_EQ(S_OK, activate(false));
  // The host keeps every definition it recorded, so five old plus five new gives ten.
  EXPECT_EQ(10u, addIn_.buttonDefinitions().size());
  EXPECT_EQ(1u, addIn_.applicationEvents().cookies(inventor::DIID_ApplicationEventsSink).size());
}

TEST_F(AddInServer, SecondActivationWithoutDeactivationReplacesWhatTheFirstHeld) {
  ASSERT_EQ(S_OK, activate(true));
  ASSERT_EQ(S_OK, activate(false));
  // The first five definitions lose their subscriptions and the five new ones get one each.
  EXPECT_EQ(10u, addIn_.buttonDefinitions().size());
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_TRUE(addIn_.buttonDefinitions()[i].events->cookies(inventor::DIID_ButtonDefinitionSink).empty());
    EXPECT_EQ(1u, addIn_.buttonDefinitions()[i + 5].events->cookies(inventor::DIID_ButtonDefinitionSink).size());
  }
  // Still one subscription on each sink: the old ones are removed before the new ones are made.
  EXPECT_EQ(1u, addIn_.userInterfaceEvents().cookies(inventor::DIID_UserInterfaceEventsSink).size());
  EXPECT_EQ(1u, addIn_.applicationEvents().cookies(inventor::DIID_ApplicationEventsSink).size());
  EXPECT_TRUE(logLines().empty());
  EXPECT_EQ(S_OK, server_->Deactivate());
  EXPECT_EQ(0, host_.outstandingReferences());
}

TEST_F(AddInServer, UnsetOrEmptyBatchVariableLeavesBatchModeOff) {
  // Covers both an unset and an empty variable.
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    if (value) {
      setenv("INVENTOR2VARN_BATCH_MODE", value, 1);
    } else {
      unsetenv("INVENTOR2VARN_BATCH_MODE");
    }
    ASSERT_EQ(S_OK, activate(true));
    // The batch option stays at its default of 0.
    EXPECT_EQ(0, addIn_.options().value(dispid::Options_BatchOption).lVal);
    // When batch mode is off, the ready event closes nothing.
    EXPECT_EQ(std::vector<HRESULT>{S_OK}, addIn_.fireReady());
    EXPECT_EQ(0u, host_.callCount(dispid::Application_Close));
    EXPECT_EQ(S_OK, server_->Deactivate());
    // When batch mode is off, the options object is never read, not even at deactivation.
    EXPECT_EQ(0u, host_.callCount(dispid::Application_Options));
    // No batch file is recorded for either value.
    EXPECT_TRUE(GetBatchFilePath().empty());
  }
  // Leaves the variable unset for later tests in the same process.
  unsetenv("INVENTOR2VARN_BATCH_MODE");
}

TEST_F(AddInServer, CommandBarsEventRestoresTheButtonsOnlyOnTheAddInsBar) {
  ASSERT_EQ(S_OK, activate(false));
  // Three objects: a bar with another name, the add-in's own bar, and an object that is not a bar
  // at all.
  HostObject& other = addIn_.commandBar(u"Other:Bar");
  HostObject& ours = addIn_.commandBar(u"Varn:VarnBar");
  HostObject& plain = host_.makeObject("NotACommandBar");
  const IID& events = inventor::DIID_UserInterfaceEventsSink;
  const DISPID barsEvent = dispid::UserInterfaceEvents_OnCommandBarsEvent;

  // Null collection arguments are accepted with success and change nothing.
  EXPECT_EQ(std::vector<HRESULT>{S_OK},
            addIn_.userInterfaceEvents().fire(
                events, barsEvent,
                {CComVariant(static_cast<IDispatch*>(nullptr)), CComVariant(static_cast<IDispatch*>(nullptr))}));
  // A collection without the add-in's bar changes nothing, even when it holds an object that is
  // not a bar.
  HostObject& without = addIn_.commandBarCollection({&plain, &other});
  EXPECT_EQ(std::vector<HRESULT>{S_OK},
            addIn_.userInterfaceEvents().fire(events, barsEvent, {CComVariant(&without), CComVariant()}));
  EXPECT_TRUE(addIn_.controls(addIn_.controlsOf(other)).empty());

  // When the add-in's bar is present, its five buttons are added in definition order, and the
  // other bar stays empty.
  HostObject& with = addIn_.commandBarCollection({&plain, &other, &ours});
  EXPECT_EQ(std::vector<HRESULT>{S_OK},
            addIn_.userInterfaceEvents().fire(events, barsEvent, {CComVariant(&with), CComVariant()}));
  const std::vector<ControlRecord>& buttons = addIn_.controls(addIn_.controlsOf(ours));
  ASSERT_EQ(5u, buttons.size());
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(addIn_.buttonDefinitions()[i].definition, buttons[i].target);
  EXPECT_TRUE(addIn_.controls(addIn_.controlsOf(other)).empty());

  // A failing AddButton makes the event return that failure and log both the inner line and the
  // outer line.
  addIn_.controlsOf(ours).fail(dispid::CommandBarControls_AddButton, E_FAIL);
  EXPECT_EQ(std::vector<HRESULT>{E_FAIL},
            addIn_.userInterfaceEvents().fire(events, barsEvent, {CComVariant(&with), CComVariant()}));
  EXPECT_EQ((std::vector<LogLine>{{kServerSource, "  AddButton failed."},
                                  {kServerSource, "  AddCommandButtonToCommandBar failed."}}),
            logLines());
}

TEST_F(AddInServer, EnvironmentsEventAddsThePopupAgainWithoutDeleting) {
  ASSERT_EQ(S_OK, activate(true));
  const IID& events = inventor::DIID_UserInterfaceEventsSink;
  const DISPID environmentsEvent = dispid::UserInterfaceEvents_OnEnvironmentsEvent;
  HostObject& environments = host_.makeObject("EnvironmentsEnumerator");
  // An event without an environments object adds no popup.
  EXPECT_EQ(std::vector<HRESULT>{S_OK},
            addIn_.userInterfaceEvents().fire(events, environmentsEvent, {CComVariant(), CComVariant()}));
  EXPECT_EQ(1u, addIn_.controls(addIn_.menuControls()).size());
  // With an environments object the popup is added again, and unlike at activation the existing
  // popup is not deleted.
  EXPECT_EQ(std::vector<HRESULT>{S_OK},
            addIn_.userInterfaceEvents().fire(events, environmentsEvent, {CComVariant(&environments), CComVariant()}));
  const std::vector<ControlRecord>& menu = addIn_.controls(addIn_.menuControls());
  ASSERT_EQ(2u, menu.size());
  EXPECT_EQ(addIn_.addedCommandBars()[0].bar, menu[1].target);
  EXPECT_EQ(4, menu[1].argument);

  struct Case {
    const char* name;
    std::function<void()> arm;
    const char* line;  // null: no log line
  };
  // Each case fails the first call of one step of adding the popup again; a failed lookup of the
  // assembly environment returns the failure but logs nothing.
  const Case cases[] = {
      {"user-interface manager", [&] { host_.application().fail(dispid::Application_UserInterfaceManager, E_FAIL, 1); },
       "  get_UserInterfaceManager failed."},
      {"command bars", [&] { addIn_.userInterfaceManager().fail(dispid::UserInterfaceManager_CommandBars, E_FAIL, 1); },
       "  get_CommandBars failed."},
      {"the add-in's bar", [&] { addIn_.commandBars().fail(dispid::Collection_Item, E_FAIL, 1); },
       "  CommandBar get_Item failed."},
      {"environments",
       [&] { addIn_.userInterfaceManager().fail(dispid::UserInterfaceManager_Environments, E_FAIL, 1); },
       "  get_Environments failed."},
      {"assembly environment", [&] { addIn_.environments().fail(dispid::Collection_Item, E_FAIL, 1); }, nullptr},
      {"menu bar", [&] { addIn_.assemblyEnvironment().fail(dispid::Environment_DefaultMenuBar, E_FAIL, 1); },
       "  get_DefaultMenuBar failed."},
      {"controls", [&] { addIn_.assemblyMenuBar().fail(dispid::CommandBar_Controls, E_FAIL, 1); },
       "  get_Controls failed."},
      {"popup", [&] { addIn_.menuControls().fail(dispid::CommandBarControls_AddPopup, E_FAIL, 1); },
       "  AddPopup failed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Discards the earlier lines so each case reads only its own.
    logLines();
    c.arm();
    EXPECT_EQ(
        std::vector<HRESULT>{E_FAIL},
        addIn_.userInterfaceEvents().fire(events, environmentsEvent, {CComVariant(&environments), CComVariant()}));
    std::vector<LogLine> expected;
    if (c.line) expected.push_back({kServerSource, c.line});
    EXPECT_EQ(expected, logLines());
  }
  // No failing case added a popup, so the menu still holds exactly two.
  EXPECT_EQ(2u, addIn_.controls(addIn_.menuControls()).size());
}

}  // namespace

namespace {

using addin_testing::AddInTest;
using AddInClicks = AddInTest;

TEST_F(AddInClicks, AboutShowsTheVersionUnderItsCaption) {
  ASSERT_EQ(S_OK, activate(false));
  // Clears the journals so only the box from this click is seen.
  win32_testing::clearJournals();
  EXPECT_EQ(std::vector<HRESULT>{S_OK}, addIn_.click(u"Varn_Internal:About"));
  ASSERT_EQ(1u, win32_testing::messageBoxes().size());
  const win32_testing::MessageBoxCall& box = win32_testing::messageBoxes()[0];
  const std::u16string start = u"Fyrnis Link Version 7.2\n\nFyrnis is an engineering tool within Blendra\u00ae\n";
  EXPECT_EQ(start, box.text.substr(0, start.size()));
  // The version placeholder must have been filled in.
  EXPECT_EQ(std::u16string::npos, box.text.find(u"%1"));
  EXPECT_EQ(u"About Fyrnis(TM) Link", box.caption);
  // The box is owned by the host's main window that activation recorded.
  EXPECT_EQ(host_.mainWindow(), box.owner);
  EXPECT_EQ(UINT(MB_OK), box.type);
}

TEST_F(AddInClicks, HelpAndDemosShowOnlyAFailedRequest) {
  // A simulated automation server that records the commands it accepts.
  calvora_testing::AutoServerStandIn calvora;
  ASSERT_EQ(S_OK, activate(false));
  enum class Calvora { Running, Absent, Broken };
  const struct {
    const char16_t* button;
    Calvora state;
    const char16_t* text;  // null: no box
    const char* command;   // null: none accepted
  } cases[] = {
      {u"Varn_Internal:Help", Calvora::Running, nullptr, "doc varnlink"},
      {u"Varn_Internal:Help", Calvora::Absent,
       u"Could not start Calvora. Check your Calvora installation. Consult documentation to identify possible causes "
       u"of failure.",
       nullptr},
      {u"Varn_Internal:Help", Calvora::Broken, u"Failed to load Fyrnis Link documentation.", nullptr},
      {u"Varn_Internal:Demo", Calvora::Running, nullptr, "demo calvora 'Fyrnis Link'"},
      {u"Varn_Internal:Demo", Calvora::Absent,
       u"Could not start Calvora. Check your Calvora installation. Consult documentation to identify possible causes "
       u"of failure.",
       nullptr},
      {u"Varn_Internal:Demo", Calvora::Broken, u"Failed to load Fyrnis Link demo.", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(win32_testing::toUtf8(c.button, std::char_traits<char16_t>::length(c.button)) + " " +
                 std::to_string(int(c.state)));
    // Drops the connection left by the previous case, so each click connects anew and the absent
    // state can take effect.
    tavit_disconnectfrom_calvora();
    calvora.setAbsent(c.state == Calvora::Absent);
    calvora.clearJournal();
    win32_testing::clearJournals();
    // A command line that cannot be converted makes the host link fail with its general result.
    const std::size_t accepted = calvora.commands().size();
    win32_testing::setMultiByteToWideCharFails(c.state == Calvora::Broken);
    // Every click returns S_OK; a failure shows only as the error box.
    EXPECT_EQ(std::vector<HRESULT>{S_OK}, addIn_.click(c.button));
    // The conversion fault is switched off right after the click, so the test's own conversions
    // work.
    win32_testing::setMultiByteToWideCharFails(false);
    if (c.text) {
      ASSERT_EQ(1u, win32_testing::messageBoxes().size());
      EXPECT_EQ(c.text, win32_testing::messageBoxes()[0].text);
      EXPECT_EQ(u"Fyrnis Link Error", win32_testing::messageBoxes()[0].caption);
    } else {
      EXPECT_TRUE(win32_testing::messageBoxes().empty());
    }
    const std::vector<std::string> commands = calvora.commands();
    if (c.command) {
      EXPECT_EQ(c.command, commands.back());
    } else {
      // In the failing cases no new command is accepted.
      EXPECT_EQ(accepted, commands.size()) << ::testing::PrintToString(commands);
    }
  }
  EXPECT_EQ(S_OK, server_->Deactivate());
  // Deactivation must release every server connection the clicks made.
  EXPECT_EQ(0, calvora.liveServers());
}

TEST_F(AddInClicks, SettingsOpensTheDialogOverInventorsWindow) {
  ASSERT_EQ(S_OK, activate(false));
  win32_testing::clearJournals();
  EXPECT_EQ(std::vector<HRESULT>{S_OK}, addIn_.click(u"Varn_Internal:Settings"));
  ASSERT_EQ(1u, win32_testing::dialogRuns().size());
  EXPECT_EQ(1033u, win32_testing::dialogRuns()[0].templateId);
  // The Settings dialog runs modally over the host's main window.
  EXPECT_EQ(host_.mainWindow(), win32_testing::dialogRuns()[0].owner);
}

}  // namespace
