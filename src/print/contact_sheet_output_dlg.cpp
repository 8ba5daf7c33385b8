/*
 * Collects what is needed to write a contact sheet to image files: page size, margins, image
 * format with its encoder options, output name and the name of an optional HTML map. Sizes,
 * margins, format and the map flag go straight into the owner's ContactSheetFormat; the two paths
 * and the encoder options stay in the page's own members. Number edits work in two stages: a
 * change stores a valid number at once, and leaving the edit puts the stored one back if the text
 * is not valid. While quiet_ is raised, the handlers ignore changes the page makes itself.
 * COverwriteWarning is a separate modal question.
 */
#include "print/contact_sheet_output_dlg.h"

#include <QApplication>
#include <QString>
#include <cstring>
#include <string>

#include "foundation/util/path_helpers.h"
#include "foundation/util/window_helpers.h"
#include "plugins/image/encoder_options.h"
#include "plugins/image/image.h"
#include "plugins/plugin.h"
#include "plugins/plugin_abi.h"
#include "plugins/plugin_manager.h"
#include "print/print_dlg.h"
#include "print/print_format_store.h"
#include "resources/strings.h"
#include "ui/common_dialogs.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/controls/spin.h"

namespace print {
namespace {

constexpr UINT kStringBaseName = 13365;
constexpr UINT kStringMapName = 13366;
// Inclusive bounds in pixels for width and height alike. ValidSize and OnSpin both test against
// them, so typed and stepped values obey the same range.
constexpr int kMinSide = 1, kMaxSide = 3000;
constexpr int kHistoryBytes = 1024;
// The letters are packed with the first in the lowest byte: 0x42 is B, 0x4D is M, 0x50 is P.
constexpr uint32_t kPreferredFormat = 0x00504D42;  // "BMP"

// The plug-in's texts are arrays of fixed size, and one that fills its array has no terminating
// zero. strnlen stops at the array's end, where a plain conversion from char* would read on.
std::string EntryText(const char* text, std::size_t size) {
  return std::string(text, strnlen(text, size));
}

// The enabled encoders' formats in plug-in and entry order: id, flags, the list's text and
// the default extension.
struct EncoderFormat {
  uint32_t id = 0;
  uint32_t flags = 0;
  std::string text, extension;
};

// Gathers the list anew on each call, so it follows the plug-ins enabled at that moment. Without a
// plug-in manager it is empty, and the format list then has no rows.
std::vector<EncoderFormat> EncoderFormats() {
  std::vector<EncoderFormat> out;
  plugins::PlugInManager* manager = plugins::Image::GetPlugInManager();
  if (!manager) return out;
  plugins::PlugInTable encoders;
  manager->GetEncoderPlugIns(encoders);
  for (plugins::PlugIn* plugIn : encoders) {
    // Empty slots and disabled plug-ins are passed over, as are those that give no information
    // below.
    if (!plugIn || !(plugIn->flags & plugins::PlugIn::kEnabled)) continue;
    const auto info = plugIn->Info();
    if (!info) continue;
    for (std::size_t i = 0; i < info->EntryCount(); ++i) {
      const IEP_FormatInfoS& entry = info->Encoder(i);
      EncoderFormat f;
      f.id = entry.formatId;
      f.flags = entry.formatFlags;
      f.extension = EntryText(entry.defaultExtension, sizeof entry.defaultExtension);
      f.text = EntryText(entry.shortName, sizeof entry.shortName) + " - " +
               EntryText(entry.description, sizeof entry.description);
      out.push_back(std::move(f));
    }
  }
  return out;
}

// Goes through QString so that letters outside ASCII change case too; the text is taken as UTF-8
// both ways.
std::string Lower(const std::string& text) {
  return QString::fromStdString(text).toLower().toStdString();
}
std::string Upper(const std::string& text) {
  return QString::fromStdString(text).toUpper().toStdString();
}

// A whole number typed in an edit; false for anything else.
bool TypedInt(const std::string& text, int& value) {
  // Nine digits at most means 999999999 at most, which fits an int, so std::stoi below cannot
  // throw for overflow. Signs and blanks fail the digit test, so a negative number is never
  // accepted. On failure the caller's value is left untouched.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  value = std::stoi(text);
  return true;
}

}  // namespace

CContactSheetOutputDlg::CContactSheetOutputDlg(CPrintDlg& owner)
    : CPrintChildPage(Template(), owner) {}

// Static because the constructor needs the result for its base class, before this object exists.
ui::DialogTemplate CContactSheetOutputDlg::Template() {
  using namespace ui::tpl;
  return ui::tpl::Template(IDD_CONTACT_SHEET_OUTPUT)
      .Child()
      .Row(Group("輸出大小 (像素)")
               .Row(Label("寬度(&W):"), Stretch(), Edit(IDC_OUTPUT_WIDTH).Chars(6),
                    Spin(IDC_OUTPUT_WIDTH_SPIN).Buddy(IDC_OUTPUT_WIDTH))
               .Row(Label("高度(&H):"), Stretch(), Edit(IDC_OUTPUT_HEIGHT).Chars(6),
                    Spin(IDC_OUTPUT_HEIGHT_SPIN).Buddy(IDC_OUTPUT_HEIGHT)))
      .Row(Group("邊界 (像素)")
               .Row(Label("垂直(&V):"), Stretch(), Edit(IDC_OUTPUT_MARGIN_V).Chars(6),
                    Spin(IDC_OUTPUT_MARGIN_V_SPIN).Buddy(IDC_OUTPUT_MARGIN_V))
               .Row(Label("水平(&O):"), Stretch(), Edit(IDC_OUTPUT_MARGIN_H).Chars(6),
                    Spin(IDC_OUTPUT_MARGIN_H_SPIN).Buddy(IDC_OUTPUT_MARGIN_H)))
      .Row(Label("格式(&F):"))
      .Row(DropList(IDC_OUTPUT_FORMAT).Stretch(), Push(IDC_OUTPUT_SETTINGS, "設定(&S)..."))
      .Row(Label("輸出檔案(&N):"))
      .Row(DropDown(IDC_OUTPUT_PATH).Stretch(), Push(IDC_OUTPUT_BROWSE, "..."))
      .Row(Check(IDC_OUTPUT_IMAGE_MAP, "建立 HTML 影像對應(&M)"))
      .Row(DropDown(IDC_OUTPUT_MAP_PATH).Stretch(), Push(IDC_OUTPUT_MAP_BROWSE, "..."))
      .Row(Stretch());
}

const ui::MessageMap& CContactSheetOutputDlg::GetMessageMap() const {
  using D = CContactSheetOutputDlg;
  // Width, height and margins are bound twice: EN_CHANGE takes over a valid number silently,
  // EN_KILLFOCUS complains about an invalid one. That way a half-typed number is not interrupted.
  // The two path boxes send typing, choosing and leaving to the same handler, which simply reads
  // both texts again.
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Notify(IDC_OUTPUT_FORMAT, ui::CBN_SELCHANGE, &D::OnFormatChanged)
                              .Notify(IDC_OUTPUT_SETTINGS, ui::BN_CLICKED, &D::OnSettings)
                              .Notify(IDC_OUTPUT_WIDTH, ui::EN_CHANGE, &D::OnWidth)
                              .Notify(IDC_OUTPUT_HEIGHT, ui::EN_CHANGE, &D::OnHeight)
                              .Notify(IDC_OUTPUT_WIDTH, ui::EN_KILLFOCUS, &D::OnWidthDone)
                              .Notify(IDC_OUTPUT_HEIGHT, ui::EN_KILLFOCUS, &D::OnHeightDone)
                              .Notify(IDC_OUTPUT_MARGIN_V, ui::EN_CHANGE, &D::OnMarginV)
                              .Notify(IDC_OUTPUT_MARGIN_H, ui::EN_CHANGE, &D::OnMarginH)
                              .Notify(IDC_OUTPUT_MARGIN_V, ui::EN_KILLFOCUS, &D::OnMarginVDone)
                              .Notify(IDC_OUTPUT_MARGIN_H, ui::EN_KILLFOCUS, &D::OnMarginHDone)
                              .Notify(IDC_OUTPUT_WIDTH_SPIN, ui::UDN_DELTAPOS, &D::OnSpin)
                              .Notify(IDC_OUTPUT_HEIGHT_SPIN, ui::UDN_DELTAPOS, &D::OnSpin)
                              .Notify(IDC_OUTPUT_MARGIN_V_SPIN, ui::UDN_DELTAPOS, &D::OnSpin)
                              .Notify(IDC_OUTPUT_MARGIN_H_SPIN, ui::UDN_DELTAPOS, &D::OnSpin)
                              .Notify(IDC_OUTPUT_PATH, ui::CBN_EDITCHANGE, &D::OnPathChanged)
                              .Notify(IDC_OUTPUT_PATH, ui::CBN_SELCHANGE, &D::OnPathChanged)
                              .Notify(IDC_OUTPUT_PATH, ui::CBN_KILLFOCUS, &D::OnPathChanged)
                              .Notify(IDC_OUTPUT_MAP_PATH, ui::CBN_EDITCHANGE, &D::OnPathChanged)
                              .Notify(IDC_OUTPUT_MAP_PATH, ui::CBN_SELCHANGE, &D::OnPathChanged)
                              .Notify(IDC_OUTPUT_MAP_PATH, ui::CBN_KILLFOCUS, &D::OnPathChanged)
                              .Notify(IDC_OUTPUT_IMAGE_MAP, ui::BN_CLICKED, &D::OnImageMap)
                              .Notify(IDC_OUTPUT_BROWSE, ui::BN_CLICKED, &D::OnBrowseOutput)
                              .Notify(IDC_OUTPUT_MAP_BROWSE, ui::BN_CLICKED, &D::OnBrowseMap);
  return map;
}

bool CContactSheetOutputDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  // Must come before Refresh, which returns at once while this is false. It also keeps the size
  // and margin handlers from acting on changes raised while the controls are being created.
  initialised_ = true;
  Refresh();
  return true;
}

// Used for loading in FillHistory and for saving in SaveHistories; both must agree or the saved
// names would not come back.
std::string CContactSheetOutputDlg::HistoryKey() const {
  return Owner().Request().optionsKey + kOutputContactSheetKey;
}

// OnSettings saves under this key and EncoderOptions loads from it, so remembered options are
// found again the next time.
std::string CContactSheetOutputDlg::EncoderOptionsKey() const {
  return Owner().Request().optionsKey + "CS";
}

void CContactSheetOutputDlg::FillFormats() {
  auto* combo = GetDlgItem<ui::ComboBox>(IDC_OUTPUT_FORMAT);
  combo->ResetContent();
  // Stays -1 when the record's format is not among the enabled encoders; the list then shows no
  // selection and OnFormatChanged switches the settings button off. If several encoders offer the
  // format, the first one is selected.
  int chosen = -1;
  for (const EncoderFormat& f : EncoderFormats()) {
    const int row = combo->AddString(f.text);
    combo->SetItemData(row, f.id);
    if (f.id == Owner().ContactSheet().dwFormatID && chosen < 0) chosen = row;
  }
  combo->SetCurSel(chosen);
}

// Fills one path box from its saved history and copies the resulting text to path. When there is
// no history, missing is set and path is left alone. This method never sets missing to false, so
// the caller has to do that before each call.
void CContactSheetOutputDlg::FillHistory(UINT comboId, const char* value, const std::string& last,
                                         std::string& path, bool& missing) {
  auto* combo = GetDlgItem<ui::ComboBox>(comboId);
  combo->ResetContent();
  if (!foundation::LoadComboHistory(combo, HistoryKey(), value)) {
    missing = true;
    return;
  }
  // Without a last used name the first history entry is selected, or nothing if the list is empty.
  // Otherwise the last name is searched from the top of the list.
  const int at = last.empty() ? (combo->GetCount() > 0 ? 0 : -1) : combo->FindString(-1, last);
  combo->SetCurSel(at);
  path = combo->GetWindowText();
}

void CContactSheetOutputDlg::Refresh() {
  if (!initialised_) return;
  // Holds off the change handlers while the controls are filled; they would otherwise take
  // half-filled controls for the user's input.
  ++quiet_;
  ContactSheetFormat& f = Owner().ContactSheet();
  Owner().SetOutputPage();
  SetDlgItemInt(IDC_OUTPUT_WIDTH, f.siOutputPage.cx);
  SetDlgItemInt(IDC_OUTPUT_HEIGHT, f.siOutputPage.cy);
  SetDlgItemInt(IDC_OUTPUT_MARGIN_V, static_cast<int>(f.MarginTop));
  SetDlgItemInt(IDC_OUTPUT_MARGIN_H, static_cast<int>(f.MarginLeft));
  FillFormats();
  bool missing = false;
  FillHistory(IDC_OUTPUT_PATH, kContactSheetHistory, f.strLastOutputFilePath, outputPath_, missing);
  if (missing) MakeDefaultPaths();
  missing = false;
  FillHistory(IDC_OUTPUT_MAP_PATH, kImageMapHistory, f.strLastOutputImageMap, mapPath_, missing);
  if (missing) MakeDefaultPaths();
  CheckDlgButton(IDC_OUTPUT_IMAGE_MAP, f.fImageMap ? 1 : 0);
  EnableDlgItem(IDC_OUTPUT_MAP_PATH, f.fImageMap != 0);
  EnableDlgItem(IDC_OUTPUT_MAP_BROWSE, f.fImageMap != 0);
  --quiet_;
  // Both handlers return early while quiet_ is raised, so they are called by hand after its
  // release. The format goes first because it may rewrite the output name's extension, and
  // OnPathChanged then reads the final text and sets the print button.
  OnFormatChanged();
  OnPathChanged();
}

// Replaces the contents of both path boxes with a single default name each, in the owner's output
// folder. Refresh calls it with quiet_ raised, so selecting the new entries does not reach
// OnPathChanged.
void CContactSheetOutputDlg::MakeDefaultPaths() {
  std::string extension;
  if (plugins::PlugInManager* manager = plugins::Image::GetPlugInManager())
    manager->GetEncoderExtension(Owner().ContactSheet().dwFormatID, &extension);
  const std::string folder = Owner().OutputFolder();
  auto* output = GetDlgItem<ui::ComboBox>(IDC_OUTPUT_PATH);
  output->ResetContent();
  outputPath_ = folder + "/" + resources::LoadString(kStringBaseName) + "." + Lower(extension);
  output->SetCurSel(output->AddString(outputPath_));
  auto* map = GetDlgItem<ui::ComboBox>(IDC_OUTPUT_MAP_PATH);
  map->ResetContent();
  mapPath_ = folder + "/" + resources::LoadString(kStringMapName);
  map->SetCurSel(map->AddString(mapPath_));
}

void CContactSheetOutputDlg::OnFormatChanged() {
  if (quiet_) return;
  auto* combo = GetDlgItem<ui::ComboBox>(IDC_OUTPUT_FORMAT);
  const int row = combo->GetCurSel();
  uint32_t flags = 0;
  if (row >= 0) {
    const auto id = static_cast<uint32_t>(combo->GetItemData(row));
    // The options belong to one format's encoder, so another format drops them and EncoderOptions
    // loads the right ones when next needed. The comparison has to come before the record takes
    // the new id.
    if (id != Owner().ContactSheet().dwFormatID) options_.clear();
    Owner().ContactSheet().dwFormatID = id;
    for (const EncoderFormat& f : EncoderFormats())
      if (f.id == id) flags = f.flags;
    std::string extension;
    plugins::PlugInManager* manager = plugins::Image::GetPlugInManager();
    auto* output = GetDlgItem<ui::ComboBox>(IDC_OUTPUT_PATH);
    const std::string text = output->GetWindowText();
    // An empty name is left empty rather than turned into a bare extension.
    if (manager && manager->GetEncoderExtension(id, &extension) && !text.empty()) {
      // With the extension "jpg", "sheet.bmp" becomes "sheet.JPG".
      outputPath_ = foundation::ReplaceExtension(text, Upper(extension));
      // Keeps the rewritten name from coming back through OnPathChanged; outputPath_ already holds
      // it.
      ++quiet_;
      output->SetWindowText(outputPath_);
      --quiet_;
    }
  }
  // With no format selected the flags are still 0, so the button is disabled in that case too.
  EnableDlgItem(IDC_OUTPUT_SETTINGS, (flags & IEP_FORMAT_OPTIONS) != 0);
}

// Loads the options on first need and then keeps them until the format changes. The caller gets a
// copy, so changing it does not affect the page.
std::vector<uint8_t> CContactSheetOutputDlg::EncoderOptions() {
  if (options_.empty())
    options_ = plugins::LoadEncoderOptions(EncoderOptionsKey(), kEncodeSettingsName,
                                           Owner().ContactSheet().dwFormatID);
  return options_;
}

void CContactSheetOutputDlg::OnSettings() {
  const uint32_t id = Owner().ContactSheet().dwFormatID;
  // Called for its effect on options_, which has to be loaded before the encoder's dialog can edit
  // it.
  EncoderOptions();
  plugins::PlugInManager* manager = plugins::Image::GetPlugInManager();
  int index = -1;
  plugins::IE_PlugIn* encoder = manager ? manager->FindEncoderById(id, &index) : nullptr;
  // Byte 4 is read and changed below, so a block too short to hold it must not get that far.
  if (!encoder || options_.size() < 8) return;
  // The encoder's dialog writes into the buffer it is given, so it works on a copy that replaces
  // options_ only after success. It cannot make the block longer.
  std::vector<uint8_t> edited = options_;
  // A dialog that cannot be shown leaves the options as they were.
  if (encoder->ShowEncodeParamsDialog(id, &Owner(), edited.data()) < 0) return;
  options_ = edited;
  // The remember flag asks for one save and is not an option itself. It is cleared before saving,
  // so the stored block does not carry it into later sessions. Without the flag the edited options
  // last only as long as the page keeps them.
  if (options_[4] & IEP_PARAMS_REMEMBER) {
    options_[4] &= ~uint8_t(IEP_PARAMS_REMEMBER);
    plugins::SaveEncoderOptions(EncoderOptionsKey(), kEncodeSettingsName, id, options_);
  }
}

// Accepts 1 to 3000, both included. The value is written as soon as the text is a number: 4000 is
// handed back although the answer is false, so callers must test the answer first.
bool CContactSheetOutputDlg::ValidSize(UINT id, int& value) const {
  return TypedInt(GetDlgItemText(id), value) && value >= kMinSide && value <= kMaxSide;
}

// Runs on each change of the text. Typing 800 passes through 8 and 80, which are valid too, so the
// page is set up for each of them.
void CContactSheetOutputDlg::OnSizeChanged(UINT id) {
  if (quiet_ || !initialised_) return;
  int value = 0;
  if (!ValidSize(id, value)) return;  // told when the edit is left
  SIZE& size = Owner().ContactSheet().siOutputPage;
  LONG& side = id == IDC_OUTPUT_WIDTH ? size.cx : size.cy;
  // An equal number, such as one retyped or written with leading zeros, does not set up the page
  // again.
  if (side == value) return;
  side = value;
  Owner().SetOutputPage();
}

// Runs when the edit is left. Invalid text, including an empty edit, is replaced by the size in
// the record, which OnSizeChanged has kept valid: pasting 4000 over 800 brings 800 back.
void CContactSheetOutputDlg::CheckSize(UINT id) {
  int value = 0;
  if (quiet_ || ValidSize(id, value)) return;
  QApplication::beep();
  const SIZE& size = Owner().ContactSheet().siOutputPage;
  ++quiet_;
  SetDlgItemInt(id, id == IDC_OUTPUT_WIDTH ? size.cx : size.cy);
  --quiet_;
  if (auto* edit = GetDlgItem<ui::Edit>(id)) edit->SetSel(0, -1);
}

// Each margin is applied to both opposite sides, so it may take at most half of the page's side: a
// height of 601 allows 300.
int CContactSheetOutputDlg::MarginLimit(UINT id) const {
  const SIZE& size = Owner().ContactSheet().siOutputPage;
  return (id == IDC_OUTPUT_MARGIN_V ? size.cy : size.cx) / 2;
}

// Needs no lower test, because TypedInt refuses a sign and 0 is a valid margin.
bool CContactSheetOutputDlg::ValidMargin(UINT id, int& value) const {
  return TypedInt(GetDlgItemText(id), value) && value <= MarginLimit(id);
}

// One edit drives a pair of margins: the vertical one sets top and bottom, the horizontal one left
// and right.
void CContactSheetOutputDlg::OnMarginChanged(UINT id) {
  if (quiet_ || !initialised_) return;
  int value = 0;
  if (!ValidMargin(id, value)) return;  // told when the edit is left
  ContactSheetFormat& f = Owner().ContactSheet();
  float& first = id == IDC_OUTPUT_MARGIN_V ? f.MarginTop : f.MarginLeft;
  float& second = id == IDC_OUTPUT_MARGIN_V ? f.MarginBottom : f.MarginRight;
  // Both sides are compared, because the edit shows only the first and the second may still differ
  // from it.
  if (first == float(value) && second == float(value)) return;
  first = second = float(value);
  Owner().StartLayout();
}

// The counterpart of CheckSize for margins. Besides the loss of focus, OnSpin calls it to turn
// back a step beyond the limit.
void CContactSheetOutputDlg::CheckMargin(UINT id) {
  int value = 0;
  if (quiet_ || ValidMargin(id, value)) return;
  QApplication::beep();
  const ContactSheetFormat& f = Owner().ContactSheet();
  ++quiet_;
  SetDlgItemInt(id, static_cast<int>(id == IDC_OUTPUT_MARGIN_V ? f.MarginTop : f.MarginLeft));
  --quiet_;
  if (auto* edit = GetDlgItem<ui::Edit>(id)) edit->SetSel(0, -1);
}

void CContactSheetOutputDlg::OnSpin(ui::NotifyHeader& header, LRESULT& result) {
  const auto& step = static_cast<const ui::NMUPDOWN&>(header);
  result = 1;  // the page writes the number itself
  const UINT edit = header.idFrom == IDC_OUTPUT_WIDTH_SPIN      ? IDC_OUTPUT_WIDTH
                    : header.idFrom == IDC_OUTPUT_HEIGHT_SPIN   ? IDC_OUTPUT_HEIGHT
                    : header.idFrom == IDC_OUTPUT_MARGIN_V_SPIN ? IDC_OUTPUT_MARGIN_V
                                                                : IDC_OUTPUT_MARGIN_H;
  int value = 0;
  // Unreadable text counts as 0, so a step up from an empty edit gives 1.
  if (!TypedInt(GetDlgItemText(edit), value)) value = 0;
  const int next = value + step.iDelta;
  // A size outside the range is refused with a beep before anything is written. A margin below 0
  // is dropped silently, while its upper limit is left to CheckMargin.
  if (edit == IDC_OUTPUT_WIDTH || edit == IDC_OUTPUT_HEIGHT) {
    if (next < kMinSide || next > kMaxSide) {
      QApplication::beep();
      return;
    }
  } else if (next < 0) {
    return;
  }
  // Written without quiet_ on purpose: the change notification is what stores the number in the
  // record.
  SetDlgItemInt(edit, next);
  // On a page 600 high the limit is 300. A step up from 300 writes 301, OnMarginChanged does not
  // store it, and this call beeps and puts 300 back.
  if (edit == IDC_OUTPUT_MARGIN_V || edit == IDC_OUTPUT_MARGIN_H) CheckMargin(edit);
}

// Reads both boxes whatever raised the notification and then decides whether printing is possible,
// which also takes at least one page and no overflow. Code that changes a path under quiet_ has to
// call this itself if the button is to follow.
void CContactSheetOutputDlg::OnPathChanged() {
  if (quiet_) return;
  outputPath_ = GetDlgItem<ui::ComboBox>(IDC_OUTPUT_PATH)->GetWindowText();
  mapPath_ = GetDlgItem<ui::ComboBox>(IDC_OUTPUT_MAP_PATH)->GetWindowText();
  // Both names are needed, whether or not the map is wanted.
  Owner().EnableDlgItem(IDC_PRINT_PRINT, !outputPath_.empty() && !mapPath_.empty() &&
                                             Owner().PageCount() > 0 && !Owner().Overflow());
}

void CContactSheetOutputDlg::OnImageMap() {
  const bool on = IsDlgButtonChecked(IDC_OUTPUT_IMAGE_MAP);
  // The flag changes nothing in the arrangement of the page, so no layout is started.
  Owner().ContactSheet().fImageMap = on ? 1 : 0;
  EnableDlgItem(IDC_OUTPUT_MAP_PATH, on);
  EnableDlgItem(IDC_OUTPUT_MAP_BROWSE, on);
}

void CContactSheetOutputDlg::OnBrowseOutput() {
  std::string filter;
  if (plugins::PlugInManager* manager = plugins::Image::GetPlugInManager())
    manager->BuildSaveFilter(filter, kPreferredFormat);
  ui::FileDialog dialog(false, "bmp", "", ui::OFN_HIDEREADONLY | ui::OFN_OVERWRITEPROMPT, filter,
                        &Owner());
  dialog.SetInitialFolder(Owner().OutputFolder());
  dialog.SetFilterIndex(1);
  if (dialog.DoModal() != ui::IDOK) return;
  outputPath_ = dialog.GetPathName();
  auto* combo = GetDlgItem<ui::ComboBox>(IDC_OUTPUT_PATH);
  // The text is set quietly and OnPathChanged is then called once by hand, so the print button is
  // updated a single time. OnBrowseMap does the same.
  ++quiet_;
  combo->SetWindowText(outputPath_);
  --quiet_;
  OnPathChanged();
}

void CContactSheetOutputDlg::OnBrowseMap() {
  ui::FileDialog dialog(false, "htm", "", ui::OFN_HIDEREADONLY | ui::OFN_OVERWRITEPROMPT,
                        "HTML file (*.htm; *.html)|*.htm;*.html|All files (*.*)|*.*||", &Owner());
  dialog.SetInitialFolder(Owner().OutputFolder());
  if (dialog.DoModal() != ui::IDOK) return;
  mapPath_ = dialog.GetPathName();
  auto* combo = GetDlgItem<ui::ComboBox>(IDC_OUTPUT_MAP_PATH);
  ++quiet_;
  combo->SetWindowText(mapPath_);
  --quiet_;
  OnPathChanged();
}

// Saves both lists under the key and value names that FillHistory loads them from, each with the
// same size limit.
void CContactSheetOutputDlg::SaveHistories() {
  foundation::SaveComboHistory(GetDlgItem<ui::ComboBox>(IDC_OUTPUT_PATH), true, 0, kHistoryBytes,
                               HistoryKey(), kContactSheetHistory);
  foundation::SaveComboHistory(GetDlgItem<ui::ComboBox>(IDC_OUTPUT_MAP_PATH), true, 0,
                               kHistoryBytes, HistoryKey(), kImageMapHistory);
}

// Puts a name into the box from outside the page's own handlers and saves the histories at once.
// OnPathChanged is not run, so the print button keeps its state.
void CContactSheetOutputDlg::SetOutputPath(const std::string& path) {
  outputPath_ = path;
  ++quiet_;
  GetDlgItem<ui::ComboBox>(IDC_OUTPUT_PATH)->SetWindowText(path);
  --quiet_;
  SaveHistories();
}

// ---------------------------------------------------------------- COverwriteWarning

COverwriteWarning::COverwriteWarning(QWidget* owner)
    : ui::Dialog(ui::tpl::Template(IDD_OVERWRITE_WARNING, "")
                     .Row(ui::tpl::Label("", IDC_OVERWRITE_TEXT).Stretch())
                     .Row(ui::tpl::Stretch(), ui::tpl::DefPush(ui::IDYES, "是(&Y)"),
                          ui::tpl::Push(IDC_OVERWRITE_ALL, "全部皆是(&A)"),
                          ui::tpl::Push(ui::IDNO, "否(&N)"), ui::tpl::Push(ui::IDCANCEL, "取消")),
                 owner) {}

const ui::MessageMap& COverwriteWarning::GetMessageMap() const {
  using D = COverwriteWarning;
  // The cancel button has no entry here, so its click is left to the base map.
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Notify(ui::IDYES, ui::BN_CLICKED, &D::OnYes)
                              .Notify(ui::IDNO, ui::BN_CLICKED, &D::OnNo)
                              .Notify(IDC_OVERWRITE_ALL, ui::BN_CLICKED, &D::OnAll);
  return map;
}

bool COverwriteWarning::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  // The label can only be filled once the dialog's controls exist, which is why Ask parks the text
  // in message_.
  SetDlgItemText(IDC_OVERWRITE_TEXT, message_);
  return true;
}

// The message has to be stored before DoModal, because OnInitDialog reads it while the dialog
// opens. The answer is whatever DoModal returns.
int COverwriteWarning::Ask(const std::string& message) {
  message_ = message;
  return DoModal();
}

}  // namespace print
