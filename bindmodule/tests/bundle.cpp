// The bundle as the service framework sees it: its exports, its manifest and
// its component, opened from the built library.
#include <calvora_testing/host.hpp>
#include <cppmicroservices/ComponentInstance.h>
#include <microservices_testing/loader.hpp>
#include <microservices_testing/resources.hpp>
#include <modreg_testing/driver.hpp>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using cppmicroservices::service::component::ComponentInstance;
using microservices_testing::BundleError;
using microservices_testing::BundleLoader;
using microservices_testing::LoaderFaults;

// The exact export names of the bundle. The tests below also use them as step names in the
// loader's journal, including as the prefix of a step's "<name> failed" entry.
const char* const newInstance = "NewInstance_Orvane_builtin__modelbind_builtinimpl__IBuiltinModuleImpl";
const char* const deleteInstance = "DeleteInstance_Orvane_builtin__modelbind_builtinimpl__IBuiltinModuleImpl";
const char* const setContext = "_us_set_bundle_context_instance_com_orvane_modelbind_builtinimpl";

/// The manifest as written by hand from the bundle's contract.
const char* const expectedManifest = R"({
  "bundle.activator": false,
  "bundle.symbolic_name": "com_orvane_modelbind_builtinimpl",
  "bundle.vendor": "Fyrnis Link",
  "orv": {
    "clientdir": "bindmodule",
    "component": { "name": "plenra/tavimport" },
    "installpath": "bin/win64/builtins/plenra/tavimport/bindmodule.dll",
    "module": { "name": "modelbind_builtinimpl" }
  },
  "orvbuiltin_clientdir": "modelbind",
  "orvbuiltin_component": "plenra/tavimport",
  "orvbuiltin_module": "modelbind",
  "orvbuiltin_path": "bin/win64/modelbind.dll",
  "orvbuiltin_regxml": "modelbind.xml",
  "orvbuiltins": {
    "call_rc_file": "",
    "cls_reg": [
      { "name": "tavimport.Body" }, { "name": "tavimport.BodyRef" }, { "name": "tavimport.Frame" },
      { "name": "tavimport.FrameRef" }, { "name": "tavimport.Ground" }, { "name": "tavimport.Joint" },
      { "name": "tavimport.Primitive" }, { "name": "tavimport.VarnBase" }, { "name": "tavimport.VarnModel" },
      { "name": "tavimport.Subsystem" }, { "name": "tavimport.SubsystemRef" }
    ],
    "extensions": [],
    "fcn_reg": [],
    "initialize": "CalvoraInitialize_modelbind",
    "pkg_reg": [ { "name": "tavimport" } ],
    "terminate": "CalvoraTerminate_modelbind"
  },
  "scr": {
    "components": [ {
      "implementation-class": "Orvane::builtin::_modelbind_builtinimpl_::IBuiltinModuleImpl",
      "properties": { "orv": { "builtin_module": "modelbind" }, "name": "modelbind" },
      "service": { "interfaces": [ "Orvane::builtin::IBuiltinModule" ] }
    } ],
    "version": 1
  }
})";

/// The bundle library opened directly, for calling its exports by hand.
class OpenedBundle {
 public:
  // RTLD_NOW resolves every symbol at open time, and RTLD_LOCAL keeps the library's symbols out of
  // the global namespace, so the exports are reached only through get. When dlopen fails, library_
  // stays null and the destructor skips dlclose.
  OpenedBundle() : library_(dlopen(BINDMODULE_PATH, RTLD_NOW | RTLD_LOCAL)) {}
  ~OpenedBundle() {
    if (library_) dlclose(library_);
  }
  // Looks the name up with dlsym and casts the address to the function pointer type the caller
  // names. An unknown name comes back as a null pointer, which the tests assert against before
  // calling.
  template <class Function>
  Function get(const char* name) const {
    return reinterpret_cast<Function>(dlsym(library_, name));
  }

 private:
  void* library_;
};

// Sorting makes the check independent of the order the symbol table lists them in. Sorted
// bytewise, 'D' (68) < 'N' (78) < '_' (95), hence the order of the expected list. Any extra export
// fails the equality.
TEST(Bundle, ExportsExactlyItsThreeEntryPoints) {
  auto exported = microservices_testing::exportedSymbols(BINDMODULE_PATH);
  std::sort(exported.begin(), exported.end());
  EXPECT_EQ(exported, (std::vector<std::string>{deleteInstance, newInstance, setContext}));
}

// The resource folder must carry the bundle's symbolic name. The whole parsed document is compared
// at once, and on a mismatch the actual manifest is printed with two-space indentation.
TEST(Bundle, ManifestHoldsEveryKeyWithItsJsonType) {
  const auto manifest = microservices_testing::readBundleManifest(BINDMODULE_PATH);
  EXPECT_EQ(manifest.folder, "com_orvane_modelbind_builtinimpl");
  const auto expected = nlohmann::json::parse(expectedManifest);
  EXPECT_EQ(manifest.document, expected) << manifest.document.dump(2);
  // Equality compares numbers across their kinds; the types themselves matter to the framework.
  EXPECT_TRUE(manifest.document.at("bundle.activator").is_boolean());
  EXPECT_TRUE(manifest.document.at("scr").at("version").is_number_integer());

  // Pulled out as plain names so that a wrong order shows up as two readable lists rather than two
  // JSON documents.
  std::vector<std::string> classes;
  for (const auto& entry : manifest.document.at("orvbuiltins").at("cls_reg"))
    classes.push_back(entry.at("name").get<std::string>());
  const std::vector<std::string> registrationOrder = {
      "tavimport.Body",     "tavimport.BodyRef",   "tavimport.Frame",    "tavimport.FrameRef",
      "tavimport.Ground",   "tavimport.Joint",     "tavimport.Primitive", "tavimport.VarnBase",
      "tavimport.VarnModel", "tavimport.Subsystem", "tavimport.SubsystemRef"};
  EXPECT_EQ(classes, registrationOrder);
}

// Deleting a null pointer is a no-op, so calling DeleteInstance_ with null must return without
// harm. The component answers no interface before Activate. The service is a shared pointer: once
// the instance is deleted, the test's copy must be its only remaining owner.
TEST(Bundle, DeleteInstanceOfNullDoesNothingAndInstancesComeAndGo) {
  OpenedBundle bundle;
  auto create = bundle.get<ComponentInstance* (*)()>(newInstance);
  auto destroy = bundle.get<void (*)(ComponentInstance*)>(deleteInstance);
  ASSERT_NE(create, nullptr);
  ASSERT_NE(destroy, nullptr);
  destroy(nullptr);

  ComponentInstance* instance = create();
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->GetInterface("Orvane::builtin::IBuiltinModule"), nullptr) << "not yet activated";
  instance->Activate();
  auto service = instance->GetInterface("Orvane::builtin::IBuiltinModule");
  EXPECT_NE(service, nullptr);
  destroy(instance);
  EXPECT_EQ(service.use_count(), 1) << "the implementation goes with its last owner";
}

// The host is declared after the loader so that it is destroyed first. The wide list ends in a
// null name, which lookupEntry answers with null before building any string. Every name, including
// the initialize function's and a class name, must miss before initialize, after it and after
// terminate.
TEST(Bundle, LookupsAnswerNullInBothFormsBeforeAndAfterInitialize) {
  BundleLoader loader(BINDMODULE_PATH);
  calvora_testing::Host host;  // torn down before the loader closes the library
  loader.load();
  modreg_testing::ModuleDriver driver(loader.service<Orvane::builtin::IBuiltinModule>());
  const char16_t* wideNames[] = {u"modelbind", u"", u"CalvoraInitialize_modelbind", u"tavimport.Body", nullptr};
  const char* names[] = {"modelbind", "", "CalvoraInitialize_modelbind", "tavimport.Body"};
  const auto lookUpAll = [&] {
    for (const char16_t* name : wideNames) EXPECT_EQ(driver.lookupEntry(name), nullptr);
    for (const char* name : names) EXPECT_EQ(driver.lookupEntry(std::string(name)), nullptr);
  };
  lookUpAll();
  driver.initialize();
  // initialize must have reached the host, and its first act is registering the package.
  ASSERT_FALSE(host.journal().empty());
  EXPECT_EQ(host.journal().front(), "package tavimport");
  lookUpAll();
  driver.terminate();
  lookUpAll();
  // No driver journal entry may mention "-> entry".
  EXPECT_EQ(std::count_if(driver.journal().begin(), driver.journal().end(),
                          [](const std::string& entry) { return entry.find("-> entry") != std::string::npos; }),
            0);
}

// Two terminate calls without an initialize must leave the host's journal empty and leave no live
// package or info behind.
TEST(Bundle, TerminateWithoutInitializeDoesNothing) {
  BundleLoader loader(BINDMODULE_PATH);
  calvora_testing::Host host;
  loader.load();
  modreg_testing::ModuleDriver driver(loader.service<Orvane::builtin::IBuiltinModule>());
  driver.terminate();
  driver.terminate();
  EXPECT_EQ(host.journal(), std::vector<std::string>{});
  EXPECT_EQ(host.live().packages, 0);
  EXPECT_EQ(host.live().infos, 0);
}

// The order runs: open, read manifest, set context, create, activate, hand out the interface, then
// on close deactivate, delete and close the library.
TEST(Bundle, LoaderRunsTheFrameworkStepsInOrder) {
  BundleLoader loader(BINDMODULE_PATH);
  loader.load();
  EXPECT_NE(loader.service<Orvane::builtin::IBuiltinModule>(), nullptr);
  loader.close();
  EXPECT_EQ(loader.journal(), (std::vector<std::string>{
                                  "dlopen bindmodule.so",
                                  "manifest com_orvane_modelbind_builtinimpl",
                                  setContext,
                                  newInstance,
                                  "Activate Orvane::builtin::_modelbind_builtinimpl_::IBuiltinModuleImpl",
                                  "GetInterface Orvane::builtin::IBuiltinModule",
                                  "Deactivate Orvane::builtin::_modelbind_builtinimpl_::IBuiltinModuleImpl",
                                  deleteInstance,
                                  "dlclose bindmodule.so",
                              }));
}

// Each case gives the faults the loader injects and the step whose journal entry must read "<step>
// failed". In the null instance case, the NewInstance_ step is the one that fails.
TEST(Bundle, BrokenBundleIsRefusedAtTheFailingStep) {
  const struct {
    const char* name;
    LoaderFaults faults;
    std::string failedStep;
  } cases[] = {
      {"missing resources", {"", true, false}, "manifest"},
      {"missing context setter", {setContext, false, false}, setContext},
      {"missing NewInstance_", {newInstance, false, false}, newInstance},
      {"missing DeleteInstance_", {deleteInstance, false, false}, deleteInstance},
      {"null instance", {"", false, true}, newInstance},
  };
  // Each case gets a fresh loader. load must throw BundleError, the journal must record the failed
  // step, and no service may be handed out.
  for (const auto& broken : cases) {
    BundleLoader loader(BINDMODULE_PATH, broken.faults);
    EXPECT_THROW(loader.load(), BundleError) << broken.name;
    const auto& journal = loader.journal();
    EXPECT_NE(std::find(journal.begin(), journal.end(), broken.failedStep + " failed"), journal.end())
        << broken.name;
    EXPECT_EQ(loader.service<Orvane::builtin::IBuiltinModule>(), nullptr) << broken.name;
  }
}

}  // namespace
