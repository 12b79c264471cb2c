/*
 * Sets up and tears down an export session and holds the two guards the writers use. The
 * constructor saves six host preference toggles and sets each one to its export value, and the
 * destructor puts back every toggle that could be read. ActiveDocumentGuard and
 * ActiveConfigurationGuard switch the host's active document or configuration for a scope and
 * switch back on destruction. FindComponentByShortName finds a component by short name among an
 * array of others.
 */
#include <importxml/import_xml_writer.hpp>

#include "dsysbridge/resources.hpp"
#include "dsysbridge/sw_export_assembly_xml.hpp"
#include "helpers/short_name.hpp"

namespace {

/// The host preference toggles the export changes, and the value it gives each, in the order they are set and restored.
struct ToggleSetting {
  LONG id;
  VARIANT_BOOL exportValue;
};
constexpr std::array<ToggleSetting, 6> exportToggles = {{
    {71, VARIANT_TRUE},
    {72, VARIANT_TRUE},
    {69, VARIANT_FALSE},
    {70, VARIANT_FALSE},
    {191, VARIANT_FALSE},
    {73, VARIANT_FALSE},
}};

}  // namespace

SwExportAssemblyXML::SwExportAssemblyXML(ISldWorks* app, const std::string& xmlPath)
    : m_xmlPath(xmlPath), m_app(CComPtr<ISldWorks>(app)) {
  for (std::size_t i = 0; i < exportToggles.size(); ++i) {
    // All toggles are read before any is set, so the saved values are the user's own.
    m_toggleRead[i] = SUCCEEDED(m_app->GetUserPreferenceToggle(exportToggles[i].id, &m_savedToggles[i]));
  }
  for (const ToggleSetting& toggle : exportToggles) m_app->SetUserPreferenceToggle(toggle.id, toggle.exportValue);
}

SwExportAssemblyXML::~SwExportAssemblyXML() {
  // The writer goes first, before any preference is restored or any document released.
  m_writer.reset();
  for (std::size_t i = 0; i < exportToggles.size(); ++i) {
    // A toggle that could not be read has no value to go back to.
    if (m_toggleRead[i]) m_app->SetUserPreferenceToggle(exportToggles[i].id, m_savedToggles[i]);
  }
  m_partDefinitions.clear();
  m_heldComponents.clear();
  m_rootComponent.Release();
  m_assemblyDoc.Release();
  m_activeDoc.Release();
  m_app.Release();
}

// ---- guards

ActiveConfigurationGuard::ActiveConfigurationGuard(IModelDoc2* document, const BSTR& configuration)
    : document(CComPtr<IModelDoc2>(document)), configuration(CComBSTR(configuration)) {
  CComPtr<IConfiguration> active;
  CheckHostResult(document->IGetActiveConfiguration(&active), active, "  IGetActiveConfiguration failed");
  active->get_Name(&previousConfiguration);
  active.Release();
  // The names are compared under the user locale. An equal name needs no switch, so
  // ShowConfiguration2 is not called.
  if (VarBstrCmp(previousConfiguration, this->configuration, LOCALE_USER_DEFAULT, 0) != VARCMP_EQ) {
    CheckHostCall(document->ShowConfiguration2(this->configuration, &shown), "  ShowConfiguration2 failed");
  }
}

ActiveConfigurationGuard::~ActiveConfigurationGuard() {
  // Only a switch the host confirmed is undone.
  if (shown == VARIANT_TRUE) {
    VARIANT_BOOL shownAgain = VARIANT_FALSE;
    document->ShowConfiguration2(previousConfiguration, &shownAgain);
  }
}

ActiveDocumentGuard::ActiveDocumentGuard(const CComPtr<ISldWorks>& app, const CComPtr<IModelDoc2>& previousDocument,
                                         const CComPtr<IModelDoc2>& targetDocument)
    : app(app), previousDocument(previousDocument), targetDocument(targetDocument) {
  // When the target is already active nothing is switched, and the destructor leaves it as it is.
  if (targetDocument == previousDocument) {
    activated = true;
    return;
  }
  if (!targetDocument) return;
  targetDocument->get_Visible(&wasVisible);
  targetDocument->GetPathName(&targetPath);
  LONG errors = 0;
  // activated holds only for an S_OK result; otherwise the destructor restores nothing.
  activated = app->ActivateDoc(targetPath, VARIANT_TRUE, &errors, &activatedDocument) == S_OK;
}

ActiveDocumentGuard::~ActiveDocumentGuard() {
  if (!activated || targetDocument == previousDocument) return;
  // A document that was hidden before is closed again, and then the previous document is activated
  // by its path.
  if (wasVisible == VARIANT_FALSE) app->CloseDoc(targetPath);
  CComBSTR previousPath;
  if (previousDocument) previousDocument->GetPathName(&previousPath);
  LONG errors = 0;
  CComPtr<IModelDoc2> reactivated;
  app->ActivateDoc(previousPath, VARIANT_TRUE, &errors, &reactivated);
}

IComponent2* FindComponentByShortName(IComponent2* component, IComponent2* const* components, LONG count) {
  // The first component with an equal short name wins, and null entries are passed over.
  if (!component || count < 1) return nullptr;
  const std::string wanted = ShortNameOf(component);
  for (LONG i = 0; i < count; ++i) {
    if (components[i] && ShortNameOf(components[i]) == wanted) return components[i];
  }
  return nullptr;
}
