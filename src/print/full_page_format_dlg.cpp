/*
 * Lets the user choose one print size from a checked list and define new sizes in a small second
 * dialog. entries_ and the rows of the list control run in parallel, so an index means the same in
 * both; the fixed sizes come first and the user's own after them. A choice ends in SelectIndex,
 * which moves the check mark, writes the choice to the owner's full-page record and starts a new
 * layout. Changes the code makes to its own controls raise quiet_, so that the notifications they
 * cause are ignored.
 */
#include "print/full_page_format_dlg.h"

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/util/format_helpers.h"
#include "print/number_text.h"
#include "print/print_dlg.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/help.h"
#include "ui/message_box.h"
#include "ui/views/list_ctrl.h"

namespace print {
namespace {

constexpr UINT kStringImageDefault = 13329;
constexpr UINT kStringFitToPage = 13330;
constexpr UINT kStringPrintError = 13354;
constexpr UINT kStringInches = 13358;
constexpr UINT kStringMillimetres = 13360;
constexpr UINT kStringBadCustomSize = 13361;
constexpr UINT kStringDuplicateSize = 13362;
constexpr UINT kStringMaximum = 13396;
constexpr int kSizeColumnWidth = 200;
constexpr float kInchesPerMillimetre = 0.03937008f;

struct FixedSize {
  int kind;
  float height, width;
};
// Height comes before width, so the 8 x 10 entry is 10 high and 8 wide while the smaller ones are
// wider than high. The two rows of zeros have no size of their own, and AddSize leaves them out of
// its duplicate check.
constexpr FixedSize kFixedSizes[] = {
    {kSizeImageDefault, 0, 0}, {kSize3x5, 3.5f, 5.0f},   {kSize4x6, 4.0f, 6.0f},
    {kSize5x7, 5.0f, 7.0f},    {kSize8x10, 10.0f, 8.0f}, {kSizeFitToPage, 0, 0},
};
// Index of the fit-to-page row in kFixedSizes, counted from 0. It has to move with that row, as
// FillList falls back on it when the record holds no last choice (-1).
constexpr int kFitToPagePosition = 5;

std::string EntryText(const PrintSizeEntry& entry) {
  if (entry.kind == kSizeImageDefault) return resources::LoadString(kStringImageDefault);
  if (entry.kind == kSizeFitToPage) return resources::LoadString(kStringFitToPage);
  return PrintSizeText(entry.height, entry.width);
}

std::string Caption(const CPrintDlg& owner, UINT id) {
  return owner.AppTitle() + " - " + resources::LoadString(id);
}

// "%.1f" and "%d" as the user reads them; stored numbers never pass through here.
std::string OneDecimal(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
  return text;
}

}  // namespace

// Millimetres are cut, not rounded: a height of 3.5 inches is 88.9 mm and shows as 88. Inches are
// rounded to one decimal, so two different sizes can read the same.
std::string PrintSizeText(float height, float width) {
  char text[96];
  std::snprintf(text, sizeof text, "%.1f\" x %.1f\" (%d x %d mm)", static_cast<double>(height),
                static_cast<double>(width), static_cast<int>(height * 25.4),
                static_cast<int>(width * 25.4));
  return text;
}

// ---------------------------------------------------------------- the size list

CFullPageFormatDlg::CFullPageFormatDlg(CPrintDlg& owner)
    : ui::Dialog(Template(), nullptr), owner_(owner) {}

ui::DialogTemplate CFullPageFormatDlg::Template() {
  using namespace ui::tpl;
  return ui::tpl::Template(IDD_FULL_PAGE_FORMAT)
      .Child()
      .Row(Group("高度 x 寬度", IDC_SIZE_GROUP)
               .Row(ListView(IDC_SIZE_LIST, ui::LVS_REPORT | ui::LVS_SINGLESEL |
                                                ui::LVS_NOCOLUMNHEADER | ui::LVS_SHOWSELALWAYS)
                        .Lines(8)
                        .Stretch())
               .Row(Stretch(), Push(IDC_SIZE_REMOVE, "移除(&R)"),
                    Push(IDC_SIZE_ADD, "新增(&A)...")));
}

const ui::MessageMap& CFullPageFormatDlg::GetMessageMap() const {
  using D = CFullPageFormatDlg;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Notify(IDC_SIZE_LIST, ui::LVN_ITEMCHANGED, &D::OnItemChanged)
                              .Notify(IDC_SIZE_REMOVE, ui::BN_CLICKED, &D::OnRemove)
                              .Notify(IDC_SIZE_ADD, ui::BN_CLICKED, &D::OnAdd);
  return map;
}

ui::ListCtrl* CFullPageFormatDlg::List() const {
  return GetDlgItem<ui::ListCtrl>(IDC_SIZE_LIST);
}

// initialised_ is set last, so OnItemChanged ignores whatever the list reports while it is being
// set up.
bool CFullPageFormatDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  ui::ListCtrl* list = List();
  list->InsertColumn(0, "", ui::LVCFMT_LEFT, kSizeColumnWidth);
  list->SetExtendedStyle(ui::LVS_EX_CHECKBOXES | ui::LVS_EX_FULLROWSELECT |
                         ui::LVS_EX_ONECLICKACTIVATE | ui::LVS_EX_UNDERLINEHOT);
  FillList();
  initialised_ = true;
  return true;
}

// Rebuilds the entries and rows from the fixed table and the record, then selects the saved
// position, which also starts a layout. The saved index counts fixed and custom sizes together, so
// the custom ones must be loaded before it is clamped: with two of them, index 7 is the second,
// but without them it would be cut to 5.
void CFullPageFormatDlg::FillList() {
  ++quiet_;
  List()->DeleteAllItems();
  entries_.clear();
  selected_ = -1;
  for (const FixedSize& size : kFixedSizes) AddSize(size.height, size.width, size.kind);
  int position = kFitToPagePosition;
  if (owner_.FullPage().iLastUsedFormat != -1) position = owner_.FullPage().iLastUsedFormat;
  LoadCustomSizes();
  --quiet_;
  SelectIndex(std::clamp(position, 0, static_cast<int>(entries_.size()) - 1), true);
}

void CFullPageFormatDlg::Reload() {
  FillList();
}

// A stored size that equals an entry already in the list is reported by AddSize and left out.
void CFullPageFormatDlg::LoadCustomSizes() {
  for (const PrintSize& size : ParseCustomFormats(owner_.FullPage().CustomFormats))
    AddSize(size.height, size.width, kSizeCustom);
}

// Saves the custom entries in list order, so that after a reload they take the same indices and
// iLastUsedFormat still points at the same size. OnAdd and OnRemove do not touch the stored
// string; it lags behind the list until this runs.
void CFullPageFormatDlg::StoreCustomSizes() {
  std::vector<PrintSize> sizes;
  for (const PrintSizeEntry& entry : entries_)
    if (entry.kind == kSizeCustom) sizes.push_back({entry.height, entry.width});
  owner_.FullPage().CustomFormats = FormatCustomFormats(sizes);
}

// Compares exactly, with no tolerance and no swapping of sides: 5 x 7 and 7 x 5 are two sizes.
// Answers -1 when nothing matches.
int CFullPageFormatDlg::FindSize(float height, float width) const {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].height == height && entries_[i].width == width) return static_cast<int>(i);
  return -1;
}

// Appends an entry with an unchecked row and answers its index, or -1 after telling the user that
// the size is already there. The new row is not selected; that takes a call of SelectIndex.
int CFullPageFormatDlg::AddSize(float height, float width, int kind) {
  if (height != 0 && width != 0 && FindSize(height, width) != -1) {
    ui::MessageBox(this, resources::LoadString(kStringDuplicateSize),
                   Caption(owner_, kStringPrintError), ui::MB_ICONINFORMATION);
    return -1;
  }
  // PrintSizeEntry holds width before height, the reverse of this method's parameters.
  entries_.push_back({kind, width, height});
  ++quiet_;
  const int index =
      List()->InsertItem(static_cast<int>(entries_.size()) - 1, EntryText(entries_.back()));
  List()->SetCheck(index, false);
  --quiet_;
  return index;
}

// Checks one row and clears the others; an index beyond either end is pulled to the nearest entry.
// With force the work is done even for the entry already selected, which is how a lost check mark
// is put back.
void CFullPageFormatDlg::SelectIndex(int index, bool force) {
  if (entries_.empty()) return;
  index = std::clamp(index, 0, static_cast<int>(entries_.size()) - 1);
  if (index == selected_ && !force) return;
  ++quiet_;
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i) List()->SetCheck(i, i == index);
  --quiet_;
  selected_ = index;
  // The record is written before StartLayout, so the new layout does not start from the previous
  // choice.
  owner_.FullPage().nSize = static_cast<signed char>(entries_[index].kind);
  owner_.FullPage().iLastUsedFormat = index;
  EnableDlgItem(IDC_SIZE_REMOVE, entries_[index].kind == kSizeCustom);
  List()->EnsureVisible(index, false);
  owner_.StartLayout();
}

// Searches from the end, so of several custom sizes the last is taken. Nothing changes when no
// entry has this kind.
void CFullPageFormatDlg::SelectKind(int kind) {
  for (int i = static_cast<int>(entries_.size()) - 1; i >= 0; --i)
    if (entries_[i].kind == kind) {
      SelectIndex(i, true);
      return;
    }
}

bool CFullPageFormatDlg::GetSelectedSize(float& height, float& width) const {
  if (selected_ < 0 || selected_ >= static_cast<int>(entries_.size())) return false;
  height = entries_[selected_].height;
  width = entries_[selected_].width;
  return true;
}

void CFullPageFormatDlg::OnItemChanged(ui::NotifyHeader& header, LRESULT&) {
  if (quiet_ || !initialised_) return;
  const auto& change = static_cast<const ui::NMLISTVIEW&>(header);
  const int index = change.iItem;
  if (index < 0 || index >= static_cast<int>(entries_.size())) return;
  if (change.uChanged & ui::LVIF_STATE) {
    // The state image bits carry the check box, so a difference means it was toggled. Checking a
    // row selects it. Clearing the selected row's box selects that row again by force, which
    // restores the mark, since one entry must stay checked. Clearing another row's box changes
    // nothing.
    const UINT oldImage = change.uOldState & ui::LVIS_STATEIMAGEMASK;
    const UINT newImage = change.uNewState & ui::LVIS_STATEIMAGEMASK;
    if (oldImage != newImage) {
      if (List()->GetCheck(index))
        SelectIndex(index, false);
      else if (index == selected_)
        SelectIndex(index, true);  // the check mark, not the user, says what is chosen
      return;
    }
    const UINT picked = ui::LVIS_SELECTED | ui::LVIS_FOCUSED;
    // Only a row that had neither bit before counts as newly picked. Its former state is then put
    // back, which here means both bits off, so that a later click on the same row can register as
    // a new pick.
    if ((change.uNewState & picked) && !(change.uOldState & picked)) {
      SelectIndex(index, false);
      ++quiet_;
      List()->SetItemState(index, change.uOldState & picked, picked);
      --quiet_;
    }
  }
}

// The entry and its row go together under quiet_, as their indices must keep matching. With custom
// sizes at 6 and 7, removing 6 selects the former 7, now at 6, and removing 7 selects 6. When the
// only custom size goes, min(6, 5) selects 5, the fit-to-page row.
void CFullPageFormatDlg::OnRemove() {
  if (selected_ < 0 || entries_[selected_].kind != kSizeCustom) return;
  const int removed = selected_;
  ++quiet_;
  entries_.erase(entries_.begin() + removed);
  List()->DeleteItem(removed);
  --quiet_;
  selected_ = -1;
  SelectIndex(std::min(removed, static_cast<int>(entries_.size()) - 1), true);
}

void CFullPageFormatDlg::OnAdd() {
  CAddCustomFormat add(owner_.HelpPath(), owner_.FullPage().iMeasurementUnit == 0, this);
  if (add.DoModal() != ui::IDOK) return;
  float width = 0, height = 0;
  // GetSize fills width first while AddSize takes height first. The values are in inches whichever
  // unit the user typed in.
  if (add.GetSize(width, height)) AddSize(height, width, kSizeCustom);
}

// ---------------------------------------------------------------- adding a custom size

CAddCustomFormat::CAddCustomFormat(const std::string& helpFile, bool inches, QWidget* parent)
    : ui::Dialog(Template(), parent), helpFile_(helpFile), inches_(inches) {
  // StartValue reads inches_, so this has to come after that member is set.
  width_ = height_ = StartValue();
}

ui::DialogTemplate CAddCustomFormat::Template() {
  using namespace ui::tpl;
  return ui::tpl::Template(IDD_ADD_CUSTOM_FORMAT, "新增自訂格式")
      .Row(Label("寬度:"), Edit(IDC_CUSTOM_WIDTH).Chars(8), Label("", IDC_CUSTOM_WIDTH_LIMIT))
      .Row(Label("高度:"), Edit(IDC_CUSTOM_HEIGHT).Chars(8), Label("", IDC_CUSTOM_HEIGHT_LIMIT))
      .Row(Label("單位:"), DropList(IDC_CUSTOM_UNIT), Stretch())
      .Row(Stretch(), DefPush(IDC_CUSTOM_ADD, "新增(&A)"), Push(ui::IDCANCEL, "取消"));
}

const ui::MessageMap& CAddCustomFormat::GetMessageMap() const {
  using D = CAddCustomFormat;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Notify(IDC_CUSTOM_UNIT, ui::CBN_SELCHANGE, &D::OnUnitChanged)
                              .Notify(IDC_CUSTOM_WIDTH, ui::EN_CHANGE, &D::OnWidthChanged)
                              .Notify(IDC_CUSTOM_HEIGHT, ui::EN_CHANGE, &D::OnHeightChanged)
                              .Notify(IDC_CUSTOM_ADD, ui::BN_CLICKED, &D::OnAddButton)
                              .Message(ui::WM_HELP, &D::OnHelpRequest);
  return map;
}

// The order of the two strings matters, because OnUnitChanged takes index 0 for inches. SetUnit is
// forced, since the unit is unchanged but the limits and edits are still to be filled. It also
// puts the focus in the width edit; answering false follows the Win32 convention for a dialog that
// has set the focus itself.
bool CAddCustomFormat::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  auto* unit = GetDlgItem<ui::ComboBox>(IDC_CUSTOM_UNIT);
  unit->AddString(resources::LoadString(kStringInches));
  unit->AddString(resources::LoadString(kStringMillimetres));
  unit->SetCurSel(inches_ ? 0 : 1);
  width_ = height_ = StartValue();
  SetUnit(inches_, true);
  return false;
}

void CAddCustomFormat::SetUnit(bool inches, bool force) {
  const bool changed = inches != inches_;
  if (!changed && !force) return;
  char limit[64];
  // The limit is picked by the argument, because inches_ still holds the old unit here and
  // Maximum() would answer for that one.
  std::snprintf(limit, sizeof limit, "%s %.2f ", resources::LoadString(kStringMaximum).c_str(),
                inches ? 120.0 : 3048.0);
  SetDlgItemText(IDC_CUSTOM_WIDTH_LIMIT, limit);
  SetDlgItemText(IDC_CUSTOM_HEIGHT_LIMIT, limit);
  if (changed) {
    // Inches go up to the next whole millimetre: 6 inches are 152.4 mm and become 153. The small
    // amount taken off first keeps float noise from lifting an exact result such as 254 to 255.
    // The other way, 100 mm become 3.9 inches, and 1 mm becomes 0, which CheckOnAdd refuses.
    for (float* value : {&width_, &height_}) {
      if (inches) {
        // Millimetres to inches, one decimal as shown.
        float converted = std::round(*value * kInchesPerMillimetre * 10.0f) / 10.0f;
        *value = std::max(0.0f, converted);
      } else {
        *value = std::max(0.0f, std::ceil(*value * 25.4f - 1e-4f));
      }
    }
  }
  // Set before ShowValues, which chooses the number format by this member.
  inches_ = inches;
  ShowValues();
  if (auto* edit = GetDlgItem<ui::Edit>(IDC_CUSTOM_WIDTH)) {
    GotoDlgCtrl(edit);
    edit->SetSel(0, -1);
  }
}

// quiet_ keeps CheckTyped from reading the rounded text back into the members while the edits are
// filled.
void CAddCustomFormat::ShowValues() {
  ++quiet_;
  for (auto [id, value] :
       {std::pair{IDC_CUSTOM_WIDTH, width_}, std::pair{IDC_CUSTOM_HEIGHT, height_}})
    SetDlgItemText(id, inches_ ? OneDecimal(value) : std::to_string(static_cast<int>(value)));
  --quiet_;
}

void CAddCustomFormat::OnUnitChanged() {
  SetUnit(GetDlgItem<ui::ComboBox>(IDC_CUSTOM_UNIT)->GetCurSel() == 0, false);
}

void CAddCustomFormat::OnWidthChanged() {
  CheckTyped(IDC_CUSTOM_WIDTH, width_);
}

void CAddCustomFormat::OnHeightChanged() {
  CheckTyped(IDC_CUSTOM_HEIGHT, height_);
}

// Corrects an edit while the user types. Empty text, invalid characters and negative numbers bring
// back the start value; a number above the limit beeps and becomes the limit, so 5000 mm turns
// into 3048. A valid number is stored and its text left alone. Zero passes, so that 0.5 can be
// typed digit by digit; CheckOnAdd stops a zero that is still there at the end.
void CAddCustomFormat::CheckTyped(UINT id, float& value) {
  if (quiet_) return;
  std::string text = GetDlgItemText(id);
  bool corrected = false;
  const bool invalid = text.empty() || HasInvalidNumberChars(text, LocaleDecimalSeparator());
  const double typed = invalid ? -1 : foundation::ParseLocaleDouble(text);
  if (invalid || typed < 0) {
    value = StartValue();
    corrected = true;
  } else if (typed > Maximum()) {
    QApplication::beep();
    value = Maximum();
    corrected = true;
  } else {
    value = static_cast<float>(typed);
  }
  if (!corrected) return;
  ++quiet_;
  SetDlgItemText(id, inches_ ? OneDecimal(value) : std::to_string(static_cast<int>(value)));
  --quiet_;
  if (auto* edit = GetDlgItem<ui::Edit>(id)) {
    GotoDlgCtrl(edit);
    edit->SetSel(0, -1);
  }
}

// Refuses zero as well as anything above the limit. The value is then set to the maximum and
// selected in its edit, and the dialog stays open.
bool CAddCustomFormat::CheckOnAdd(UINT id, float& value) {
  if (value > 0 && value <= Maximum()) return true;
  ui::MessageBox(this, resources::LoadString(kStringBadCustomSize),
                 resources::LoadString(kStringPrintError), ui::MB_ICONINFORMATION);
  value = Maximum();
  ShowValues();
  if (auto* edit = GetDlgItem<ui::Edit>(id)) {
    GotoDlgCtrl(edit);
    edit->SetSel(0, -1);
  }
  return false;
}

void CAddCustomFormat::OnAddButton() {
  // Rounding to the tenths shown comes before the check, so 0.04 inches turns into 0 and is
  // refused. The second edit is checked only if the first passes, so one press gives at most one
  // message.
  if (inches_) {
    width_ = std::round(width_ * 10.0f) / 10.0f;
    height_ = std::round(height_ * 10.0f) / 10.0f;
  }
  if (!CheckOnAdd(IDC_CUSTOM_WIDTH, width_) || !CheckOnAdd(IDC_CUSTOM_HEIGHT, height_)) return;
  result_ = true;
  EndDialog(ui::IDOK);
}

// Writes both values even when it answers false; the flag is set only by a successful press of the
// add button.
bool CAddCustomFormat::GetSize(float& width, float& height) const {
  const float toInches = inches_ ? 1.0f : 1.0f / 25.4f;
  width = width_ * toInches;
  height = height_ * toInches;
  return result_;
}

LRESULT CAddCustomFormat::OnHelpRequest(WPARAM, LPARAM info) {
  // Pairs of control id and help topic, closed by a pair of zeros.
  static const std::vector<DWORD> ids = {
      IDC_CUSTOM_WIDTH, 2104, IDC_CUSTOM_HEIGHT, 2105, IDC_CUSTOM_UNIT, 2106, 0, 0};
  const auto* help = reinterpret_cast<const ui::HELPINFO*>(info);
  if (help && help->item)
    ui::ShowControlHelp(help->item, helpFile_, ui::HH_TP_HELP_WM_HELP, ids, this);
  return 1;
}

}  // namespace print
