/*
 * Fills a tree control from the category model, paints its group captions, and carries structural
 * edits into both. A row's item data holds a raw pointer, either to a special item owned here or
 * to a model node. NodeOf and SpecialOf tell the two apart by checking that the pointer maps back
 * to the same row. Row text is not stored: Notify supplies it from the caption or the category
 * name whenever it is asked for. Create comes before Initialize, which builds the rows and sets
 * populated_ last. Later edits change the model first, then bring the rows in line and sort them
 * again.
 */
#include "trees/category_tree_base.h"

#include <QFile>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "foundation/controls/category_icons.h"
#include "frames/browser.h"
#include "model/path_lists.h"
#include "platform/folders.h"
#include "platform/text_case.h"
#include "resources/icons.h"
#include "resources/strings.h"
#include "trees/category_dialogs.h"
#include "trees/tree_selector.h"
#include "ui/common_dialogs.h"
#include "ui/draw.h"
#include "ui/icons.h"
#include "ui/message_box.h"

namespace {

constexpr UINT kAssignedHeadString = 1386;
constexpr UINT kDiscsHeadString = 1390;
// Also the base for the rating captions: Initialize adds 1 to 5 to it, so ids 1392 to 1396 must
// stay the captions of ratings 1 to 5, in that order.
constexpr UINT kRatingsHeadString = 1391;
constexpr UINT kImageWellString = 1398;
constexpr UINT kUncategorizedString = 1399;
constexpr UINT kNoRatingString = 1397;
constexpr UINT kNewCategoryString = 1250;
constexpr UINT kNewAlbumString = 1247;
constexpr UINT kNewDiscFolderString = 1251;
constexpr UINT kMergeQuestionString = 1198;
constexpr UINT kAlbumFilterString = 1362;
constexpr UINT kImageWellIcon = 353;
constexpr UINT kUncategorizedIcon = 354;
constexpr UINT kNoRatingIcon = 355;
// Ratings 1 to 5 take consecutive icons from here, 2115 to 2119; the row without a rating has its
// own id above.
constexpr UINT kFirstRatingIcon = 2115;

// The two head glyphs: collapsed (a triangle to the right) and expanded (one pointing down).
QPixmap HeadGlyph(bool expanded) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(60, 60, 60));
  QPainterPath path;
  if (expanded) {
    path.moveTo(4, 6);
    path.lineTo(12, 6);
    path.lineTo(8, 11);
  } else {
    path.moveTo(6, 4);
    path.lineTo(11, 8);
    path.lineTo(6, 12);
  }
  path.closeSubpath();
  p.drawPath(path);
  return pm;
}

// 40 % of the colour and 60 % of white, channel by channel.
COLORREF LightenedCaption(COLORREF c) {
  // Integer arithmetic on 0 to 255 gives 153 to 255, so the cast to BYTE loses nothing. A channel
  // of 100 becomes (4000 + 15300) / 100 = 193.
  const auto mix = [](int channel) { return BYTE((channel * 40 + 255 * 60) / 100); };
  return RGB(mix(GetRValue(c)), mix(GetGValue(c)), mix(GetBValue(c)));
}

// The string's "%s" replaced by the text.
std::string FormatWithName(UINT id, const std::string& name) {
  // Only the first "%s" is replaced, and the inserted name is not searched again, so a name that
  // itself contains "%s" comes through unchanged. A string without the placeholder is returned as
  // it is.
  std::string text = resources::LoadString(id);
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, name);
  return text;
}

// The one sort key for both SortedChildren and SortChildren. If the two used different keys, rows
// built by Initialize would jump to another order at the first later sort.
std::string SortKey(const std::string& text) {
  return platform::FoldCase(text);
}

}  // namespace

CCategoryTreeImageWellItem::CCategoryTreeImageWellItem(int iconIndex)
    : CCategoryTreeBaseItem(kImageWell, iconIndex, resources::LoadString(kImageWellString)) {}
CCategoryTreeUncategorizedItem::CCategoryTreeUncategorizedItem(int iconIndex)
    : CCategoryTreeBaseItem(kUncategorized, iconIndex,
                            resources::LoadString(kUncategorizedString)) {}

CBaseCategoryTreeCtrl::CBaseCategoryTreeCtrl(IBrowser* host, CCategoryTree* model,
                                             CTreeCtrlSelector* strip, int flags, QWidget* parent)
    : CBaseTreeCtrl(strip, parent), host_(host), model_(model), flags_(flags) {
  RegisterCategoryIcons();
}

CBaseCategoryTreeCtrl::~CBaseCategoryTreeCtrl() {
  // The rows go before the special items they point at.
  populated_ = false;
  // The members, owned_ among them, are destroyed after this body but before the base class
  // destructor runs. Rows left for the base class to remove would then hold pointers to freed
  // special items.
  DeleteAllItems();
}

bool CBaseCategoryTreeCtrl::Create(QWidget* parent, UINT id, DWORD style) {
  setParent(parent);
  SetDlgCtrlID(id);
  SetStyle(style);
  // Qt hides a widget when its parent changes, so it has to be shown again here.
  show();
  return true;
}

// Null for an index outside 0 to 3, and also for a head whose flag is off or before Initialize has
// run.
ui::HTREEITEM CBaseCategoryTreeCtrl::GetHeadItem(int head) const {
  return head >= 0 && head < 4 ? heads_[head] : nullptr;
}

// ---------------------------------------------------------------- population

bool CBaseCategoryTreeCtrl::Initialize() {
  if (!GetSafeHwnd()) return false;
  glyphs_.RemoveAll();
  // The order matters: PaintHead takes glyph 0 for a collapsed head and glyph 1 for an expanded
  // one.
  glyphs_.Add(HeadGlyph(false));
  glyphs_.Add(HeadGlyph(true));
  if (flags_ & kCategoryTreeIcons) {
    images_.RemoveAll();
    // These icons must come first and without gaps, because ImageOfNode computes an image index as
    // icon id minus kFirstCategoryIcon: 342 is image 0 and 352 is image 10. The special rows'
    // icons are added after them.
    for (UINT id = kFirstCategoryIcon; id <= kLastCategoryIcon; ++id)
      images_.Add(CategoryIconPixmap(id));
    SetImageList(&images_, ui::TVSIL_NORMAL);
  }
  // The order of this table is the order of the heads on screen, since each is appended as the
  // last row. It differs from the Head enum, which only indexes heads_.
  const struct {
    int flag;
    int head;
    UINT caption;
  } heads[] = {{kCategoryTreeCategories, kHeadCategories, kCategoriesHeadString},
               {kCategoryTreeDiscs, kHeadDiscs, kDiscsHeadString},
               {kCategoryTreeRatings, kHeadRatings, kRatingsHeadString},
               {kCategoryTreeAssigned, kHeadAssigned, kAssignedHeadString}};
  for (const auto& h : heads)
    if (flags_ & h.flag)
      heads_[h.head] = MakeSpecial(
          std::make_unique<CCategoryTreeHeadItem>(resources::LoadString(h.caption)), nullptr);
  const bool icons = flags_ & kCategoryTreeIcons;
  if (HTREEITEM assigned = heads_[kHeadAssigned]) {
    if (icons) {
      images_.Add(CategoryIconPixmap(kImageWellIcon));
      images_.Add(CategoryIconPixmap(kUncategorizedIcon));
    }
    const int count = images_.GetImageCount();
    // Both icons have just been added, so they are the last two images. With the 11 category icons
    // before them the count is 13, giving image 11 to the image well and 12 to the uncategorized
    // row.
    imageWell_ =
        MakeSpecial(std::make_unique<CCategoryTreeImageWellItem>(icons ? count - 2 : -1), assigned);
    uncategorized_ = MakeSpecial(
        std::make_unique<CCategoryTreeUncategorizedItem>(icons ? count - 1 : -1), assigned);
  }
  if (HTREEITEM ratings = heads_[kHeadRatings]) {
    // The icon is added just before its row, so its index is the count minus 1. For n = 3 the icon
    // is 2115 + 3 - 1 = 2117 and the caption is string 1391 + 3 = 1394.
    for (int n = 1; n <= 5; ++n) {
      if (icons) images_.Add(CategoryIconPixmap(kFirstRatingIcon + UINT(n) - 1));
      MakeSpecial(std::make_unique<CCategoryTreeRatingItem>(
                      n, icons ? images_.GetImageCount() - 1 : -1,
                      resources::LoadString(kRatingsHeadString + UINT(n))),
                  ratings);
    }
    if (icons) images_.Add(CategoryIconPixmap(kNoRatingIcon));
    MakeSpecial(
        std::make_unique<CCategoryTreeRatingItem>(0, icons ? images_.GetImageCount() - 1 : -1,
                                                  resources::LoadString(kNoRatingString)),
        ratings);
  }
  if (model_) {
    // Every category's row is made off the view, sorted as it goes; each head then takes its
    // rows in one insertion, so thousands of rows cost one layout.
    Node* discRoot = model_->GetAttrib4Root();
    std::vector<HTREEITEM> categories, discs;
    for (Node* node : SortedChildren(model_->GetRootNode())) {
      const bool disc = node == discRoot;
      // A category whose head is off is skipped before its rows are made: they would have no
      // parent to take them, yet would already stand in the node map.
      if (!heads_[disc ? kHeadDiscs : kHeadCategories]) continue;
      (disc ? discs : categories).push_back(MakeSubtree(node));
    }
    // A head that is off is null here, but the loop above has then left its list empty.
    AppendItems(heads_[kHeadCategories], categories);
    AppendItems(heads_[kHeadDiscs], discs);
  }
  InvalidateSelector();
  SetStyle(GetStyle() | ui::TVS_DISABLEDRAGDROP);
  // Set last, so that the item stage of OnCustomDraw does not call the derived paint hook while
  // the tree is still being filled.
  populated_ = true;
  return true;
}

ui::HTREEITEM CBaseCategoryTreeCtrl::MakeSpecial(std::unique_ptr<CCategoryTreeBaseItem> special,
                                                 HTREEITEM parent) {
  // The address serves as the row's data and as the key in specials_, so the object must outlive
  // its row. Moving the unique_ptr into owned_ does not change the address, and neither does later
  // growth of that vector.
  CCategoryTreeBaseItem* raw = special.get();
  owned_.push_back(std::move(special));
  const bool head = raw->kind == CCategoryTreeBaseItem::kHead;
  // The heads paint their own row: no image.
  const int image = (flags_ & kCategoryTreeIcons) && !head ? raw->GetIconIndex() : -1;
  HTREEITEM item = InsertRow(parent, std::uintptr_t(raw), head, image);
  specials_[raw] = item;
  return item;
}

ui::HTREEITEM CBaseCategoryTreeCtrl::InsertRow(HTREEITEM parent, std::uintptr_t data, bool head,
                                               int image) {
  // With callback text nothing is copied into the row, so a renamed category needs a repaint and
  // perhaps a new sort, but no text update.
  HTREEITEM item = InsertItem(ui::kTextCallback, image, image, parent, ui::TVI_LAST);
  if (!item) return nullptr;
  SetItemData(item, data);
  // Must agree with GetIntegralHeight, which reports 2 under the same flag.
  if (head && (flags_ & kCategoryTreeTallHeads)) SetItemIntegral(item, 2);
  return item;
}

int CBaseCategoryTreeCtrl::ImageOfNode(const Node* node) const {
  if (!(flags_ & kCategoryTreeIcons)) return -1;
  const int icon = RootIconOf(node);
  // Icon 345 gives image 3. Icon 353 or the 0 of a missing icon lies outside the range and gives
  // -1, so the row has no image.
  return icon >= int(kFirstCategoryIcon) && icon <= int(kLastCategoryIcon)
             ? icon - int(kFirstCategoryIcon)
             : -1;
}

int CBaseCategoryTreeCtrl::RootIconOf(const Node* node) const {
  int icon = 0;
  // A missing model, a null node and a failed lookup all give 0, which lies below the category
  // icon range.
  if (!model_ || !node || !model_->LookupRootIcon(node, icon)) return 0;
  return icon;
}

// Adds a single row, without its children, as the last one below its parent; callers sort
// afterwards. A null parent and the model's root both mean the top level, where the row goes below
// the Discs head for the disc root and below the Categories head for other nodes.
bool CBaseCategoryTreeCtrl::InsertCategoryItem(Node* node, Node* parent) {
  if (!node || !model_) return false;
  HTREEITEM parentItem = nullptr;
  if (parent && parent != model_->GetRootNode()) {
    parentItem = ItemOfCategoryNode(parent);
    // The parent has no row. InsertCategorySubtree comes here for the children of a category whose
    // head is off, so nothing below it is added either.
    if (!parentItem) return false;
  } else {
    parentItem = node == model_->GetAttrib4Root() ? heads_[kHeadDiscs] : heads_[kHeadCategories];
    // True here does not mean that a row exists; a caller that needs one must ask
    // ItemOfCategoryNode.
    if (!parentItem) return true;  // its head is off: not shown
  }
  HTREEITEM item = InsertRow(parentItem, std::uintptr_t(node), false, ImageOfNode(node));
  if (!item) return false;
  if (flags_ & kCategoryTreeCheckBoxes)
    SetItemState(item, GetItemStateImage(item), GetItemStateMask());
  // Without this entry NodeOf would return null for the new row and its text would come out empty.
  MapNode(std::uintptr_t(node), item);
  InvalidateSelector();
  return true;
}

std::vector<CCategoryTreeNode*> CBaseCategoryTreeCtrl::SortedChildren(Node* node) {
  // Each name is folded once and kept beside its node, rather than folded again in every
  // comparison.
  std::vector<std::pair<std::string, Node*>> keyed;
  for (Node* child = CCategoryTree::GetFirstChild(node); child;
       child = CCategoryTree::GetNextSibling(child))
    keyed.emplace_back(SortKey(CCategoryTree::GetNodeName(child)), child);
  // A stable sort keeps names that differ only in case in the order the model has them.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Node*> out;
  out.reserve(keyed.size());
  for (auto& entry : keyed) out.push_back(entry.second);
  return out;
}

// Builds the rows depth first, children already sorted, and joins them to a row that is not yet in
// the view. The caller must attach the returned row, since nothing else holds it but the node map.
ui::HTREEITEM CBaseCategoryTreeCtrl::MakeSubtree(Node* node) {
  const int image = ImageOfNode(node);
  HTREEITEM item = MakeItem(ui::kTextCallback, image, image);
  SetItemData(item, NodeData(node));
  if (flags_ & kCategoryTreeCheckBoxes)
    SetItemState(item, GetItemStateImage(item), GetItemStateMask());
  MapNode(NodeData(node), item);
  QList<QTreeWidgetItem*> rows;
  for (Node* child : SortedChildren(node)) rows.push_back(MakeSubtree(child));
  item->addChildren(rows);
  return item;
}

// Inserts into the live tree from the top down, because each child needs its parent's row, and
// sorts each level on the way back. The result speaks for the top node alone. Its place among its
// siblings is not settled here; callers follow with SortBelow on the parent.
bool CBaseCategoryTreeCtrl::InsertCategorySubtree(Node* node, Node* parent) {
  if (!InsertCategoryItem(node, parent)) return false;
  for (Node* child = CCategoryTree::GetFirstChild(node); child;
       child = CCategoryTree::GetNextSibling(child))
    InsertCategorySubtree(child, node);
  if (HTREEITEM item = ItemOfCategoryNode(node)) SortChildren(item);
  return true;
}

void CBaseCategoryTreeCtrl::SortChildren(HTREEITEM item) {
  // Null is accepted, so callers can pass a head that is switched off.
  if (!item || item->childCount() < 2) return;
  std::vector<std::pair<std::string, HTREEITEM>> rows;
  rows.reserve(std::size_t(item->childCount()));
  for (int i = 0; i < item->childCount(); ++i)
    rows.emplace_back(SortKey(GetItemText(item->child(i))), item->child(i));
  const auto less = [](const auto& a, const auto& b) { return a.first < b.first; };
  // Leaving early avoids taking the rows out of the view and restoring their state when the order
  // is already right.
  if (std::is_sorted(rows.begin(), rows.end(), less)) return;
  std::stable_sort(rows.begin(), rows.end(), less);
  // Rows taken out of the view lose their open state and the caret: both are put back.
  std::vector<HTREEITEM> open;
  // Every level below is searched, not just the direct children, because whole subtrees leave the
  // view with them.
  std::vector<HTREEITEM> pending;
  for (int i = 0; i < item->childCount(); ++i) pending.push_back(item->child(i));
  while (!pending.empty()) {
    HTREEITEM it = pending.back();
    pending.pop_back();
    if (it->isExpanded()) open.push_back(it);
    for (int c = 0; c < it->childCount(); ++c) pending.push_back(it->child(c));
  }
  HTREEITEM caret = GetSelectedItem();
  const bool updates = updatesEnabled();
  setUpdatesEnabled(false);
  // The taken pointers are the same ones held in rows, so adding the sorted list back returns
  // every row to the tree and none is lost.
  const QList<QTreeWidgetItem*> taken = item->takeChildren();
  (void)taken;
  QList<QTreeWidgetItem*> sorted;
  sorted.reserve(qsizetype(rows.size()));
  for (const auto& row : rows) sorted.push_back(row.second);
  item->addChildren(sorted);
  // Only possible after the rows are back: QTreeWidgetItem::setExpanded has no effect on an item
  // without a view.
  for (HTREEITEM it : open) it->setExpanded(true);
  if (caret && caret != GetSelectedItem()) SelectItem(caret);
  // Restores the earlier setting instead of forcing true, so a caller that had switched updates
  // off keeps them off.
  setUpdatesEnabled(updates);
}

void CBaseCategoryTreeCtrl::SetSubtreeImage(HTREEITEM item, int image) {
  if (!item || !(flags_ & kCategoryTreeIcons)) return;
  std::vector<HTREEITEM> pending{item};
  while (!pending.empty()) {
    HTREEITEM it = pending.back();
    pending.pop_back();
    SetItemImage(it, image, image);
    for (int c = 0; c < it->childCount(); ++c) pending.push_back(it->child(c));
  }
}

void CBaseCategoryTreeCtrl::SortBelow(Node* node) {
  HTREEITEM item = node ? ItemOfCategoryNode(node) : nullptr;
  // A null node stands for the top level, and the model's root has no row of its own; both end at
  // the Categories head. The Discs head is never sorted from here.
  SortChildren(item ? item : heads_[kHeadCategories]);
}

// ---------------------------------------------------------------- what a row is

CCategoryTreeNode* CBaseCategoryTreeCtrl::NodeOf(HTREEITEM item) const {
  if (!item) return nullptr;
  const NodeData data = GetItemData(item);
  // The data is treated as a node only if the node map leads back to this very row. Special items
  // are not entered there by MapNode, so their rows give null and are never cast to the wrong
  // type.
  return data && ItemOfNode(data) == item ? reinterpret_cast<Node*>(data) : nullptr;
}

CCategoryTreeBaseItem* CBaseCategoryTreeCtrl::SpecialOf(HTREEITEM item) const {
  if (!item) return nullptr;
  auto* data = reinterpret_cast<CCategoryTreeBaseItem*>(GetItemData(item));
  // The pointer is used only as a key until it is found, so a row that holds a model node is never
  // read as a special item.
  const auto it = specials_.find(data);
  return it != specials_.end() && it->second == item ? data : nullptr;
}

bool CBaseCategoryTreeCtrl::IsHeadItem(HTREEITEM item) const {
  const CCategoryTreeBaseItem* special = SpecialOf(item);
  return special && special->kind == CCategoryTreeBaseItem::kHead;
}

ui::HTREEITEM CBaseCategoryTreeCtrl::ItemOfCategoryNode(const Node* node) const {
  return ItemOfNode(NodeData(node));
}

ui::HTREEITEM CBaseCategoryTreeCtrl::FindRatingItem(int rating) const {
  // The map has no fixed order, which does no harm because each rating has one row. Without the
  // Ratings head the result is null.
  for (const auto& [special, item] : specials_)
    if (special->kind == CCategoryTreeBaseItem::kRating && special->rating == rating) return item;
  return nullptr;
}

CCategory* CBaseCategoryTreeCtrl::GetSelectedCategory() const {
  return CCategoryTreeNode::GetCategory(NodeOf(GetSelectedOrDropItem()));
}

bool CBaseCategoryTreeCtrl::IsImageWellSelected() const {
  HTREEITEM item = GetSelectedOrDropItem();
  // The null test is needed: without the Assigned head imageWell_ is null too, and having no
  // selected row would count as a match. The uncategorized test below works the same way.
  return item && item == imageWell_;
}

bool CBaseCategoryTreeCtrl::IsUncategorizedSelected() const {
  HTREEITEM item = GetSelectedOrDropItem();
  return item && item == uncategorized_;
}

bool CBaseCategoryTreeCtrl::IsUnratedSelected() const {
  const CCategoryTreeBaseItem* special = SpecialOf(GetSelectedOrDropItem());
  return special && special->kind == CCategoryTreeBaseItem::kRating && special->rating == 0;
}

void CBaseCategoryTreeCtrl::CollectScope(std::vector<CCategory>& categories,
                                         std::vector<int>& ratings, unsigned& flags) const {
  // Only the flags are reset. The two vectors are appended to, so callers pass them empty for a
  // fresh scope. Selecting the image well and the rows for rating 4 and no rating gives flags 1 |
  // 4 = 5 and ratings 4 and 0.
  flags = 0;
  for (HTREEITEM item : GetSelectedItems()) {
    if (const CCategoryTreeBaseItem* special = SpecialOf(item)) {
      switch (special->kind) {
        case CCategoryTreeBaseItem::kImageWell:
          flags |= kScopeImageWell;
          break;
        case CCategoryTreeBaseItem::kRating:
          flags |= kScopeRatings;
          ratings.push_back(special->rating);
          break;
        case CCategoryTreeBaseItem::kUncategorized:
          flags |= kScopeUncategorized;
          break;
        default:
          break;
      }
    } else if (const CCategory* category = CCategoryTreeNode::GetCategory(NodeOf(item))) {
      // A copy goes into the scope, so the list does not point into the model.
      categories.push_back(*category);
    }
  }
}

// ---------------------------------------------------------------- selection rules

bool CBaseCategoryTreeCtrl::CanSelectItem(HTREEITEM item) {
  // Heads stay out of the easy-select selection, although OnItemClicked can still make one the
  // caret row.
  if (NodeOf(item)) return true;
  const CCategoryTreeBaseItem* special = SpecialOf(item);
  return special && special->kind != CCategoryTreeBaseItem::kHead;
}

int CBaseCategoryTreeCtrl::GetIntegralHeight(HTREEITEM /*item*/) {
  // The item can be ignored because HasIntegralHeight is true for heads alone.
  return (flags_ & kCategoryTreeTallHeads) ? 2 : 1;
}

void CBaseCategoryTreeCtrl::mousePressEvent(QMouseEvent* e) {
  // Stored before the base class handles the press, so that an OnItemClicked it leads to tests
  // this press and not the one before.
  pressPoint_ = e->position().toPoint();
  CBaseTreeCtrl::mousePressEvent(e);
}

bool CBaseCategoryTreeCtrl::OnItemClicked(HTREEITEM item) {
  SelectItem(item);
  if (IsHeadItem(item)) {
    const QRect row = visualItemRect(item);
    // The 16 pixel columns of the glyph that PaintHead draws at left + 5; the two must change
    // together. With the row's left edge at 0, x from 5 to 20 toggles the head, while 4 and 21
    // only select it. The height is not tested, so on a tall head the whole strip reacts.
    if (pressPoint_.x() >= row.left() + 5 && pressPoint_.x() < row.left() + 21)
      Expand(item, ui::TVE_TOGGLE);
    RedrawTree();
    InvalidateSelector();
    return true;
  }
  return !(flags_ & kCategoryTreeCheckBoxes);
}

// ---------------------------------------------------------------- notifications and drawing

LRESULT CBaseCategoryTreeCtrl::Notify(int code, ui::NotifyHeader& header) {
  switch (code) {
    case ui::TVN_GETDISPINFO: {
      auto& info = static_cast<ui::NMTVDISPINFO&>(header);
      // Cleared first, so a row that is neither special nor a category gets empty text instead of
      // whatever the structure held before.
      info.text.clear();
      if (const CCategoryTreeBaseItem* special = SpecialOf(info.hItem))
        info.text = special->caption;
      else if (const CCategory* category = CCategoryTreeNode::GetCategory(NodeOf(info.hItem)))
        info.text = category->GetName();
      return 0;
    }
    case ui::NM_CUSTOMDRAW: {
      LRESULT result = 0;
      OnCustomDraw(static_cast<ui::NMTVCUSTOMDRAW&>(header), result);
      return result;
    }
    default:
      break;
  }
  return CBaseTreeCtrl::Notify(code, header);
}

void CBaseCategoryTreeCtrl::OnCustomDraw(ui::NMTVCUSTOMDRAW& cd, LRESULT& result) {
  switch (cd.dwDrawStage) {
    case 0x1:  // prepaint: every row is told
      result = 0x20;
      return;
    case 0x10001:
      // Leaves the result at the 0 set by Notify. In the normal case the hook runs and its bool
      // return value is ignored; a derived class acts through cd alone.
      if (!populated_) return;
      OnItemPrePaint(cd);
      result = 0x10;
      return;
    case 0x10002:
      // The head is painted before the hook is called, so a derived class can draw on top of it.
      if (IsHeadItem(cd.hItem)) PaintHead(cd);
      OnItemPostPaint(cd);
      result = 0;
      return;
    default:
      return;
  }
}

void CBaseCategoryTreeCtrl::PaintHead(ui::NMTVCUSTOMDRAW& cd) {
  QPainter* p = cd.painter;
  if (!p) return;
  const QRect row = ui::ToQRect(cd.rc);
  const COLORREF bottom = ui::GetSysColor(ui::COLOR_GRADIENTINACTIVECAPTION);
  QLinearGradient gradient(row.topLeft(), row.bottomLeft());
  gradient.setColorAt(0, ui::ToQColor(LightenedCaption(bottom)));
  gradient.setColorAt(1, ui::ToQColor(bottom));
  // The painter is shared with the hook that follows, so pen and brush are put back at the end.
  p->save();
  p->fillRect(row, gradient);
  if (cd.hItem == GetSelectedItem()) {
    p->setPen(ui::ToQColor(ui::GetSysColor(ui::COLOR_HIGHLIGHT)));
    p->setBrush(Qt::NoBrush);
    // A one-pixel outline drawn by drawRect reaches one pixel past the rectangle's width and
    // height; shrinking it keeps the frame inside the row.
    p->drawRect(row.adjusted(0, 0, -1, -1));
  }
  const int glyph = cd.hItem && cd.hItem->isExpanded() ? 1 : 0;
  // Subtracting 8 centres the 16-pixel glyph in the row. The offset of 5 is also the start of the
  // click zone in OnItemClicked.
  p->drawPixmap(row.left() + 5, row.center().y() - 8, glyphs_.Get(glyph));
  // The glyph ends at 21, so the text starts 4 pixels after it, and 7 pixels stay free on the
  // right: a row 200 wide gives text from 25 to 193. The lower bound of 0 keeps a very narrow row
  // from producing a negative width.
  const QRect text(row.left() + 25, row.top(), std::max(0, row.width() - 32), row.height());
  p->setPen(ui::ToQColor(ui::GetSysColor(ui::COLOR_WINDOWTEXT)));
  const QString caption = p->fontMetrics().elidedText(QString::fromStdString(GetItemText(cd.hItem)),
                                                      Qt::ElideRight, text.width());
  p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, caption);
  p->restore();
}

// ---------------------------------------------------------------- changing the structure

void CBaseCategoryTreeCtrl::NewCategory() {
  HTREEITEM target = GetDropHilightItem();
  if (!target) target = GetSelectedItem();
  Node* node = NodeOf(target);
  const CCategoryTreeBaseItem* special = SpecialOf(target);
  // This head is the one special row that accepts a new category. The node is null for it, which
  // the dialog receives in place of a parent node.
  const bool categoriesHead = special && special->kind == CCategoryTreeBaseItem::kHead &&
                              special->caption == resources::LoadString(kCategoriesHeadString);
  if (!model_ || !target || (!node && !categoriesHead)) {
    SelectDropTarget(nullptr);
    setFocus();
    return;
  }
  if (!target->isExpanded()) Expand(target, ui::TVE_EXPAND);
  UINT nameId = kNewCategoryString;
  if (const CCategory* category = CCategoryTreeNode::GetCategory(node)) {
    // The ids are compared with those of the two roots themselves, so the album or disc folder
    // name is offered directly below a root; deeper down the general name is used.
    const CCategory* albums = CCategoryTreeNode::GetCategory(model_->GetAttrib2Root());
    const CCategory* discs = CCategoryTreeNode::GetCategory(model_->GetAttrib4Root());
    if (albums && albums->GetCategoryID() == category->GetCategoryID())
      nameId = kNewAlbumString;
    else if (discs && discs->GetCategoryID() == category->GetCategoryID())
      nameId = kNewDiscFolderString;
  }
  CCategoryCreateDlg dialog(this, model_, node, nameId);
  if (dialog.DoModal() == ui::IDOK && dialog.GetCreatedNode()) {
    // The parent is taken from the dialog, not from the row the command started on, so the new row
    // lands where the node was created.
    Node* parent = dialog.GetParentNode();
    InsertCategoryItem(dialog.GetCreatedNode(), parent);
    SortBelow(parent);
    Expand(target, ui::TVE_EXPAND);
  }
  if (host_) host_->NotifyEvent42(0);
  setFocus();
}

bool CBaseCategoryTreeCtrl::MoveOrCopyCategory(Node* node, Node* target, int mode) {
  if (!model_ || !node || node == model_->GetRootNode()) return false;
  Node* root = model_->GetRootNode();
  // The checks need a real node, while the model calls further down get the target as passed,
  // where null means the top level.
  Node* destination = target ? target : root;
  // A category cannot go below itself: the move would make a loop in the catalog's hierarchy
  // and the copy would copy its own copy.
  if (destination == CCategoryTree::GetParent(node) || CTree::IsInSubtree(node, destination)) {
    // Also reached when the destination already is the node's parent, in a copy as well as in a
    // move.
    ui::MessageBox(this, kOverlapString, 0, ui::MB_OK | ui::MB_ICONINFORMATION);
    return false;
  }
  const bool copy = mode == 1;
  CCategory* category = CCategoryTreeNode::GetCategory(node);
  // A category of the same name at the target turns the operation into a merge: the node is merged
  // into the existing one, then its children are moved or copied one by one below it. Each child
  // can meet a clash of its own and ask again.
  if (Node* clash = model_->FindChildByName(target, CCategoryTree::GetNodeName(node))) {
    const std::string question =
        FormatWithName(kMergeQuestionString, CCategoryTree::GetNodeName(node));
    if (ui::MessageBox(this, question, {}, ui::MB_YESNO | ui::MB_ICONINFORMATION) != ui::IDYES)
      return false;
    if (!model_->MergeNodes(node, clash)) return false;
    // The children are listed beforehand because a move takes each one out of this sibling chain,
    // or deletes it after a merge, and a walk along the live chain would lose its way.
    std::vector<Node*> children;
    for (Node* child = CCategoryTree::GetFirstChild(node); child;
         child = CCategoryTree::GetNextSibling(child))
      children.push_back(child);
    // A child that is refused or fails ends the merge here. Children handled before it stay at the
    // target, and the node with its row stays in place.
    for (Node* child : children)
      if (!MoveOrCopyCategory(child, clash, mode)) return false;
    if (!copy) {
      // The order matters: the host is handed the category and the row is looked up through the
      // node, so the node is deleted last.
      if (host_ && category) host_->RemoveCategoriesFromScope({*category});
      if (HTREEITEM item = ItemOfCategoryNode(node)) DeleteItem(item);
      model_->DeleteNode(node, true);
      InvalidateSelector();
    }
    return true;
  }
  if (copy) {
    Node* copied = nullptr;
    if (!model_->CopyNode(target, node, &copied)) return false;
    if (copied && !ItemOfCategoryNode(copied)) InsertCategorySubtree(copied, target);
    SortBelow(target);
    return true;
  }
  // The model moves first, since the rows are then rebuilt from it. New rows also pick up the icon
  // of the top category they now belong to; the old ones would keep the former image.
  if (!model_->MoveNode(target, node)) return false;
  if (HTREEITEM item = ItemOfCategoryNode(node)) DeleteItem(item);
  InsertCategorySubtree(node, target);
  SortBelow(target);
  if (host_) host_->NotifyEvent42(0);
  return true;
}

void CBaseCategoryTreeCtrl::MergeFromTree(CCategoryTree* freshModel, Node* fresh, Node* own) {
  if (!model_ || !freshModel || !fresh || !own) return;
  Node* root = model_->GetRootNode();
  for (Node* child = CCategoryTree::GetFirstChild(fresh); child;
       child = CCategoryTree::GetNextSibling(child)) {
    // A fresh node without a category is passed over together with everything below it.
    const CCategory* freshCategory = CCategoryTreeNode::GetCategory(child);
    if (!freshCategory) continue;
    // Matching goes by category id, not by name, so a renamed category keeps its node and its row.
    // If the own tree has id 7 "Zoo" and the fresh one has 7 "Ape" and 9 "Bee", row 7 becomes
    // "Ape", 9 is added, and the closing sort gives "Ape", "Bee".
    Node* found = nullptr;
    for (Node* c = CCategoryTree::GetFirstChild(own); c && !found;
         c = CCategoryTree::GetNextSibling(c))
      found = model_->FindNode(c, freshCategory->GetCategoryID(), true);
    if (found) {
      if (HTREEITEM item = ItemOfCategoryNode(found)) {
        CCategory* category = CCategoryTreeNode::GetCategory(found);
        category->SetName(freshCategory->GetName());
        category->SetAttributes(freshCategory->GetAttributes());
        // Icons are kept for top categories, so they are read again only at this level and then
        // handed down to all rows below.
        if (own == root) {
          model_->SetRootIcon(found, model_->GetRootIconFromCatalog(found), false);
          SetSubtreeImage(item, ImageOfNode(found));
        }
        update(visualItemRect(item));
      } else {
        InsertCategoryItem(found, own);
      }
    } else {
      // The new node gets its own copy of the category, so it does not depend on the fresh model
      // staying alive.
      auto* added = new CCategoryTreeNode(std::make_unique<CCategory>(*freshCategory));
      model_->AppendNode(own == root ? nullptr : own, added);
      // Must come before the row is inserted, because InsertCategoryItem reads the icon through
      // ImageOfNode.
      if (own == root) model_->SetRootIcon(added, model_->GetRootIconFromCatalog(added), false);
      InsertCategoryItem(added, own);
      found = added;
    }
    // Goes down both trees in step. A node just added has no children yet, so its descendants are
    // matched or added level by level. Own categories that the fresh tree lacks are left alone.
    MergeFromTree(freshModel, child, found);
  }
  // Needed after the loop because new rows were appended at the end and renamed ones may stand in
  // the wrong place.
  SortBelow(own == root ? nullptr : own);
  if (own == root) {
    SortChildren(heads_[kHeadCategories]);
    SortChildren(heads_[kHeadDiscs]);
  }
}

bool CBaseCategoryTreeCtrl::ImportAlbumFile() {
  const std::string documents = platform::GetUserFolder(platform::UserFolder::kDocuments);
  // Without a documents folder the dialog is not opened at all; the result is false, as it is
  // after a cancel.
  if (documents.empty()) return false;
  ui::FileDialog dialog(true, {}, "*.ais", ui::OFN_HIDEREADONLY | ui::OFN_FILEMUSTEXIST,
                        resources::LoadString(kAlbumFilterString) + "|*.ais||", this);
  dialog.SetInitialFolder(documents);
  if (dialog.DoModal() != ui::IDOK) return false;
  return ImportAlbumFromPath(dialog.GetPathName());
}

bool CBaseCategoryTreeCtrl::ImportAlbumFromPath(const std::string& path) {
  DataManager* hub = host_ ? host_->GetDataManager() : nullptr;
  if (!hub || !model_) return false;
  if (Node* album = LoadItemListFile(hub, path)) {
    Node* albums = model_->GetAttrib2Root();
    // The reader adds the album to the hub's cached model; a control over another model
    // shows it when it next merges the catalog in.
    if (albums && CCategoryTree::GetParent(album) == albums && !ItemOfCategoryNode(album)) {
      InsertCategorySubtree(album, albums);
      SortBelow(albums);
    }
  }
  // True means that the reader was run. A file that yields no album ends here as well, so callers
  // cannot take the result as proof of a new row.
  return true;
}
