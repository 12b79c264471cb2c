/*
 * Implements the package, class and method info base classes that the host queries. TavimCPI
 * defines the package by creating one class info per class table entry, in table order. TavimCMI
 * owns a method signature that rows fill through declareSignature. CalvoraInitialize_modelbind
 * registers a new package with the host.
 */
#include "modelbind/tavim.hpp"

#include "framework/class_table.hpp"

namespace modelcore_hostif {

TavimCPI::~TavimCPI() = default;

const char* TavimCPI::getName() const { return "tavimport"; }

void TavimCPI::defineContents(Ostrel::COSPackageDefiner* packageDefiner) {
  definer = packageDefiner;
  // The definer is stored before any class info is added. Classes are created in table order,
  // VarnBase first.
  for (const BoundClass* bound = boundClassesBegin(); bound != boundClassesEnd(); ++bound) addClassInfo(bound->create());
}

TavimCCI::~TavimCCI() = default;
int TavimCCI::getInstanceDataLayout() const { return 0; }
bool TavimCCI::keepsInstanceData() const { return true; }
bool TavimCCI::supportsObjectArrays() const { return true; }
bool TavimCCI::isValueClass() const { return false; }
bool TavimCCI::supportsConstruction() const { return true; }
int TavimCCI::getDisplayStyle() const { return 2; }
int TavimCCI::getInstanceFlags() const { return 0; }
bool TavimCCI::isInterfaceClass() const { return false; }

TavimCMI::TavimCMI(Ostrel::COSClassDefiner* classDefiner)
    : signature(Ostrel::COSMethodSignature::createMethodSignature()), definer(classDefiner) {}

// Each method info owns the signature made in its constructor and deletes it here.
TavimCMI::~TavimCMI() { delete signature; }

Ostrel::COSMethodSignature* TavimCMI::getSignature() const { return signature; }

}  // namespace modelcore_hostif

void CalvoraInitialize_modelbind() { Ostrel::COSPackage::addPackage(new modelcore_hostif::TavimCPI()); }

void CalvoraTerminate_modelbind() {}
