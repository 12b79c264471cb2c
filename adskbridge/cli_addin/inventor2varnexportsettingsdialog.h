#pragma once
// The export settings (three tolerances and the geometry format, held while
// the add-in is loaded and never stored) and the modal dialog that edits them.

#include <afxwin.h>

/// Geometry formats of the exported part files.
enum GeometryFormat { GeometryFormatStl = 0, GeometryFormatStep = 1 };

double GetLinearTolerance();
void SetLinearTolerance(double value);
double GetAngularTolerance();
void SetAngularTolerance(double value);
/// The relative rounding tolerance.
double GetRelativeTolerance();
void SetRelativeTolerance(double value);
/// 0 STL, 1 STEP.
int GetGeometryFormat();
void SetGeometryFormat(int value);

/// Edits the export settings; they change only when OK passes validation.
class Inventor2VarnExportSettingsDialog : public CDialog {
 public:
  /// Copies the settings and holds the Inventor Application for the dialog's life.
  Inventor2VarnExportSettingsDialog(IDispatch* application, CWnd* parent);
  ~Inventor2VarnExportSettingsDialog() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  DECLARE_MESSAGE_MAP()

 private:
  double linearTolerance_;
  double angularTolerance_;
  double relativeTolerance_;
  int geometryFormat_;
  IDispatch* application_;
};
