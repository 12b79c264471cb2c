/*
 * Builds the fake host application that tests talk to. The constructor creates a top-level window
 * and an Application object whose properties point to Options, SoftwareVersion and an empty
 * Documents collection. The window handle is exposed as a LONG. addDocument makes a units object
 * for each document and records which units belong to which document, so unitsOfMeasure can return
 * them later. Every object comes from makeObject, so references to it stay valid while the Host
 * lives.
 */
#include <inventor_testing/host.hpp>
#include <win32_testing/controls.hpp>

namespace inventor_testing {

namespace dispid = inventor::dispid;

Host::Host() {
  // The window is destroyed in the destructor.
  mainWindow_ = win32_testing::createTopLevelWindow(u"Autodesk Inventor");
  HostObject& options = makeObject("Options");
  options.property(dispid::Options_BatchOption, LONG(0), true);
  HostObject& version = makeObject("SoftwareVersion");
  version.property(dispid::SoftwareVersion_Major, LONG(25)).property(dispid::SoftwareVersion_VersionText, u"25.0");
  HostObject& documents = makeCollection("Documents", {});
  application_ = &makeObject("Application");
  // ActiveDocument starts as a null dispatch, so readers see VT_DISPATCH with no object until
  // setActiveDocument is called.
  application_->property(dispid::Application_ActiveDocument, static_cast<HostObject*>(nullptr))
      .property(dispid::Application_MainWindowHandle, LONG(reinterpret_cast<std::intptr_t>(mainWindow_)))
      .property(dispid::Application_Options, &options)
      .property(dispid::Application_SoftwareVersion, &version)
      .property(dispid::Application_Documents, &documents)
      .property(dispid::Application_ExportSwitch, true, true);
}

Host::~Host() { DestroyWindow(mainWindow_); }

HostObject& Host::addDocument(const std::u16string& displayName, const std::u16string& fullFileName, LONG type,
                              LONG lengthUnit, LONG massUnit) {
  HostObject& units = makeObject("UnitsOfMeasure");
  units.property(dispid::UnitsOfMeasure_LengthUnits, lengthUnit, true)
      .property(dispid::UnitsOfMeasure_MassUnits, massUnit, true);
  // Any type other than Assembly produces a part document.
  HostObject& document = makeObject(type == inventor::documenttype::Assembly ? "AssemblyDocument" : "PartDocument");
  document.answers(type == inventor::documenttype::Assembly ? inventor::IID_AssemblyDocument
                                                            : inventor::IID_PartDocument)
      .property(dispid::Document_DisplayName, displayName.c_str(), true)
      .property(dispid::Document_FullFileName, fullFileName.c_str(), true)
      .property(dispid::Document_UnitsOfMeasure, &units);
  unitsOfMeasure_[&document] = &units;
  return document;
}

// at throws std::out_of_range for a document that addDocument did not make.
HostObject& Host::unitsOfMeasure(HostObject& document) { return *unitsOfMeasure_.at(&document); }

void Host::setActiveDocument(HostObject* document) {
  application_->property(dispid::Application_ActiveDocument, document);
}

}  // namespace inventor_testing
