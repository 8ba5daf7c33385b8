/*
 * Runs the page where the user picks a printer and how to print on it. Filling the list ends in
 * SelectPrinter, which hands the choice to the owning print dialog and then shows its state.
 * Resolution, filter, gamma and EXIF are not kept here: handlers write them straight into the
 * owner's full-page or contact-sheet format, whichever the layout uses, and Refresh reads them
 * back. While quiet_ is above zero the page is writing its own controls, and the handlers that
 * would take this for user input return. Nothing is refreshed before OnInitDialog sets
 * initialised_.
 */
#include "print/printer_settings_dlg.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cstdio>

#include "foundation/util/format_helpers.h"
#include "platform/printers.h"
#include "print/add_printer.h"
#include "print/print_dlg.h"
#include "print/printer_metrics.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/controls/spin.h"
#include "ui/message_box.h"

namespace print {
namespace {

constexpr UINT kStringReady = 13303;
constexpr UINT kStringBusy = 13304;
constexpr UINT kStringOffline = 13305;
constexpr UINT kStringNotAvailable = 13306;
constexpr UINT kStringError = 13307;
constexpr UINT kStringUnknown = 13308;
constexpr UINT kStringPrinterFailed = 13357;
constexpr UINT kStringAddPrinter = 13400;
constexpr UINT kStringNoPrinterSettings = 13401;
constexpr UINT kStringBadRange = 13353;
constexpr UINT kStringPrintError = 13354;
constexpr UINT kStringFirstResolution = 13377;
constexpr UINT kStringFirstFilter = 13383;
// The position in this table is the position in the resolution list, and the list's strings have
// consecutive ids from kStringFirstResolution, so table and strings must keep the same order. The
// 0 entry switches the filter list off.
constexpr int kResolutions[] = {0, 75, 150, 200, 300, 600};
constexpr int kFirstFilter = -1, kFilters = 8;
constexpr int kMaxCopies = 999;
constexpr const char* kPdfName = "PDF";

std::string TwoDecimals(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// A whole number typed in an edit, 0 when it is none.
int TypedNumber(const std::string& text) {
  // Nine digits at most keep std::stoi inside an int: 999999999 fits, while a ten-digit number
  // could overflow and throw. A sign, a blank or a decimal point also gives 0, which GetPageRange
  // then rejects.
  if (text.empty() || text.size() > 9 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return std::stoi(text);
}

}  // namespace

CPrinterSettingsDlg::CPrinterSettingsDlg(CPrintDlg& owner) : CPrintChildPage(Template(), owner) {}

ui::DialogTemplate CPrinterSettingsDlg::Template() {
  using namespace ui::tpl;
  return ui::tpl::Template(IDD_PRINTER_SETTINGS)
      .Child()
      .Row(Label("印表機:"))
      .Row(DropList(IDC_PRINTER_LIST).Stretch())
      .Row(Label("狀態:"), Label("", IDC_PRINTER_STATUS).Stretch())
      .Row(Label("類型:"), Label("", IDC_PRINTER_TYPE).Stretch())
      .Row(Label("紙張:"), Label("", IDC_PRINTER_PAPER).Stretch())
      .Row(Push(IDC_PRINTER_ADD, resources::LoadString(kStringAddPrinter)), Stretch(),
           Push(IDC_PRINTER_PROPERTIES, "內容(&P)..."))
      .Row(Label("份數(&C):"), Edit(IDC_PRINTER_COPIES).Chars(5),
           Spin(IDC_PRINTER_COPIES_SPIN).Buddy(IDC_PRINTER_COPIES))
      .Row(Group("列印範圍")
               .Row(Radio(IDC_PRINTER_ALL_PAGES, "全部(&A)").Group())
               .Row(Radio(IDC_PRINTER_PAGE_RANGE, "頁數(&G)"), Edit(IDC_PRINTER_FROM).Chars(4),
                    Label("到"), Edit(IDC_PRINTER_TO).Chars(4)))
      .Row(Label("解析度:"), DropList(IDC_PRINTER_RESOLUTION))
      .Row(Label("重新取樣:"), DropList(IDC_PRINTER_FILTER))
      .Row(Check(IDC_PRINTER_GAMMA, "伽瑪修正(&M)"), Label("伽瑪:", IDC_PRINTER_GAMMA_LABEL),
           Edit(IDC_PRINTER_GAMMA_VALUE).Chars(5),
           Spin(IDC_PRINTER_GAMMA_SPIN).Buddy(IDC_PRINTER_GAMMA_VALUE))
      .Row(Check(IDC_PRINTER_EXIF, "使用 EXIF 列印資訊(&E)"))
      .Row(Push(IDC_PRINTER_COLOR, "色彩管理(&O)..."))
      .Row(Stretch());
}

const ui::MessageMap& CPrinterSettingsDlg::GetMessageMap() const {
  using D = CPrinterSettingsDlg;
  // Built once and shared by all instances, so it may hold only ids and member pointers, no state
  // of one dialog.
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Notify(IDC_PRINTER_LIST, ui::CBN_SELCHANGE, &D::OnPrinterChanged)
                              .Notify(IDC_PRINTER_PROPERTIES, ui::BN_CLICKED, &D::OnProperties)
                              .Notify(IDC_PRINTER_COPIES, ui::EN_CHANGE, &D::OnCopies)
                              .Notify(IDC_PRINTER_ALL_PAGES, ui::BN_CLICKED, &D::OnRangeRadio)
                              .Notify(IDC_PRINTER_PAGE_RANGE, ui::BN_CLICKED, &D::OnRangeRadio)
                              .Notify(IDC_PRINTER_GAMMA, ui::BN_CLICKED, &D::OnGammaCheck)
                              .Notify(IDC_PRINTER_GAMMA_VALUE, ui::EN_CHANGE, &D::OnGammaValue)
                              .Notify(IDC_PRINTER_RESOLUTION, ui::CBN_SELCHANGE, &D::OnResolution)
                              .Notify(IDC_PRINTER_FILTER, ui::CBN_SELCHANGE, &D::OnFilter)
                              .Notify(IDC_PRINTER_EXIF, ui::BN_CLICKED, &D::OnExif)
                              .Notify(IDC_PRINTER_COLOR, ui::BN_CLICKED, &D::OnColor)
                              .Notify(IDC_PRINTER_ADD, ui::BN_CLICKED, &D::OnAddPrinter)
                              .Notify(IDC_PRINTER_COPIES_SPIN, ui::UDN_DELTAPOS, &D::OnSpin)
                              .Notify(IDC_PRINTER_GAMMA_SPIN, ui::UDN_DELTAPOS, &D::OnSpin);
  return map;
}

bool CPrinterSettingsDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  // Pictures handed over in memory get no gamma or EXIF controls; the handlers of those controls
  // test inMemory again before they touch a format.
  if (Owner().Request().inMemory)
    for (UINT id : {IDC_PRINTER_GAMMA, IDC_PRINTER_GAMMA_LABEL, IDC_PRINTER_GAMMA_VALUE,
                    IDC_PRINTER_GAMMA_SPIN, IDC_PRINTER_EXIF})
      ShowDlgItem(id, false);
  auto* resolution = GetDlgItem<ui::ComboBox>(IDC_PRINTER_RESOLUTION);
  for (std::size_t i = 0; i < std::size(kResolutions); ++i)
    resolution->AddString(resources::LoadString(kStringFirstResolution + UINT(i)));
  auto* filter = GetDlgItem<ui::ComboBox>(IDC_PRINTER_FILTER);
  for (int i = 0; i < kFilters; ++i)
    filter->AddString(resources::LoadString(kStringFirstFilter + UINT(i)));
  ShowDlgItem(IDC_PRINTER_COLOR, Owner().Request().showColorButton);
  CheckRadioButton(IDC_PRINTER_ALL_PAGES, IDC_PRINTER_PAGE_RANGE, IDC_PRINTER_ALL_PAGES);
  EnableDlgItem(IDC_PRINTER_FROM, false);
  EnableDlgItem(IDC_PRINTER_TO, false);
  // Has to be set before the next calls: SetPageRange and Refresh both return at once without it.
  initialised_ = true;
  // Forced, because "all pages" has just been checked and an unforced call would leave the edits
  // empty.
  SetPageRange(1, Owner().PageCount(), true);
  // With no printer at all the desktop's printer settings come first, as when the user asks
  // for them; where they are not installed the PDF file quietly stands in.
  if (Owner().IsInteractive() && AddPrinterInstalled() && platform::ListPrinters().empty())
    AddPrinter();
  else
    FillPrinters();
  Refresh();
  return true;
}

// Rebuilds the list from the system's printers and picks one: the printer used last if it is still
// there, else the system's default, else the first entry. With three printers, the last used one
// gone and the third the default, chosen stays -1, byDefault becomes 2 and entry 2 is selected.
void CPrinterSettingsDlg::FillPrinters() {
  // A counter, not a flag, so that quiet sections can nest.
  ++quiet_;
  auto* list = GetDlgItem<ui::ComboBox>(IDC_PRINTER_LIST);
  list->ResetContent();
  printers_.clear();
  std::string fallback;
  for (const platform::PrinterInfo& printer : platform::ListPrinters()) {
    printers_.push_back(printer.name);
    if (printer.isDefault) fallback = printer.name;
  }
  systemPrinters_ = !printers_.empty();
  // Without a system printer the pages can still go to a PDF file.
  if (!systemPrinters_) printers_.push_back(kPdfName);
  ShowDlgItem(IDC_PRINTER_ADD, !systemPrinters_);
  for (const std::string& name : printers_) list->AddString(name);
  const std::string last = Owner().FullPage().LastPrinter;
  int chosen = -1, byDefault = 0;
  for (std::size_t i = 0; i < printers_.size(); ++i) {
    // The last printer's name is matched without regard to case, the default's exactly, since that
    // one comes from the same listing.
    if (QString::fromStdString(printers_[i])
            .compare(QString::fromStdString(last), Qt::CaseInsensitive) == 0)
      chosen = static_cast<int>(i);
    if (printers_[i] == fallback) byDefault = static_cast<int>(i);
  }
  --quiet_;
  SelectPrinter(chosen >= 0 ? chosen : byDefault);
}

// Returns whether the printer settings could be started, not whether a printer was added. The list
// is filled either way, so OnInitDialog can call this in place of FillPrinters.
bool CPrinterSettingsDlg::AddPrinter() {
  const bool ran = RunAddPrinter();
  FillPrinters();
  // Relies on FillPrinters having just renewed systemPrinters_: the settings ran, yet the system
  // still has no printer.
  if (ran && !systemPrinters_)
    ui::MessageBox(&Owner(), resources::LoadString(kStringPrinterFailed),
                   Owner().AppTitle() + " - " + resources::LoadString(kStringPrintError),
                   ui::MB_OK | ui::MB_ICONINFORMATION);
  return ran;
}

void CPrinterSettingsDlg::OnAddPrinter() {
  // Only the failure to start is told here; AddPrinter itself reports settings that ran without
  // bringing a printer.
  if (!AddPrinter())
    ui::MessageBox(&Owner(), resources::LoadString(kStringNoPrinterSettings),
                   Owner().AppTitle() + " - " + resources::LoadString(kStringPrintError),
                   ui::MB_OK | ui::MB_ICONINFORMATION);
}

void CPrinterSettingsDlg::SelectPrinter(int index) {
  // An index outside the list, such as the -1 of an empty selection, keeps the printer chosen
  // before.
  if (index < 0 || index >= static_cast<int>(printers_.size())) return;
  selected_ = index;
  ++quiet_;
  GetDlgItem<ui::ComboBox>(IDC_PRINTER_LIST)->SetCurSel(index);
  --quiet_;
  // Stored settings are taken over only when they were made for this very printer; another printer
  // starts from the defaults, as its paper and resolution may differ.
  PrinterSettings settings;
  const FullPageFormat& f = Owner().FullPage();
  if (f.hasLastDevMode && f.LastDevMode.printerName == printers_[index]) settings = f.LastDevMode;
  settings.printerName = printers_[index];
  Owner().SetPrinter(settings, printers_[index]);
  ShowPrinterInfo();
}

std::string CPrinterSettingsDlg::GetSelectedPrinterName() const {
  return selected_ >= 0 ? printers_[static_cast<std::size_t>(selected_)] : std::string();
}

bool CPrinterSettingsDlg::IsSystemPrinterSelected() const {
  return systemPrinters_ && selected_ >= 0;
}

bool CPrinterSettingsDlg::IsPrinterReady() const {
  if (selected_ < 0) return false;
  if (!systemPrinters_) return true;
  // Read again now: the queue may have been stopped since the list was filled.
  const std::optional<platform::PrinterInfo> printer =
      platform::FindPrinter(GetSelectedPrinterName());
  // A printer that has left the system since the list was filled is not found and counts as not
  // ready.
  return printer && platform::IsReady(*printer);
}

// Looks in three places in turn: the page size in the stored settings, the default size of the
// selected printer, and A4 when Qt knows no printer of that name, as can happen with the PDF
// entry.
std::string CPrinterSettingsDlg::GetPaperName() const {
  const PrinterSettings& s = Owner().FullPage().LastDevMode;
  if (s.pageSizeId >= 0 && s.pageSizeId <= QPageSize::LastPageSize)
    return QPageSize(static_cast<QPageSize::PageSizeId>(s.pageSizeId)).name().toStdString();
  const QPrinterInfo info =
      QPrinterInfo::printerInfo(QString::fromStdString(GetSelectedPrinterName()));
  return info.isNull() ? QPageSize(QPageSize::A4).name().toStdString()
                       : info.defaultPageSize().name().toStdString();
}

void CPrinterSettingsDlg::ShowPrinterInfo() {
  std::optional<platform::PrinterInfo> printer;
  if (systemPrinters_) printer = platform::FindPrinter(GetSelectedPrinterName());
  UINT status = kStringReady;
  std::string type = kPdfName;
  if (systemPrinters_) {
    // Indexed by the value of platform::StatusOf, so the order has to follow that enumeration. A
    // printer that can no longer be found shows as unknown, with an empty type.
    static constexpr UINT kStatusText[] = {kStringReady,        kStringBusy,  kStringOffline,
                                           kStringNotAvailable, kStringError, kStringUnknown};
    status = printer ? kStatusText[static_cast<int>(platform::StatusOf(*printer))] : kStringUnknown;
    type = printer ? (printer->makeAndModel.empty() ? printer->info : printer->makeAndModel) : "";
  }
  SetDlgItemText(IDC_PRINTER_STATUS, resources::LoadString(status));
  SetDlgItemText(IDC_PRINTER_TYPE, type);
  SetDlgItemText(IDC_PRINTER_PAPER, GetPaperName());
  // The number comes from copies_ itself, so OnCopies must not take the write for typing.
  ++quiet_;
  SetDlgItemInt(IDC_PRINTER_COPIES, static_cast<UINT>(copies_));
  --quiet_;
}

// Loads the controls from the format behind the current layout. Layout to file is left out, as it
// uses neither of the two formats read here.
void CPrinterSettingsDlg::Refresh() {
  if (!initialised_ || Owner().GetLayout() == kLayoutToFile) return;
  const bool full = Owner().GetLayout() == kLayoutFullPage;
  const float gamma = full ? Owner().FullPage().gamma : Owner().ContactSheet().gamma;
  const BYTE useGamma = full ? Owner().FullPage().fGamma : Owner().ContactSheet().fGamma;
  const short dpi = full ? Owner().FullPage().netDPI : Owner().ContactSheet().netDPI;
  const LONG filter = full ? Owner().FullPage().nFilter : Owner().ContactSheet().nFilter;
  const LONG exif =
      full ? Owner().FullPage().bUseExifPrinting : Owner().ContactSheet().bUseExifPrinting;
  ++quiet_;
  SetDlgItemText(IDC_PRINTER_GAMMA_VALUE, TwoDecimals(gamma));
  CheckDlgButton(IDC_PRINTER_GAMMA, useGamma ? 1 : 0);
  // A stored 150 selects entry 2. A value that is not in the table, say 240, shows as entry 0, but
  // the format keeps its 240 until the user picks another entry.
  const int* at = std::find(std::begin(kResolutions), std::end(kResolutions), dpi);
  GetDlgItem<ui::ComboBox>(IDC_PRINTER_RESOLUTION)
      ->SetCurSel(at == std::end(kResolutions) ? 0
                                               : static_cast<int>(at - std::begin(kResolutions)));
  // Filters are stored from -1 and list entries count from 0: a stored 3 becomes entry 4. Values
  // outside -1 to 6 are held to the nearest end, so the selection stays within the list.
  GetDlgItem<ui::ComboBox>(IDC_PRINTER_FILTER)
      ->SetCurSel(std::clamp<int>(filter, kFirstFilter, kFirstFilter + kFilters - 1) -
                  kFirstFilter);
  EnableDlgItem(IDC_PRINTER_FILTER, dpi != 0);
  CheckDlgButton(IDC_PRINTER_EXIF, exif ? 1 : 0);
  --quiet_;
  // Reads the check box, so it has to follow the CheckDlgButton above.
  EnableGamma();
}

void CPrinterSettingsDlg::EnableGamma() {
  const bool on = IsDlgButtonChecked(IDC_PRINTER_GAMMA);
  for (UINT id : {IDC_PRINTER_GAMMA_LABEL, IDC_PRINTER_GAMMA_VALUE, IDC_PRINTER_GAMMA_SPIN})
    EnableDlgItem(id, on);
}

void CPrinterSettingsDlg::SetPageRange(int from, int to, bool force) {
  // Without force the edits change only while a page range is chosen; with "all pages" checked
  // they keep their numbers.
  if (!initialised_ || !(force || !IsDlgButtonChecked(IDC_PRINTER_ALL_PAGES))) return;
  from = std::max(from, 1);
  SetDlgItemInt(IDC_PRINTER_FROM, static_cast<UINT>(from));
  // The end is raised to the start if it lies before it: 5 and 2 are shown as 5 to 5, and 0 and 0
  // as 1 to 1.
  SetDlgItemInt(IDC_PRINTER_TO, static_cast<UINT>(std::max(to, from)));
}

// Returns pages counted from 1, both ends included. An invalid entry brings a message and
// corrected edits, and the empty range tells the caller not to print yet. With 10 pages, 8 to 20
// is refused, the edits then show 8 to 10 and the second one gets the focus.
PageRange CPrinterSettingsDlg::GetPageRange() {
  const int count = Owner().PageCount();
  if (IsDlgButtonChecked(IDC_PRINTER_ALL_PAGES)) return {1, count};
  const int from = TypedNumber(GetDlgItemText(IDC_PRINTER_FROM));
  const int to = TypedNumber(GetDlgItemText(IDC_PRINTER_TO));
  if (from > 0 && to >= from && to <= count) return {from, to};
  char text[256];
  // The resource string is the format here, so every translation of it must take exactly one int,
  // the page count.
  std::snprintf(text, sizeof text, resources::LoadString(kStringBadRange).c_str(), count);
  ui::MessageBox(&Owner(), text,
                 Owner().AppTitle() + " - " + resources::LoadString(kStringPrintError),
                 ui::MB_ICONWARNING);
  // The range shown is made valid, so a second Print does what the user now sees.
  const UINT wrong = from <= 0 || to < from ? IDC_PRINTER_FROM : IDC_PRINTER_TO;
  // With a page count of 0 the upper bound would fall below the lower one, which std::clamp does
  // not allow; the std::max here and below prevents that.
  const int validFrom = std::clamp(from, 1, std::max(count, 1));
  SetDlgItemInt(IDC_PRINTER_FROM, static_cast<UINT>(validFrom));
  SetDlgItemInt(IDC_PRINTER_TO,
                static_cast<UINT>(std::clamp(to, validFrom, std::max(count, validFrom))));
  if (auto* edit = GetDlgItem<ui::Edit>(wrong)) {
    edit->setFocus();
    edit->SetSel(0, -1);
  }
  return {};
}

void CPrinterSettingsDlg::OnPrinterChanged() {
  if (quiet_) return;
  SelectPrinter(GetDlgItem<ui::ComboBox>(IDC_PRINTER_LIST)->GetCurSel());
}

// Passes the settings through a temporary QPrinter, because the page setup dialog works on one.
// Only paper size and orientation are read back, and a cancelled dialog changes nothing.
void CPrinterSettingsDlg::OnProperties() {
  if (selected_ < 0) return;
  QPrinter printer(QPrinter::HighResolution);
  PrinterSettings settings = Owner().FullPage().LastDevMode;
  settings.printerName = GetSelectedPrinterName();
  settings.copies = copies_;
  ApplyPrinterSettings(settings, printer);
  QPageSetupDialog sheet(&printer, &Owner());
  if (sheet.exec() != QDialog::Accepted) return;
  settings.pageSizeId = static_cast<int>(printer.pageLayout().pageSize().id());
  settings.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
  Owner().SetPrinter(settings, settings.printerName);
  ShowPrinterInfo();
}

void CPrinterSettingsDlg::OnCopies() {
  if (quiet_) return;
  std::string text = GetDlgItemText(IDC_PRINTER_COPIES);
  const double typed = text.empty() ? 0 : foundation::ParseLocaleDouble(text);
  // Large numbers are cut to 1000 before the cast, since a double beyond int's range must not be
  // converted. 5000 thus becomes 1000, is still recognised as too large, and ends as 999.
  int value = typed >= kMaxCopies + 1 ? kMaxCopies + 1 : static_cast<int>(typed);
  // An emptied edit counts as 0 and is set back to 1 at once.
  if (value < 1 || value > kMaxCopies) {
    QApplication::beep();
    value = std::clamp(value, 1, kMaxCopies);
    ++quiet_;
    SetDlgItemInt(IDC_PRINTER_COPIES, static_cast<UINT>(value));
    --quiet_;
    // With the corrected number selected, the next digit typed replaces it instead of being added
    // to it.
    if (auto* edit = GetDlgItem<ui::Edit>(IDC_PRINTER_COPIES)) edit->SetSel(0, -1);
  }
  copies_ = value;
}

void CPrinterSettingsDlg::OnRangeRadio() {
  const bool range = IsDlgButtonChecked(IDC_PRINTER_PAGE_RANGE);
  EnableDlgItem(IDC_PRINTER_FROM, range);
  EnableDlgItem(IDC_PRINTER_TO, range);
}

void CPrinterSettingsDlg::OnGammaCheck() {
  if (Owner().Request().inMemory) return;
  const BYTE on = IsDlgButtonChecked(IDC_PRINTER_GAMMA) ? 1 : 0;
  // The check belongs to the current layout's format only; the other format keeps its own.
  if (Owner().GetLayout() == kLayoutFullPage)
    Owner().FullPage().fGamma = on;
  else
    Owner().ContactSheet().fGamma = on;
  EnableGamma();
  Owner().RedecodePreview();
}

// Holds gamma to 0.1 to 3 while the user types and decodes the preview again when the value really
// changed. Text that is empty or no number becomes 0.10, and 5 becomes 3.00.
void CPrinterSettingsDlg::OnGammaValue() {
  if (quiet_ || Owner().Request().inMemory) return;
  std::string text = GetDlgItemText(IDC_PRINTER_GAMMA_VALUE);
  const bool invalid = text.empty() || Owner().HasInvalidNumberChars(text);
  double value = invalid ? 0.1 : foundation::ParseLocaleDouble(text);
  // A plain 0 is left standing in the edit, as it may be the beginning of 0.5; the format gets 0.1
  // meanwhile.
  if (invalid || (value > 0 && value < 0.1) || value > 3) {
    value = std::clamp(value, 0.1, 3.0);
    ++quiet_;
    SetDlgItemText(IDC_PRINTER_GAMMA_VALUE, TwoDecimals(value));
    --quiet_;
    if (auto* edit = GetDlgItem<ui::Edit>(IDC_PRINTER_GAMMA_VALUE)) edit->SetSel(0, -1);
  }
  if (value <= 0) value = 0.1;
  float& gamma = Owner().GetLayout() == kLayoutFullPage ? Owner().FullPage().gamma
                                                        : Owner().ContactSheet().gamma;
  // Compared as float, the type the format stores: 0.1 as a double differs from 0.1 as a float, so
  // a comparison in double would decode the preview again for an unchanged value.
  if (static_cast<float>(value) == gamma) return;
  gamma = static_cast<float>(value);
  Owner().RedecodePreview();
}

void CPrinterSettingsDlg::OnResolution() {
  if (quiet_) return;
  const int chosen = GetDlgItem<ui::ComboBox>(IDC_PRINTER_RESOLUTION)->GetCurSel();
  if (chosen < 0 || chosen >= static_cast<int>(std::size(kResolutions))) return;
  short& dpi = Owner().GetLayout() == kLayoutFullPage ? Owner().FullPage().netDPI
                                                      : Owner().ContactSheet().netDPI;
  dpi = static_cast<short>(kResolutions[chosen]);
  // Follows the same rule as Refresh: with resolution 0 there is no filter to choose.
  EnableDlgItem(IDC_PRINTER_FILTER, dpi != 0);
}

void CPrinterSettingsDlg::OnFilter() {
  if (quiet_) return;
  const int chosen = GetDlgItem<ui::ComboBox>(IDC_PRINTER_FILTER)->GetCurSel();
  if (chosen < 0 || chosen >= kFilters) return;
  LONG& filter = Owner().GetLayout() == kLayoutFullPage ? Owner().FullPage().nFilter
                                                        : Owner().ContactSheet().nFilter;
  // Undoes the shift made in Refresh: entry 0 stores -1 and entry 7 stores 6.
  filter = chosen + kFirstFilter;
}

void CPrinterSettingsDlg::OnExif() {
  if (quiet_ || Owner().Request().inMemory) return;
  LONG& exif = Owner().GetLayout() == kLayoutFullPage ? Owner().FullPage().bUseExifPrinting
                                                      : Owner().ContactSheet().bUseExifPrinting;
  exif = IsDlgButtonChecked(IDC_PRINTER_EXIF) ? 1 : 0;
}

void CPrinterSettingsDlg::OnColor() {
  Owner().ShowColorSettings();
  Owner().update();
}

// Steps copies by 1 and gamma by 0.1 per unit of iDelta. The new text is written without raising
// quiet_, because its change notice is what makes OnCopies or OnGammaValue store the number.
void CPrinterSettingsDlg::OnSpin(ui::NotifyHeader& header, LRESULT& result) {
  // The cast holds because the message map sends only UDN_DELTAPOS here, whose header is the start
  // of an NMUPDOWN.
  const auto& step = static_cast<const ui::NMUPDOWN&>(header);
  result = 1;  // the page writes the text itself
  if (header.idFrom == IDC_PRINTER_COPIES_SPIN) {
    SetDlgItemInt(IDC_PRINTER_COPIES,
                  static_cast<UINT>(std::clamp(copies_ + step.iDelta, 1, kMaxCopies)));
    return;
  }
  std::string text = GetDlgItemText(IDC_PRINTER_GAMMA_VALUE);
  // Steps from the text shown: 1.00 with iDelta -1 gives 0.90, and 2.95 with +1 stops at 3.00.
  const double value =
      std::clamp(foundation::ParseLocaleDouble(text) + 0.1 * step.iDelta, 0.1, 3.0);
  SetDlgItemText(IDC_PRINTER_GAMMA_VALUE, TwoDecimals(value));
}

}  // namespace print
