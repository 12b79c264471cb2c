// The settings page: built once from its control table, filled from the
// add-in's settings when shown, and read back into them on OK.
#include <cstdio>

#include "dsysbridge/resources.hpp"
#include "dsysbridge/sldwks2varn_app.hpp"
#include "dsysbridge/sldwks2varn_page.hpp"
#include "helpers/host_text.hpp"

namespace {

// These are codes handed to the host for the page, its message and its groups, plus the OnClose
// reason that means OK.
constexpr LONG pageOptions = 3;
constexpr LONG messageStyle = 3;
constexpr LONG groupOptions = 12;
constexpr LONG okReason = 1;
// Control type codes for AddControl, used in the type column of controls.
constexpr SHORT label = 1, option = 4, textBox = 5;
constexpr LONG shown = 3, hidden = 4;
constexpr SHORT left = 1, indented = 2;

struct GroupRow {
  LONG id;
  const WCHAR* caption;
};

// BuildControls stores groups 1, 8 and 20 in their own members and any other id, here 25, in
// m_geometryGroup.
constexpr GroupRow groups[] = {
    {1, u"Solve Subassemblies Using"},
    {8, u"Assembly Tolerances"},
    {20, u"Export Coordinate Systems"},
    {25, u"Geometry File Format"},
};

// BuildControls adds each row, in table order, to the group whose id equals group.
struct ControlRow {
  LONG group;
  LONG id;
  SHORT type;
  const WCHAR* caption;
  SHORT align;
  LONG options;
  const WCHAR* tip;
};

// Each option group begins with a hidden option button (6, 21, 26) that the page never keeps.
constexpr ControlRow controls[] = {
    {1, 6, option, u"", left, hidden, u""},
    {1, 4, option, u"Component properties", left, shown, u"Uses settings in Component Properties dialog of subassembly"},
    {1, 5, option, u"Flexible settings", left, shown, u"Assumes all subassemblies are flexible"},
    {8, 17, label, u"Linear tolerance (m)", left, shown, u""},
    {8, 14, textBox, u"Linear tolerance", indented, shown,
     u"Specify linear assembly tolerance for determining colocation of points."},
    {8, 18, label, u"Angular tolerance (rad):", left, shown, u""},
    {8, 15, textBox, u"Angular tolerance (rad):", indented, shown,
     u"Specify angular assembly tolerance for determining axes alignment."},
    {8, 19, label, u"Relative roundoff:", left, shown, u""},
    {8, 16, textBox, u"Relative roundoff:", indented, shown,
     u"Specify tolerance for rounding final assembly vector values to zero."},
    {20, 21, option, u"", left, hidden, u""},
    {20, 22, option, u"Do not export coordinate systems", left, shown, u"Do not export coordinate systems."},
    {20, 23, option, u"Export only CSs with this prefix:", left, shown, u"Export only CSs with this prefix."},
    {20, 24, textBox, u"VARNLINK_", indented, shown, u"Specify prefix for selecting coordinate systems to export."},
    {25, 26, option, u"", left, hidden, u""},
    {25, 28, option, u"STEP", left, shown, u"Specify geometry as a STEP file, a high-level surface representation."},
    {25, 27, option, u"STL", left, shown,
     u"Specify geometry as an STL file, an unstructured collection of triangles."},
};

/// Characters no number contains: every lower-case letter but 'e', and eight signs.
constexpr char forbidden[] = "abcdfghijklmnopqrstuvwxyz#$%*()!@_=";

// Null when control is null or lacks the interface.
template <class Interface>
CComPtr<Interface> As(IDispatch* control, const IID& iid) {
  CComPtr<Interface> result;
  if (control) control->QueryInterface(iid, reinterpret_cast<void**>(&result));
  return result;
}

// A missing button reads as unchecked.
bool IsChecked(IPropertyManagerPageOption* button) {
  VARIANT_BOOL checked = 0;
  if (button) button->get_Checked(&checked);
  return checked != 0;
}

}  // namespace

// ---- number boxes

PageNumberBox::PageNumberBox() : m_suffix(SysAllocString(u"")), m_format(SysAllocString(u"%g")) {}

PageNumberBox::~PageNumberBox() {
  SysFreeString(m_suffix);
  SysFreeString(m_format);
}

// Keeps the raw control. The text box interface is queried again on every SetValue and GetValue,
// and both fail with E_FAIL without it.
void PageNumberBox::Attach(IDispatch* control) { m_control = As<IDispatch>(control, IID_IDispatch); }

// Equal or reversed bounds, and NaN, are refused and leave the range unchanged.
HRESULT PageNumberBox::SetRange(double minimum, double maximum) {
  if (!(minimum < maximum)) return E_INVALIDARG;
  m_minimum = minimum;
  m_maximum = maximum;
  return S_OK;
}

// Bounds are exclusive: with range (0, 1), both 0 and 1 are refused and the box keeps its text.
// The format runs twice, once to measure and once into a buffer one longer for the null, and then
// the suffix is appended.
HRESULT PageNumberBox::SetValue(double value) {
  if (!(m_minimum < value && value < m_maximum)) return E_INVALIDARG;
  const std::string format = BstrToString(m_format);
  const int length = std::snprintf(nullptr, 0, format.c_str(), value);
  if (length < 0) return E_FAIL;
  std::string shownText(std::size_t(length) + 1, '\0');
  std::snprintf(&shownText[0], shownText.size(), format.c_str(), value);
  shownText.resize(std::size_t(length));
  CComBSTR text;
  text.Attach(StringToBstr(shownText + BstrToString(m_suffix)));
  const CComPtr<IPropertyManagerPageTextbox> box =
      As<IPropertyManagerPageTextbox>(m_control, IID_IPropertyManagerPageTextbox);
  if (!box) return E_FAIL;
  return box->put_Text(text);
}

HRESULT PageNumberBox::GetValue(double* value) {
  const CComPtr<IPropertyManagerPageTextbox> box =
      As<IPropertyManagerPageTextbox>(m_control, IID_IPropertyManagerPageTextbox);
  if (!box) return E_FAIL;
  CComBSTR text;
  box->get_Text(&text);
  return Parse(text, value);
}

// Accepts exactly one number. ' 1.5E-3 ' lowers to '1.5e-3', has no forbidden character, one 'e',
// one '.' and one token, and reads as 0.0015. '1 2' and '1,5' fail as two tokens, '1.2.3' fails
// for its dots, and '12abc' fails for 'a'.
HRESULT PageNumberBox::Parse(BSTR text, double* value) {
  // Lower-case first, so 'E' counts as 'e' and capitals among the forbidden letters are caught.
  std::u16string lowered(text ? text : u"", text ? SysStringLen(text) : 0);
  for (char16_t& c : lowered) {
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  }
  const std::string narrow = BstrToString(lowered.c_str());
  if (narrow.find_first_of(forbidden) != std::string::npos) return E_FAIL;
  std::size_t es = 0, dots = 0;
  for (char c : narrow) {
    es += c == 'e';
    dots += c == '.';
  }
  if (es > 1 || dots > 1) return E_FAIL;
  // A token begins at each non-separator that follows a separator or the start. Spaces, commas,
  // tabs and newlines separate.
  std::size_t tokens = 0;
  bool inToken = false;
  for (char c : narrow) {
    const bool separator = c == ' ' || c == ',' || c == '\t' || c == '\n';
    if (!separator && !inToken) ++tokens;
    inToken = !separator;
  }
  if (tokens != 1) return E_FAIL;
  // Every failure returns before *value is written, so the caller's value stays as it was.
  double read = 0.0;
  // Whatever follows the number is ignored.
  if (std::sscanf(narrow.c_str(), "%lf", &read) != 1) return E_FAIL;
  *value = read;
  return S_OK;
}

// ---- page

void CSldwks2varnPage::Create(CSldwks2varnApp* addIn) {
  // The handler is made first and given to the host as the page's event sink. Controls are built,
  // and the handler gets its owner, only when a page comes back. Otherwise m_page stays null and
  // FillAndShow and Close do nothing.
  m_addIn = addIn;
  m_hostApp = addIn->GetHostApp();
  CComObject<CPMPageHandler>* handler = nullptr;
  if (SUCCEEDED(CComObject<CPMPageHandler>::CreateInstance(&handler))) {
    const CComPtr<IPMPageHandler> held(handler);  // the host keeps the handler when it makes the page
    m_handler = handler;
    if (m_hostApp) {
      LONG errors = 0;
      CComPtr<IDispatch> page;
      m_hostApp->CreatePropertyManagerPage(HostText(u"Fyrnis Link"), pageOptions, handler->GetUnknown(), &errors,
                                           &page);
      m_page = As<IPropertyManagerPage2>(page, IID_IPropertyManagerPage2);
    }
    if (m_page) {
      BuildControls();
      handler->put_OwnerPage(static_cast<ISldwks2varnPage*>(this));
    }
  }
  // These starting choices are set whether or not a page was made, and FillAndShow replaces them
  // from the settings.
  m_geometryOption = 28;
  m_subassemblyOption = 4;
  m_coordinateSystemOption = 22;
}

// Stores each group's member even when the group came back null, and then skips that group's
// controls.
void CSldwks2varnPage::BuildControls() {
  VARIANT_BOOL done = VARIANT_FALSE;
  m_page->SetMessage(HostText(u"Settings to export XML file for Fyrnis"), messageStyle, &done);
  for (const GroupRow& groupRow : groups) {
    CComPtr<IDispatch> made;
    m_page->AddGroupBox(groupRow.id, HostText(groupRow.caption), groupOptions, &made);
    const CComPtr<IPropertyManagerPageGroup> group = As<IPropertyManagerPageGroup>(made, IID_IPropertyManagerPageGroup);
    switch (groupRow.id) {
      case 1: m_subassemblyGroup = group; break;
      case 8: m_toleranceGroup = group; break;
      case 20: m_coordinateSystemGroup = group; break;
      default: m_geometryGroup = group; break;
    }
    if (!group) continue;
    for (const ControlRow& row : controls) {
      if (row.group != groupRow.id) continue;
      CComPtr<IDispatch> control;
      group->AddControl(row.id, row.type, HostText(row.caption), row.align, row.options, HostText(row.tip),
                        &control);
      const auto option = [&] { return As<IPropertyManagerPageOption>(control, IID_IPropertyManagerPageOption); };
      const auto labelOf = [&] { return As<IPropertyManagerPageLabel>(control, IID_IPropertyManagerPageLabel); };
      // Number boxes keep the raw control through Attach, while labels and options are kept as
      // their own interfaces.
      switch (row.id) {
        case 4: m_option4 = option(); break;
        case 5: m_option5 = option(); break;
        case 17: m_label17 = labelOf(); break;
        case 18: m_label18 = labelOf(); break;
        case 19: m_label19 = labelOf(); break;
        case 14: m_linearBox.Attach(control); break;
        case 15: m_angularBox.Attach(control); break;
        case 16: m_relativeBox.Attach(control); break;
        case 22: m_option22 = option(); break;
        case 23: m_option23 = option(); break;
        case 24: m_prefixBox = As<IPropertyManagerPageTextbox>(control, IID_IPropertyManagerPageTextbox); break;
        case 27: m_option27 = option(); break;
        case 28: m_option28 = option(); break;
        default: break;  // the hidden first buttons
      }
    }
  }
}

// Ids other than the six kept buttons, and buttons that were never made, do nothing.
void CSldwks2varnPage::Check(LONG id, bool on) {
  IPropertyManagerPageOption* button = nullptr;
  switch (id) {
    case 4: button = m_option4; break;
    case 5: button = m_option5; break;
    case 22: button = m_option22; break;
    case 23: button = m_option23; break;
    case 27: button = m_option27; break;
    case 28: button = m_option28; break;
    default: break;
  }
  if (button) button->put_Checked(on ? 1 : 0);
}

void CSldwks2varnPage::EnablePrefixBox(bool on) {
  CComPtr<IPropertyManagerPageControl> control;
  if (m_prefixBox) m_prefixBox->QueryInterface(IID_IPropertyManagerPageControl, reinterpret_cast<void**>(&control));
  if (control) control->put_Enabled(on ? 1 : 0);
}

// Records which button of each group it checks, so that OnOptionCheck can check them again later.
void CSldwks2varnPage::FillAndShow() {
  if (!m_page) return;
  // A value outside the boxes' range leaves that box as it was.
  double linear = 0.0;
  m_addIn->GetLinearToleranceInDocumentUnits(&linear);
  m_linearBox.SetValue(linear);
  m_angularBox.SetValue(m_addIn->GetAngularTolerance());
  m_relativeBox.SetValue(m_addIn->GetRelativeTolerance());
  // Format 0 checks STL (27) and 1 checks STEP (28). Any other value leaves both buttons and
  // m_geometryOption as they were.
  if (m_addIn->GetGeometryFormat() == 0) {
    Check(27, true);
    Check(28, false);
    m_geometryOption = 27;
  } else if (m_addIn->GetGeometryFormat() == 1) {
    Check(27, false);
    Check(28, true);
    m_geometryOption = 28;
  }
  // The two subassembly buttons are set as a pair, one on and one off.
  const bool flexible = m_addIn->GetFlexibleSubassemblies();
  Check(4, !flexible);
  Check(5, flexible);
  m_subassemblyOption = flexible ? 5 : 4;
  if (m_prefixBox) {
    CComBSTR prefix;
    prefix.Attach(StringToBstr(m_addIn->GetCoordinateSystemPrefix()));
    m_prefixBox->put_Text(prefix);
  }
  // Any nonzero setting counts as exporting, and the prefix box is enabled only then.
  const bool coordinateSystems = m_addIn->GetExportCoordinateSystems() != 0;
  Check(22, !coordinateSystems);
  Check(23, coordinateSystems);
  EnablePrefixBox(coordinateSystems);
  m_coordinateSystemOption = coordinateSystems ? 23 : 22;
  LONG result = 0;
  m_page->Show(&result);
}

void CSldwks2varnPage::Close() {
  const CComPtr<ISldwks2varnPage> self(this);  // the host's letting go of the handler may end this page here
  // Once the page has been released, a second Close returns here.
  if (!m_page) return;
  m_page->Close(VARIANT_FALSE);
  m_page.Release();
}

// The caller must pass a pointer to null, and before Create this returns E_UNEXPECTED. The
// reference handed out is added for the caller.
HRESULT CSldwks2varnPage::get_AddIn(IDispatch** addIn) {
  if (!addIn) return E_POINTER;
  if (*addIn) return E_INVALIDARG;
  if (!m_addIn) return E_UNEXPECTED;
  *addIn = static_cast<ISldwks2varnApp*>(m_addIn);
  (*addIn)->AddRef();
  return S_OK;
}

// Checking a button records it for its group and then checks again the remembered buttons of the
// other two groups. For example, 23 sets m_coordinateSystemOption, re-checks the subassembly and
// geometry choices and enables the prefix box. Other ids change nothing.
HRESULT CSldwks2varnPage::OnOptionCheck(LONG id) {
  return Guarded([&]() -> HRESULT {
    if (id == 4 || id == 5) {
      m_subassemblyOption = id;
      Check(m_coordinateSystemOption, true);
      Check(m_geometryOption, true);
    } else if (id == 22 || id == 23) {
      m_coordinateSystemOption = id;
      Check(m_subassemblyOption, true);
      Check(m_geometryOption, true);
      EnablePrefixBox(id == 23);
    } else if (id == 27 || id == 28) {
      m_geometryOption = id;
      Check(m_subassemblyOption, true);
      Check(m_coordinateSystemOption, true);
    }
    return S_OK;
  });
}

// A failed parse or a zero in any box shows an error, returns 1 instead of S_OK and writes no
// setting. The boxes are read in order, and reading stops at the first failure.
HRESULT CSldwks2varnPage::ProcessOK() {
  return Guarded([&]() -> HRESULT {
    double linear = 0.0, angular = 0.0, relative = 0.0;
    if (m_linearBox.GetValue(&linear) != S_OK || linear == 0.0 || m_angularBox.GetValue(&angular) != S_OK ||
        angular == 0.0 || m_relativeBox.GetValue(&relative) != S_OK || relative == 0.0) {
      MessageBoxW(nullptr, u"Invalid Tolerance Parameter Detected.", u"Error", MB_ICONERROR);
      return 1;
    }
    m_addIn->SetLinearToleranceFromDocumentUnits(linear);
    m_addIn->SetAngularTolerance(angular);
    m_addIn->SetRelativeTolerance(relative);
    // Each choice comes from one button: flexible unless 4 is checked, STL only if 27 is checked,
    // and coordinate systems exported unless 22 is checked.
    m_addIn->SetFlexibleSubassemblies(!IsChecked(m_option4));
    m_addIn->SetGeometryFormat(IsChecked(m_option27) ? 0 : 1);
    m_addIn->SetExportCoordinateSystems(IsChecked(m_option22) ? 0 : 1);
    CComBSTR prefix;
    // Without a prefix box the prefix is stored empty, because a null BSTR narrows to an empty
    // string.
    if (m_prefixBox) m_prefixBox->get_Text(&prefix);
    m_addIn->SetCoordinateSystemPrefix(BstrToString(prefix));
    return S_OK;
  });
}

// ---- handler

HRESULT CPMPageHandler::put_OwnerPage(IDispatch* page) {
  // Owner queries the page interface from this pointer on every event.
  m_ownerPage = page;
  return S_OK;
}

CComPtr<ISldwks2varnPage> CPMPageHandler::Owner() {
  CComPtr<ISldwks2varnPage> owner;
  if (m_ownerPage) m_ownerPage->QueryInterface(IID_ISldwks2varnPage, reinterpret_cast<void**>(&owner));
  return owner;
}

// Only the OK reason reaches ProcessOK and returns its result; any other reason gets S_OK.
HRESULT CPMPageHandler::OnClose(LONG reason) {
  if (reason != okReason) return S_OK;
  const CComPtr<ISldwks2varnPage> owner = Owner();
  if (!owner) return E_POINTER;
  return owner->ProcessOK();
}

// Help, previous and next all report handled without acting.
HRESULT CPMPageHandler::OnHelp(VARIANT_BOOL* handled) {
  if (handled) *handled = VARIANT_TRUE;
  return S_OK;
}

// The owner's result is dropped, so a page with an owner always answers S_OK.
HRESULT CPMPageHandler::OnOptionCheck(LONG id) {
  const CComPtr<ISldwks2varnPage> owner = Owner();
  if (!owner) return E_POINTER;
  owner->OnOptionCheck(id);
  return S_OK;
}

// Answers -1 for every selection.
HRESULT CPMPageHandler::OnSubmitSelection(LONG, IDispatch*, LONG* accepted) {
  if (accepted) *accepted = -1;
  return S_OK;
}

HRESULT CPMPageHandler::OnPreviousPage(VARIANT_BOOL* handled) {
  if (handled) *handled = VARIANT_TRUE;
  return S_OK;
}

HRESULT CPMPageHandler::OnNextPage(VARIANT_BOOL* handled) {
  if (handled) *handled = VARIANT_TRUE;
  return S_OK;
}
