#pragma once
// Loads a bundle the way the service framework and its declarative-services
// runtime do: open the library, read its manifest, start it with a bundle
// context, create and activate each declared component through the
// library's exports, hand out the services, and undo all of it in reverse.
// Every step is journaled; the faults a broken bundle file would cause can
// be acted out. Tests only.

#include <cppmicroservices/BundleContext.h>
#include <cppmicroservices/ComponentInstance.h>
#include <microservices_testing/resources.hpp>

#include <memory>
#include <string>
#include <vector>

namespace microservices_testing {

/// Failures the loader acts out as though the bundle file were broken.
struct LoaderFaults {
  /// An export the loader does not find, although the library has it.
  std::string missingExport;
  /// The file seems to carry no resource section.
  bool missingResources = false;
  /// Every NewInstance_ export seems to return null.
  bool nullInstance = false;
};

/// A component as a bundle manifest declares it.
struct ComponentDeclaration {
  std::string implementationClass;
  /// The interface names it provides its service under.
  std::vector<std::string> interfaces;
};

/// What the framework takes from a bundle manifest.
struct BundleDeclaration {
  std::string symbolicName;
  std::vector<ComponentDeclaration> components;
};

/// The declaration in the manifest; throws BundleError for a manifest the
/// framework refuses (a name other than its folder's, an activator, a
/// missing or mistyped entry).
BundleDeclaration declaredBundle(const BundleManifest& manifest);

/// The implementation class's name with each "::" as "_", which the
/// NewInstance_ and DeleteInstance_ exports append.
std::string exportSuffix(const std::string& implementationClass);

/// One bundle library, loaded step by step. A failed step throws
/// BundleError and leaves the steps before it in place; the destructor undoes
/// whatever is still done.
///
/// Journal entries, one per step: "dlopen <file name>", "manifest <symbolic
/// name>", the name of each export called, "Activate <class>", "GetInterface
/// <interface>", "Deactivate <class>", "dlclose <file name>"; a failed step
/// adds "<step> failed".
class BundleLoader {
 public:
  explicit BundleLoader(std::string path, LoaderFaults faults = {});
  ~BundleLoader();
  BundleLoader(const BundleLoader&) = delete;
  BundleLoader& operator=(const BundleLoader&) = delete;

  /// Opens the library (without RTLD_DEEPBIND, which the sanitizers refuse) and reads its manifest.
  void open();
  /// Passes a new bundle context to the bundle's context setter export.
  void start();
  /// Creates each declared component through its NewInstance_ export and activates it.
  void activate();
  /// open, start and activate.
  void load();

  /// The service an active component declares and provides under the interface name, or null.
  std::shared_ptr<void> service(const std::string& interfaceName);
  /// The same, typed.
  template <class Interface>
  std::shared_ptr<Interface> service() {
    return std::static_pointer_cast<Interface>(service(cppmicroservices::InterfaceName<Interface>()));
  }

  /// Deactivates each component and deletes it through its DeleteInstance_ export.
  void deactivate();
  /// Closes the library; refuses while a service it handed out is still held.
  void close();

  /// The manifest read by open.
  const nlohmann::json& manifest() const { return manifest_; }
  /// The context given by start, or null.
  const cppmicroservices::BundleContext* context() const { return context_.get(); }
  /// Every step taken so far, in order.
  const std::vector<std::string>& journal() const { return journal_; }

 private:
  struct Component;

  void* findExport(const std::string& name);
  void readManifest();
  void record(std::string entry) { journal_.push_back(std::move(entry)); }

  std::string path_;
  std::string fileName_;
  LoaderFaults faults_;
  void* library_ = nullptr;
  nlohmann::json manifest_;
  std::string symbolicName_;
  std::unique_ptr<cppmicroservices::BundleContext> context_;
  std::vector<Component> components_;
  std::vector<std::weak_ptr<void>> handedOut_;
  std::vector<std::string> journal_;
};

}  // namespace microservices_testing
