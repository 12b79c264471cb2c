/*
 * Tests BundleLoader against the sample greeter bundle at SAMPLE_BUNDLE_PATH: the full journal of
 * a load and unload, a held service keeping the library mapped, the destructor's cleanup, each
 * acted-out fault, manifest checks through declaredBundle, and export suffixes. sampleExport and
 * sampleIsLoaded use RTLD_NOLOAD, so the tests can look into the bundle without loading it
 * themselves, and each scope ends by checking that the library is gone.
 */
#include <microservices_testing/loader.hpp>

#include "greeter.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

using microservices_testing::BundleError;
using microservices_testing::BundleLoader;
using microservices_testing::LoaderFaults;

/// An export of the sample bundle while the loader has it open.
template <class Function>
Function sampleExport(const char* name) {
  // RTLD_NOLOAD returns a handle only when the library is already mapped; the dlclose drops the
  // reference this call took and leaves the loader's own.
  void* library = dlopen(SAMPLE_BUNDLE_PATH, RTLD_NOW | RTLD_NOLOAD);
  if (!library) return nullptr;
  void* symbol = dlsym(library, name);
  dlclose(library);
  return reinterpret_cast<Function>(symbol);
}

// Meant only for while the bundle is loaded, since sampleExport gives null otherwise.
int liveGreeters() { return sampleExport<int (*)()>("sample_live_greeters")(); }

bool sampleIsLoaded() {
  void* library = dlopen(SAMPLE_BUNDLE_PATH, RTLD_NOW | RTLD_NOLOAD);
  if (library) dlclose(library);
  return library != nullptr;
}

TEST(BundleLoader, LoadsStartsActivatesAndUnloadsInOrder) {
  {
    BundleLoader loader(SAMPLE_BUNDLE_PATH);
    loader.load();
    ASSERT_NE(loader.context(), nullptr);
    EXPECT_EQ(loader.context()->GetSymbolicName(), "sample_greeter");
    // The location is the path given to the loader, not the file the linker mapped.
    EXPECT_EQ(loader.context()->GetLocation(), SAMPLE_BUNDLE_PATH);
    // The bundle kept the very pointer that start passed to its setter.
    EXPECT_EQ(sampleExport<cppmicroservices::BundleContext* (*)()>("sample_bundle_context")(), loader.context());
    EXPECT_EQ(loader.manifest().at("bundle.symbolic_name"), "sample_greeter");

    auto greeter = loader.service<sample::IGreeter>();
    ASSERT_NE(greeter, nullptr);
    EXPECT_EQ(greeter->greet(), "hello");
    EXPECT_EQ(liveGreeters(), 1);
    // An undeclared interface yields null without a GetInterface journal entry, as the journal
    // below shows.
    EXPECT_EQ(loader.service("sample::IOther"), nullptr) << "an interface the manifest does not declare";
    greeter.reset();

    loader.deactivate();
    // deactivate leaves the library mapped; the greeter is gone because its only held share was
    // reset above.
    EXPECT_TRUE(sampleIsLoaded());
    EXPECT_EQ(liveGreeters(), 0);
    loader.close();
    EXPECT_EQ(loader.journal(), (std::vector<std::string>{
                                    "dlopen libmicroservices_sample_bundle.so",
                                    "manifest sample_greeter",
                                    "_us_set_bundle_context_instance_sample_greeter",
                                    "NewInstance_sample_GreeterImpl",
                                    "Activate sample::GreeterImpl",
                                    "GetInterface sample::IGreeter",
                                    "Deactivate sample::GreeterImpl",
                                    "DeleteInstance_sample_GreeterImpl",
                                    "dlclose libmicroservices_sample_bundle.so",
                                }));
  }
  // Leaving the scope runs the destructor, which finds nothing left to undo.
  EXPECT_FALSE(sampleIsLoaded());
}

TEST(BundleLoader, HeldServiceKeepsTheLibraryOpen) {
  BundleLoader loader(SAMPLE_BUNDLE_PATH);
  loader.load();
  auto greeter = loader.service<sample::IGreeter>();
  // Deactivation deletes the component instance, but the held service keeps the implementation
  // alive.
  loader.deactivate();
  EXPECT_EQ(liveGreeters(), 1) << "the implementation goes with its last owner";
  // close refuses while the service is held, and the library keeps the code that greet runs.
  EXPECT_THROW(loader.close(), BundleError);
  EXPECT_TRUE(sampleIsLoaded());
  EXPECT_EQ(greeter->greet(), "hello");
  greeter.reset();
  loader.close();
  EXPECT_FALSE(sampleIsLoaded());
}

TEST(BundleLoader, DestructorUndoesWhateverStepsRan) {
  {
    BundleLoader loader(SAMPLE_BUNDLE_PATH);
    loader.load();
    EXPECT_EQ(liveGreeters(), 1);
  }
  EXPECT_FALSE(sampleIsLoaded());
  // start on a loader that never opened throws.
  EXPECT_THROW(BundleLoader(SAMPLE_BUNDLE_PATH).start(), BundleError);
  // A path that does not exist makes dlopen fail.
  EXPECT_THROW(BundleLoader(PLAIN_LIBRARY_PATH + std::string(".absent")).open(), BundleError);
}

TEST(BundleLoader, BrokenBundleFailsAtItsStepAndLeavesNothingBehind) {
  // Each case's faults are {missingExport, missingResources, nullInstance}; failedStep is the
  // journal entry that must appear followed by " failed".
  const struct {
    const char* name;
    LoaderFaults faults;
    std::string failedStep;
    std::string errorText;
  } cases[] = {
      {"missing resources", {"", true, false}, "manifest", "carries no section US_RESOURCES"},
      {"missing context setter",
       {"_us_set_bundle_context_instance_sample_greeter", false, false},
       "_us_set_bundle_context_instance_sample_greeter",
       "does not export _us_set_bundle_context_instance_sample_greeter"},
      {"missing NewInstance_", {"NewInstance_sample_GreeterImpl", false, false},
       "NewInstance_sample_GreeterImpl", "does not export NewInstance_sample_GreeterImpl"},
      {"missing DeleteInstance_", {"DeleteInstance_sample_GreeterImpl", false, false},
       "DeleteInstance_sample_GreeterImpl", "does not export DeleteInstance_sample_GreeterImpl"},
      {"null instance", {"", false, true}, "NewInstance_sample_GreeterImpl",
       "NewInstance_sample_GreeterImpl gave no component instance"},
  };
  for (const auto& broken : cases) {
    SCOPED_TRACE(broken.name);
    {
      BundleLoader loader(SAMPLE_BUNDLE_PATH, broken.faults);
      try {
        loader.load();
        ADD_FAILURE() << "loaded";
      } catch (const BundleError& error) {
        EXPECT_NE(std::string(error.what()).find(broken.errorText), std::string::npos) << error.what();
      }
      const auto& journal = loader.journal();
      EXPECT_NE(std::find(journal.begin(), journal.end(), broken.failedStep + " failed"), journal.end());
      // No case may get as far as activating the greeter.
      EXPECT_EQ(std::count(journal.begin(), journal.end(), "Activate sample::GreeterImpl"), 0);
      // liveGreeters can be asked only while the library is mapped; a failure during open has
      // already unmapped it.
      if (sampleIsLoaded()) {
        EXPECT_EQ(liveGreeters(), 0);
      }
      // A failed load serves nothing, whatever step it stopped at.
      EXPECT_EQ(loader.service<sample::IGreeter>(), nullptr);
    }
    // The destructor must unmap the library even after a failure in start or activate.
    EXPECT_FALSE(sampleIsLoaded());
  }
}

TEST(BundleLoader, ManifestDeclaresTheBundleAndItsComponents) {
  // The folder "b" matches the symbolic name; an empty interfaces list is accepted.
  const auto declared = microservices_testing::declaredBundle({"b", nlohmann::json::parse(R"({
    "bundle.symbolic_name": "b",
    "scr": { "version": 1, "components": [
      { "implementation-class": "x::One", "service": { "interfaces": [ "x::I", "x::J" ] } },
      { "implementation-class": "x::Two", "service": { "interfaces": [] } } ] } })")});
  EXPECT_EQ(declared.symbolicName, "b");
  ASSERT_EQ(declared.components.size(), 2u);
  EXPECT_EQ(declared.components[0].implementationClass, "x::One");
  EXPECT_EQ(declared.components[0].interfaces, (std::vector<std::string>{"x::I", "x::J"}));
  EXPECT_EQ(declared.components[1].interfaces, std::vector<std::string>{});
  // A manifest without "scr" declares no components.
  EXPECT_TRUE(microservices_testing::declaredBundle({"b", {{"bundle.symbolic_name", "b"}}}).components.empty());
}

TEST(BundleLoader, ManifestTheFrameworkWouldRefuseIsABundleError) {
  // In order: no object, no name, a non-string name, a name other than the folder, an activator,
  // the string "false" as activator, scr not an object, components not a list, a component without
  // class, one without service, one without interfaces, interfaces not a list, and a non-string
  // interface.
  const char* const refused[] = {
      R"([])",
      R"({})",
      R"({"bundle.symbolic_name": 7})",
      R"({"bundle.symbolic_name": "other"})",
      R"({"bundle.symbolic_name": "b", "bundle.activator": true})",
      R"({"bundle.symbolic_name": "b", "bundle.activator": "false"})",
      R"({"bundle.symbolic_name": "b", "scr": 1})",
      R"({"bundle.symbolic_name": "b", "scr": {"components": {}}})",
      R"({"bundle.symbolic_name": "b", "scr": {"components": [{"service": {"interfaces": []}}]}})",
      R"({"bundle.symbolic_name": "b", "scr": {"components": [{"implementation-class": "C"}]}})",
      R"({"bundle.symbolic_name": "b", "scr": {"components": [{"implementation-class": "C", "service": {}}]}})",
      R"({"bundle.symbolic_name": "b",
          "scr": {"components": [{"implementation-class": "C", "service": {"interfaces": "I"}}]}})",
      R"({"bundle.symbolic_name": "b",
          "scr": {"components": [{"implementation-class": "C", "service": {"interfaces": [3]}}]}})",
  };
  for (const char* manifest : refused)
    EXPECT_THROW(microservices_testing::declaredBundle({"b", nlohmann::json::parse(manifest)}), BundleError)
        << manifest;
}

TEST(BundleLoader, ExportNamesTakeTheClassWithEachScopeAsUnderscore) {
  const struct {
    const char* implementationClass;
    const char* suffix;
  } cases[] = {
      {"Plain", "Plain"},
      {"sample::GreeterImpl", "sample_GreeterImpl"},
      {"Orvane::builtin::_modelbind_builtinimpl_::IBuiltinModuleImpl",
       "Orvane_builtin__modelbind_builtinimpl__IBuiltinModuleImpl"},
      {"a:b::c", "a:b_c"},
  };
  // The last case shows that a single colon is copied unchanged; only "::" pairs become '_'.
  for (const auto& name : cases)
    EXPECT_EQ(microservices_testing::exportSuffix(name.implementationClass), name.suffix);
}

}  // namespace
