/*
 * Runs one page of the options dialog: gamma, start-up and tip checks, image animation, the status
 * bar date, and the output format with its sample. Checks that map straight to a stored option are
 * bound in the constructor and left to the base class. Load copies the other settings into members
 * with a loaded twin, DoDataExchange moves them between members and controls, and Save compares
 * them with the twin. Format handlers update the members, rebuild the sample, then call
 * UpdateData(false). Gamma text has no member: Validate and Save parse it from the edit box.
 */
#include <QLineEdit>
#include <QLocale>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "app/options_dialog/options_pages.h"
#include "foundation/util/format_helpers.h"
#include "platform/datetime.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/controls/spin.h"
#include "ui/data_exchange.h"
#include "ui/message_box.h"

namespace app {
namespace {

// Validate and Save spell out the same limits as 0.1 and 3.0, so a change here has to be made
// there too.
constexpr int kGammaLow = 10, kGammaHigh = 300;  // the spin's positions: gamma x 100
constexpr int kFormatChars = 32;
constexpr UINT kSampleTextId = 862;
constexpr UINT kBadGammaId = 1051;

// The system format radio opens the group, so the exchange gives 0 for the system format and 1 for
// the custom one. Swapping the two would invert customFormat_.
ui::DialogTemplate GeneralTemplate() {
  using namespace ui::tpl;
  using D = COptionsNewDisplayDlg;
  return Template(136)
      .Child()
      .Row(Check(D::kUseGammaId, "啟用伽傌修正(&E):"), Edit(D::kGammaEditId).Chars(6),
           Spin(D::kGammaSpinId).Buddy(D::kGammaEditId).Range(kGammaLow, kGammaHigh), Stretch())
      .Row(Check(D::kTipOfDayId, "在啟動時顯示今日提示(&T)"))
      .Row(Check(D::kAcquireWelcomeId, "顯示擷取精靈歡迎步驟(&W)"))
      .Row(Check(D::kScreenCapTipsId, "顯示螢幕擷取說明提示(&C)"))
      .Row(Check(D::kStretchWallpaperId, "自動拉伸桌布適應螢幕大小(&W)"))
      .Row(Check(D::kNoAnimationId, "停用圖像動畫(&D)"))
      .Row(Label("狀態列日期:"), DropList(D::kStatusDateId).Chars(24), Stretch())
      .Row(Radio(D::kSystemFormatId, "預設系統格式").Group(), Radio(D::kCustomFormatId, "自訂格式"),
           Stretch())
      .Row(Label("日期:"), DropDown(D::kDateFormatId).Chars(20), Label("時間:"),
           DropDown(D::kTimeFormatId).Chars(14), Stretch())
      .Row(Label("輸出範例:"), Label("", D::kSampleId).Stretch())
      .Row(Stretch());
}

// The status bar's date sources, by stored value.
const char* const kStatusDates[] = {"檔案修改日期", "檔案建立日期", "檔案存取日期", "資料庫日期",
                                    "元資料 (Exif) 日期"};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  // An empty `from` is found at every position, so without this exit the loop would keep inserting
  // `to`.
  if (from.empty() || from == to) return text;
  // The search resumes behind the inserted text, so a `to` that contains `from` is not replaced
  // again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

// The "no animation" check is missing from the bindings because it shows the inverse of its stored
// flag; Load and Save convert it by hand.
COptionsNewDisplayDlg::COptionsNewDisplayDlg(const OptionsPageContext& context)
    : COptionsDlgTemplate(GeneralTemplate(), 1016, context.options) {
  const auto display = &COptions::GetDisplayOptions;
  SetChangeBits(kChangeBits);
  Bind(kUseGammaId, Shown::kCheck, display, &CDisplayOptions::useGamma, 0);
  Bind(kTipOfDayId, Shown::kCheck, display, &CDisplayOptions::showTipOfDay, 1);
  // This setting lives in the program-wide options handed over in the context, not in the COptions
  // groups the other checks use.
  Bind(kScreenCapTipsId, Shown::kCheck, context.globalOptions, &CGlobalOptions::showScreenCapTips,
       1);
  Bind(kStretchWallpaperId, Shown::kCheck, &COptions::GetGenericOptions,
       &CGenericOptions::stretchWallpaper, 1);
  Bind(kAcquireWelcomeId, Shown::kCheck, &COptions::GetAcquireOptions,
       &CAcquireOptions::showWelcome, 1);
  // The user's decimal sign, as typed and shown in the gamma box (a few characters at most).
  decimalSep_ = QLocale().decimalPoint().left(4).toStdString();
  // ShowGamma puts this sign between units and hundredths; an empty one would turn 2.20 into 220.
  if (decimalSep_.empty()) decimalSep_ = ".";
}

const ui::MessageMap& COptionsNewDisplayDlg::BaseMap() {
  using D = COptionsNewDisplayDlg;
  // Built on the first call and shared by all instances. Each format box has two edit
  // notifications: EDITUPDATE can throw the typed text back, EDITCHANGE takes it into the members.
  static const auto map = ui::MessageMap::For<D>(COptionsDlgTemplate::BaseMap())
                              .Message(ui::WM_VSCROLL, &D::OnSpin)
                              .Notify(kGammaEditId, ui::EN_CHANGE, &D::OnGammaEditChange)
                              .Notify(kUseGammaId, ui::BN_CLICKED, &D::OnUseGamma)
                              .Notify(kSystemFormatId, ui::BN_CLICKED, &D::OnFormatRadio)
                              .Notify(kCustomFormatId, ui::BN_CLICKED, &D::OnFormatRadio)
                              .Notify(kDateFormatId, ui::CBN_SELCHANGE, &D::OnDateSelChange)
                              .Notify(kTimeFormatId, ui::CBN_SELCHANGE, &D::OnTimeSelChange)
                              .Notify(kDateFormatId, ui::CBN_EDITUPDATE, &D::OnDateEditUpdate)
                              .Notify(kTimeFormatId, ui::CBN_EDITUPDATE, &D::OnTimeEditUpdate)
                              .Notify(kDateFormatId, ui::CBN_EDITCHANGE, &D::OnFormatEditChange)
                              .Notify(kTimeFormatId, ui::CBN_EDITCHANGE, &D::OnFormatEditChange);
  return map;
}

const std::vector<std::string>& COptionsNewDisplayDlg::DateFormats() {
  // Each entry passes IsFormatText for dates. One with a foreign letter could be picked but not
  // edited, since OnFormatEditUpdate would undo the next keystroke.
  static const std::vector<std::string> formats = {
      "yyyy/MM/dd", "M/d/yyyy", "MM/dd/yyyy", "d-MMM-yyyy", "MMMM d, yyyy", "yy/MM/dd", "MM/dd/yy",
      "d/M/yyyy",   "d/M/yy",   "dd/MM/yyyy", "dd/MM/yy",   "MMMM d, yy",   "yyyy/MM",  "M/yyyy",
      "M/yy",       "MM/yyyy",  "MMM-yyyy",   "MMM-yy",     "MMMM-yyyy",    "MMMM-yy",  "MMMM yyyy",
      "M/d",        "M/d/yy",   "MM/yy",      "yy/MM",      "d-MMM",        "d-MMM-yy"};
  return formats;
}

std::vector<std::string> COptionsNewDisplayDlg::TimeFormats(bool localeHasAmPm) {
  if (localeHasAmPm) return {"HH:mm:ss", "h:mm:ss tt", "HH:mm", "h:mm tt", "mm:ss"};
  return {"HH:mm:ss", "HH:mm", "mm:ss"};
}

bool COptionsNewDisplayDlg::IsFormatText(const std::string& text, bool date) {
  // Digits count as alphanumeric and are in neither set, so "HH:mm" is a valid time text while
  // "10:mm" is refused, and "HH" is refused as a date.
  const std::string_view allowed = date ? "yMdg" : "hHmst";
  for (unsigned char c : text) {
    if (c >= 0x80) return false;  // letters of other scripts are letters too
    if (std::isalnum(c) && allowed.find(char(c)) == std::string_view::npos) return false;
  }
  return true;
}

// The lists are filled before the first UpdateData(false), so that ExchangeFormat can find the
// loaded formats among the items.
bool COptionsNewDisplayDlg::OnInitDialog() {
  COptionsDlgTemplate::OnInitDialog();
  auto* date = GetDlgItem<ui::ComboBox>(kDateFormatId);
  auto* time = GetDlgItem<ui::ComboBox>(kTimeFormatId);
  date->LimitText(kFormatChars);
  time->LimitText(kFormatChars);
  for (const std::string& f : DateFormats()) date->AddString(f);
  for (const std::string& f : TimeFormats(!QLocale().amText().isEmpty())) time->AddString(f);
  // Taken once per page window: the sample keeps showing this moment, and BuildSample depends on
  // it being set.
  platform::GetLocalTime(&now_);
  UpdateData(false);
  BuildSample();
  // The second transfer puts the sample built from the loaded formats on the screen.
  UpdateData(false);
  return true;
}

void COptionsNewDisplayDlg::ExchangeFormat(ui::DataExchange& dx, UINT id, std::string& member) {
  auto* combo = GetDlgItem<ui::ComboBox>(id);
  if (!combo) return;
  if (dx.IsSaving()) {
    member = combo->GetWindowText();
    return;
  }
  // The item equal to the format (case counts: "MM" is the month, "mm" the minutes), else
  // the text stands in the edit part.
  int found = -1;
  for (int i = 0; i < combo->GetCount() && found < 0; ++i)
    if (combo->GetLBText(i) == member) found = i;
  // Both writes happen only on a difference. OnFormatEditChange comes through here after an edit,
  // and rewriting an equal text could disturb the caret while the user types.
  if (found >= 0 && combo->GetCurSel() != found) combo->SetCurSel(found);
  if (combo->GetWindowText() != member) combo->SetWindowText(member);
}

void COptionsNewDisplayDlg::DoDataExchange(ui::DataExchange& dx) {
  COptionsDlgTemplate::DoDataExchange(dx);
  dx.Check(kNoAnimationId, noAnimation_);
  dx.ComboIndex(kStatusDateId, statusDate_);
  dx.Radio(kSystemFormatId, customFormat_);
  ExchangeFormat(dx, kDateFormatId, dateFormat_);
  ExchangeFormat(dx, kTimeFormatId, timeFormat_);
  dx.Text(kSampleId, sample_);
}

void COptionsNewDisplayDlg::Load() {
  COptionsDlgTemplate::Load();
  COptions* options = GetOptions();
  {
    // The braces end the access object's life before the controls are touched; the browser options
    // below are read the same way.
    auto display = options->GetDisplayOptions().Access();
    loadedGamma_ = display->gamma;
    // The stored flag says "animate", the check says "do not animate", so the value is inverted
    // here and back again in Save.
    noAnimation_ = loadedNoAnimation_ = display->useImageAnimation ? 0 : 1;
  }
  {
    auto browser = options->GetBrowserOptions().Access();
    statusDate_ = loadedStatusDate_ = browser->statusbarDateType;
    customFormat_ = loadedCustomFormat_ = browser->outputCustomFormatSelected ? 1 : 0;
    dateFormat_ = loadedDateFormat_ = browser->outputDateFormat;
    timeFormat_ = loadedTimeFormat_ = browser->outputTimeFormat;
  }

  // Filled only while empty, so another Load adds no duplicates. An item's index is the stored
  // statusbarDateType, which ties the order of kStatusDates to saved settings.
  auto* status = GetDlgItem<ui::ComboBox>(kStatusDateId);
  if (status && status->GetCount() == 0)
    for (const char* text : kStatusDates) status->AddString(text);
  // A stored value without an item shows none.
  if (statusDate_ < 0 || statusDate_ >= int(std::size(kStatusDates))) statusDate_ = -1;

  // Shown clamped to the spin's range; the loaded copy stays the stored value.
  auto* spin = GetDlgItem<ui::SpinButton>(kGammaSpinId);
  spin->SetRange(kGammaLow, kGammaHigh);
  // A stored 2.2 becomes position 220; a stored 5.0 becomes 500 and is cut to 300, shown as 3.00.
  const double hundredths = std::clamp(loadedGamma_ * 100.0, double(kGammaLow), double(kGammaHigh));
  ShowGamma(int(hundredths));
  EnableControls();
  if (Value(kUseGammaId)) GetDlgItem<ui::Edit>(kGammaEditId)->SetSel(0, -1);
}

// Sets spin and edit box together from a position in hundredths: 220 gives "2.20" with a point as
// decimal sign.
void COptionsNewDisplayDlg::ShowGamma(int position) {
  auto* spin = GetDlgItem<ui::SpinButton>(kGammaSpinId);
  auto* edit = GetDlgItem<ui::Edit>(kGammaEditId);
  spin->SetPos(position);
  char hundredths[8];
  // The zero padding matters: position 105 must read "1.05", not "1.5".
  std::snprintf(hundredths, sizeof hundredths, "%02d", position % 100);
  // Our own write of the text must not move the spin again.
  suppressGammaChange_ = true;
  edit->SetWindowText(std::to_string(position / 100) + decimalSep_ + hundredths);
  suppressGammaChange_ = false;
}

// Works from the bound gamma value and customFormat_, not from the controls, so handlers refresh
// those first.
void COptionsNewDisplayDlg::EnableControls() {
  EnableDlgItem(kGammaEditId, Value(kUseGammaId) != 0);
  EnableDlgItem(kGammaSpinId, Value(kUseGammaId) != 0);
  EnableDlgItem(kDateFormatId, customFormat_ != 0);
  EnableDlgItem(kTimeFormatId, customFormat_ != 0);
}

LRESULT COptionsNewDisplayDlg::OnSpin(WPARAM, LPARAM control) {
  auto* spin = GetDlgItem<ui::SpinButton>(kGammaSpinId);
  // Scroll messages from other controls arrive here too and are ignored.
  if (reinterpret_cast<QWidget*>(control) != spin) return 0;
  ShowGamma(spin->GetPos());
  GetDlgItem<ui::Edit>(kGammaEditId)->SetSel(0, -1);
  return 0;
}

// Leaves the edit box alone and reports failure for empty text, so callers can tell a half-typed
// number from a value.
bool COptionsNewDisplayDlg::ParseGammaText(double& value) const {
  const std::string text = Replace(GetDlgItemText(kGammaEditId), decimalSep_, ".");
  if (text.empty()) return false;
  // Keeps out signs, exponents and words such as "inf" that from_chars would accept.
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be used up: "1.2.3" passes the character test, but parsing stops at the
  // second point and the text is refused.
  return result.ec == std::errc() && result.ptr == text.data() + text.size() &&
         std::isfinite(value);
}

void COptionsNewDisplayDlg::OnGammaEditChange() {
  if (suppressGammaChange_) return;
  double value = 0;
  // The bound keeps the conversion to int in range. Text that does not parse leaves the spin where
  // it was, so the user can clear the box and type anew.
  if (ParseGammaText(value) && value < 1e6)
    GetDlgItem<ui::SpinButton>(kGammaSpinId)->SetPos(int(value * 100.0));
}

void COptionsNewDisplayDlg::OnUseGamma() {
  UpdateData(true);
  EnableControls();
}

void COptionsNewDisplayDlg::OnFormatRadio() {
  // Read the controls first: the UpdateData(false) at the end writes the members back and would
  // undo entries not yet taken over.
  UpdateData(true);
  customFormat_ = IsDlgButtonChecked(kCustomFormatId) ? 1 : 0;
  EnableControls();
  BuildSample();
  UpdateData(false);
}

void COptionsNewDisplayDlg::OnFormatSelChange(UINT id, std::string& member) {
  auto* combo = GetDlgItem<ui::ComboBox>(id);
  const int sel = combo->GetCurSel();
  if (sel < 0) return;
  // Taken from the list item itself, not from the edit part's text.
  member = combo->GetLBText(sel);
  BuildSample();
  UpdateData(false);
}

void COptionsNewDisplayDlg::OnFormatEditUpdate(UINT id, const std::string& member, bool date) {
  auto* combo = GetDlgItem<ui::ComboBox>(id);
  const std::string text = combo->GetWindowText();
  // An accepted text is not stored here; OnFormatEditChange does that, so `member` still holds the
  // format from before this edit.
  if (IsFormatText(text, date)) return;
  // A letter that is not part of a picture: back to the last accepted format, the caret
  // one character before where the typing was.
  int caret = 0;
  if (QLineEdit* edit = combo->lineEdit()) caret = edit->cursorPosition();
  combo->SetWindowText(member);
  // With "yyyy" and an x typed after the second y, the caret stands at 3 and returns to 2. The
  // clamp covers a caret at 0 and a restored text shorter than the typed one.
  caret = std::clamp(caret - 1, 0, int(QString::fromStdString(member).size()));
  combo->SetEditSel(caret, caret);
}

void COptionsNewDisplayDlg::OnFormatEditChange() {
  UpdateData(true);
  BuildSample();
  UpdateData(false);
}

void COptionsNewDisplayDlg::BuildSample() {
  std::string text;
  if (customFormat_) {
    const std::string date = foundation::FormatDateWithPicture(now_, dateFormat_);
    const std::string time = foundation::FormatTimeWithPicture(now_, timeFormat_);
    text = date;
    // The space goes in only between two non-empty parts, so an empty date or time format leaves
    // no stray blank.
    if (!date.empty() && !time.empty()) text += ' ';
    text += time;
  } else {
    text = foundation::FormatDateTime(now_, true, true);
  }
  sample_ = resources::LoadString(kSampleTextId) + ": " + text;
}

bool COptionsNewDisplayDlg::Validate() {
  double value = 0;
  // Unreadable text fails like a number out of range: "0.05", "3.5" and "" all bring up the
  // message and select the text for retyping.
  if (ParseGammaText(value) && value >= 0.1 && value <= 3.0) return true;
  ui::MessageBox(this, kBadGammaId, 0, ui::MB_OK);
  auto* edit = GetDlgItem<ui::Edit>(kGammaEditId);
  edit->setFocus(Qt::OtherFocusReason);
  edit->SetSel(0, -1);
  return false;
}

void COptionsNewDisplayDlg::Save() {
  COptionsDlgTemplate::Save();
  COptions* options = GetOptions();
  auto display = options->GetDisplayOptions();
  if (noAnimation_ != loadedNoAnimation_)
    Write(display, &CDisplayOptions::useImageAnimation, noAnimation_ ? 0 : 1);
  double gamma = 0;
  if (ParseGammaText(gamma)) {
    gamma = std::clamp(gamma, 0.1, 3.0);
    // The comparison is with the stored value, not the shown one: an untouched 2.2 is not written,
    // while a stored 5.0, shown as 3.00, is written back as 3.0.
    if (gamma != loadedGamma_) Write(display, &CDisplayOptions::gamma, gamma);
  }

  auto browser = options->GetBrowserOptions();
  const bool formatsDiffer = dateFormat_ != loadedDateFormat_ || timeFormat_ != loadedTimeFormat_;
  // Switching between system and custom format also carries edited formats along; with the choice
  // unchanged, this branch needs the custom format on and a format edited.
  if (customFormat_ != loadedCustomFormat_ || (customFormat_ && formatsDiffer)) {
    if (customFormat_ != loadedCustomFormat_)
      Write(browser, &CBrowserOptions::outputCustomFormatSelected, customFormat_);
    WriteIfChanged(browser, &CBrowserOptions::outputDateFormat, dateFormat_, loadedDateFormat_);
    WriteIfChanged(browser, &CBrowserOptions::outputTimeFormat, timeFormat_, loadedTimeFormat_);
  } else if (formatsDiffer) {
    // Formats edited while the system format stays chosen are kept for later, but change
    // nothing the windows show.
    auto access = browser.Access();
    access->outputDateFormat = dateFormat_;
    access->outputTimeFormat = timeFormat_;
  }
  // -1 stands for a stored value without an item, or no selection; skipping it keeps the stored
  // value.
  if (statusDate_ >= 0)
    WriteIfChanged(browser, &CBrowserOptions::statusbarDateType, statusDate_, loadedStatusDate_);
}

// Needs the page's controls, which is why COptionsDlg makes the window before calling it. The
// loaded twins stay as they are, so Save still compares the defaults with what is stored.
void COptionsNewDisplayDlg::SetDefaults() {
  COptionsDlgTemplate::SetDefaults();
  noAnimation_ = 0;
  // Position 100 is gamma 1.00.
  ShowGamma(100);
  customFormat_ = 0;
  dateFormat_ = CBrowserOptions::kDefaultDateFormat;
  timeFormat_ = CBrowserOptions::kDefaultTimeFormat;
  statusDate_ = 0;
  EnableControls();
  BuildSample();
  UpdateData(false);
}

}  // namespace app
