/*
 * Implements BundleLoader: open maps the library and reads its manifest from the mapped file,
 * start hands the bundle a BundleContext through its context setter, and activate creates and
 * activates each declared component through its exports. service gives out interfaces of active
 * components; deactivate and close undo all this in reverse. components_ carries each declared
 * component from readManifest through activation to deletion, and handedOut_ remembers each
 * service given out so close can refuse to unmap code still in use. start and activate throw when
 * called before the step they need, and every step and failure is journaled.
 */
#include <microservices_testing/loader.hpp>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <utility>

namespace microservices_testing {

using cppmicroservices::BundleContext;
using cppmicroservices::service::component::ComponentInstance;

// instance comes from the library's NewInstance_ and must go back through deleteInstance, the
// matching DeleteInstance_ export; active is set only once Activate has returned, so a component
// can hold an instance while inactive.
struct BundleLoader::Component {
  ComponentDeclaration declaration;
  ComponentInstance* instance = nullptr;
  void (*deleteInstance)(ComponentInstance*) = nullptr;
  bool active = false;
};

namespace {

// The failure is journaled before the throw, so the journal shows the failed step even though the
// exception leaves the caller.
[[noreturn]] void fail(std::vector<std::string>& journal, const std::string& step, const std::string& why) {
  journal.push_back(step + " failed");
  throw BundleError(why);
}

const nlohmann::json& member(const nlohmann::json& object, const char* key, const std::string& where) {
  // A missing key reports as BundleError whether the value is a non-object, such as a top-level
  // array, or an object without it, so callers see one exception type.
  if (!object.is_object() || !object.contains(key))
    throw BundleError(where + " has no \"" + key + "\"");
  return object[key];
}

std::string textMember(const nlohmann::json& object, const char* key, const std::string& where) {
  const auto& value = member(object, key, where);
  if (!value.is_string()) throw BundleError(where + " gives \"" + key + "\" as no string");
  return value.get<std::string>();
}

// An empty list gives an empty vector; a single non-string item refuses the whole list.
std::vector<std::string> texts(const nlohmann::json& list, const std::string& where) {
  if (!list.is_array()) throw BundleError(where + " is no list");
  std::vector<std::string> result;
  for (const auto& item : list) {
    if (!item.is_string()) throw BundleError(where + " holds something other than a string");
    result.push_back(item.get<std::string>());
  }
  return result;
}

}  // namespace

std::string exportSuffix(const std::string& implementationClass) {
  std::string suffix;
  // Example: "a:b::c" copies 'a', ':' and 'b', turns the "::" into '_' and skips its second colon,
  // then copies 'c', giving "a:b_c".
  for (std::size_t at = 0; at < implementationClass.size(); ++at) {
    if (implementationClass.compare(at, 2, "::") == 0) {
      suffix += '_';
      ++at;
    } else {
      suffix += implementationClass[at];
    }
  }
  return suffix;
}

BundleLoader::BundleLoader(std::string path, LoaderFaults faults)
    : path_(std::move(path)), fileName_(path_.substr(path_.find_last_of('/') + 1)), faults_(std::move(faults)) {}

BundleLoader::~BundleLoader() {
  try {
    deactivate();
    close();
  } catch (const BundleError&) {
    // A service is still held: its code must stay mapped, so the library stays open.
  }
}

void BundleLoader::load() {
  open();
  start();
  activate();
}

void BundleLoader::open() {
  // A second open does nothing, so load after open does not map the library twice.
  if (library_) return;
  // RTLD_NOW resolves every symbol at once, so a missing dependency fails here rather than on a
  // later call.
  library_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library_) {
    const char* why = dlerror();
    fail(journal_, "dlopen " + fileName_, why ? why : "dlopen failed");
  }
  record("dlopen " + fileName_);
  try {
    readManifest();
  } catch (const BundleError&) {
    // fail() is not used here because the library must be closed and journaled before the
    // exception travels on; the rethrow keeps the original message.
    journal_.push_back("manifest failed");
    components_.clear();
    dlclose(library_);
    library_ = nullptr;
    record("dlclose " + fileName_);
    throw;
  }
  record("manifest " + symbolicName_);
}

BundleDeclaration declaredBundle(const BundleManifest& manifest) {
  const std::string where = manifest.folder + "/manifest.json";
  BundleDeclaration bundle;
  bundle.symbolicName = textMember(manifest.document, "bundle.symbolic_name", where);
  if (bundle.symbolicName != manifest.folder) throw BundleError(where + " names the bundle " + bundle.symbolicName);
  const auto activator = manifest.document.find("bundle.activator");
  // Any value other than JSON false counts as asking for an activator, including the string
  // "false".
  if (activator != manifest.document.end() && *activator != false)
    throw BundleError(where + " asks for an activator, which declarative-services bundles do not have");
  // Without an "scr" entry the bundle declares no components, which is accepted.
  if (!manifest.document.contains("scr")) return bundle;
  const auto& list = member(member(manifest.document, "scr", where), "components", where + " \"scr\"");
  if (!list.is_array()) throw BundleError(where + " gives its components as no list");
  for (const auto& declared : list) {
    ComponentDeclaration component;
    component.implementationClass = textMember(declared, "implementation-class", where + " component");
    const auto& service = member(declared, "service", component.implementationClass);
    component.interfaces =
        texts(member(service, "interfaces", component.implementationClass), component.implementationClass + " interfaces");
    bundle.components.push_back(std::move(component));
  }
  return bundle;
}

void BundleLoader::readManifest() {
  // The manifest is read from the file the dynamic linker actually mapped.
  link_map* map = nullptr;
  if (dlinfo(library_, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
    throw BundleError("cannot tell which file " + path_ + " loaded");
  const std::string loaded = map->l_name;
  // The missingResources fault passes no section, so parseBundleManifest throws just as for a file
  // without US_RESOURCES.
  BundleManifest manifest = parseBundleManifest(
      loaded, faults_.missingResources ? std::nullopt : readElfSection(loaded, resourceSection));
  BundleDeclaration bundle = declaredBundle(manifest);
  symbolicName_ = std::move(bundle.symbolicName);
  // components_ is replaced only after the whole declaration has parsed; if declaredBundle throws,
  // the handler in open clears it.
  components_.clear();
  for (auto& declared : bundle.components) components_.push_back(Component{std::move(declared)});
  manifest_ = std::move(manifest.document);
}

void* BundleLoader::findExport(const std::string& name) {
  // A name equal to the missingExport fault is treated as absent without asking dlsym.
  void* found = name == faults_.missingExport ? nullptr : dlsym(library_, name.c_str());
  if (!found) fail(journal_, name, fileName_ + " does not export " + name);
  return found;
}

void BundleLoader::start() {
  if (!library_) throw BundleError("start before open");
  const std::string setter = "_us_set_bundle_context_instance_" + symbolicName_;
  // The setter is looked up before the context is made, so a missing setter leaves context_ null
  // and activate refuses to run.
  auto setContext = reinterpret_cast<void (*)(BundleContext*)>(findExport(setter));
  // The loader owns the context and gives the bundle only a raw pointer; the location is the path
  // as given, not the mapped file.
  context_ = std::make_unique<BundleContext>(symbolicName_, path_);
  record(setter);
  setContext(context_.get());
}

void BundleLoader::activate() {
  if (!context_) throw BundleError("activate before start");
  for (auto& component : components_) {
    // Components that already have an instance are skipped, so a second activate only creates what
    // is still missing.
    if (component.instance) continue;
    const std::string suffix = exportSuffix(component.declaration.implementationClass);
    auto create = reinterpret_cast<ComponentInstance* (*)()>(findExport("NewInstance_" + suffix));
    // Both exports are found before anything is created, so a missing DeleteInstance_ fails
    // without leaving an instance that could not be deleted.
    auto destroy = reinterpret_cast<void (*)(ComponentInstance*)>(findExport("DeleteInstance_" + suffix));
    record("NewInstance_" + suffix);
    ComponentInstance* instance = create();
    if (instance && faults_.nullInstance) {
      // Under the nullInstance fault, the real instance is first handed back through
      // DeleteInstance_, so no implementation outlives the acted-out failure.
      destroy(instance);
      instance = nullptr;
    }
    if (!instance) fail(journal_, "NewInstance_" + suffix, "NewInstance_" + suffix + " gave no component instance");
    component.instance = instance;
    component.deleteInstance = destroy;
    record("Activate " + component.declaration.implementationClass);
    instance->Activate();
    // Set only after Activate returns; if Activate throws, the instance stays stored but inactive,
    // and deactivate still deletes it.
    component.active = true;
  }
}

std::shared_ptr<void> BundleLoader::service(const std::string& interfaceName) {
  for (const auto& component : components_) {
    const auto& declared = component.declaration.interfaces;
    // Only interfaces the manifest declares are served, even if the instance could give more; the
    // first active component declaring the name answers.
    if (!component.active || std::find(declared.begin(), declared.end(), interfaceName) == declared.end())
      continue;
    record("GetInterface " + interfaceName);
    auto found = component.instance->GetInterface(interfaceName);
    // Only a weak reference is kept, so the loader never lengthens the service's life but close
    // can still see whether it is held.
    if (found) handedOut_.push_back(found);
    return found;
  }
  return nullptr;
}

void BundleLoader::deactivate() {
  // Walks in reverse creation order; each step clears its flag or pointer before calling into the
  // bundle, so a second deactivate does nothing.
  for (auto component = components_.rbegin(); component != components_.rend(); ++component) {
    if (component->active) {
      record("Deactivate " + component->declaration.implementationClass);
      component->active = false;
      component->instance->Deactivate();
    }
    if (component->instance) {
      record("DeleteInstance_" + exportSuffix(component->declaration.implementationClass));
      component->deleteInstance(std::exchange(component->instance, nullptr));
    }
  }
}

void BundleLoader::close() {
  if (!library_) return;
  // Components are deactivated and deleted first; a service already handed out may still keep its
  // implementation alive after that.
  deactivate();
  const bool held = std::any_of(handedOut_.begin(), handedOut_.end(),
                                [](const std::weak_ptr<void>& service) { return !service.expired(); });
  // A live service points into code that dlclose could unmap, so the library stays open and
  // handedOut_ is kept for a later try.
  if (held) fail(journal_, "dlclose " + fileName_, "a service of " + symbolicName_ + " is still held");
  handedOut_.clear();
  dlclose(library_);
  library_ = nullptr;
  record("dlclose " + fileName_);
}

}  // namespace microservices_testing
