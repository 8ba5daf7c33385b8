/*
 * Builds and runs the wizard that collects the resize settings, works through the items and shows
 * the outcome. RunWizard holds the sheet and its three pages as locals and lends every page the
 * same tool object, which is their shared state. The settings page copies the tool's values into
 * its controls and back in DoDataExchange, and OnWizardNext turns back numbers out of range before
 * the progress page is reached. StartRun there prepares the paths first and then hands ResizeFile
 * to the run as its task. The values are stored only at the end, after Finish.
 */
#include "batch/resize_wizard.h"

#include <unistd.h>

#include <QLayout>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "batch/batch_run.h"
#include "batch/resize_tool.h"
#include "foundation/controls/my_hyperlink.h"
#include "foundation/util/shell_helpers.h"
#include "foundation/util/window_helpers.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/controls/slider.h"
#include "ui/controls/spin.h"
#include "ui/data_exchange.h"
#include "ui/help.h"
#include "ui/message_box.h"
#include "ui/messages.h"

namespace batch {

namespace {

constexpr UINT kCaption = 4143;
constexpr UINT kStringProgressTitle = 4098, kStringProgressSubTitle = 4099;
constexpr UINT kStringSettingsTitle = 4144, kStringSettingsSubTitle = 4145;
constexpr UINT kStringFinishTitle = 4163, kStringFinishSubTitle = 4164;
constexpr UINT kStringStart = 4161;
constexpr UINT kStringErrorCaption = 4167, kStringBadPercent = 4168, kStringBadPixels = 4169;
constexpr UINT kOptionsHelpContext = 3550;

// Only RunWizard passes this on, and its sheet is a CResizePropertySheet; the static_cast in
// RunningResizeSheet relies on that.
CWizardSheet* g_running = nullptr;

// Replaces the entries, so a second call does not double them. An id that is missing or belongs to
// another kind of control is skipped without a word.
void FillCombo(ui::Dialog& dialog, UINT id, std::initializer_list<UINT> strings) {
  auto* combo = dynamic_cast<ui::ComboBox*>(dialog.GetDlgItem(id));
  if (!combo) return;
  combo->ResetContent();
  for (UINT s : strings) combo->AddString(resources::LoadString(s));
}

// The radios stand in the order of Operation: 0 percentage, 1 pixel size, 2 actual size. The spin
// ranges, 1 to 5000 and 1 to 20000, repeat the limits in OnWizardNext and have to change with
// them. Labels carry ids because ApplyLayout shows and hides them by number.
ui::DialogTemplate SettingsTemplate() {
  using namespace ui::tpl;
  using D = CBatchResizeDialog;
  return Template(D::kTemplateId)
      .Row(Radio(D::kPercentRadio, "百分比(&P)").Group(), Radio(D::kPixelRadio, "像素大小(&X)"),
           Radio(D::kActualRadio, "實際/列印大小(&A)"))
      .Row(Label("新大小為原始大小的:", 4320), Edit(D::kPercentEdit, ui::ES_NUMBER).Chars(6),
           Spin(D::kPercentSpin).Buddy(D::kPercentEdit, true).Range(1, 5000), Label("%", 4308),
           Label("套用到:", 4309), DropList(D::kApplyToCombo))
      .Row(Label("寬度:", 4310), Edit(D::kWidthEdit, ui::ES_NUMBER).Chars(6),
           Spin(D::kWidthSpin).Buddy(D::kWidthEdit, true).Range(1, 20000), Label("像素", 4311),
           Label("高度:", 4312), Edit(D::kHeightEdit, ui::ES_NUMBER).Chars(6),
           Spin(D::kHeightSpin).Buddy(D::kHeightEdit, true).Range(1, 20000), Label("像素", 4313))
      .Row(DropList(D::kDirectionCombo), Check(D::kKeepAspectCheck, "保持外觀比例(&K)"),
           DropList(D::kFitCombo))
      .Row(Label("單位:", 4319), DropList(D::kUnitCombo), Label("寬度:", 4314),
           Edit(D::kActualWidthEdit).Chars(8), Spin(D::kActualWidthSpin).Buddy(D::kActualWidthEdit),
           Label("高度:", 4315), Edit(D::kActualHeightEdit).Chars(8),
           Spin(D::kActualHeightSpin).Buddy(D::kActualHeightEdit))
      .Row(Label("解析度:", 4316), DropList(D::kResolutionCombo), Label("每英寸點數", 4317),
           Check(D::kKeepAspectActualCheck, "保持外觀比例(&E)"), Label("符合:", 4318),
           DropList(D::kFitActualCombo))
      .Row(Stretch(), Push(D::kOptionsButton, "選項(&O)..."));
}

}  // namespace

// ---------------------------------------------------------------- the sheets

CResizePropertySheet::CResizePropertySheet(UINT captionId, QWidget* parent, UINT headerBitmap,
                                           UINT watermarkBitmap)
    : CWizardSheet(captionId, parent, headerBitmap, watermarkBitmap) {}

void CResizePropertySheet::CreateHyperLink(QWidget* page) {
  // The link is made once per sheet; a later call, even with another page, changes nothing. The
  // page becomes its Qt parent and so deletes it.
  if (link_ || !page) return;
  link_ = new foundation::CMyHyperLink(resources::LoadString(kLinkTextId), page);
  link_->setObjectName(QStringLiteral("ResizeHelpLink"));
  link_->SetNotifyParent(true);
  if (auto* grid = page->layout()) grid->addWidget(link_);
}

CResizePropertySheet* RunningResizeSheet() {
  return static_cast<CResizePropertySheet*>(g_running);
}

// ---------------------------------------------------------------- page base

CBatchResizePage::CBatchResizePage(ui::DialogTemplate t, BatchToolResize& tool)
    : CBatchToolPage(std::move(t), tool, CResizePropertySheet::kHelpContext) {}

// ---------------------------------------------------------------- settings page

CBatchResizeDialog::CBatchResizeDialog(BatchToolResize& tool)
    : CBatchResizePage(SettingsTemplate(), tool) {
  SetHeader(kStringSettingsTitle, kStringSettingsSubTitle);
  // Pairs of control id and help context.
  SetControlHelp({{kPercentRadio, 3501},
                  {kPixelRadio, 3502},
                  {kActualRadio, 3503},
                  {kPercentEdit, 3511},
                  {kApplyToCombo, 3512},
                  {kWidthEdit, 3521},
                  {kHeightEdit, 3522},
                  {kDirectionCombo, 3523},
                  {kKeepAspectCheck, 3524},
                  {kFitCombo, 3525},
                  {kUnitCombo, 3531},
                  {kActualWidthEdit, 3532},
                  {kActualHeightEdit, 3533},
                  {kResolutionCombo, 3534},
                  {kKeepAspectActualCheck, 3535},
                  {kFitActualCombo, 3536}});
}

const ui::MessageMap& CBatchResizeDialog::GetMessageMap() const {
  // Built on the first call and shared by later instances, which works because it holds member
  // pointers and no object. Starting from PageMap keeps the base page's own handlers.
  static const auto map =
      ui::MessageMap::For<CBatchResizeDialog>(PageMap())
          .Command(kPercentRadio, &CBatchResizeDialog::OnModeOrAspect)
          .Command(kPixelRadio, &CBatchResizeDialog::OnModeOrAspect)
          .Command(kActualRadio, &CBatchResizeDialog::OnModeOrAspect)
          .Command(kKeepAspectCheck, &CBatchResizeDialog::OnModeOrAspect)
          .Command(kKeepAspectActualCheck, &CBatchResizeDialog::OnModeOrAspect)
          .Notify(kFitCombo, ui::CBN_SELCHANGE, &CBatchResizeDialog::OnModeOrAspect)
          .Notify(kFitActualCombo, ui::CBN_SELCHANGE, &CBatchResizeDialog::OnModeOrAspect)
          .Notify(kUnitCombo, ui::CBN_SELCHANGE, &CBatchResizeDialog::OnUnitChanged)
          .Notify(kActualWidthSpin, ui::UDN_DELTAPOS, &CBatchResizeDialog::OnActualWidthSpin)
          .Notify(kActualHeightSpin, ui::UDN_DELTAPOS, &CBatchResizeDialog::OnActualHeightSpin)
          .Command(kOptionsButton, &CBatchResizeDialog::OnOptions)
          .Message(foundation::WM_HYPERLINK_CLICKED, &CBatchResizeDialog::OnLinkClicked);
  return map;
}

bool CBatchResizeDialog::OnInitDialog() {
  // The position of an entry is the value the tool stores, so the order here is part of the
  // settings format: the fit rules run from 0 to 3, and the units are inches, centimetres,
  // millimetres, as in the rows of kFactor. The lists are filled before the base call, since an
  // index can select only an entry that exists.
  FillCombo(*this, kFitCombo, {4146, 4147, 4148, 4149});
  FillCombo(*this, kFitActualCombo, {4146, 4147, 4148, 4149});
  FillCombo(*this, kApplyToCombo, {4146, 4147, 4148});
  FillCombo(*this, kUnitCombo, {4150, 4151, 4152});
  FillCombo(*this, kDirectionCombo, {4153, 4154, 4155});
  FillCombo(*this, kResolutionCombo, {4156, 4157, 4158, 4159, 4160});
  CBatchResizePage::OnInitDialog();
  // The unit the two size fields are written in at this moment. It is tracked apart from
  // ActualUnit, which changes only when the page's data is saved, while the user may switch units
  // several times before that.
  unit_ = tool_.ActualUnit;
  ApplyLayout();
  if (auto* sheet = dynamic_cast<CResizePropertySheet*>(GetSheet())) sheet->CreateHyperLink(this);
  return true;
}

bool CBatchResizeDialog::OnSetActive() {
  // The buttons belong to the sheet and are shared by its pages, so they are set at each
  // activation. This is the first page: there is nothing to go back to, and Next leads to the
  // progress page, hence its start caption.
  if (ui::PropertySheet* sheet = GetSheet()) {
    sheet->SetWizardButtons(ui::PSWIZB_NEXT);
    sheet->ShowButton(ui::ID_WIZBACK, false);
    sheet->SetButtonText(ui::ID_WIZNEXT, resources::LoadString(kStringStart));
  }
  return CBatchResizePage::OnSetActive();
}

void CBatchResizeDialog::DoDataExchange(ui::DataExchange& dx) {
  // Takes the first radio of the group; the number exchanged is the place within the group, not an
  // id.
  dx.Radio(kPercentRadio, tool_.Operation);
  // An empty number field reads as 0, which the range check on Next then refuses.
  const auto whole = [&](UINT id, int& value) {
    if (!dx.IsSaving()) {
      SetDlgItemInt(id, value);
      return;
    }
    // Text that is no number gives 0 and does not fail the exchange, so a bad field of a mode that
    // is not chosen cannot hold up Next.
    const std::string text = GetDlgItemText(id);
    value = 0;
    if (!text.empty() && !ui::ParseInt(text, value)) value = 0;
  };
  whole(kPercentEdit, tool_.Percent);
  dx.ComboIndex(kApplyToCombo, tool_.PercentageApplyTo);
  whole(kWidthEdit, tool_.PixelWidth);
  whole(kHeightEdit, tool_.PixelHeight);
  dx.ComboIndex(kDirectionCombo, tool_.ResizeDirection);
  dx.Check(kKeepAspectCheck, tool_.KeepAspect);
  dx.ComboIndex(kFitCombo, tool_.FitMode);
  dx.ComboIndex(kUnitCombo, tool_.ActualUnit);
  dx.Real(kActualWidthEdit, tool_.ActualWidth);
  dx.Real(kActualHeightEdit, tool_.ActualHeight);
  dx.ComboIndex(kResolutionCombo, tool_.ActualResolution);
  dx.Check(kKeepAspectActualCheck, tool_.KeepAspectForActual);
  dx.ComboIndex(kFitActualCombo, tool_.FitModeForActual);
}

void CBatchResizeDialog::ApplyLayout() {
  // The call takes the lowest and highest id of the radios, 4470 and 4473, not the first and last
  // on screen. The percentage radio, 4472, lies between them. With none checked the mode falls
  // back to pixel size.
  const UINT checked = GetCheckedRadioButton(kPixelRadio, kActualRadio);
  const int mode = checked == kPercentRadio ? 0 : checked == kActualRadio ? 2 : 1;
  // The three lists share no id, so each control follows exactly one mode. A control left out of
  // them stays visible in every mode, as the radios and the options button do.
  static const UINT percent[] = {kPercentEdit, kPercentSpin, 4308, 4320, 4309, kApplyToCombo};
  static const UINT pixel[] = {
      kWidthEdit, kHeightEdit, kWidthSpin,      kHeightSpin,      4310,     4311,
      4312,       4313,        kDirectionCombo, kKeepAspectCheck, kFitCombo};
  static const UINT actual[] = {kUnitCombo,
                                4319,
                                kActualWidthEdit,
                                kActualWidthSpin,
                                kActualHeightEdit,
                                kActualHeightSpin,
                                kResolutionCombo,
                                4316,
                                4317,
                                kKeepAspectActualCheck,
                                kFitActualCombo,
                                4318,
                                4314,
                                4315};
  for (UINT id : percent) ShowDlgItem(id, mode == 0);
  for (UINT id : pixel) ShowDlgItem(id, mode == 1);
  for (UINT id : actual) ShowDlgItem(id, mode == 2);
  // Everything is enabled first because the aspect step below only disables. Without this, a
  // height greyed by fit rule 0 would stay grey after a change to rule 2.
  for (UINT id : {kWidthEdit, kWidthSpin, kHeightEdit, kHeightSpin, kActualWidthEdit,
                  kActualWidthSpin, kActualHeightEdit, kActualHeightSpin})
    EnableDlgItem(id, true);
  // With the aspect kept, the side that follows from the other is greyed: rule 0 goes by width and
  // locks the height, rule 1 the reverse, and rules 2 and 3 need both. Without it the fit list
  // itself is greyed and both sides stay open.
  const auto aspect = [&](UINT check, UINT fit, UINT width, UINT widthSpin, UINT height,
                          UINT heightSpin) {
    auto* combo = dynamic_cast<ui::ComboBox*>(GetDlgItem(fit));
    const bool keep = IsDlgButtonChecked(check) != 0;
    EnableDlgItem(fit, keep);
    if (!keep || !combo) return;
    if (combo->GetCurSel() == 0) {
      EnableDlgItem(height, false);
      if (heightSpin) EnableDlgItem(heightSpin, false);
    } else if (combo->GetCurSel() == 1) {
      EnableDlgItem(width, false);
      if (widthSpin) EnableDlgItem(widthSpin, false);
    }
  };
  aspect(kKeepAspectCheck, kFitCombo, kWidthEdit, kWidthSpin, kHeightEdit, kHeightSpin);
  aspect(kKeepAspectActualCheck, kFitActualCombo, kActualWidthEdit, kActualWidthSpin,
         kActualHeightEdit, kActualHeightSpin);
}

void CBatchResizeDialog::OnModeOrAspect() {
  ApplyLayout();
}

void CBatchResizeDialog::StepActual(UINT edit, ui::NotifyHeader& header, LRESULT& result) {
  // Each click adds or takes 0.01 (nothing is taken from 0); the spin's own place stays.
  result = 1;
  // Only the sign counts, so an accelerated spin still moves by one hundredth. From 6 a click up
  // gives round(600 + 1) / 100 = 6.01; 1.239 is brought to whole hundredths on the way and becomes
  // 1.25.
  const int delta = static_cast<const ui::NMUPDOWN&>(header).iDelta;
  double value = 0;
  if (!ui::ParseReal(GetDlgItemText(edit), value)) value = 0;
  if (delta < 0 && value == 0) return;
  // In whole hundredths, as the unit change shows them.
  value = std::max(0.0, std::round(value * 100 + (delta > 0 ? 1 : -1)) / 100);
  SetDlgItemText(edit, ui::FormatReal(value));
}

void CBatchResizeDialog::OnUnitChanged() {
  auto* combo = dynamic_cast<ui::ComboBox*>(GetDlgItem(kUnitCombo));
  if (!combo) return;
  const int to = combo->GetCurSel();
  // No selection, or the same unit picked again, must leave the text as typed instead of rounding
  // it.
  if (to < 0 || to == unit_) return;
  // Factors from the old unit (row) to the new one (column).
  static constexpr double kFactor[3][3] = {
      {1.0, 2.54, 25.4}, {0.3937008, 1.0, 10.0}, {0.03937008, 0.1, 1.0}};
  // For example, 6 inches to centimetres takes row 0, column 1: 6 * 2.54 = 15.24.
  const double f = kFactor[unit_][to];
  for (UINT id : {kActualWidthEdit, kActualHeightEdit}) {
    double value = 0;
    ui::ParseReal(GetDlgItemText(id), value);
    // Rounds to the nearest hundredth: 15.24 becomes 1524.5, is cut to 1524 and shown as 15.24.
    value = std::trunc(value * f * 100 + 0.5) * 0.01;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    std::string text = buffer;
    // Drops trailing zeros, and the point if nothing follows it: 152.40 becomes 152.4 and 10.00
    // becomes 10. Stopping at the point keeps the zero of the 10.
    while (text.find('.') != std::string::npos && (text.back() == '0' || text.back() == '.')) {
      const bool dot = text.back() == '.';
      text.pop_back();
      if (dot) break;
    }
    SetDlgItemText(id, text);
  }
  // Set last, since the factor above needs the old unit; the next change then converts from this
  // one.
  unit_ = to;
}

LRESULT CBatchResizeDialog::OnWizardNext() {
  // Saves the controls into the tool before the checks, which read the tool's values. Returning -1
  // keeps the wizard on this page, 0 lets it go on.
  if (!UpdateData(true)) return -1;
  const auto refuse = [this](UINT text) {
    ui::MessageBox(this, text, kStringErrorCaption, ui::MB_OK | ui::MB_ICONWARNING);
    return LRESULT(-1);
  };
  // Only the numbers of the chosen mode are checked.
  switch (tool_.Operation) {
    case 0:
      if (tool_.Percent < 1 || tool_.Percent > 5000) return refuse(kStringBadPercent);
      break;
    case 1:
      if (tool_.PixelWidth < 1 || tool_.PixelWidth > 20000 || tool_.PixelHeight < 1 ||
          tool_.PixelHeight > 20000)
        return refuse(kStringBadPixels);
      break;
    default:
      // Written as a negated test so that a NaN, which fails every comparison, is refused as well.
      if (!(tool_.ActualWidth >= 1 && tool_.ActualWidth <= 20000 && tool_.ActualHeight >= 1 &&
            tool_.ActualHeight <= 20000))
        return refuse(kStringBadPixels);
      break;
  }
  return 0;
}

LRESULT CBatchResizeDialog::OnLinkClicked(WPARAM, LPARAM) {
  OnHelp();
  return 0;
}

void CBatchResizeDialog::OnOptions() {
  // The dialog works on the same tool as this page, so its outcome need not be passed on here.
  // Numbers typed on the page but not yet saved stay in their controls.
  CBatchResizeOptionsDialog dialog(tool_, this);
  dialog.DoModal();
}

// ---------------------------------------------------------------- options dialog

CBatchResizeOptionsDialog::CBatchResizeOptionsDialog(BatchToolResize& tool, QWidget* parent)
    : COutputOptionsDialog(OutputOptionsTemplate(kTemplateId, "調整大小選項", true), tool, parent,
                           kResizeFolderHistory, kOptionsHelpContext, kResizeEncoderParams) {
  SetControlHelp({{kReplaceRadio, 3551},
                  {kBesideRadio, 3552},
                  {kFolderRadio, 3553},
                  {kOverwriteCombo, 3554},
                  {kKeepTimeCheck, 3555},
                  {kAutoCloseCheck, 3556},
                  {kSaveCheck, 3557}});
}

// ---------------------------------------------------------------- progress page

CBatchResizeProgressDialog::CBatchResizeProgressDialog(BatchToolResize& tool)
    : CBatchProgressPage(kTemplateId, tool, CResizePropertySheet::kHelpContext,
                         {kAllBar, kCurrentBar, kCountLabel, kFileEdit}, kStringStart),
      tool_(tool) {
  SetHeader(kStringProgressTitle, kStringProgressSubTitle);
}

void CBatchResizeProgressDialog::StartRun() {
  // Has to come before Start: the workers use the paths that are taken here on the user-interface
  // thread.
  tool_.PrepareRun();
  BatchProgress::RunPlan plan;
  // The task holds this page and, through it, the tool, so both must outlive the run.
  plan.task = [this](int index, BatchRun& run) { tool_.ResizeFile(index, &run); };
  // Read when the run asks, not copied now.
  plan.autoClose = [this] { return tool_.AutoClose != 0; };
  progress_.Start(std::move(plan));
}

// ---------------------------------------------------------------- finish page

CBatchResizeFinishDialog::CBatchResizeFinishDialog(BatchToolResize& tool)
    : CBatchFinishPage(kTemplateId, tool, CResizePropertySheet::kHelpContext) {
  SetHeader(kStringFinishTitle, kStringFinishSubTitle);
  SetHideHeader(true);
}

// ---------------------------------------------------------------- the tool's wizard

bool BatchToolResize::RunWizard(const std::string& keyPath, const std::string& defaultFolder,
                                const CDirRefTable* items, QWidget* owner) {
  SetItems(items);
  // Comes before the pages are shown, because they fill their controls from the tool. It also
  // replaces whatever an earlier, cancelled wizard left in the object.
  ReadSettings(keyPath, defaultFolder);
  CResizePropertySheet sheet(kCaption, owner);
  CBatchResizeDialog settings(*this);
  CBatchResizeProgressDialog progress(*this);
  CBatchResizeFinishDialog finish(*this);
  // The callback stops the run before the pending scans are started. The workers' task points at
  // the progress page, a local of this function, so no run may go on past its end.
  const bool finished = ShowWizard(sheet, g_running, {&settings, &progress, &finish}, [&] {
    progress.StopRun();
    StartPendingScans();
  });
  // After a cancel, or with SaveSettings off, the stored values stay as they were.
  if (finished && SaveSettings) WriteSettings();
  return finished;
}

}  // namespace batch
