/*
 * Lets the user choose a fit or a percentage for the viewer's zoom and hands the choice back
 * through the dialog's public fields. The caller fills those fields first; OnInitDialog carries
 * them to the controls, and OnOK reads the controls back, storing mode, lock and percent once the
 * number has passed its range check. In between, the message map ties edits of the percentage to
 * the radio buttons. One table pairs modes with radio buttons and serves both directions.
 */
#include "viewer/zoom_to_dlg.h"

#include <cctype>
#include <charconv>
#include <string>

#include "foundation/util/format_helpers.h"
#include "frames/help_file.h"
#include "ui/controls/buttons.h"
#include "ui/controls/combo_box.h"
#include "ui/help.h"
#include "ui/message_box.h"
#include "viewer/zoom_steps.h"

namespace viewer {
namespace {

constexpr UINT kStringZoomRange = 958;
constexpr UINT kZoomToHelpTopic = 11300;
// Five characters are just enough for 10000, the largest percentage accepted.
constexpr int kPercentChars = 5;

// The number at the start of `text` (after blanks); 0 when it starts with none.
double LeadingNumber(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  double value = 0;
  // Parsing stops at the first character that does not fit, so " 150%" gives 150. When nothing can
  // be read, from_chars leaves value untouched and the 0 set above is the answer, which OnOK
  // refuses as below 1.
  std::from_chars(text.data() + at, text.data() + text.size(), value);
  return value;
}

struct ModeRadio {
  int mode;
  UINT radio;
};
// Modes 0 and 4 have no entry, so a dialog opened with one of them starts with no radio button
// checked by this table.
constexpr ModeRadio kModeRadios[] = {{kZoomFitImage, IDC_ZOOM_FIT_IMAGE},
                                     {kZoomFitWidth, IDC_ZOOM_FIT_WIDTH},
                                     {kZoomFitHeight, IDC_ZOOM_FIT_HEIGHT},
                                     {kZoomPercentage, IDC_ZOOM_SPECIFY}};

}  // namespace

CZoomToDlg::CZoomToDlg(QWidget* parent) : ui::Dialog(Template(), parent) {}

ui::DialogTemplate CZoomToDlg::Template() {
  using namespace ui::tpl;
  return ui::tpl::Template(IDD_ZOOM_TO, "設定縮放等級")
      .Row(Radio(IDC_ZOOM_FIT_IMAGE, "適應整張圖像(&I)").Group())
      .Row(Radio(IDC_ZOOM_FIT_WIDTH, "適應寬度(&W)"))
      .Row(Radio(IDC_ZOOM_FIT_HEIGHT, "適應高度(&F)"))
      .Row(Radio(IDC_ZOOM_SPECIFY, "指定(&S):"), DropDown(IDC_ZOOM_PERCENT).Chars(8), Stretch())
      .Row(Check(IDC_ZOOM_LOCK, "鎖定此縮放等級(&L)"))
      .Buttons({ui::IDOK, ui::IDCANCEL, ui::IDHELP});
}

const ui::MessageMap& CZoomToDlg::GetMessageMap() const {
  // Built on the first call and shared by all instances. Typing and picking from the list arrive
  // as different notifications but need the same reaction, hence one handler for both.
  static const auto map =
      ui::MessageMap::For<CZoomToDlg>(ui::Dialog::BaseMap())
          .Notify(IDC_ZOOM_SPECIFY, ui::BN_CLICKED, &CZoomToDlg::OnSpecify)
          .Notify(IDC_ZOOM_PERCENT, ui::CBN_EDITCHANGE, &CZoomToDlg::OnPercentChanged)
          .Notify(IDC_ZOOM_PERCENT, ui::CBN_SELCHANGE, &CZoomToDlg::OnPercentChanged)
          .Notify(ui::IDHELP, ui::BN_CLICKED, &CZoomToDlg::OnHelpButton)
          .Message(ui::WM_HELP, &CZoomToDlg::OnHelpRequest)
          .Message(ui::WM_CONTEXTMENU, &CZoomToDlg::OnContextHelp);
  return map;
}

bool CZoomToDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  auto* combo = GetDlgItem<ui::ComboBox>(IDC_ZOOM_PERCENT);
  if (combo) combo->LimitText(kPercentChars);
  for (const ModeRadio& entry : kModeRadios)
    if (entry.mode == mode) CheckRadioButton(IDC_ZOOM_FIT_IMAGE, IDC_ZOOM_SPECIFY, entry.radio);
  if (mode == kZoomPercentage && combo) {
    for (int i = 0; i < ZoomStepCount; ++i) combo->AddString(std::to_string(ZoomStepAt(i)));
    // Set as text rather than by selecting a step, so a percentage that is not in the table, such
    // as 33, shows as it was given.
    combo->SetWindowText(percentText);
    GotoDlgCtrl(combo);
  }
  CheckDlgButton(IDC_ZOOM_LOCK, lock ? 1 : 0);
  return false;
}

void CZoomToDlg::OnSpecify() {
  if (QWidget* combo = GetDlgItem(IDC_ZOOM_PERCENT)) GotoDlgCtrl(combo);
}

void CZoomToDlg::OnPercentChanged() {
  // The range form clears the other radio buttons of the run, which relies on the four ids being
  // consecutive (3038 to 3041).
  CheckRadioButton(IDC_ZOOM_FIT_IMAGE, IDC_ZOOM_SPECIFY, IDC_ZOOM_SPECIFY);
}

void CZoomToDlg::OnOK() {
  auto* combo = GetDlgItem<ui::ComboBox>(IDC_ZOOM_PERCENT);
  percentText = combo ? combo->GetWindowText() : std::string();
  const double value = LeadingNumber(percentText);
  // Every mode needs a valid percentage, as the text is what a later lock keeps.
  if (value < 1 || value > MaxZoomPercent) {
    ui::MessageBox(this, foundation::FormatResString(kStringZoomRange, 1, int(MaxZoomPercent)),
                   windowTitle().toStdString(), ui::MB_OK | ui::MB_ICONERROR);
    if (combo) {
      GotoDlgCtrl(combo);
      // Offers the nearest end of the step list: the first entry for 0.5, the last for 20000.
      combo->SetCurSel(value < 1 ? 0 : ZoomStepCount - 1);
    }
    return;
  }
  percent = value;
  const UINT checked = GetCheckedRadioButton(IDC_ZOOM_FIT_IMAGE, IDC_ZOOM_SPECIFY);
  // With no button checked nothing matches, and mode keeps the value the caller gave.
  for (const ModeRadio& entry : kModeRadios)
    if (entry.radio == checked) mode = entry.mode;
  lock = IsDlgButtonChecked(IDC_ZOOM_LOCK) != 0;
  ui::Dialog::OnOK();
}

void CZoomToDlg::OnHelpButton() {
  ui::HtmlHelp(this, app::kHelpFileName, ui::HH_HELP_CONTEXT, kZoomToHelpTopic);
}

LRESULT CZoomToDlg::OnHelpRequest(WPARAM, LPARAM info) {
  return ui::ShowHelpRequest(this, app::kHelpFileName, info, ui::ControlHelpIds(GetTemplate()));
}

LRESULT CZoomToDlg::OnContextHelp(WPARAM window, LPARAM) {
  return ui::ShowContextHelp(this, app::kHelpFileName, window, ui::ControlHelpIds(GetTemplate()));
}

}  // namespace viewer
