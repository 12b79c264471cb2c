#pragma once
// The package "tavimport" as Calvora's class system sees it: the package
// info, the common base of the class infos and of the method infos, and the
// library's entry points.

#include "modelbind/export.hpp"
#include "ostrel/ostrel.hpp"

extern "C" {
/// Registers the package "tavimport" with the host.
MODELBIND_API void CalvoraInitialize_modelbind();
/// Nothing to release: the host owns what the package handed it.
MODELBIND_API void CalvoraTerminate_modelbind();
}

namespace modelcore_hostif {

/// Common base of the eleven class infos: the host queries answered alike for all.
class TavimCCI : public Ostrel::COSClassInfo {
 public:
  ~TavimCCI() override;
  const char* getName() const override = 0;
  const char* getDescription() const override = 0;
  const char* getDetailedDescription() const override = 0;
  void defineClass(Ostrel::COSClassDefiner* definer) override = 0;
  int getInstanceDataLayout() const override;
  void freeInstanceData(Ostrel::COSInterface* object, void* payload) override = 0;
  bool keepsInstanceData() const override;
  bool supportsObjectArrays() const override;
  bool isValueClass() const override;
  bool supportsConstruction() const override;
  int getDisplayStyle() const override;
  int getInstanceFlags() const override;
  bool isInterfaceClass() const override;
};

/// Common base of the method infos: owns the signature that the concrete info fills.
class TavimCMI : public Ostrel::COSMethodInfo {
 public:
  explicit TavimCMI(Ostrel::COSClassDefiner* classDefiner);
  ~TavimCMI() override;
  Ostrel::COSMethodSignature* getSignature() const override;

 protected:
  Ostrel::COSMethodSignature* signature;
  Ostrel::COSClassDefiner* definer;
};

/// The package info of "tavimport"; the host owns it once added.
class TavimCPI : public Ostrel::COSPackageInfo {
 public:
  ~TavimCPI() override;
  const char* getName() const override;
  /// Creates the eleven class infos in their fixed order and hands each to the host.
  void defineContents(Ostrel::COSPackageDefiner* packageDefiner) override;

  /// Hands the class info to the held definer; false while none is held.
  bool addClassInfo(TavimCCI* info) {
    if (definer == nullptr) return false;
    definer->addClass(info);
    return true;
  }

 private:
  Ostrel::COSPackageDefiner* definer = nullptr;
};

/// A new class info of "tavimport.Body".
MODELBIND_API TavimCCI* create_bodycci();

}  // namespace modelcore_hostif
