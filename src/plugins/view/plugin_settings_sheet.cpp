/*
 * Runs a modal property sheet in which the user enables, orders and configures plug-ins, with one
 * page for each kind in the caller's mask. Rows carry PlugIn pointers as item data and edits go
 * straight into those objects, so flags and priorities are live while the sheet is open. The sheet
 * therefore copies them before it is shown: Cancel writes the copies back, while applying a page
 * saves its kind to the information cache. Moves only change priority numbers; the manager's
 * tables are sorted after the sheet is gone.
 */
#include "plugins/view/plugin_settings_sheet.h"

#include <algorithm>

#include "foundation/util/message_box.h"
#include "foundation/util/shell_helpers.h"
#include "foundation/util/window_helpers.h"
#include "plugins/plugin_order.h"
#include "plugins/plugin_strings.h"
#include "ui/views/list_ctrl.h"
#include "ui/wait_cursor.h"

namespace plugins {
namespace {

using namespace ui::tpl;

// The page template finds the list control by this name, so registration and template must use the
// same string.
constexpr const char* kListClass = "PlugInSettingsList";
constexpr UINT kStringSheetCaption = 6767;
constexpr UINT kStringBrowseTitle = 6738;
constexpr UINT kStringRestartNote = 6739;
constexpr UINT kStringNameColumn = 6730;
constexpr UINT kStringDescriptionColumn = 6732;
constexpr UINT kStringFileTypesColumn = 6734;
constexpr uintptr_t kSheetHelpContext = 700;

// One page per kind, in the sheet's order.
struct PageKind {
  // Tested against the sheet's mask with &, so each kind needs a bit of its own.
  int kind;
  UINT templateId;
  const char* caption;
  const char* group;
};
constexpr PageKind kPages[] = {
    {kDecoder, 6706, "圖像解碼", "圖像解碼外掛程式"},
    {kEncoder, 6707, "圖像編碼", "圖像編碼外掛程式"},
    {kArchive, 6702, "壓縮檔", "解壓縮外掛程式"},
    {kCamera, 6705, "相機", "數位相機外掛程式"},
    {kCommand, 6704, "指令", "擴充指令外掛程式"},
    {kPane, 6709, "延伸窗格", "延伸窗格外掛程式"},
};

// A kind that has no entry gets the first one, the decoder page, so the returned reference is
// valid for any argument.
const PageKind& PageOf(int kind) {
  for (const PageKind& p : kPages)
    if (p.kind == kind) return p;
  return kPages[0];
}

// Three places depend on this answer and must agree: the move buttons in the template, the file
// types column, and the button updates that touch those controls.
bool IsOrderable(int kind) {
  return kind == kDecoder || kind == kEncoder || kind == kArchive;
}

// Runs for every page template that is built; the early return keeps the class from being
// registered a second time.
void RegisterListClass() {
  if (ui::IsControlClassRegistered(kListClass)) return;
  ui::RegisterControlClass(kListClass, [](QWidget* parent, const ui::ControlTemplate&) -> QWidget* {
    auto* list = new ui::ListCtrl(parent);
    list->SetView(ui::LVS_REPORT);
    list->SetStyle(ui::LVS_SINGLESEL | ui::LVS_SHOWSELALWAYS);
    return list;
  });
}

ui::DialogTemplate PageTemplate(int kind) {
  RegisterListClass();
  const PageKind& page = PageOf(kind);
  ui::DialogTemplate t = Template(page.templateId, page.caption).Child();
  t.Row(Group("外掛程式資料夾")
            .Row(Label("", PlugInSettingsPage::kFolder).Stretch(),
                 Push(PlugInSettingsPage::kBrowse, "瀏覽(&B)...")));
  t.Row(Group(page.group).Row(Custom(PlugInSettingsPage::kList, kListClass).Lines(10).Chars(60)));
  if (IsOrderable(kind))
    t.Row(DefPush(PlugInSettingsPage::kProperties, "內容(&P)..."),
          Push(PlugInSettingsPage::kHelp, "外掛說明(&H)"), Stretch(),
          Push(PlugInSettingsPage::kMoveUp, "上移(&U)"),
          Push(PlugInSettingsPage::kMoveDown, "下移(&D)"));
  else
    t.Row(DefPush(PlugInSettingsPage::kProperties, "內容(&P)..."),
          Push(PlugInSettingsPage::kHelp, "外掛說明(&H)"), Stretch());
  // The note tells the user that most newer cameras work without a plug-in, and that those for
  // older models come from the camera maker's site.
  if (kind == kCamera)
    t.Row(
        Label("大部分較新的相機不需要相機外掛程式即可使用。較舊型號的相機外掛程式可在相機製造商的"
              "網站上取得。"));
  return t;
}

}  // namespace

// ---------------------------------------------------------------------------------------

PlugInSettingsPage::PlugInSettingsPage(PlugInManager& manager, int kind,
                                       const PlugInHelpFunction* help, bool* centred)
    : ui::PropertyPage(PageTemplate(kind), PageOf(kind).caption),
      manager_(manager),
      kind_(kind),
      help_(help),
      centred_(centred) {}

// Built on the first call and shared by all pages, which works because the entries hold member
// functions and no page's own state.
const ui::MessageMap& PlugInSettingsPage::GetMessageMap() const {
  static const auto map =
      ui::MessageMap::For<PlugInSettingsPage>(ui::PropertyPage::BaseMap())
          .Notify(kList, ui::LVN_ITEMCHANGED, &PlugInSettingsPage::OnItemChanged)
          .Notify(kList, ui::NM_DBLCLK, &PlugInSettingsPage::OnDoubleClick)
          .Notify(kProperties, ui::BN_CLICKED, &PlugInSettingsPage::OnProperties)
          .Notify(kHelp, ui::BN_CLICKED, &PlugInSettingsPage::OnPlugInHelp)
          .Notify(kMoveUp, ui::BN_CLICKED, &PlugInSettingsPage::OnMoveUp)
          .Notify(kMoveDown, ui::BN_CLICKED, &PlugInSettingsPage::OnMoveDown)
          .Notify(kBrowse, ui::BN_CLICKED, &PlugInSettingsPage::OnBrowse);
  return map;
}

// Null when the control does not exist or is of another class, so callers check the result before
// using it.
ui::ListCtrl* PlugInSettingsPage::List() const {
  return dynamic_cast<ui::ListCtrl*>(GetDlgItem(kList));
}

// The range check lets callers pass a row of -1 or one just past either end and get null, which
// Move and the button handlers rely on.
PlugIn* PlugInSettingsPage::RowPlugIn(int row) const {
  ui::ListCtrl* list = List();
  if (!list || row < 0 || row >= list->GetItemCount()) return nullptr;
  return reinterpret_cast<PlugIn*>(list->GetItemData(row));
}

bool PlugInSettingsPage::Orderable() const {
  return IsOrderable(kind_);
}

// The search starts before the first row; -1 means that no row has the focus or there is no list.
int PlugInSettingsPage::FocusedRow() const {
  ui::ListCtrl* list = List();
  return list ? list->GetNextItem(-1, ui::LVNI_FOCUSED) : -1;
}

bool PlugInSettingsPage::OnInitDialog() {
  ui::PropertyPage::OnInitDialog();
  ui::WaitCursor wait;
  // The flag belongs to the sheet and is shared by its pages, so only the first page to be
  // initialised centres the window and later ones leave it where the user put it.
  if (centred_ && !*centred_) {
    if (QWidget* sheet = GetSheet()) foundation::CenterWindowOnParent(sheet);
    *centred_ = true;
  }
  SetDlgItemText(kFolder, manager_.PrimaryFolder());
  ui::ListCtrl* list = List();
  if (!list) return true;
  list->SetExtendedStyle(ui::LVS_EX_FULLROWSELECT | ui::LVS_EX_CHECKBOXES |
                         ui::LVS_EX_SUBITEMIMAGES);
  list->InsertColumn(PlugIn::kNameColumn, PlugInString(kStringNameColumn), ui::LVCFMT_LEFT, 125);
  list->InsertColumn(PlugIn::kDescriptionColumn, PlugInString(kStringDescriptionColumn),
                     ui::LVCFMT_LEFT, 200);
  if (Orderable())
    list->InsertColumn(PlugIn::kFileTypesColumn, PlugInString(kStringFileTypesColumn),
                       ui::LVCFMT_LEFT, 160);

  // The kind's table comes sorted by priority, the list's own order.
  PlugInTable table;
  manager_.GetAllPlugIns(table);
  table.erase(
      std::remove_if(table.begin(), table.end(), [this](PlugIn* p) { return p->kind() != kind_; }),
      table.end());
  std::stable_sort(table.begin(), table.end(),
                   [](PlugIn* a, PlugIn* b) { return ComparePlugInsForList(*a, *b) < 0; });
  // While rows are being built, a change notification could arrive before a row's check box is
  // set, and OnItemChanged would then clear that plug-in's enabled flag.
  filling_ = true;
  for (PlugIn* p : table) {
    const int row = list->InsertItem(list->GetItemCount(), p->GetDisplayText(PlugIn::kNameColumn));
    FillRow(row, p);
  }
  // Replaces the starting widths given above, now that the rows hold the text to measure.
  for (int c = 0; c < list->GetColumnCount(); ++c) list->SetColumnWidth(c, ui::LVSCW_AUTOSIZE);
  if (list->GetItemCount() > 0)
    list->SetItemState(0, ui::LVIS_FOCUSED | ui::LVIS_SELECTED,
                       ui::LVIS_FOCUSED | ui::LVIS_SELECTED);
  filling_ = false;
  list->viewport()->update();
  // OnItemChanged returned early during the fill, so the buttons have not yet been matched to the
  // row selected here.
  UpdateButtons();
  return true;
}

// Used for new rows and for rewriting existing ones. Callers set filling_ around it, because the
// item data changes before the check box does.
void PlugInSettingsPage::FillRow(int row, PlugIn* plugIn) {
  ui::ListCtrl* list = List();
  list->SetItemData(row, reinterpret_cast<std::uintptr_t>(plugIn));
  list->SetItemText(row, PlugIn::kNameColumn, plugIn->GetDisplayText(PlugIn::kNameColumn));
  list->SetItemText(row, PlugIn::kDescriptionColumn,
                    plugIn->GetDisplayText(PlugIn::kDescriptionColumn));
  if (Orderable())
    list->SetItemText(row, PlugIn::kFileTypesColumn,
                      plugIn->GetDisplayText(PlugIn::kFileTypesColumn));
  list->SetCheck(row, (plugIn->flags & PlugIn::kEnabled) != 0);
}

void PlugInSettingsPage::OnItemChanged(ui::NotifyHeader&, LRESULT& result) {
  result = 0;
  if (filling_) return;
  // The focused row's check box is the plug-in's enabled flag, at once.
  const int row = FocusedRow();
  if (PlugIn* p = RowPlugIn(row)) {
    if (List()->GetCheck(row))
      p->flags |= PlugIn::kEnabled;
    else
      p->flags &= uint16_t(~PlugIn::kEnabled);
  }
  UpdateButtons();
}

void PlugInSettingsPage::OnDoubleClick(ui::NotifyHeader&, LRESULT& result) {
  result = 0;
  OnProperties();
}

// Works from the focused row; with none, flags count as 0 and every button it handles is disabled.
// In a list of three, row 0 can only move down, row 2 only up, and row 1 both ways.
void PlugInSettingsPage::UpdateButtons() {
  const int row = FocusedRow();
  const PlugIn* p = RowPlugIn(row);
  const uint16_t flags = p ? uint16_t(p->flags) : 0;
  const bool enabled = flags & PlugIn::kEnabled;
  EnableDlgItem(kProperties, enabled && (flags & PlugIn::kHasDialog));
  EnableDlgItem(kHelp, enabled && (flags & PlugIn::kHasHelp));
  if (Orderable()) {
    const int count = List() ? List()->GetItemCount() : 0;
    EnableDlgItem(kMoveUp, p && row > 0);
    EnableDlgItem(kMoveDown, p && row < count - 1);
  }
}

void PlugInSettingsPage::OnProperties() {
  const int row = FocusedRow();
  PlugIn* p = RowPlugIn(row);
  // Repeats the button's condition because a double click comes here even when the button is
  // disabled.
  if (!p || !(p->flags & PlugIn::kEnabled) || !(p->flags & PlugIn::kHasDialog)) return;
  p->ShowPlugInDialog(static_cast<QWidget*>(this));
  // The plug-in's dialog may have changed what it reports, so its information is read again before
  // the row is rewritten from it.
  p->RefreshInfo();
  filling_ = true;
  FillRow(row, p);
  filling_ = false;
  List()->RedrawItems(row, row);
}

void PlugInSettingsPage::OnPlugInHelp() {
  PlugIn* p = RowPlugIn(FocusedRow());
  if (!p || !(p->flags & PlugIn::kEnabled) || !(p->flags & PlugIn::kHasHelp)) return;
  p->Help(static_cast<QWidget*>(this), 1, 0);
}

void PlugInSettingsPage::OnMoveUp() {
  Move(-1);
}

void PlugInSettingsPage::OnMoveDown() {
  Move(+1);
}

// Swaps by adjusting numbers, not rows: both priorities shift by one in opposite directions, then
// the whole list is sorted again. Moving down, 5 and 6 become 6 and 5, and two equal values of 5
// become 6 and 4.
void PlugInSettingsPage::Move(int step) {
  ui::ListCtrl* list = List();
  const int row = FocusedRow();
  const int other = row + step;
  PlugIn* moved = RowPlugIn(row);
  PlugIn* neighbour = RowPlugIn(other);
  if (!moved || !neighbour) return;
  // The neighbour's priority is on the other side; a wrap of the 16-bit number is no move.
  if ((step < 0 && moved->priority == 0) || (step > 0 && neighbour->priority == 0)) return;
  moved->priority = uint16_t(moved->priority + step);
  neighbour->priority = uint16_t(neighbour->priority - step);

  // The pointers are collected before any row is rewritten, since FillRow overwrites the item data
  // they are read from.
  std::vector<PlugIn*> rows;
  for (int i = 0; i < list->GetItemCount(); ++i) rows.push_back(RowPlugIn(i));
  std::stable_sort(rows.begin(), rows.end(),
                   [](PlugIn* a, PlugIn* b) { return ComparePlugInsForList(*a, *b) < 0; });
  // Without the guard, a notification between a row's new item data and its new check box would
  // copy the previous plug-in's check state into this one's flag.
  filling_ = true;
  int movedRow = row;
  for (int i = 0; i < int(rows.size()); ++i) {
    FillRow(i, rows[size_t(i)]);
    // Follows the plug-in to the row where the sort put it, so focus stays on it and the user can
    // press the button repeatedly.
    if (rows[size_t(i)] == moved) movedRow = i;
  }
  list->SetItemState(movedRow, ui::LVIS_FOCUSED | ui::LVIS_SELECTED,
                     ui::LVIS_FOCUSED | ui::LVIS_SELECTED);
  filling_ = false;
  list->EnsureVisible(movedRow, false);
  list->viewport()->update();
  UpdateButtons();
}

void PlugInSettingsPage::OnBrowse() {
  std::string folder = manager_.PrimaryFolder();
  if (!foundation::BrowseForFolder(this, folder, PlugInString(kStringBrowseTitle), false)) return;
  // Stored at once and not held back for OK. The plug-ins listed on the page stay as they are,
  // since nothing is registered again here.
  if (SettingsKey* settings = manager_.Settings()) settings->SetString("PIFolderV2", folder);
  SetDlgItemText(kFolder, folder);
  foundation::ResMessageBox(GetSafeHwnd(), kStringRestartNote, kStringSheetCaption,
                            foundation::MB_OK);
}

bool PlugInSettingsPage::OnApply() {
  ui::ListCtrl* list = List();
  // OnItemChanged handles only the focused row, so every check box is read once more here. Without
  // a list the loop is skipped and the save below still runs.
  for (int i = 0; list && i < list->GetItemCount(); ++i) {
    PlugIn* p = RowPlugIn(i);
    if (list->GetCheck(i))
      p->flags |= PlugIn::kEnabled;
    else
      p->flags &= uint16_t(~PlugIn::kEnabled);
  }
  // Has to follow the loop, so that the flags just read from the check boxes are the ones saved.
  manager_.SaveAllInfoToCache(kind_);
  return true;
}

// ---------------------------------------------------------------------------------------

PlugInSettingsSheet::PlugInSettingsSheet(PlugInManager& manager, QWidget* parent,
                                         PlugInHelpFunction help, int mask)
    : ui::PropertySheet(kStringSheetCaption, parent), help_(std::move(help)) {
  SetHasHelp(true);
  for (const PageKind& page : kPages) {
    if (!(mask & page.kind)) continue;
    // The pages get the addresses of the sheet's own members, not of the help parameter, which has
    // been moved from and ends with the constructor.
    pages_.push_back(std::make_unique<PlugInSettingsPage>(manager, page.kind, &help_, &centred_));
    AddPage(pages_.back().get());
  }
  // What Cancel puts back: the flags and priorities of every plug-in the pages may change.
  PlugInTable all;
  manager.GetAllPlugIns(all);
  for (PlugIn* p : all)
    if (mask & p->kind()) saved_.push_back({p, uint16_t(p->flags), p->priority});
}

PlugInSettingsSheet::~PlugInSettingsSheet() = default;

PlugInSettingsPage* PlugInSettingsSheet::Page(int index) const {
  return index >= 0 && index < int(pages_.size()) ? pages_[size_t(index)].get() : nullptr;
}

// Restores the objects before the base class handles the button. This covers all kinds in the
// mask, including those whose page was not opened.
void PlugInSettingsSheet::OnCancelPressed() {
  for (const Saved& s : saved_) {
    s.plugIn->flags = s.flags;
    s.plugIn->priority = s.priority;
  }
  ui::PropertySheet::OnCancelPressed();
}

// The callback may be empty, in which case the help button does nothing.
void PlugInSettingsSheet::OnHelp() {
  if (help_) help_(GetActivePage(), 1, kSheetHelpContext);
}

int ShowPlugInSettings(PlugInManager& manager, QWidget* parent, PlugInHelpFunction help, int mask) {
  if (!(mask & (kArchive | kCamera | kDecoder | kEncoder | kCommand | kPane))) return -1;
  int result = 0;
  {
    // The inner scope destroys the sheet and its pages before the tables are sorted. The sort runs
    // whatever the result, including after Cancel.
    PlugInSettingsSheet sheet(manager, parent, std::move(help), mask);
    result = sheet.DoModal();
  }
  // Moves changed priorities in place: the lookups see the new order from here on.
  manager.SortTables(kArchive | kCamera | kDecoder | kEncoder);
  return result;
}

}  // namespace plugins
