/*
 * Edits the print dialog's formats in place: a handler checks its control, stores the value in the
 * owner and starts a new layout, with no separate apply step. Refresh carries values the other
 * way, from owner to controls. Texts the page writes for itself are bracketed by quiet_, so their
 * change notices are ignored; the spins write without it on purpose, so that the edit handlers
 * check and store the result.
 */
#include "print/page_settings_dlg.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>

#include "foundation/util/format_helpers.h"
#include "print/number_text.h"
#include "print/print_dlg.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/controls/spin.h"

namespace print {
namespace {

// The position names have consecutive ids, 13320 to 13328, in the order of nPosition, so a list
// index is also the stored value.
constexpr UINT kStringFirstPosition = 13320;
constexpr int kPositions = 9;
// OnPrintsChanged also limits the text to four digits; a larger maximum needs both changed.
constexpr int kMaxPrints = 9999;

struct SpinBuddy {
  UINT spin, edit;
};
// OnSpin finds the edit for a spin here. A new spin needs an entry in this table as well as one in
// the message map.
constexpr SpinBuddy kSpinBuddies[] = {{IDC_PAGE_TOP_SPIN, IDC_PAGE_TOP},
                                      {IDC_PAGE_BOTTOM_SPIN, IDC_PAGE_BOTTOM},
                                      {IDC_PAGE_LEFT_SPIN, IDC_PAGE_LEFT},
                                      {IDC_PAGE_RIGHT_SPIN, IDC_PAGE_RIGHT},
                                      {IDC_PAGE_PRINTS_SPIN, IDC_PAGE_PRINTS}};

std::string TwoDecimals(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

}  // namespace

CPageSettingsDlg::CPageSettingsDlg(CPrintDlg& owner) : CPrintChildPage(Template(), owner) {}

ui::DialogTemplate CPageSettingsDlg::Template() {
  using namespace ui::tpl;
  // The spins name their buddies here, but the stepping and number format come from OnSpin.
  return ui::tpl::Template(IDD_PAGE_SETTINGS)
      .Child()
      .Row(Label("位置:"), DropList(IDC_PAGE_POSITION))
      .Row(Group("邊界")
               .Row(Label("上(&T):"), Stretch(), Edit(IDC_PAGE_TOP).Chars(7),
                    Spin(IDC_PAGE_TOP_SPIN).Buddy(IDC_PAGE_TOP))
               .Row(Label("下(&B):"), Stretch(), Edit(IDC_PAGE_BOTTOM).Chars(7),
                    Spin(IDC_PAGE_BOTTOM_SPIN).Buddy(IDC_PAGE_BOTTOM))
               .Row(Label("左(&L):"), Stretch(), Edit(IDC_PAGE_LEFT).Chars(7),
                    Spin(IDC_PAGE_LEFT_SPIN).Buddy(IDC_PAGE_LEFT))
               .Row(Label("右(&R):"), Stretch(), Edit(IDC_PAGE_RIGHT).Chars(7),
                    Spin(IDC_PAGE_RIGHT_SPIN).Buddy(IDC_PAGE_RIGHT)))
      .Row(Label("每張影像列印張數:"), Edit(IDC_PAGE_PRINTS).Chars(6),
           Spin(IDC_PAGE_PRINTS_SPIN).Buddy(IDC_PAGE_PRINTS))
      .Row(Check(IDC_PAGE_AUTO_ROTATE, "自動旋轉(&A)"))
      .Row(Check(IDC_PAGE_KEEP_ASPECT, "維持長寬比(&K)"))
      .Row(Radio(IDC_PAGE_CROP, "裁切以符合(&C)").Group())
      .Row(Radio(IDC_PAGE_SHRINK, "縮小以符合(&S)"))
      .Row(Stretch());
}

const ui::MessageMap& CPageSettingsDlg::GetMessageMap() const {
  using D = CPageSettingsDlg;
  // Built once, on the first call, and shared by all instances. The five spins go to one handler,
  // which tells them apart by the sender's id.
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Notify(IDC_PAGE_TOP, ui::EN_CHANGE, &D::OnTop)
                              .Notify(IDC_PAGE_BOTTOM, ui::EN_CHANGE, &D::OnBottom)
                              .Notify(IDC_PAGE_LEFT, ui::EN_CHANGE, &D::OnLeft)
                              .Notify(IDC_PAGE_RIGHT, ui::EN_CHANGE, &D::OnRight)
                              .Notify(IDC_PAGE_PRINTS, ui::EN_CHANGE, &D::OnPrintsChanged)
                              .Notify(IDC_PAGE_TOP_SPIN, ui::UDN_DELTAPOS, &D::OnSpin)
                              .Notify(IDC_PAGE_BOTTOM_SPIN, ui::UDN_DELTAPOS, &D::OnSpin)
                              .Notify(IDC_PAGE_LEFT_SPIN, ui::UDN_DELTAPOS, &D::OnSpin)
                              .Notify(IDC_PAGE_RIGHT_SPIN, ui::UDN_DELTAPOS, &D::OnSpin)
                              .Notify(IDC_PAGE_PRINTS_SPIN, ui::UDN_DELTAPOS, &D::OnSpin)
                              .Notify(IDC_PAGE_POSITION, ui::CBN_SELCHANGE, &D::OnPosition)
                              .Notify(IDC_PAGE_AUTO_ROTATE, ui::BN_CLICKED, &D::OnAutoRotate)
                              .Notify(IDC_PAGE_KEEP_ASPECT, ui::BN_CLICKED, &D::OnKeepAspect)
                              .Notify(IDC_PAGE_CROP, ui::BN_CLICKED, &D::OnCropOrShrink)
                              .Notify(IDC_PAGE_SHRINK, ui::BN_CLICKED, &D::OnCropOrShrink);
  return map;
}

bool CPageSettingsDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  auto* positions = GetDlgItem<ui::ComboBox>(IDC_PAGE_POSITION);
  for (int i = 0; i < kPositions; ++i)
    positions->AddString(resources::LoadString(kStringFirstPosition + UINT(i)));
  // Must be set before Refresh, which returns at once without it, and after the list is filled, so
  // that a selection can be made.
  initialised_ = true;
  Refresh();
  return true;
}

// Gives a reference into the format of the current layout, so assigning to it changes the owner's
// settings. Margins are in inches. Call it afresh each time, since the layout can change between
// calls; an id other than top, bottom or left means the right margin.
float& CPageSettingsDlg::Margin(UINT id) {
  const bool full = Owner().GetLayout() == kLayoutFullPage;
  FullPageFormat& f = Owner().FullPage();
  ContactSheetFormat& c = Owner().ContactSheet();
  switch (id) {
    case IDC_PAGE_TOP:
      return full ? f.MarginTop : c.MarginTop;
    case IDC_PAGE_BOTTOM:
      return full ? f.MarginBottom : c.MarginBottom;
    case IDC_PAGE_LEFT:
      return full ? f.MarginLeft : c.MarginLeft;
    default:
      return full ? f.MarginRight : c.MarginRight;
  }
}

double CPageSettingsDlg::PageInches(bool height) const {
  const PageMetrics& page = Owner().GetPageMetrics();
  const int dpi = height ? page.dpiY : page.dpiX;
  // Zero tells OnMarginChanged that there is no limit to apply. Otherwise 2550 pixels at 300 dpi
  // give 8.5 inches.
  if (dpi <= 0) return 0;
  return double(height ? page.height : page.width) / dpi;
}

void CPageSettingsDlg::Refresh() {
  if (!initialised_) return;
  FullPageFormat& f = Owner().FullPage();
  // Repaired in the owner's format itself, so the layout and the list agree on the position.
  if (f.nPosition < 0 || f.nPosition >= kPositions) f.nPosition = 1;
  // Without this the change notices would read each margin back from its rounded text, turning
  // 0.333 into 0.33, and start a layout for every field.
  ++quiet_;
  GetDlgItem<ui::ComboBox>(IDC_PAGE_POSITION)->SetCurSel(f.nPosition);
  // Stored inches times the display factor give the unit shown: 0.5 inch at a factor of 2.54 reads
  // 1.27.
  for (UINT id : {IDC_PAGE_TOP, IDC_PAGE_BOTTOM, IDC_PAGE_LEFT, IDC_PAGE_RIGHT})
    SetDlgItemText(id, TwoDecimals(Margin(id) * Owner().DisplayFactor()));
  SetDlgItemInt(IDC_PAGE_PRINTS, static_cast<UINT>(Owner().TimesEachImage()));
  // These four belong to full pages; for other layouts they keep their last state and
  // EnableControls disables them.
  if (Owner().GetLayout() == kLayoutFullPage) {
    CheckDlgButton(IDC_PAGE_AUTO_ROTATE, f.fIsAutoRotate ? 1 : 0);
    CheckDlgButton(IDC_PAGE_CROP, f.fIsCropToFit == 1 ? 1 : 0);
    CheckDlgButton(IDC_PAGE_SHRINK, f.fIsCropToFit == 0 ? 1 : 0);
    CheckDlgButton(IDC_PAGE_KEEP_ASPECT, f.fMaintainAspect ? 1 : 0);
  }
  --quiet_;
  EnableControls();
}

// Crop and shrink differ only while proportions are kept, so they follow that flag. Margins and
// the number of prints stay usable in every layout.
void CPageSettingsDlg::EnableControls() {
  const bool full = Owner().GetLayout() == kLayoutFullPage;
  const bool aspect = full && Owner().FullPage().fMaintainAspect;
  for (UINT id : {IDC_PAGE_POSITION, IDC_PAGE_AUTO_ROTATE, IDC_PAGE_KEEP_ASPECT})
    EnableDlgItem(id, full);
  EnableDlgItem(IDC_PAGE_CROP, aspect);
  EnableDlgItem(IDC_PAGE_SHRINK, aspect);
}

void CPageSettingsDlg::EnableAspectControls(bool enable) {
  if (!initialised_) return;
  EnableDlgItem(IDC_PAGE_KEEP_ASPECT, enable);
  // Reads the check box, not the stored flag, and ignores the layout. A later Refresh or click on
  // keep-aspect runs EnableControls, which sets these states anew.
  const bool follow = enable && IsDlgButtonChecked(IDC_PAGE_KEEP_ASPECT);
  EnableDlgItem(IDC_PAGE_CROP, follow);
  EnableDlgItem(IDC_PAGE_SHRINK, follow);
}

// Runs on every edit of the text, not when the field is left, so a half-typed number is already
// checked, stored and laid out.
void CPageSettingsDlg::OnMarginChanged(UINT id) {
  if (quiet_ || !initialised_) return;
  std::string text = GetDlgItemText(id);
  const bool invalid = text.empty() || Owner().HasInvalidNumberChars(text);
  // An empty or invalid text counts as 0 and is rewritten as such below.
  double value = invalid ? 0 : foundation::ParseLocaleDouble(text);
  bool corrected = invalid || value < 0;
  value = std::max(value, 0.0);
  const bool vertical = id == IDC_PAGE_TOP || id == IDC_PAGE_BOTTOM;
  // The limit is the page's whole extent in the unit shown: 8.5 inches at 2.54 is 21.59, so typing
  // 30 gives 21.59.
  const double limit = PageInches(vertical) * Owner().DisplayFactor();
  if (limit > 0 && value > limit) {
    value = limit;
    corrected = true;
  }
  // The rewrite is quiet so that it does not re-enter this handler. Selecting the whole text lets
  // the next key replace the corrected number.
  if (corrected) {
    ++quiet_;
    SetDlgItemText(id, TwoDecimals(value));
    --quiet_;
    if (auto* edit = GetDlgItem<ui::Edit>(id)) {
      edit->setFocus();
      edit->SetSel(0, -1);
    }
  }
  // Back to inches, the reverse of the multiplication in Refresh.
  Margin(id) = static_cast<float>(value / Owner().DisplayFactor());
  Owner().StartLayout();
}

void CPageSettingsDlg::OnPrintsChanged() {
  if (quiet_ || !initialised_) return;
  const std::string text = GetDlgItemText(IDC_PAGE_PRINTS);
  // Checking for one to four digits first keeps std::stoi from throwing on empty, non-numeric or
  // huge text. What fails becomes 0 and is refused below, so "12a" and "0" both end as 1.
  const bool digits =
      !text.empty() && text.size() <= 4 &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  const int value = digits ? std::stoi(text) : 0;
  if (value < 1 || value > kMaxPrints) {
    QApplication::beep();
    ++quiet_;
    SetDlgItemText(IDC_PAGE_PRINTS, "1");
    --quiet_;
    Owner().SetTimesEachImage(1);
  } else {
    Owner().SetTimesEachImage(value);
  }
  Owner().StartLayout();
}

void CPageSettingsDlg::OnSpin(ui::NotifyHeader& header, LRESULT& result) {
  const auto& step = static_cast<const ui::NMUPDOWN&>(header);
  result = 1;  // the page writes the text itself
  for (const SpinBuddy& pair : kSpinBuddies) {
    if (pair.spin != header.idFrom) continue;
    std::string text = GetDlgItemText(pair.edit);
    if (pair.edit == IDC_PAGE_PRINTS) {
      // Steps from the owner's count, not from the text; at either end the spin beeps and the
      // field stays as it is.
      const int next = Owner().TimesEachImage() + step.iDelta;
      if (next < 1 || next > kMaxPrints) {
        QApplication::beep();
        return;
      }
      // Written without quiet_, so OnPrintsChanged stores the number and starts the layout.
      SetDlgItemInt(IDC_PAGE_PRINTS, static_cast<UINT>(next));
      return;
    }
    // One step is 0.1 of the unit shown, stopping at zero: 0.05 stepped down gives 0.00. The upper
    // limit is applied by OnMarginChanged, which the new text triggers.
    const double value = std::max(0.0, foundation::ParseLocaleDouble(text) + 0.1 * step.iDelta);
    SetDlgItemText(pair.edit, TwoDecimals(value));
  }
}

void CPageSettingsDlg::OnPosition() {
  if (quiet_) return;
  const int chosen = GetDlgItem<ui::ComboBox>(IDC_PAGE_POSITION)->GetCurSel();
  // Covers a list with no selection and keeps the narrowing to signed char within range.
  if (chosen < 0 || chosen >= kPositions) return;
  Owner().FullPage().nPosition = static_cast<signed char>(chosen);
  Owner().StartLayout();
}

void CPageSettingsDlg::OnAutoRotate() {
  FullPageFormat& f = Owner().FullPage();
  const BYTE checked = IsDlgButtonChecked(IDC_PAGE_AUTO_ROTATE) ? 1 : 0;
  // An unchanged value does not start another layout.
  if (checked == f.fIsAutoRotate) return;
  f.fIsAutoRotate = checked;
  Owner().StartLayout();
}

void CPageSettingsDlg::OnKeepAspect() {
  // Stored before EnableControls, which reads this flag to decide on crop and shrink.
  Owner().FullPage().fMaintainAspect = IsDlgButtonChecked(IDC_PAGE_KEEP_ASPECT) ? 1 : 0;
  EnableControls();
  Owner().StartLayout();
}

// Serves both radio buttons; if neither is checked the stored choice stays.
void CPageSettingsDlg::OnCropOrShrink() {
  FullPageFormat& f = Owner().FullPage();
  if (IsDlgButtonChecked(IDC_PAGE_CROP)) f.fIsCropToFit = 1;
  if (IsDlgButtonChecked(IDC_PAGE_SHRINK)) f.fIsCropToFit = 0;
  Owner().StartLayout();
}

}  // namespace print
