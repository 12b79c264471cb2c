/*
 * Holds the export settings in file-level statics with their defaults, and implements the modal
 * dialog that edits copies of them. The constructor copies the current values into members, and
 * DoDataExchange moves them between the controls and those members with range checks. OnOK writes
 * the members back only after validation passes, so cancelling leaves the statics untouched. The
 * dialog also shows the length unit of the host's active document, read through the Application
 * dispatch it holds.
 */
#include "inventor2varnexportsettingsdialog.h"

#include <atlbase.h>
#include <inventor/inventor_ids.h>

#include "hostcall.h"
#include "resource.h"

namespace {

double linearTolerance = 1e-5;
double angularTolerance = 1e-5;
double relativeTolerance = 1e-12;
int geometryFormat = GeometryFormatStep;

// Each tolerance must lie between these two bounds, inclusive; a value outside them makes
// validation fail and keeps the dialog open.
constexpr double smallestTolerance = 1e-20;
constexpr double largestTolerance = 1e20;
// Filling the controls selects no radio button; reading back gives the selected index or -1.
constexpr int noRadioSelected = 99;

/// The label beside the linear tolerance for each host length unit.
struct LengthUnitLabel {
  LONG unit;
  const WCHAR* text;
};
// labelOf searches this table in order; a unit that is not listed gives an empty label.
constexpr LengthUnitLabel lengthUnitLabels[] = {
    {inventor::units::Centimeter, u"centimeters"},
    {inventor::units::Millimeter, u"millimeters"},
    {inventor::units::Meter, u"meters"},
    {inventor::units::Micron, u"millimeters"},  // the micron document shows the millimetre text
    {inventor::units::Inch, u"inches"},
    {inventor::units::Foot, u"feet"},
    {inventor::units::Yard, u"yards"},
    {inventor::units::Mile, u"miles"},
};

const WCHAR* labelOf(LONG unit) {
  for (const LengthUnitLabel& label : lengthUnitLabels) {
    if (label.unit == unit) return label.text;
  }
  return u"";
}

/// The length-unit label of the document; empty when any read fails.
CString lengthUnitLabel(IDispatch* document) {
  CComPtr<IDispatch> units;
  // If either read fails, the label comes back empty and the dialog still opens.
  if (FAILED(HostGetObject(document, inventor::dispid::Document_UnitsOfMeasure, &units))) return CString();
  LONG unit = 0;
  if (FAILED(HostGetLong(units, inventor::dispid::UnitsOfMeasure_LengthUnits, &unit))) return CString();
  return CString(labelOf(unit));
}

}  // namespace

double GetLinearTolerance() { return linearTolerance; }
void SetLinearTolerance(double value) { linearTolerance = value; }
double GetAngularTolerance() { return angularTolerance; }
void SetAngularTolerance(double value) { angularTolerance = value; }
double GetRelativeTolerance() { return relativeTolerance; }
void SetRelativeTolerance(double value) { relativeTolerance = value; }
int GetGeometryFormat() { return geometryFormat; }
void SetGeometryFormat(int value) { geometryFormat = value; }

BEGIN_MESSAGE_MAP(Inventor2VarnExportSettingsDialog, CDialog)
ON_BN_CLICKED(IDOK, &Inventor2VarnExportSettingsDialog::OnOK)
ON_BN_CLICKED(IDCANCEL, &Inventor2VarnExportSettingsDialog::OnCancel)
END_MESSAGE_MAP()

Inventor2VarnExportSettingsDialog::Inventor2VarnExportSettingsDialog(IDispatch* application, CWnd* parent)
    : CDialog(IDD_EXPORT_SETTINGS, parent),
      linearTolerance_(linearTolerance),
      angularTolerance_(angularTolerance),
      relativeTolerance_(relativeTolerance),
      geometryFormat_(geometryFormat),
      application_(application) {
  // The reference taken here is dropped in the destructor, so the pointer stays valid while the
  // dialog runs; a null application is accepted.
  if (application_) application_->AddRef();
}

Inventor2VarnExportSettingsDialog::~Inventor2VarnExportSettingsDialog() {
  if (application_) application_->Release();
}

void Inventor2VarnExportSettingsDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_LINEAR_TOLERANCE, linearTolerance_);
  DDV_MinMaxDouble(pDX, linearTolerance_, smallestTolerance, largestTolerance);
  DDX_Text(pDX, IDC_ANGULAR_TOLERANCE, angularTolerance_);
  DDV_MinMaxDouble(pDX, angularTolerance_, smallestTolerance, largestTolerance);
  DDX_Text(pDX, IDC_RELATIVE_TOLERANCE, relativeTolerance_);
  DDV_MinMaxDouble(pDX, relativeTolerance_, smallestTolerance, largestTolerance);
  // The sentinel matches no radio index, so loading the controls checks no button here;
  // OnInitDialog checks one instead.
  int selected = noRadioSelected;
  DDX_Radio(pDX, IDC_FORMAT_STL, selected);
  // Only the two known indices are stored, so -1 (no button selected) keeps the format the member
  // already had.
  if (pDX->m_bSaveAndValidate && (selected == GeometryFormatStl || selected == GeometryFormatStep)) {
    geometryFormat_ = selected;
  }
}

BOOL Inventor2VarnExportSettingsDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  CString label;
  CComPtr<IDispatch> document;
  // No active document is an answer: the dialog shows no length unit.
  if (SUCCEEDED(HostGetOptionalObject(application_, inventor::dispid::Application_ActiveDocument, &document))) {
    // Any nonzero format checks the STEP button; zero checks the STL one.
    CheckRadioButton(IDC_FORMAT_STL, IDC_FORMAT_STEP, geometryFormat_ ? IDC_FORMAT_STEP : IDC_FORMAT_STL);
    label = lengthUnitLabel(document);
  }
  // This also runs when there is no document, and then sets the unit control to empty text.
  SetDlgItemText(IDC_LENGTH_UNIT, label);
  return TRUE;
}

void Inventor2VarnExportSettingsDialog::OnOK() {
  if (!UpdateData(TRUE)) return;  // the framework showed its message; the dialog stays open
  // EndDialog only marks the dialog for closing, so the statics are already set when DoModal
  // returns to the caller.
  EndDialog(IDOK);
  linearTolerance = linearTolerance_;
  angularTolerance = angularTolerance_;
  relativeTolerance = relativeTolerance_;
  geometryFormat = geometryFormat_;
}
