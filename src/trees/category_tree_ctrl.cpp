/*
 * Drives the category tree of the photo browser: row selections become browse requests, the
 * browser's selected items are shown as category markers, and the categories themselves can be
 * edited. Browser events arrive in OnNotify, which mostly posts messages back to the window, so
 * the refresh, resync and clearing run later from the message loop. Selection changes end in
 * BrowseSelection, which collects the scope and hands it to the host. Commands act on SelectedRow,
 * which prefers the row marked by the context menu, and several update handlers read the summary
 * stored by UpdateSelectionProperties. Rows point at model nodes, so rows are deleted before their
 * nodes.
 */
#include "trees/category_tree_ctrl.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "app/settings/options.h"
#include "foundation/controls/category_icons.h"
#include "foundation/controls/tip_dialog.h"
#include "frames/browser.h"
#include "frames/photo_server.h"
#include "frames/photo_sharing.h"
#include "model/category_manager.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "model/dir_entry.h"
#include "platform/text_case.h"
#include "resources/strings.h"
#include "trees/category_assign.h"
#include "trees/category_dialogs.h"
#include "trees/tree_selector.h"
#include "ui/cmd_ui.h"
#include "ui/draw.h"
#include "ui/frame/frame_wnd.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/string_ids.h"

namespace {

constexpr COLORREF kMultiSelectionColour = RGB(255, 238, 194);
constexpr COLORREF kSharedColour = RGB(0, 0, 255);
constexpr UINT kSpecialQuestionString = 1488;
constexpr UINT kNoShowString = 853;
constexpr UINT kDeleteWithChildrenString = 1300;
constexpr UINT kDeleteWithItemsString = 1301;
constexpr UINT kQuestionIcon = 32514;
// A tree counts as the full one when every bit of this mask is set; flags of 0x0F, for example,
// fail the test because bit 0x20 is missing. Only the full tree saves and restores which heads are
// expanded.
constexpr int kAllHeadsFlags = 0x2F;

// Command ids.
constexpr UINT EDIT_DELETE = 2031;
constexpr UINT EDIT_RENAME = 2032;
constexpr UINT EDIT_SEARCH = 2035;
constexpr UINT CREATE_CREATECD = 2060;
constexpr UINT CT_NEWCATEGORY = 2083;
constexpr UINT CT_ASSIGNITEMS = 2084;
constexpr UINT CT_REMOVECATEGORY = 2086;
constexpr UINT CTM_EMPTYCATEGORY = 2101;
constexpr UINT EDIT_CUT1 = 2103;
constexpr UINT EDIT_COPY1 = 2104;
constexpr UINT EDIT_PASTE1 = 2105;
constexpr UINT SHARE_WITHPHOTOSERVER = 2391;
constexpr UINT CT_REMOVEITEMSFROMCATEGORY = 2547;
constexpr UINT DATABASE_IMPORTALBUM = 2225;
// Serves both as the lower bound of the sharing range and as the command that shares or unshares
// the selected category.
constexpr UINT SHARE_FIRST = 2851;
constexpr UINT SHARE_TELLFRIEND = 2852;
constexpr UINT SHARE_PROPERTIES = 2853;
constexpr UINT SHARE_CONFIGURE = 2854;
constexpr UINT SHARE_SETTINGS = 2855;
constexpr UINT SHARE_WEB_SETTINGS = 2856;
constexpr UINT SHARE_STARTSTOP = 2857;
constexpr UINT SHARE_GOTOMYWEBPAGE = 2861;
// Equals the highest sharing id, because the message map routes the whole range from SHARE_FIRST
// to here. A new sharing command above it needs this bound raised, or it will not reach OnShare.
constexpr UINT SHARE_LAST = 2861;

// The context menu: its entries in order (the disc-creation ones first).
std::vector<resources::MenuItem> ContextMenuItems() {
  using resources::Command;
  using resources::Popup;
  using resources::Separator;
  // ShowContextMenu trims this list by position: it drops the first three entries, later relies on
  // the popup standing at index 6 and removes the popup together with the separator behind it.
  // Adding or moving an entry here means adjusting those positions too.
  return {Command(CREATE_CREATECD, "建立光碟(&C)..."),
          Command(CTM_EMPTYCATEGORY, "清空光碟資料夾(&E)"),
          Separator(),
          Command(CT_ASSIGNITEMS, "指定所選項目(&A)"),
          Command(CT_REMOVEITEMSFROMCATEGORY, "從類別移除所選項目(&M)"),
          Separator(),
          Command(CT_NEWCATEGORY, "新增類別(&N)...\tIns"),
          Command(EDIT_SEARCH, "搜尋(&H)"),
          Separator(),
          Popup("使用 Picora 分享(&S)", {Command(SHARE_WITHPHOTOSERVER, "分享類別(&S)")}),
          Separator(),
          Command(EDIT_CUT1, "剪下(&T)"),
          Command(EDIT_COPY1, "複製(&C)"),
          Command(EDIT_PASTE1, "貼上(&P)"),
          Command(CT_REMOVECATEGORY, "刪除(&D)"),
          Command(EDIT_RENAME, "編輯(&R)...")};
}

// True for a real entry whose id is listed. Separators are refused explicitly, whatever id they
// carry.
bool Keep(const resources::MenuItem& item, std::initializer_list<UINT> ids) {
  return std::find(ids.begin(), ids.end(), item.id) != ids.end() && !item.IsSeparator();
}

// In menu texts a single ampersand marks the shortcut letter, so one that belongs to a category
// name is written twice: "Cats & Dogs" becomes "Cats && Dogs" and shows as typed.
std::string DoubledAmpersands(const std::string& name) {
  std::string out;
  for (char c : name) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

// A missing server object counts as not installed, so callers need no null check of their own.
bool PhotoServerInstalled() {
  PhotoServer* server = PhotoServerSlot();
  return server && server->IsPhotoServerInstalled();
}

}  // namespace

// The base works with the model in either case; ownsModel merely decides whether this object also
// frees it. With false, the model must outlive the tree, as the rows point into it.
CCategoryTreeCtrl::CCategoryTreeCtrl(IBrowser* host, CCategoryTree* model, CTreeCtrlSelector* strip,
                                     bool ownsModel, int flags, QWidget* parent)
    : CBaseCategoryTreeCtrl(host, model, strip, flags, parent) {
  if (ownsModel) ownedModel_.reset(model);
}

// The head states are read from the rows, so they have to be saved before the rows are deleted.
// The observer is taken off first as well, so that no browser event reaches a half-destroyed tree.
CCategoryTreeCtrl::~CCategoryTreeCtrl() {
  SaveHeadStates();
  if (GetHost()) GetHost()->RemoveObserver(this);
  // The rows go before the model they point into.
  DeleteAllItems();
}

// Fails when the base fails or there is no host, and nothing is registered then. Beyond that point
// a missing options object is tolerated: the match and subcategory settings keep their values and
// no head of the full tree is expanded.
bool CCategoryTreeCtrl::Initialize() {
  if (!CBaseCategoryTreeCtrl::Initialize() || !GetHost()) return false;
  GetHost()->AddObserver(this);
  if (app::COptions* options = GetHost()->GetOptions()) {
    auto tree = options->GetCategoryTreeOptions();
    matchAll_ = tree.Access()->matchAll;
    includeSub_ = tree.Access()->includeSubCategories;
  }
  // The order fixes the marker indexes used by OnItemPostPaint: images 317 to 320 become indexes 0
  // to 3.
  if (GetFlags() & kCategoryTreeIcons)
    for (UINT id : {317u, 318u, 319u, 320u}) markers_.Add(CategoryIconPixmap(id));
  if (GetFlags() & kCategoryTreeCheckBoxes) {
    // Index 0 is never shown: state image n is index n.
    for (UINT id : {338u, 338u, 314u, 337u}) stateImages_.Add(CategoryIconPixmap(id));
    // The list is handed over by address, so it has to stay alive as long as the tree may paint;
    // that is why it is a member.
    SetImageList(&stateImages_, ui::TVSIL_STATE);
  }
  EnableDragDrop(true);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  // The full tree reopens the heads saved by SaveHeadStates, while any smaller tree simply opens
  // its category and disc heads. A head the tree does not have yields null and is passed over.
  if ((GetFlags() & kAllHeadsFlags) == kAllHeadsFlags) {
    int states = 0;
    if (app::COptions* options = GetHost()->GetOptions())
      states = options->GetCategoryTreeOptions().Access()->expandedStates;
    // The same bits are written by SaveHeadStates, and both tables must agree. A stored value of 5
    // is 1 + 4, so the assigned and the category heads are expanded and the other two stay closed.
    const struct {
      int head;
      int bit;
    } heads[] = {{kHeadAssigned, 1}, {kHeadRatings, 2}, {kHeadCategories, 4}, {kHeadDiscs, 8}};
    for (const auto& h : heads)
      if (HTREEITEM item = GetHeadItem(h.head); item && (states & h.bit))
        Expand(item, ui::TVE_EXPAND);
  } else {
    for (int head : {kHeadCategories, kHeadDiscs})
      if (HTREEITEM item = GetHeadItem(head)) Expand(item, ui::TVE_EXPAND);
  }
  return true;
}

// Stores which heads are expanded, at most once per tree. The flag is set only after the checks
// have passed, so a call made before the tree is populated, or without options, does not use up
// the one chance to save.
void CCategoryTreeCtrl::SaveHeadStates() {
  if (headStatesSaved_ || !IsPopulated() || (GetFlags() & kAllHeadsFlags) != kAllHeadsFlags) return;
  app::COptions* options = GetHost() ? GetHost()->GetOptions() : nullptr;
  if (!options) return;
  headStatesSaved_ = true;
  int states = 0;
  const struct {
    int head;
    int bit;
  } heads[] = {{kHeadAssigned, 1}, {kHeadRatings, 2}, {kHeadCategories, 4}, {kHeadDiscs, 8}};
  for (const auto& h : heads)
    if (HTREEITEM item = GetHeadItem(h.head); item && item->isExpanded()) states |= h.bit;
  options->GetCategoryTreeOptions().Access()->expandedStates = states;
}

// The map is built on the first call and shared by all instances, so it may hold nothing that
// depends on a single tree. EDIT_DELETE and CT_REMOVECATEGORY lead to the same two handlers and
// therefore always behave alike.
const ui::MessageMap& CCategoryTreeCtrl::GetMessageMap() const {
  static const auto map =
      ui::MessageMap::For<CCategoryTreeCtrl>(ui::Window::BaseMap())
          .Message(WM_CATEGORY_STATUS_REFRESH, &CCategoryTreeCtrl::OnStatusRefresh)
          .Message(WM_CATEGORY_CLEAR_SELECTION, &CCategoryTreeCtrl::OnClearSelectionMessage)
          .Message(WM_CATEGORY_RESYNC, &CCategoryTreeCtrl::OnResyncMessage)
          .Timer(&CCategoryTreeCtrl::OnTimer)
          .Command(EDIT_DELETE, &CCategoryTreeCtrl::OnDelete)
          .Update(EDIT_DELETE, &CCategoryTreeCtrl::OnUpdateDelete)
          .Command(CT_REMOVECATEGORY, &CCategoryTreeCtrl::OnDelete)
          .Update(CT_REMOVECATEGORY, &CCategoryTreeCtrl::OnUpdateDelete)
          .Command(EDIT_RENAME, &CCategoryTreeCtrl::OnRename)
          .Update(EDIT_RENAME, &CCategoryTreeCtrl::OnUpdateRename)
          .Command(EDIT_SEARCH, &CCategoryTreeCtrl::OnSearch)
          .Update(EDIT_SEARCH, &CCategoryTreeCtrl::OnUpdateAlways)
          .Command(CREATE_CREATECD, &CCategoryTreeCtrl::OnCreateCd)
          .Update(CREATE_CREATECD, &CCategoryTreeCtrl::OnUpdateAlways)
          .Command(CT_NEWCATEGORY, &CCategoryTreeCtrl::OnNewCategory)
          .Update(CT_NEWCATEGORY, &CCategoryTreeCtrl::OnUpdateNewCategory)
          .Command(DATABASE_IMPORTALBUM, &CCategoryTreeCtrl::OnImportAlbum)
          .Command(CTM_EMPTYCATEGORY, &CCategoryTreeCtrl::OnEmptyDiscFolder)
          .Update(CTM_EMPTYCATEGORY, &CCategoryTreeCtrl::OnUpdateAlways)
          .Command(CT_ASSIGNITEMS, &CCategoryTreeCtrl::OnAssignItems)
          .Update(CT_ASSIGNITEMS, &CCategoryTreeCtrl::OnUpdateAssignItems)
          .Command(CT_REMOVEITEMSFROMCATEGORY, &CCategoryTreeCtrl::OnRemoveItems)
          .Update(CT_REMOVEITEMSFROMCATEGORY, &CCategoryTreeCtrl::OnUpdateAssignItems)
          .Command(EDIT_CUT1, &CCategoryTreeCtrl::OnCut)
          .Update(EDIT_CUT1, &CCategoryTreeCtrl::OnUpdateCut)
          .Command(EDIT_COPY1, &CCategoryTreeCtrl::OnCopy)
          .Update(EDIT_COPY1, &CCategoryTreeCtrl::OnUpdateCopy)
          .Command(EDIT_PASTE1, &CCategoryTreeCtrl::OnPaste)
          .Update(EDIT_PASTE1, &CCategoryTreeCtrl::OnUpdatePaste)
          .Update(SHARE_WITHPHOTOSERVER, &CCategoryTreeCtrl::OnUpdateShare)
          .CommandRange(SHARE_FIRST, SHARE_LAST, &CCategoryTreeCtrl::OnShare)
          .UpdateRange(SHARE_FIRST, SHARE_LAST, &CCategoryTreeCtrl::OnUpdateShare);
  return map;
}

// ---------------------------------------------------------------- the window's events

int CCategoryTreeCtrl::OnNotify(foundation::Observable*, foundation::ObserverEvent* event) {
  if (!event) return 0;
  switch (event->code) {
    case kBrowserEventCurrentItemChanged:
    case kBrowserEventBrowseCompleted:
      // The first parameter tells OnStatusRefresh to forget the assign cache, and the second asks
      // it to look at the focus item before the selection. Focus changes therefore send 1, 1, and
      // a plain category change sends 0, 0, which keeps the cache.
      PostMessage(WM_CATEGORY_STATUS_REFRESH, 1, 0);
      break;
    case kBrowserEventFocusItemChanged:
      PostMessage(WM_CATEGORY_STATUS_REFRESH, 1, 1);
      break;
    case kBrowserEventSelectiveScope:
      ShowScope();
      break;
    case kBrowserEventCatalogChanged: {
      // While a category job runs, catalog changes are dropped rather than queued.
      if (GetHost() && GetHost()->IsCategoryJobRunning()) break;
      const DWORD flags = static_cast<const BrowserCatalogChangeEvent*>(event)->flags;
      // The bit 0x20 wins over 0x10: flags of 0x30 cause a repaint and no resync.
      if (flags & 0x20)
        RedrawTree();
      else if (flags & 0x10)
        PostMessage(WM_CATEGORY_RESYNC);
      break;
    }
    case kBrowserEventCategoriesReloaded:
      PostMessage(WM_CATEGORY_CLEAR_SELECTION);
      break;
    // Takes away the rows of the removed categories and leaves the model's nodes alone. A category
    // that has no node or no row here is skipped, which also covers one whose row went with its
    // parent's.
    case kBrowserEventCategoriesRemoved: {
      const auto* removed = static_cast<const BrowserCategoriesEvent*>(event)->categories;
      if (!removed || !GetModel()) break;
      for (const CCategory& category : *removed)
        if (Node* node =
                GetModel()->FindNode(GetModel()->GetRootNode(), category.GetCategoryID(), true))
          if (HTREEITEM item = ItemOfCategoryNode(node)) DeleteItem(item);
      InvalidateSelector();
      break;
    }
    case kBrowserEventCategoryDisplayChanged:
      if (static_cast<const BrowserTableEvent*>(event)->value)
        RedrawTree();
      else
        PostMessage(WM_CATEGORY_RESYNC);
      break;
    case kBrowserEventCategoriesChanged:
      PostMessage(WM_CATEGORY_STATUS_REFRESH, 0, 0);
      break;
    default:
      return 0;
  }
  return 1;
}

// Brings the highlighted rows in line with the scope the browser already has, so it must not
// browse again.
void CCategoryTreeCtrl::ShowScope() {
  if (!GetHost() || !GetModel()) return;
  std::vector<CCategory> categories;
  GetHost()->GetScope(nullptr, &categories, nullptr);
  // The base version only clears the rows. This class's own ClearSelection would also call
  // BrowseSelection and send the browser an empty scope while its current one is being displayed.
  CBaseTreeCtrl::ClearSelection();
  // Painting is held back until the new selection is complete, so the intermediate steps do not
  // flicker.
  setUpdatesEnabled(false);
  for (const CCategory& category : categories)
    if (Node* node =
            GetModel()->FindNode(GetModel()->GetRootNode(), category.GetCategoryID(), true))
      AddNodeToSelection(NodeData(node));
  setUpdatesEnabled(true);
  InvalidateSelector();
  RedrawTree();
}

void CCategoryTreeCtrl::showEvent(QShowEvent* e) {
  CBaseCategoryTreeCtrl::showEvent(e);
  // Posted rather than called, so the status is fetched after the show event has been dealt with.
  PostMessage(WM_CATEGORY_STATUS_REFRESH, 1, 0);
}

void CCategoryTreeCtrl::hideEvent(QHideEvent* e) {
  CBaseCategoryTreeCtrl::hideEvent(e);
}

// ---------------------------------------------------------------- status of the selection

LRESULT CCategoryTreeCtrl::OnStatusRefresh(WPARAM wParam, LPARAM lParam) {
  // A new selection or focus: what the check boxes stood for is forgotten.
  if (wParam == 1) assignCache_.clear();
  const bool boxes = GetFlags() & kCategoryTreeCheckBoxes;
  CCategoryTree* model = GetModel();
  // The old map is the record of which boxes were set, so they must be reset before it is cleared.
  // Otherwise a category missing from the new result would keep its old check mark.
  if (boxes && model)
    for (const auto& [id, state] : status_)
      if (HTREEITEM item = ItemOfCategoryNode(model->FindNode(model->GetRootNode(), id, true)))
        SetItemState(item, kStateNone, ui::TVIS_STATEIMAGEMASK);
  status_.clear();
  IBrowser* host = GetHost();
  DataManager* hub = host ? host->GetDataManager() : nullptr;
  CCategoryManager* manager = hub ? hub->GetCategoryManager() : nullptr;
  CDirRefTable items;
  if (host) {
    if (lParam == 1) host->GetSelection(kSelectionFocusItem, items, true);
    // The active part's selection is also the fallback when the focus item was asked for and there
    // is none.
    if (items.empty()) host->GetSelection(kSelectionActivePart, items, true);
  }
  CDirRefTable resolved;
  for (const DirEntryRefCountPtr& item : items) {
    if (!item) continue;
    if (item->IsShortcut()) {
      // A shortcut stands for its target; one whose target is gone is left out.
      DirEntryRefCountPtr target = item->GetShortcutTarget();
      if (target && target->Exists()) resolved.push_back(target);
      continue;
    }
    resolved.push_back(item);
  }
  if (!resolved.empty() && manager && model) {
    std::unique_ptr<catalog::CategoryStatusEntry[]> rows;
    int count = 0;
    // With no items, or when the query fails, the map stays empty and the boxes stay reset, so
    // nothing is shown as assigned.
    if (manager->GetCategoryStatusList(resolved, rows, count)) {
      for (int i = 0; i < count; ++i) {
        Node* node = model->FindNode(model->GetRootNode(), rows[i].categoryId, true);
        // Categories the model does not know are left out of the map as well, so status_ holds
        // only ids that had a node at this moment.
        if (!node) continue;
        status_[rows[i].categoryId] = rows[i].status;
        if (boxes)
          if (HTREEITEM item = ItemOfCategoryNode(node))
            SetItemState(item,
                         rows[i].status == 2   ? kStateAll
                         : rows[i].status == 1 ? kStateSome
                                               : kStateNone,
                         ui::TVIS_STATEIMAGEMASK);
      }
    }
  }
  RedrawTree();
  InvalidateSelector();
  return 0;
}

// Gives 2 when the category is set for all the current items, 1 when it is set for some and 0
// otherwise. An id absent from the map, or a node without a category, also gives 0.
int CCategoryTreeCtrl::GetCategoryStatus(const Node* node) const {
  const CCategory* category = CCategoryTreeNode::GetCategory(node);
  if (!category) return 0;
  const auto it = status_.find(category->GetCategoryID());
  return it == status_.end() ? 0 : it->second;
}

// Searches depth first and returns the first non-zero status, not the highest. If the first child
// has 0 with a grandchild of 1, and the second child has 2, the answer is 1.
int CCategoryTreeCtrl::FindDescendantStatus(const Node* node) const {
  for (Node* child = CCategoryTree::GetFirstChild(node); child;
       child = CCategoryTree::GetNextSibling(child)) {
    if (const int state = GetCategoryStatus(child)) return state;
    if (const int state = FindDescendantStatus(child)) return state;
  }
  return 0;
}

// New rows in a tree with check boxes start unchecked; OnStatusRefresh sets the real state
// afterwards.
UINT CCategoryTreeCtrl::GetItemStateImage(HTREEITEM) {
  return (GetFlags() & kCategoryTreeCheckBoxes) ? kStateNone : 0;
}

UINT CCategoryTreeCtrl::GetItemStateMask() {
  return (GetFlags() & kCategoryTreeCheckBoxes) ? ui::TVIS_STATEIMAGEMASK : 0;
}

// The order decides the text colour: the shared colour is set first, and a row in the multiple
// selection then replaces it with the normal window text colour. The current row of a focused tree
// is the exception and keeps its own colours over the filled background.
bool CCategoryTreeCtrl::OnItemPrePaint(ui::NMTVCUSTOMDRAW& cd) {
  HTREEITEM item = cd.hItem;
  if (Node* node = NodeOf(item)) {
    DataManager* hub = GetHost() ? GetHost()->GetDataManager() : nullptr;
    if (hub && IsCategoryShared(hub, CCategoryTreeNode::GetCategory(node)))
      cd.clrText = kSharedColour;
  }
  if (IsItemSelected(item)) {
    if (cd.painter) cd.painter->fillRect(ui::ToQRect(cd.rc), ui::ToQColor(kMultiSelectionColour));
    if (!(hasFocus() && item == GetSelectedItem())) {
      cd.clrTextBk = kMultiSelectionColour;
      cd.clrText = ui::GetSysColor(ui::COLOR_WINDOWTEXT);
    }
  }
  return true;
}

// Draws the status marker beside the label. It needs all four marker images, so a tree created
// without the icon flag paints none.
bool CCategoryTreeCtrl::OnItemPostPaint(ui::NMTVCUSTOMDRAW& cd) {
  Node* node = NodeOf(cd.hItem);
  if (!node || !cd.painter || markers_.GetImageCount() < 4) return true;
  int marker = -1;
  // A status of the row's own takes precedence over what lies below it. Own status 1 gives marker
  // 0 and 2 gives marker 1; a collapsed row with assigned descendants gets marker 2 or 3 in the
  // same way. An expanded row shows no marker for its children, since they are visible with
  // theirs.
  if (const int own = GetCategoryStatus(node)) {
    marker = own == 2 ? 1 : 0;
  } else if (!cd.hItem->isExpanded() && CCategoryTree::GetFirstChild(node)) {
    if (const int below = FindDescendantStatus(node)) marker = below == 2 ? 3 : 2;
  }
  if (marker < 0) return true;
  const RECT label = GetItemRect(cd.hItem, true);
  // The painter's row rectangle may lie elsewhere than the row does in the view. The difference
  // between the two corners moves the marker from view coordinates to those of the painter, 21
  // pixels left of the label.
  const QPoint shift = ui::ToQRect(cd.rc).topLeft() - visualItemRect(cd.hItem).topLeft();
  cd.painter->drawPixmap(QPoint(label.left - 21, visualItemRect(cd.hItem).top()) + shift,
                         markers_.Get(marker));
  return true;
}

// ---------------------------------------------------------------- easy select

bool CCategoryTreeCtrl::ConfirmSpecial(int kind, int rating) {
  app::COptions* options = GetHost() ? GetHost()->GetOptions() : nullptr;
  if (!options) return true;
  auto tree = options->GetCategoryTreeOptions();
  // The option that asks before the row is chosen; null for rows asked about never.
  const auto option = [&](app::CCategoryTreeOptions& o) -> int* {
    if (kind == CCategoryTreeBaseItem::kImageWell) return &o.showImageWellDlg;
    if (kind == CCategoryTreeBaseItem::kUncategorized) return &o.showUncategorizedDlg;
    if (kind == CCategoryTreeBaseItem::kRating && rating == 0) return &o.showUnratedDlg;
    return nullptr;
  };
  {
    // This block ends the options access before the modal box runs. The field is then looked up
    // again through a fresh access instead of keeping a pointer across the dialog.
    auto access = tree.Access();
    const int* ask = option(*access.Get());
    if (!ask || !*ask) return true;
  }
  foundation::COkCancelNoShowMessageBox box(kSpecialQuestionString, kNoShowString, ui::kIdsAppTitle,
                                            kQuestionIcon, 0, this);
  const int answer = box.DoModal();
  // The choice not to be asked again is stored even when the question itself was cancelled; later
  // selections then go through unasked.
  if (box.GetNoShow()) {
    auto access = tree.Access();
    if (int* ask = option(*access.Get())) *ask = 0;
  }
  if (answer != ui::IDOK) {
    // After a refusal the current row returns to the anchor, so that the highlight does not stay
    // on the row that was turned down.
    if (HTREEITEM anchor = GetAnchorItem()) SelectItem(anchor);
    return false;
  }
  return true;
}

// More than a test: besides answering, it removes the selected rows that cannot stand beside the
// new one. Call it only when the row is about to be selected, and after CanSelectItem, because it
// may also open a question.
bool CCategoryTreeCtrl::CanChangeSelection(HTREEITEM item) {
  const CCategoryTreeBaseItem* special = SpecialOf(item);
  if (!special) {
    // A category leaves the image well and the uncategorized items.
    for (HTREEITEM only : {GetImageWellItem(), GetUncategorizedItem()})
      if (only) RemoveFromSelection(only);
    return true;
  }
  switch (special->kind) {
    case CCategoryTreeBaseItem::kImageWell:
    case CCategoryTreeBaseItem::kUncategorized:
      // A row that is already selected is neither asked about again nor cleared.
      if (IsItemSelected(item)) return true;
      if (!ConfirmSpecial(special->kind, 0)) return false;
      CBaseTreeCtrl::ClearSelection();
      return true;
    case CCategoryTreeBaseItem::kRating: {
      if (special->rating == 0 && !ConfirmSpecial(special->kind, special->rating)) return false;
      for (HTREEITEM only : {GetImageWellItem(), GetUncategorizedItem()})
        if (only) RemoveFromSelection(only);
      // "No rating" and the ratings 1 to 5 exclude each other.
      for (int rating = 0; rating <= 5; ++rating) {
        // Skips the ratings on the same side as the new one. Choosing rating 3 removes only "no
        // rating" and leaves 1 to 5 to be combined; choosing "no rating" skips 0 and removes 1 to
        // 5.
        if ((special->rating == 0) == (rating == 0)) continue;
        if (HTREEITEM other = FindRatingItem(rating)) RemoveFromSelection(other);
      }
      return true;
    }
    default:
      return true;
  }
}

LRESULT CCategoryTreeCtrl::Notify(int code, ui::NotifyHeader& header) {
  if (code == ui::TVN_SELCHANGED) {
    // The base handles the change first, so OnSelChanged works on a selection that is already up
    // to date, and the base's result is still what the caller gets.
    const LRESULT result = CBaseCategoryTreeCtrl::Notify(code, header);
    OnSelChanged(static_cast<const ui::NMTREEVIEW&>(header));
    return result;
  }
  if (code == ui::TVN_DELETEITEM) {
    const auto& nm = static_cast<const ui::NMTREEVIEW&>(header);
    // The delayed keyboard browse remembers a row by pointer. If that row is deleted before the
    // timer fires, the pointer has to go too, or OnTimer would use a freed item.
    if (pendingKeyItem_ == nm.itemOld.hItem) pendingKeyItem_ = nullptr;
  }
  if (code == ui::TVN_BEGINDRAG) {
    // A special row is never dragged.
    HTREEITEM item = static_cast<const ui::NMTREEVIEW&>(header).itemNew.hItem;
    if (NodeOf(item)) PutCategoryOnClipboard(true, false, item);
    return 0;
  }
  return CBaseCategoryTreeCtrl::Notify(code, header);
}

// Decides whether a new current row leads to browsing. A tree with check boxes never browses from
// here, keyboard moves wait for the timer, and a change of unknown cause, such as one made by
// code, only repaints.
void CCategoryTreeCtrl::OnSelChanged(const ui::NMTREEVIEW& nm) {
  // A change of row cancels the browse still waiting for the previous one, so quick arrowing keeps
  // postponing it until the keys rest for the full delay.
  KillTimer(kKeyBrowseTimer);
  SelectDropTarget(nullptr);
  if (GetFlags() & kCategoryTreeCheckBoxes) return;
  UpdateSelectionProperties();
  if (nm.action == ui::TVC_BYKEYBOARD) {
    // Arrowing through the tree browses only where the keys stop.
    pendingKeyItem_ = nm.itemNew.hItem;
    SetTimer(kKeyBrowseTimer, kKeyBrowseDelayMs);
    return;
  }
  InvalidateSelector();
  RedrawTree();
  if (nm.action == ui::TVC_UNKNOWN) return;
  // Toggling or adding a row passes 1, while a plain click, which replaces the selection, passes
  // 0.
  BrowseSelection(nm.action == kSelectActionToggle || nm.action == kSelectActionAdd ? 1 : 0);
}

// Finishes a keyboard move once the delay has passed: the pending row becomes the sole selection
// and is browsed like a plain click. The timer is stopped first, so it fires once per move.
void CCategoryTreeCtrl::OnTimer(UINT id) {
  if (id != kKeyBrowseTimer) return;
  KillTimer(id);
  // Taking the row and clearing the member in one step ensures that it cannot be used a second
  // time, whichever return follows.
  HTREEITEM item = std::exchange(pendingKeyItem_, nullptr);
  if ((GetFlags() & kCategoryTreeCheckBoxes) || !item) return;
  if (!CanSelectItem(item) || !CanChangeSelection(item)) return;
  CBaseTreeCtrl::ClearSelection();
  AddToSelection(item);
  SetAnchorItem(item);
  RedrawTree();
  InvalidateSelector();
  BrowseSelection(0);
}

// The single way from this tree's selection to the browser. In the calls here, flag is 0 where one
// row replaces the selection and 1 where rows were added, removed or cleared.
void CCategoryTreeCtrl::BrowseSelection(int flag) {
  std::vector<CCategory> categories;
  std::vector<int> ratings;
  unsigned flags = 0;
  CollectScope(categories, ratings, flags);
  UpdateSelectionProperties();
  if (GetHost()) GetHost()->BrowseCategories(categories, flag, ratings, flags);
}

// Takes one category out of the selection, or everything when the pointer is null, and browses
// what remains. False means the model has no such category, in which case nothing was changed or
// browsed.
bool CCategoryTreeCtrl::DeselectCategory(const CCategory* category) {
  if (category) {
    CCategoryTree* model = GetModel();
    Node* node =
        model ? model->FindNode(model->GetRootNode(), category->GetCategoryID(), true) : nullptr;
    if (!node) return false;
    if (HTREEITEM item = ItemOfCategoryNode(node)) RemoveFromSelection(item);
  } else {
    CBaseTreeCtrl::ClearSelection();
  }
  RedrawTree();
  InvalidateSelector();
  BrowseSelection(1);
  return true;
}

// The meaning of value depends on ratings. With true it is a rating, and -1 stands for every
// rating row; with false it is the kind of special row. So 3 with true removes just the rating 3
// row. Without a match nothing is browsed and the result is false.
bool CCategoryTreeCtrl::DeselectSpecial(int value, bool ratings) {
  bool matched = false;
  for (HTREEITEM item : GetSelectedItems()) {
    const CCategoryTreeBaseItem* special = SpecialOf(item);
    if (!special) continue;
    const bool hit = ratings ? special->kind == CCategoryTreeBaseItem::kRating &&
                                   (value == -1 || special->rating == value)
                             : special->kind == value;
    if (!hit) continue;
    RemoveFromSelection(item);
    matched = true;
  }
  if (!matched) return false;
  RedrawTree();
  InvalidateSelector();
  BrowseSelection(1);
  return true;
}

// Unlike the base version it also tells the browser. Code that is about to select other rows
// should call the base one, to avoid browsing an empty selection in between.
void CCategoryTreeCtrl::ClearSelection() {
  CBaseTreeCtrl::ClearSelection();
  RedrawTree();
  InvalidateSelector();
  BrowseSelection(1);
}

// Runs after the categories were reloaded. The stored status is dropped along with the current row
// and the selection, so no markers from before the reload remain.
LRESULT CCategoryTreeCtrl::OnClearSelectionMessage(WPARAM, LPARAM) {
  SelectItem(nullptr);
  status_.clear();
  CBaseTreeCtrl::ClearSelection();
  InvalidateSelector();
  BrowseSelection(1);
  return 0;
}

// The value is kept in the member and written to the options at once, so nothing has to be saved
// on closing.
void CCategoryTreeCtrl::SetMatchAll(int value) {
  matchAll_ = value;
  if (app::COptions* options = GetHost() ? GetHost()->GetOptions() : nullptr)
    options->GetCategoryTreeOptions().Access()->matchAll = value;
}

void CCategoryTreeCtrl::ToggleIncludeSubcategories() {
  includeSub_ = includeSub_ ? 0 : 1;
  if (app::COptions* options = GetHost() ? GetHost()->GetOptions() : nullptr)
    options->GetCategoryTreeOptions().Access()->includeSubCategories = includeSub_;
}

// Fills summary_, which the update handlers for delete, rename and cut consult. It starts from an
// empty summary, so when the row is not a category those commands find nothing permitted.
void CCategoryTreeCtrl::UpdateSelectionProperties() {
  summary_ = CSelectionProperties();
  Node* node = NodeOf(SelectedRow());
  if (!node) return;
  const int editable = CCategoryTree::IsModifiable(node) ? 1 : 0;
  summary_.Init(0, editable, editable, IsItemSelected(SelectedRow()) ? 1 : 0, editable, 0, 0, 0);
}

// The drop highlight comes first because ShowContextMenu uses it to mark the clicked row without
// changing the selection. A command started from the menu thus acts on the clicked row, and
// clearing the highlight afterwards gives the selected row its role back.
ui::HTREEITEM CCategoryTreeCtrl::SelectedRow() const {
  HTREEITEM item = GetDropHilightItem();
  return item ? item : GetSelectedItem();
}

bool CCategoryTreeCtrl::IsSelectedCategoryEditable() const {
  Node* node = NodeOf(SelectedRow());
  return node && CCategoryTree::IsModifiable(node);
}

// The category head qualifies besides the categories themselves, which allows a new one to be made
// at the top.
bool CCategoryTreeCtrl::CanCreateCategoryOnSelection() const {
  HTREEITEM row = SelectedRow();
  if (NodeOf(row)) return true;
  return row && row == GetHeadItem(kHeadCategories);
}

// With no row at all pasting is allowed, as it is on a category, the category head and the rating
// rows. Other special rows refuse, and so does a tree with check boxes.
bool CCategoryTreeCtrl::CanPasteOnSelection() const {
  if (GetFlags() & kCategoryTreeCheckBoxes) return false;
  HTREEITEM row = SelectedRow();
  if (!row || NodeOf(row) || row == GetHeadItem(kHeadCategories)) return true;
  const CCategoryTreeBaseItem* special = SpecialOf(row);
  return special && special->kind == CCategoryTreeBaseItem::kRating;
}

// ---------------------------------------------------------------- changing categories

void CCategoryTreeCtrl::EditCategory() {
  Node* node = NodeOf(SelectedRow());
  if (node && GetModel()) {
    CCategoryEditDlg dialog(this, GetModel(), node);
    if (dialog.DoModal() == ui::IDOK) {
      // The new name sorts among its siblings; a new icon shows on the whole top category.
      if (HTREEITEM item = ItemOfCategoryNode(node)) {
        // Descendants are given the image of their top category, so the whole subtree changes when
        // that one is edited.
        if (dialog.IsTopLevel()) SetSubtreeImage(item, ImageOfNode(node));
        SortChildren(item->parent());
      }
      if (GetHost()) GetHost()->NotifyEvent42(1);
    }
  }
  setFocus();
  SelectDropTarget(nullptr);
}

// Asks if necessary, takes the categories out of the scope and deletes the node with everything
// below it. Categories that may not be modified are left alone without a message.
void CCategoryTreeCtrl::DeleteCategory() {
  CCategoryTree* model = GetModel();
  Node* node = NodeOf(SelectedRow());
  if (!node || !model || !CCategoryTree::IsModifiable(node)) return;
  app::COptions* options = GetHost() ? GetHost()->GetOptions() : nullptr;
  // Without options both questions are asked.
  int askChildren = 1, askItems = 1;
  if (options) {
    auto tree = options->GetCategoryTreeOptions();
    askChildren = tree.Access()->confirmDelWithSubDirs;
    askItems = tree.Access()->confirmDelWithAssigned;
  }
  const auto refused = [this] {
    setFocus();
    SelectDropTarget(nullptr);
  };
  // At most one question appears. A category with children, while that option is on, gets the
  // question about children and never the one about items; the second is reached when there are no
  // children or the first option is off.
  if (askChildren && CCategoryTree::GetFirstChild(node)) {
    if (ui::MessageBox(this, kDeleteWithChildrenString, ui::kIdsAppTitle,
                       ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
      return refused();
  } else if (askItems) {
    DataManager* hub = GetHost() ? GetHost()->GetDataManager() : nullptr;
    CDatabaseSession* session = hub ? hub->GetDatabase() : nullptr;
    CatalogQuery query;
    query.categoryIds = {CCategoryTreeNode::GetCategory(node)->GetCategoryID()};
    std::vector<std::shared_ptr<CDirEntry>> found;
    // If there is no database session or the query fails, no items are known and the deletion goes
    // on without this question.
    if (session && session->QueryItems(query, found) && !found.empty() &&
        ui::MessageBox(this, kDeleteWithItemsString, ui::kIdsAppTitle,
                       ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
      return refused();
  }
  // The category and everything below it leave the scope, parents before children.
  std::vector<CCategory> going;
  std::vector<Node*> pending{node};
  // The list grows while it is walked, which visits the tree level by level without recursion. For
  // A with children B and C, and D below B, the order is A, B, C, D. The categories are copied, so
  // the list does not depend on the nodes that are freed later.
  for (std::size_t i = 0; i < pending.size(); ++i) {
    going.push_back(*CCategoryTreeNode::GetCategory(pending[i]));
    for (Node* child = CCategoryTree::GetFirstChild(pending[i]); child;
         child = CCategoryTree::GetNextSibling(child))
      pending.push_back(child);
  }
  if (GetHost()) GetHost()->RemoveCategoriesFromScope(going);
  // The rows go first (they point at the nodes the model frees); they come back when the
  // catalog refuses.
  CCategoryTreeNode* parent = CCategoryTree::GetParent(node);
  if (HTREEITEM item = ItemOfCategoryNode(node)) DeleteItem(item);
  if (!model->DeleteNode(node, true)) {
    InsertCategorySubtree(node, parent);
    SortBelow(parent == model->GetRootNode() ? nullptr : parent);
  }
  InvalidateSelector();
  SelectDropTarget(nullptr);
}

// Removes the disc folder's subcategories and then its own items, while the folder itself stays.
// If the query fails, or there are neither items nor children, nothing is touched and nothing is
// browsed.
void CCategoryTreeCtrl::EmptyDiscFolder() {
  CCategoryTree* model = GetModel();
  Node* root = model ? model->GetAttrib4Root() : nullptr;
  if (!root) return;
  DataManager* hub = GetHost() ? GetHost()->GetDataManager() : nullptr;
  CDatabaseSession* session = hub ? hub->GetDatabase() : nullptr;
  CatalogQuery query;
  query.categoryIds = {CCategoryTreeNode::GetCategory(root)->GetCategoryID()};
  std::vector<std::shared_ptr<CDirEntry>> found;
  if (session && session->QueryItems(query, found) &&
      (!found.empty() || CCategoryTree::GetFirstChild(root))) {
    // The first child is fetched anew on each pass because the previous one has been deleted. A
    // refused deletion has to end the loop, or the same child would come up forever.
    while (Node* child = CCategoryTree::GetFirstChild(root)) {
      if (HTREEITEM item = ItemOfCategoryNode(child)) DeleteItem(item);
      if (!model->DeleteNode(child, true)) break;
    }
    CDirRefTable items;
    for (auto& entry : found) items.push_back(entry);
    if (!items.empty()) model->RemoveItemsFromCategory(root, items);
    InvalidateSelector();
    BrowseSelection(1);
  }
  SelectDropTarget(nullptr);
}

// Matches rows and model with the catalog in two steps: rows of vanished categories go first, then
// the fresh tree is merged into the existing model. The fresh tree is freed on return, so no row
// may keep a pointer into it.
void CCategoryTreeCtrl::ResyncWithCatalog() {
  CCategoryTree* model = GetModel();
  DataManager* hub = GetHost() ? GetHost()->GetDataManager() : nullptr;
  CCategoryManager* manager = hub ? hub->GetCategoryManager() : nullptr;
  if (!model || !manager) return;
  // The fresh model is built aside and merged in: the own model's nodes may be held by other
  // windows, so they are updated in place, never replaced.
  std::unique_ptr<CCategoryTree> fresh = manager->BuildFreshCategoryTree();
  if (!fresh) return;
  Node* freshRoot = fresh->GetRootNode();
  setUpdatesEnabled(false);
  for (int head : {kHeadCategories, kHeadDiscs})
    if (HTREEITEM item = GetHeadItem(head)) RemoveVanishedItems(fresh.get(), freshRoot, item);
  MergeFromTree(fresh.get(), freshRoot, model->GetRootNode());
  setUpdatesEnabled(true);
  RedrawTree();
  InvalidateSelector();
}

LRESULT CCategoryTreeCtrl::OnResyncMessage(WPARAM, LPARAM) {
  ResyncWithCatalog();
  return 0;
}

// Walks the rows and the fresh tree side by side. The search starts at the fresh node that matches
// the row's parent, so a category moved to another branch counts as vanished here. For a category
// that still exists, the same check continues among its children.
void CCategoryTreeCtrl::RemoveVanishedItems(CCategoryTree* fresh, Node* freshNode,
                                            HTREEITEM parentItem) {
  std::vector<HTREEITEM> children;
  // The children are listed beforehand because deleting a row shifts the indexes of those after
  // it.
  for (int i = 0; i < parentItem->childCount(); ++i) children.push_back(parentItem->child(i));
  for (HTREEITEM child : children) {
    Node* node = NodeOf(child);
    const CCategory* category = CCategoryTreeNode::GetCategory(node);
    Node* kept = category ? fresh->FindNode(freshNode, category->GetCategoryID(), false) : nullptr;
    if (kept) {
      RemoveVanishedItems(fresh, kept, child);
      continue;
    }
    DeleteItem(child);
    // Only a tree that owns its model alone (no strip: the catalog page) frees the node.
    if (!GetSelector() && node && GetModel()) GetModel()->DeleteNode(node, false);
  }
}

// Builds a menu of the categories below node, with submenus for those that have children. Command
// ids are given out in tree order, not in menu order, and ids maps each one back to its node.
// nextId is shared by the whole recursion, so no id occurs twice.
QMenu* CCategoryTreeCtrl::BuildCategoryMenu(Node* node, std::unordered_map<UINT, Node*>& ids,
                                            UINT& nextId, QWidget* target, QWidget* parent) const {
  auto* menu = new QMenu(parent);
  CCategoryTree* model = GetModel();
  int fixed = 0;  // entries before the sorted ones
  // A submenu's title cannot be chosen as a command, so the category it stands for is repeated as
  // the first entry, followed by a separator. These two stay on top: sorting starts behind them at
  // index 2. The root has no such entry.
  if (model && node && node != model->GetRootNode() && nextId <= kCategoryMenuLastId) {
    ui::AppendMenuItem(menu, nextId, DoubledAmpersands(CCategoryTree::GetNodeName(node)), target);
    ids[nextId++] = node;
    menu->addSeparator();
    fixed = 2;
  }
  for (Node* child = CCategoryTree::GetFirstChild(node); child;
       child = CCategoryTree::GetNextSibling(child)) {
    // When the ids run out, the remaining categories are left out of the menu.
    if (nextId > kCategoryMenuLastId) break;
    const std::string text = DoubledAmpersands(CCategoryTree::GetNodeName(child));
    const std::string key = platform::FoldCase(text);
    const QList<QAction*> actions = menu->actions();
    int position = int(actions.size());
    // Finds the first entry that sorts after the new one, ignoring case. With the two fixed
    // entries, "Animals" and "Zoo" present, "family" passes index 2 and stops at "Zoo", so it goes
    // in at position 3. Equal names keep their tree order, because only a greater key stops the
    // search.
    for (int i = fixed; i < int(actions.size()); ++i)
      if (platform::FoldCase(actions[i]->text().toStdString()) > key) {
        position = i;
        break;
      }
    QAction* before = position < int(actions.size()) ? actions[position] : nullptr;
    if (CCategoryTree::GetFirstChild(child)) {
      QMenu* sub = BuildCategoryMenu(child, ids, nextId, target, menu);
      sub->setTitle(QString::fromStdString(text));
      menu->insertMenu(before, sub);
    } else {
      QAction* action = ui::InsertMenuItem(menu, position, nextId, text, target);
      (void)action;
      ids[nextId++] = child;
    }
  }
  return menu;
}

// Shows the current status on a menu made by BuildCategoryMenu: the "all" icon for 2, the "some"
// icon for any other non-zero status, and no icon or check for 0. Entries with an id outside the
// category range or not in ids stay as they are.
void CCategoryTreeCtrl::MarkCategoryMenu(QMenu* menu, const std::map<UINT, Node*>& ids,
                                         const QIcon& some, const QIcon& all) const {
  if (!menu) return;
  for (QAction* action : menu->actions()) {
    if (QMenu* sub = action->menu()) {
      MarkCategoryMenu(sub, ids, some, all);
      continue;
    }
    const UINT id = ui::CommandOf(action);
    if (id < kCategoryMenuFirstId || id > kCategoryMenuLastId) continue;
    const auto it = ids.find(id);
    if (it == ids.end()) continue;
    const int state = GetCategoryStatus(it->second);
    action->setIcon(state == 2 ? all : state != 0 ? some : QIcon());
    action->setIconVisibleInMenu(state != 0);
    action->setCheckable(true);
    action->setChecked(state != 0);
  }
}

// Also returns false when there is no host, data manager or category manager.
bool CCategoryTreeCtrl::UncategorizeItems(const CDirRefTable& items) {
  DataManager* hub = GetHost() ? GetHost()->GetDataManager() : nullptr;
  CCategoryManager* manager = hub ? hub->GetCategoryManager() : nullptr;
  return manager && manager->UncategorizeItems(items);
}

// ---------------------------------------------------------------- menu, keys, commands

void CCategoryTreeCtrl::contextMenuEvent(QContextMenuEvent* e) {
  // A menu opened by key has no mouse position; (-1, -1) tells ShowContextMenu so.
  ShowContextMenu(e->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1) : e->globalPos());
  e->accept();
}

// Trims the full entry list to what suits the row and shows it. The image well and the
// uncategorized row have no menu, and neither does a key press without a target row.
void CCategoryTreeCtrl::ShowContextMenu(QPoint screen) {
  const bool byKey = screen == QPoint(-1, -1);
  const HTREEITEM target = ContextMenuItem(screen);
  if (byKey && !target) return;
  if (!byKey) {
    // The clicked row is marked before the summary is computed, because UpdateSelectionProperties
    // asks SelectedRow for the row the commands will apply to.
    if (target) SelectDropTarget(target);
    UpdateSelectionProperties();
  }
  HTREEITEM row = SelectedRow();
  if (row && (row == GetImageWellItem() || row == GetUncategorizedItem())) return;
  std::vector<resources::MenuItem> items = ContextMenuItems();
  CCategoryTree* model = GetModel();
  Node* node = NodeOf(row);
  // The two disc commands and their separator belong to the disc folder alone. For other rows the
  // list now begins with the assign entry, and the positions below count from there.
  if (!model || !node || node != model->GetAttrib4Root())
    items.erase(items.begin(), items.begin() + 3);
  // A tree without a strip offers just creating and deleting categories.
  if (!GetSelector()) {
    std::erase_if(items, [](const resources::MenuItem& m) {
      return !Keep(m, {CT_NEWCATEGORY, CT_REMOVECATEGORY});
    });
  } else if (const CCategoryTreeBaseItem* special = SpecialOf(row)) {
    if (row == GetHeadItem(kHeadCategories)) {
      // Index 6 is the sharing popup: two assign entries, a separator, two category entries and
      // another separator come before it.
      if (items.size() > 6) items.erase(items.begin() + 6);
    } else if (items.size() > 3) {
      // Other special rows keep the two assign entries; the separator left at the end is removed
      // further down.
      items.resize(3);
    }
    (void)special;
  } else if (!PhotoServerInstalled()) {
    const auto popup = std::find_if(items.begin(), items.end(),
                                    [](const resources::MenuItem& m) { return m.IsPopup(); });
    // The popup goes together with the separator behind it, so that two separators do not meet.
    if (popup != items.end()) items.erase(popup, popup + 2);
  }
  while (!items.empty() && items.back().IsSeparator()) items.pop_back();
  std::unique_ptr<QMenu> menu(ui::BuildMenu(items, this, this));
  ui::TrackPopupMenu(menu.get(), screen, this);
  SelectDropTarget(nullptr);
}

// Insert creates a category and Space assigns the browser's items to the current row. Both keys
// are consumed here even if nothing came of them, so the base class does not react to them as
// well.
void CCategoryTreeCtrl::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Insert) {
    NewCategory();
    e->accept();
    return;
  }
  if (e->key() == Qt::Key_Space) {
    if (HTREEITEM item = GetSelectedItem(); item && CanSelectItem(item)) AssignItems(item, nullptr);
    e->accept();
    return;
  }
  CBaseCategoryTreeCtrl::keyPressEvent(e);
}

void CCategoryTreeCtrl::OnDelete() {
  DeleteCategory();
}

void CCategoryTreeCtrl::OnUpdateDelete(ui::CmdUI& ui) {
  ui.Enable(summary_.CanDeleteAll() && IsSelectedCategoryEditable());
}

void CCategoryTreeCtrl::OnRename() {
  EditCategory();
}

void CCategoryTreeCtrl::OnUpdateRename(ui::CmdUI& ui) {
  ui.Enable(summary_.CanRenameAll() && IsSelectedCategoryEditable());
}

void CCategoryTreeCtrl::OnSearch() {
  if (const CCategory* category = GetSelectedCategory())
    if (GetHost()) GetHost()->SearchCategory(*category);
}

void CCategoryTreeCtrl::OnCreateCd() {
  // The disc command is passed on to the main frame under the same id; the tree has no work of its
  // own to do for it.
  if (ui::FrameWnd* frame = GetHost() ? GetHost()->GetFrameWnd() : nullptr)
    ui::ExecuteCommand(frame, CREATE_CREATECD);
}

void CCategoryTreeCtrl::OnNewCategory() {
  NewCategory();
}

void CCategoryTreeCtrl::OnUpdateNewCategory(ui::CmdUI& ui) {
  ui.Enable(CanCreateCategoryOnSelection());
}

void CCategoryTreeCtrl::OnEmptyDiscFolder() {
  EmptyDiscFolder();
}

void CCategoryTreeCtrl::OnImportAlbum() {
  ImportAlbumFile();
}

void CCategoryTreeCtrl::OnUpdateAlways(ui::CmdUI& ui) {
  ui.Enable(true);
}

// A click on a check box assigns the items before the base sees the press. The base is still
// called, so the press is then handled as usual.
void CCategoryTreeCtrl::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && (GetFlags() & kCategoryTreeCheckBoxes)) {
    UINT where = 0;
    HTREEITEM item = HitTest(e->position().toPoint(), &where);
    if (item && (where & ui::TVHT_ONITEMSTATEICON) && CanSelectItem(item))
      AssignItems(item, nullptr);
  }
  CBaseCategoryTreeCtrl::mousePressEvent(e);
}

void CCategoryTreeCtrl::OnAssignItems() {
  AssignToDropTarget();
}

void CCategoryTreeCtrl::OnRemoveItems() {
  RemoveFromDropTarget();
}

void CCategoryTreeCtrl::OnUpdateAssignItems(ui::CmdUI& ui) {
  ui.Enable(CanAssignToSelection());
}

void CCategoryTreeCtrl::OnCut() {
  PutCategoryOnClipboard(false, true, nullptr);
  SelectDropTarget(nullptr);
}

void CCategoryTreeCtrl::OnCopy() {
  PutCategoryOnClipboard(false, false, nullptr);
  SelectDropTarget(nullptr);
}

void CCategoryTreeCtrl::OnPaste() {
  PasteFromClipboard();
}

// Cutting needs a category that may be moved, whereas copying, below, accepts any category row.
// Neither is offered in a tree with check boxes.
void CCategoryTreeCtrl::OnUpdateCut(ui::CmdUI& ui) {
  ui.Enable(!(GetFlags() & kCategoryTreeCheckBoxes) && NodeOf(SelectedRow()) &&
            summary_.CanMoveAll());
}

void CCategoryTreeCtrl::OnUpdateCopy(ui::CmdUI& ui) {
  ui.Enable(!(GetFlags() & kCategoryTreeCheckBoxes) && NodeOf(SelectedRow()));
}

void CCategoryTreeCtrl::OnUpdatePaste(ui::CmdUI& ui) {
  ui.Enable(CanPasteFromClipboard(false) && CanPasteOnSelection());
}

// Returns 0 when no category is selected, but fills hub regardless, since some sharing commands
// need the data manager without a category.
std::int64_t CCategoryTreeCtrl::SelectedShareCategory(DataManager*& hub) const {
  hub = GetHost() ? GetHost()->GetDataManager() : nullptr;
  const CCategory* category = GetSelectedCategory();
  return hub && category ? category->GetCategoryID() : 0;
}

// Carries out the sharing commands. Those about one category do nothing when the id is 0, while
// the settings dialogs and the server switch work without a category.
void CCategoryTreeCtrl::OnShare(UINT id) {
  PhotoSharing* sharing = PhotoSharingSlot();
  DataManager* hub = nullptr;
  const std::int64_t category = SelectedShareCategory(hub);
  if (!sharing || !hub) return;
  switch (id) {
    case SHARE_FIRST:  // share or unshare
      if (!category) break;
      if (sharing->IsCategoryShared(*hub, category))
        sharing->UnshareCategory(*hub, category);
      else
        sharing->ShareCategoryWizard(*hub, category, GetHost());
      break;
    case SHARE_WITHPHOTOSERVER:
      if (category && !sharing->IsCategoryShared(*hub, category))
        sharing->ShareCategoryWizard(*hub, category, GetHost());
      break;
    case SHARE_TELLFRIEND:
      if (category) sharing->TellFriendAboutCategory(*hub, category);
      break;
    case SHARE_PROPERTIES:
      if (category) sharing->ShowCategoryShareProperties(*hub, category);
      break;
    case SHARE_CONFIGURE:
      sharing->ShowWebServerOptionsDialog(window());
      break;
    case SHARE_SETTINGS:
      sharing->ShowShareSettingsDialog(*hub, window());
      break;
    case SHARE_WEB_SETTINGS:
      sharing->ShowWebSettingsDialog(*hub, window());
      break;
    case SHARE_STARTSTOP:
      // The server is started only from the stopped state and stopped only from the running one;
      // in any other state the command has no effect.
      if (PhotoServer* server = PhotoServerSlot()) {
        const int state = server->GetPhotoServerState();
        if (state == kPhotoServerStopped)
          server->StartPhotoServer(window());
        else if (state == kPhotoServerRunning)
          server->StopPhotoServer(window());
      }
      break;
    case SHARE_GOTOMYWEBPAGE:
      if (category) sharing->OpenCategoryWebPage(*hub, category);
      break;
    default:
      break;
  }
  // Shared categories are drawn in their own colour, so the rows are repainted in case the sharing
  // state has changed.
  RedrawTree();
}

// Enables the sharing commands to match what OnShare would do. An id inside the range without a
// case of its own, such as 2858, stays greyed.
void CCategoryTreeCtrl::OnUpdateShare(ui::CmdUI& ui) {
  // The sharing operations live with the photo web server; without it they are greyed.
  PhotoSharing* sharing = PhotoServerInstalled() ? PhotoSharingSlot() : nullptr;
  DataManager* hub = nullptr;
  const std::int64_t category = sharing ? SelectedShareCategory(hub) : 0;
  // category is non-zero only if both sharing and hub are set, so this test also guards the two
  // pointers used after it.
  const bool shared = category && sharing->IsCategoryShared(*hub, category);
  bool enable = false;
  switch (ui.Id()) {
    case SHARE_FIRST:
      enable = category != 0;
      // The one command switches its text between sharing and unsharing, as OnShare picks the
      // action from the same state.
      ui.SetText(shared ? resources::LoadString(kPhotoSharingUnshareString)
                        : std::string(kPhotoSharingShareText));
      break;
    case SHARE_WITHPHOTOSERVER:
      enable = category && !shared;
      break;
    case SHARE_TELLFRIEND:
    case SHARE_PROPERTIES:
    case SHARE_GOTOMYWEBPAGE:
      enable = shared;
      break;
    case SHARE_CONFIGURE:
    case SHARE_SETTINGS:
      enable = sharing && hub;
      break;
    case SHARE_WEB_SETTINGS:
      enable = sharing && hub && sharing->OffersWebSettings();
      break;
    case SHARE_STARTSTOP:
      if (PhotoServer* server = sharing ? PhotoServerSlot() : nullptr) {
        const int state = server->GetPhotoServerState();
        enable = state == kPhotoServerRunning || state == kPhotoServerStopped;
      }
      break;
    default:
      break;
  }
  ui.Enable(enable);
}
