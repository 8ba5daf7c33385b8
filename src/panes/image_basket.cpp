/*
 * Holds an ordered table of images and shows it in a child list that has the basket as its
 * controller. An edit copies the table with GetItems, changes the copy, gives it back through
 * StoreItems and only then reloads the list, so that the list never shows rows of the old table.
 * Edits that add or remove items finish with ComputeSelection, which refreshes the cached
 * selection properties. Browser events come in through OnNotify, while focus, hot item and
 * activation go out to the host browser. Until Create succeeds `list_` is null, hence the tests
 * before it is used.
 */
#include "panes/image_basket.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <algorithm>
#include <unordered_set>

#include "app/settings/options.h"
#include "filelist/file_list_ctrl.h"
#include "frames/browser.h"
#include "platform/trace.h"
#include "resources/strings.h"
#include "ui/message_box.h"
#include "ui/views/list_ctrl.h"

namespace {

// Options-changed bits the basket follows: the file list's looks, the thumbnails' looks and
// the thumbnail size.
constexpr DWORD kBasketOptionBits = 0x40 | 0x200 | 0x1000;

}  // namespace

CImageBasket::CImageBasket(IBrowser* host) : CFileListControllerBase(host, 0) {
  SetFullPathsInTips(true);
}

CImageBasket::~CImageBasket() {
  // Revoked while the list it was registered on still exists.
  dropTarget_.Revoke();
  delete list_;
  list_ = nullptr;
  SetListCtrl(nullptr, nullptr);
}

const ui::MessageMap& CImageBasket::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CImageBasket>(ui::Wnd::BaseMap())
                              .Command(kClearCommand, &CImageBasket::ClearOrRemove);
  return map;
}

bool CImageBasket::Create(QWidget* parent, UINT id, const char* name) {
  // A second call fails and leaves the existing window alone; after a failed list creation another
  // attempt is possible, since `created_` and `list_` are still unset.
  if (created_) return false;
  setParent(parent);
  ui::SetControlId(this, id);
  if (name) setObjectName(QString::fromUtf8(name));
  setFocusPolicy(Qt::StrongFocus);
  auto* list = new CFileListCtrl(this);
  if (!list->Create(this, kListId, this, false)) {
    delete list;
    return false;
  }
  list_ = list;
  list_->ModifyStyle(ui::LVS_EDITLABELS, 0);
  list_->SetEmptyTextId(kEmptyText);
  SetEmptyTextId(kEmptyText);
  dropTarget_.Register(list_, this);
  // Sized by hand because resizeEvent ignores the list until `created_` is set.
  list_->setGeometry(rect());
  created_ = true;
  show();
  list_->show();
  return true;
}

// ---------------------------------------------------------------- the items

bool CImageBasket::Contains(const DirEntryRefCountPtr& item) {
  if (!item) return false;
  int index = -1;
  return FindItemIndexById(item->GetSerial(), index);
}

bool CImageBasket::ContainsAll(const CDirRefTable& items) {
  for (const DirEntryRefCountPtr& item : items)
    if (!Contains(item)) return false;
  return true;
}

void CImageBasket::AddItems(const CDirRefTable& items) {
  CDirRefTable table = GetItems();
  std::unordered_set<std::int32_t> held;
  held.reserve(table.size() + items.size());
  for (const DirEntryRefCountPtr& item : table)
    if (item) held.insert(item->GetSerial());
  std::vector<std::int32_t> added;
  for (const DirEntryRefCountPtr& item : items) {
    // One test drops null items, items already held and repeats within `items`: with 5 and 7 held,
    // adding 7, 9, 9 appends a single 9.
    if (!item || !held.insert(item->GetSerial()).second) continue;
    table.push_back(item);
    added.push_back(item->GetSerial());
  }
  // With nothing new, the list and the user's selection stay as they are.
  if (added.empty()) return;
  StoreItems(std::move(table));
  ReloadKeepFocus();
  SelectItemsById(added);
  ComputeSelection();
}

void CImageBasket::RemoveItems(const CDirRefTable& items) {
  CDirRefTable table = GetItems();
  std::vector<std::size_t> gone;
  for (const DirEntryRefCountPtr& item : items)
    for (std::size_t i = 0; i < table.size(); ++i)
      if (table[i] && table[i]->IsSameEntry(item)) {
        gone.push_back(i);
        break;
      }
  if (gone.empty()) return;
  // Two given items can match the same entry, so indexes are made unique; otherwise a neighbour
  // would be erased too. Erasing from the back keeps the remaining indexes valid.
  std::sort(gone.begin(), gone.end());
  gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
  for (auto at = gone.rbegin(); at != gone.rend(); ++at)
    table.erase(table.begin() + std::ptrdiff_t(*at));
  const int focus = list_ ? list_->GetNextItem(-1, ui::LVNI_FOCUSED) : -1;
  StoreItems(table);
  // The focus keeps its row number, cut to the last row left: focus 4 with three items remaining
  // becomes 2, and an emptied table gives -1.
  if (list_) list_->ReloadItems(std::min(focus, int(table.size()) - 1));
  ComputeSelection();
}

void CImageBasket::RemoveSelectedItems() {
  if (!list_) return;
  std::vector<int> selected = list_->GetSelectedItems();
  if (selected.empty()) return;
  // Ascending order lets the reverse loop erase high indexes first, so the lower ones still point
  // at their items.
  std::sort(selected.begin(), selected.end());
  const int focus = list_->GetNextItem(-1, ui::LVNI_FOCUSED);
  CDirRefTable table = GetItems();
  for (auto at = selected.rbegin(); at != selected.rend(); ++at)
    if (*at >= 0 && *at < int(table.size())) table.erase(table.begin() + *at);
  StoreItems(table);
  list_->ReloadItems(std::min(focus, int(table.size()) - 1));
  ComputeSelection();
}

void CImageBasket::ClearOrRemove() {
  // Removing a selection asks nothing; the question below guards only the emptying of the whole
  // basket.
  if (GetSelectedCount() > 0) return RemoveSelectedItems();
  if (GetItemCount(true) == 0) return;
  if (ui::MessageBox(this, kClearQuestion, kPaneName, ui::MB_YESNO | ui::MB_ICONQUESTION) !=
      ui::IDYES)
    return;
  ClearItems();
  if (list_) list_->ReloadItems(0);
  ComputeSelection();
}

void CImageBasket::MoveSelectedTo(int target) {
  if (!list_) return;
  std::vector<int> selected = list_->GetSelectedItems();
  std::sort(selected.begin(), selected.end());
  CDirRefTable table = GetItems();
  const int count = int(table.size());
  // Stale or negative indexes go before the table is accessed with them.
  selected.erase(std::remove_if(selected.begin(), selected.end(),
                                [count](int i) { return i < 0 || i >= count; }),
                 selected.end());
  if (selected.empty()) return;
  target = std::clamp(target, 0, count);
  CDirRefTable moved;
  std::vector<std::int32_t> serials;
  // Collected in ascending order, so the moved items keep their order among themselves even when
  // they were not adjacent.
  for (const int index : selected) {
    moved.push_back(table[std::size_t(index)]);
    serials.push_back(moved.back() ? moved.back()->GetSerial() : -1);
  }
  for (auto at = selected.rbegin(); at != selected.rend(); ++at) {
    table.erase(table.begin() + *at);
    // `target` counts rows of the table before the move, so each item erased in front of it shifts
    // it down by one. Moving B and D of A B C D E before E starts with target 4, which drops to 3
    // and then 2; inserting into A C E there gives A C B D E.
    if (*at < target) --target;
  }
  table.insert(table.begin() + target, moved.begin(), moved.end());
  StoreItems(table);
  ReloadList(0);
  // Rows have changed, so the selection is restored by serial number rather than by index.
  SelectItemsById(serials);
}

// ---------------------------------------------------------------- the window's events

int CImageBasket::OnNotify(foundation::Observable*, foundation::ObserverEvent* event) {
  if (!event) return 0;
  switch (event->code) {
    case kBrowserEventFoldersRemoved: {
      // Whole paths, compared exactly: two paths differing only in case are two files here.
      const auto& paths = static_cast<BrowserPathsEvent*>(event)->paths;
      const std::unordered_set<std::string> removed(paths.begin(), paths.end());
      CDirRefTable table = GetItems();
      // Keeps the order of the remaining items. An item goes only when its own path is listed, and
      // null entries stay.
      const auto end = std::remove_if(
          table.begin(), table.end(),
          [&](const DirEntryRefCountPtr& i) { return i && removed.count(i->GetPath()) != 0; });
      // Nothing matched, so the reload is spared.
      if (end == table.end()) return 0;
      table.erase(end, table.end());
      StoreItems(table);
      ReloadKeepFocus();
      ComputeSelection();
      return 0;
    }
    case kBrowserEventItemsChanged:
      for (const DirEntryRefCountPtr& item : static_cast<BrowserItemsEvent*>(event)->items)
        if (item) RedrawItem(item->GetSerial());
      RequestVisibleThumbnails();
      return 1;
    case kBrowserEventOptionsChanged:
      // One shared bit is enough: a mask of 0x41 updates the basket through 0x40, a mask of 0x01
      // does not.
      if (static_cast<BrowserOptionsChangedEvent*>(event)->mask & kBasketOptionBits)
        OptionsUpdated();
      return 0;
    default:
      return 0;
  }
}

void CImageBasket::OptionsUpdated() {
  platform::OutputDebugString("CImageBasket::OptionsUpdated\n");
  if (!list_) return;
  // Both bits are cleared first so that an option switched off disappears, while the other
  // extended styles survive.
  DWORD style = list_->GetExtendedStyle() & ~(ui::LVS_EX_GRIDLINES | ui::LVS_EX_FULLROWSELECT);
  if (IsGridShown()) style |= ui::LVS_EX_GRIDLINES;
  if (IsFullRowSelect()) style |= ui::LVS_EX_FULLROWSELECT;
  list_->SetExtendedStyle(style);
  list_->UpdateHeader(true);
  list_->ApplyOptions();
  list_->ReloadItems(0);
}

// ---------------------------------------------------------------- the controller's answers

SIZE CImageBasket::GetThumbSize() {
  return OptionsThumbSize(true);
}

COLORREF CImageBasket::GetFocusRectColor(int item) {
  if (item >= 0 && item < GetItemCount(true)) return RGB(255, 0, 0);
  return CFileListControllerBase::GetFocusRectColor(item);
}

void CImageBasket::ComputeSelection() {
  CDirRefTable selection;
  GetSelection(selection);
  selection_.Compute(selection, CSelectionProperties::kImageBasket);
}

void CImageBasket::OnListFocus() {
  if (IBrowser* host = GetHost()) host->FocusChanged(CDirRefTable());
}

void CImageBasket::OnSelectionChangedDelayed() {
  // Computed before the host is told, so a host reading GetSelectionProperties during FocusChanged
  // gets the new selection.
  ComputeSelection();
  OnListFocus();
}

void CImageBasket::OnHotItemChanged(int, int newItem) {
  // A negative index means no hot item, and the host's focus item is then cleared with null.
  if (IBrowser* host = GetHost()) host->SetFocusItem(newItem >= 0 ? GetItem(newItem) : nullptr);
}

void CImageBasket::OnItemActivate() {
  IBrowser* host = GetHost();
  if (!host || !list_ || GetSelectedCount() == 0) return;
  const int focus = list_->GetNextItem(-1, ui::LVNI_FOCUSED);
  // Hands over the whole basket, not just the selection, starting at the focused item, or at the
  // first when none has the focus (-1 becomes 0).
  host->ViewItems(GetItems(), std::max(focus, 0), false, 0, false);
}

// ---------------------------------------------------------------- the window

void CImageBasket::resizeEvent(QResizeEvent* e) {
  ui::Wnd::resizeEvent(e);
  if (created_ && list_) list_->setGeometry(0, 0, e->size().width(), e->size().height());
}

void CImageBasket::focusInEvent(QFocusEvent* e) {
  ui::Wnd::focusInEvent(e);
  // The basket does not keep the keyboard focus itself; this also covers the focus taken in
  // mousePressEvent.
  if (list_) list_->setFocus(e->reason());
}

void CImageBasket::mousePressEvent(QMouseEvent* e) {
  setFocus(Qt::MouseFocusReason);
  if (e->button() == Qt::LeftButton) ui::Wnd::mousePressEvent(e);
}
