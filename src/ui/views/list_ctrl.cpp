/*
 * Draws and drives a scrolling list of items in report, list, icon, small-icon and tile layouts on
 * a Qt scroll area, and talks to its parent in Win32 list-view messages. Items live in items_, or
 * in owner-data mode are fetched from the parent through LVN_GETDISPINFO; either way states_ holds
 * one flag word per item and must stay count_ long. Painting, hit testing and scrolling share one
 * geometry: ItemBounds places an item from the scroll bar values, and GetItemRect and
 * GetSubItemRect cut it into icon and label. Input handlers turn a point or key into an index and
 * pass it to SelectOnly, MoveFocus or ChangeStates, which update the flags and tell the parent
 * through Notify. The scroll ranges derive from count, view, columns and image sizes, so a change
 * to one of these needs UpdateScrollBars.
 */
#include "ui/views/list_ctrl.h"

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleOptionButton>
#include <QTimerEvent>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

#include "ui/draw.h"
#include "ui/window.h"

namespace ui {
namespace {

bool Selected(UINT s) {
  return (s & LVIS_SELECTED) != 0;
}

// The side of a check box or state image, and the room it takes before the item's icon.
constexpr int kStateIconSize = 13;
constexpr int kStateIconRoom = 18;
// State images are numbered from 1, and 0 means the item has none. The macro shifts the number
// into the bits that LVIS_STATEIMAGEMASK covers; DrawStateIcon shifts it back by 12.
constexpr UINT kUnchecked = INDEXTOSTATEIMAGEMASK(1);
constexpr UINT kChecked = INDEXTOSTATEIMAGEMASK(2);

// The low two bits hold the alignment. Masking them off first lets a format that also carries
// flags such as LVCFMT_IMAGE still match LVCFMT_RIGHT or LVCFMT_CENTER.
Qt::Alignment HeaderAlignment(int format) {
  const int align = format & 3;
  return (align == LVCFMT_RIGHT    ? Qt::AlignRight
          : align == LVCFMT_CENTER ? Qt::AlignHCenter
                                   : Qt::AlignLeft) |
         Qt::AlignVCenter;
}

// The list's header: Qt's, plus a column image on the right of the title (a sort arrow),
// which Qt's own header cannot place there.
class ListHeader : public QHeaderView {
 public:
  ListHeader(ListCtrl* list) : QHeaderView(Qt::Horizontal, list), list_(list) {}

 protected:
  // Qt paints the section first and the image goes on top. The image index and format are read
  // from the list at paint time, so a change to a right-hand image needs just a repaint of the
  // header.
  void paintSection(QPainter* painter, const QRect& rect, int logical) const override {
    QHeaderView::paintSection(painter, rect, logical);
    const int format = list_->GetColumnFormat(logical);
    const ImageList* images = list_->GetHeaderImageList();
    if (!(format & LVCFMT_IMAGE) || !(format & LVCFMT_BITMAP_ON_RIGHT) || !images) return;
    const QPixmap image = images->Get(list_->GetColumnImage(logical));
    if (image.isNull()) return;
    constexpr int kInset = 6;
    // QRect::right() is the last pixel inside, hence the + 1. With right() at 99 and an 8-pixel
    // image, x is 86, the image covers 86 to 93 and six pixels stay free. A section too narrow for
    // this shows no image.
    const int x = rect.right() - kInset - image.width() + 1;
    if (x <= rect.left()) return;
    painter->save();
    painter->setClipRect(rect);
    painter->drawPixmap(x, rect.top() + (rect.height() - image.height()) / 2, image);
    painter->restore();
  }

 private:
  ListCtrl* list_;
};

}  // namespace

ListCtrl::ListCtrl(QWidget* parent) : QAbstractScrollArea(parent), bk_(GetSysColor(COLOR_WINDOW)) {
  setFocusPolicy(Qt::StrongFocus);
  // paintEvent fills the whole viewport itself, so Qt need not erase it beforehand.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  // The model has no rows. It exists to give the header its titles, alignments and left-hand
  // images, one model column for each entry in columns_.
  headerModel_ = new QStandardItemModel(0, 0, this);
  header_ = new ListHeader(this);
  header_->setModel(headerModel_);
  header_->setSectionsClickable(true);
  header_->setSectionsMovable(true);
  header_->setStretchLastSection(false);
  header_->setSortIndicatorShown(false);
  header_->hide();
  // A header click concerns no item, so iItem is -1 and the column travels in iSubItem as a
  // logical index, which stays the same when the user drags columns around.
  connect(header_, &QHeaderView::sectionClicked, this, [this](int logical) {
    NMLISTVIEW nm;
    nm.iItem = -1;
    nm.iSubItem = logical;
    Notify(LVN_COLUMNCLICK, nm);
  });
  // Qt emits this for widths set in code as well as for dragging, so InsertColumn and
  // SetColumnWidth also reach the parent as HDN_ENDTRACK when the width really changes.
  connect(header_, &QHeaderView::sectionResized, this, [this](int logical, int, int width) {
    UpdateScrollBars();
    viewport()->update();
    NMHEADER nm;
    nm.iItem = logical;
    nm.width = width;
    Notify(HDN_ENDTRACK, nm);
  });
  // A zero reply means the parent did not handle the double click, and the column is then fitted
  // to its contents.
  connect(header_, &QHeaderView::sectionHandleDoubleClicked, this, [this](int logical) {
    NMHEADER nm;
    nm.iItem = logical;
    nm.width = header_->sectionSize(logical);
    if (Notify(HDN_DIVIDERDBLCLICK, nm) == 0) SetColumnWidth(logical, LVSCW_AUTOSIZE);
  });
  // Moving a section changes its visual place and leaves columns_ and the item texts alone, since
  // these are indexed by logical column. A repaint is enough because cells take their position
  // from the header.
  connect(header_, &QHeaderView::sectionMoved, this, [this](int logical, int, int) {
    viewport()->update();
    NMHEADER nm;
    nm.iItem = logical;
    Notify(HDN_ENDDRAG, nm);
  });
}

ListCtrl::~ListCtrl() = default;

// ---------------------------------------------------------------- modes and styles

void ListCtrl::SetView(int view) {
  // The editor was placed for the old layout, so it is closed without accepting its text before
  // the items move.
  if (editor_) EndEdit(false);
  view_ = view;
  // The header comes first because it takes height from the viewport, and UpdateScrollBars
  // computes its ranges from what is left.
  LayoutHeader();
  UpdateScrollBars();
  viewport()->update();
}

void ListCtrl::SetStyle(DWORD style) {
  style_ = style;
  LayoutHeader();
}

// Removal is applied before addition, so a bit given in both masks ends up set. Returns false when
// the style stays as it was, in which case the header is not laid out again.
bool ListCtrl::ModifyStyle(DWORD remove, DWORD add) {
  const DWORD style = (style_ & ~remove) | add;
  if (style == style_) return false;
  SetStyle(style);
  return true;
}

void ListCtrl::SetExtendedStyle(DWORD exStyle) {
  // Tests for the change from off to on. Setting the style again while boxes are shown leaves the
  // items' states untouched, and an item that already has a state image keeps it.
  const bool checkBoxesNow = (exStyle & LVS_EX_CHECKBOXES) && !(exStyle_ & LVS_EX_CHECKBOXES);
  exStyle_ = exStyle;
  // Turning check boxes on gives every item an unchecked box, without notifications.
  if (checkBoxesNow) {
    for (UINT& st : states_)
      if (!(st & LVIS_STATEIMAGEMASK)) st |= kUnchecked;
  }
  UpdateMouseTracking();
  // With no hot-tracking style left, mouse moves would no longer update the hot item, so it is
  // dropped here.
  if (!TracksHot()) hot_ = -1;
  header_->setSectionsMovable(true);
  viewport()->update();
}

void ListCtrl::SetBkColor(COLORREF colour) {
  bk_ = colour;
  viewport()->update();
}

// Keeps the pointer and not a copy, so the image list has to live as long as it is set here. A
// value of which other than LVSIL_NORMAL and LVSIL_SMALL selects the state images.
void ListCtrl::SetImageList(ImageList* list, int which) {
  if (which == LVSIL_NORMAL)
    normal_ = list;
  else if (which == LVSIL_SMALL)
    small_ = list;
  else
    state_ = list;
  // The image size feeds RowHeight and CellSize, so a new list can change how far the content
  // scrolls.
  UpdateScrollBars();
  viewport()->update();
}

ImageList* ListCtrl::GetImageList(int which) const {
  return which == LVSIL_NORMAL ? normal_ : which == LVSIL_SMALL ? small_ : state_;
}

void ListCtrl::SetIconSpacing(int cx, int cy) {
  spacing_ = QSize(cx, cy);
  UpdateScrollBars();
  viewport()->update();
}

// Returns the spacing in effect, which is the computed cell size when none was set or the view
// does not use it.
QSize ListCtrl::GetIconSpacing() const {
  return CellSize();
}

// ---------------------------------------------------------------- items

void ListCtrl::SetOwnerData(bool on) {
  // With owner data on, the texts, images and item data belong to the parent and the control keeps
  // nothing but the state flags. These restart at zero for the current count, which drops
  // selection and check marks.
  ownerData_ = on;
  items_.clear();
  states_.assign(size_t(count_), 0);
}

void ListCtrl::SetItemCount(int count) {
  // A negative count is taken as zero. Items below the new count keep their contents and flags;
  // added ones start empty, with an unchecked box if check boxes are on.
  count = std::max(0, count);
  if (!ownerData_) items_.resize(size_t(count));
  states_.resize(size_t(count), (exStyle_ & LVS_EX_CHECKBOXES) ? kUnchecked : 0);
  count_ = count;
  // Indexes past the new end must go, because other methods use focus_ and anchor_ to index
  // states_ directly.
  if (hot_ >= count_) hot_ = -1;
  if (focus_ >= count_) focus_ = -1;
  if (anchor_ >= count_) anchor_ = -1;
  // No painted range equals -1 to -2, so the next paint sends the cache hint again even if the
  // same rows are visible. The owner's data may have changed along with the count.
  hintFirst_ = -1;
  hintLast_ = -2;
  UpdateScrollBars();
  viewport()->update();
}

int ListCtrl::InsertItem(int index, const std::string& text, int image) {
  if (ownerData_) return -1;
  // Out-of-range positions are clamped: a negative index inserts at the front and a very large one
  // appends. The return value is the position really used.
  index = std::clamp(index, 0, count_);
  Item item;
  item.texts.push_back(text);
  item.image = image;
  items_.insert(items_.begin() + index, std::move(item));
  states_.insert(states_.begin() + index, (exStyle_ & LVS_EX_CHECKBOXES) ? kUnchecked : 0);
  ++count_;
  // Focus and anchor follow their items. With the focus on item 3, an insertion at 3 pushes that
  // item to 4 and focus_ goes with it.
  if (focus_ >= index) ++focus_;
  if (anchor_ >= index) ++anchor_;
  UpdateScrollBars();
  viewport()->update();
  return index;
}

bool ListCtrl::SetItemText(int index, int subItem, const std::string& text) {
  if (ownerData_ || index < 0 || index >= count_ || subItem < 0) return false;
  auto& texts = items_[size_t(index)].texts;
  // Texts are stored as far as the highest sub-item set so far; the ones skipped in between become
  // empty strings.
  if (texts.size() <= size_t(subItem)) texts.resize(size_t(subItem) + 1);
  texts[size_t(subItem)] = text;
  viewport()->update();
  return true;
}

std::string ListCtrl::GetItemText(int index, int subItem) const {
  if (index < 0 || index >= count_) return {};
  return DispInfo(index, subItem, LVIF_TEXT).text;
}

bool ListCtrl::SetItemImage(int index, int image) {
  if (ownerData_ || index < 0 || index >= count_) return false;
  items_[size_t(index)].image = image;
  viewport()->update();
  return true;
}

bool ListCtrl::SetSubItemImage(int index, int subItem, int image) {
  if (subItem == 0) return SetItemImage(index, image);
  if (ownerData_ || index < 0 || index >= count_ || subItem < 0) return false;
  auto& images = items_[size_t(index)].subImages;
  // Sub-item images start at sub-item 1, so sub-item n is stored at n - 1. Setting sub-item 3 on
  // an item without any grows the vector to three entries, with -1 for "no image" at sub-items 1
  // and 2.
  if (images.size() < size_t(subItem)) images.resize(size_t(subItem), -1);
  images[size_t(subItem) - 1] = image;
  viewport()->update();
  return true;
}

int ListCtrl::GetSubItemImage(int index, int subItem) const {
  if (index < 0 || index >= count_ || subItem < 0) return -1;
  return DispInfo(index, subItem, LVIF_IMAGE).iImage;
}

bool ListCtrl::SetItemData(int index, std::uintptr_t data) {
  if (ownerData_ || index < 0 || index >= count_) return false;
  items_[size_t(index)].data = data;
  return true;
}

std::uintptr_t ListCtrl::GetItemData(int index) const {
  // Gives 0 in owner-data mode as well as for a bad index, so 0 does not tell the caller whether
  // the item exists.
  return !ownerData_ && index >= 0 && index < count_ ? items_[size_t(index)].data : 0;
}

bool ListCtrl::DeleteItem(int index) {
  if (ownerData_ || index < 0 || index >= count_) return false;
  items_.erase(items_.begin() + index);
  states_.erase(states_.begin() + index);
  --count_;
  // Each remembered index is cleared if it named the removed item and moved down by one if it lay
  // behind it. Deleting item 2 turns a focus on 5 into 4 and leaves a focus on 1 alone.
  if (hot_ == index)
    hot_ = -1;
  else if (hot_ > index)
    --hot_;
  if (focus_ == index)
    focus_ = -1;
  else if (focus_ > index)
    --focus_;
  if (anchor_ == index)
    anchor_ = -1;
  else if (anchor_ > index)
    --anchor_;
  UpdateScrollBars();
  viewport()->update();
  return true;
}

void ListCtrl::DeleteAllItems() {
  // The editor is closed while its item still exists, before the count drops to zero.
  if (editor_) EndEdit(false);
  items_.clear();
  states_.clear();
  count_ = 0;
  focus_ = anchor_ = hot_ = -1;
  UpdateScrollBars();
  viewport()->update();
}

// The one source of item contents for both storage modes. Callers must have checked index, since
// items_ is read without a range test. A negative subItem becomes a huge size_t, fails both size
// tests and leaves the text and image at their defaults.
LVDISPINFO ListCtrl::DispInfo(int index, int subItem, UINT mask) const {
  LVDISPINFO di;
  di.mask = mask;
  di.iItem = index;
  di.iSubItem = subItem;
  if (ownerData_) {
    // The parent fills di in place. The cast is needed because Notify is not const, while painting
    // helpers and getters that read contents are. In this mode each call costs a round trip to the
    // parent.
    const_cast<ListCtrl*>(this)->Notify(LVN_GETDISPINFO, di);
    return di;
  }
  const Item& item = items_[size_t(index)];
  if (size_t(subItem) < item.texts.size()) di.text = item.texts[size_t(subItem)];
  if (subItem == 0)
    di.iImage = item.image;
  else if (size_t(subItem) <= item.subImages.size())
    di.iImage = item.subImages[size_t(subItem) - 1];
  di.lParam = LPARAM(item.data);
  return di;
}

// ---------------------------------------------------------------- columns

int ListCtrl::InsertColumn(int index, const std::string& title, int format, int width) {
  // columns_ and the header model grow at the same index, and must stay in step because the header
  // asks for formats and images by its logical column.
  index = std::clamp(index, 0, GetColumnCount());
  columns_.insert(columns_.begin() + index, Column{title, format});
  headerModel_->insertColumn(index);
  headerModel_->setHeaderData(index, Qt::Horizontal, QString::fromStdString(title));
  headerModel_->setHeaderData(index, Qt::Horizontal,
                              QVariant::fromValue(int(HeaderAlignment(format))),
                              Qt::TextAlignmentRole);
  header_->resizeSection(index, width);
  LayoutHeader();
  UpdateScrollBars();
  return index;
}

bool ListCtrl::DeleteColumn(int index) {
  if (index < 0 || index >= GetColumnCount()) return false;
  // The contents of the items are not touched. Item texts are stored by sub-item number, so those
  // behind the deleted column now show under its right-hand neighbours' numbers.
  columns_.erase(columns_.begin() + index);
  headerModel_->removeColumn(index);
  UpdateScrollBars();
  viewport()->update();
  return true;
}

int ListCtrl::GetColumnCount() const {
  return int(columns_.size());
}
void ListCtrl::SetColumnWidth(int column, int width) {
  if (column < 0 || column >= GetColumnCount()) return;
  // The two autosize values are requests and not widths, so they are resolved before the clamp to
  // zero below could swallow them.
  if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
    width = AutoSizeWidth(column, width == LVSCW_AUTOSIZE_USEHEADER);
  header_->resizeSection(column, std::max(0, width));
}

// Measures the text of each item in the column, so the cost grows with the list, and in owner-data
// mode the parent is asked for every row. With no items and useHeader off, the result is 0 plus
// any room for state icons.
int ListCtrl::AutoSizeWidth(int column, bool useHeader) const {
  const QFontMetrics fm(font());
  constexpr int kMargin = 12;  // the text's inset on both sides of the cell
  int widest = 0;
  const bool images =
      column == 0 ? small_ != nullptr : (exStyle_ & LVS_EX_SUBITEMIMAGES) && small_ != nullptr;
  for (int i = 0; i < count_; ++i) {
    const LVDISPINFO di = DispInfo(i, column, LVIF_TEXT | (images ? LVIF_IMAGE : 0));
    int w = fm.horizontalAdvance(QString::fromStdString(di.text)) + kMargin;
    // Column 0 reserves image room for every row, so that its texts line up; other columns add it
    // just for cells that have an image. An 80-pixel text with a 16-pixel image needs 80 + 12 + 16
    // + 3 = 111 pixels.
    if (images && (column == 0 || di.iImage >= 0)) w += small_->GetImageSize().width() + 3;
    widest = std::max(widest, w);
  }
  if (column == 0 && HasStateIcons()) widest += kStateIconRoom;
  if (!useHeader) return widest;
  widest = std::max(
      widest, fm.horizontalAdvance(QString::fromStdString(GetColumnTitle(column))) + kMargin + 8);
  // The last column shown takes what is left of the client width.
  const auto order = GetColumnOrder();
  // order lists logical columns from left to right, so back() is the one at the right edge even
  // after the user has moved columns.
  if (!order.empty() && order.back() == column) {
    const int left = header_->sectionPosition(column);
    widest = std::max(widest, viewport()->width() - left);
  }
  return widest;
}
int ListCtrl::GetColumnWidth(int column) const {
  return header_->sectionSize(column);
}
std::string ListCtrl::GetColumnTitle(int column) const {
  return column >= 0 && column < GetColumnCount() ? columns_[size_t(column)].title : std::string();
}

std::vector<int> ListCtrl::GetColumnOrder() const {
  // Position in the result is the visual place, and the value is the logical column found there.
  std::vector<int> order;
  for (int v = 0; v < header_->count(); ++v) order.push_back(header_->logicalIndex(v));
  return order;
}

void ListCtrl::SetColumnOrder(const std::vector<int>& order) {
  for (int v = 0; v < int(order.size()) && v < header_->count(); ++v) {
    const int from = header_->visualIndex(order[size_t(v)]);
    // Places are filled from left to right. A move from further right shifts only the sections
    // after v, so places already settled stay put. Turning 0, 1, 2 into 2, 0, 1 takes one move,
    // after which the rest already fit. An unknown column gives -1 and is skipped.
    if (from >= 0 && from != v) header_->moveSection(from, v);
  }
  viewport()->update();
}

// Right-hand images are looked up at each paint, but left-hand ones are copied into the model by
// SetColumnFormat. Set the list before the column formats and images.
void ListCtrl::SetHeaderImageList(ImageList* list) {
  headerImages_ = list;
  header_->viewport()->update();
}

bool ListCtrl::SetColumnFormat(int column, int format) {
  if (column < 0 || column >= GetColumnCount()) return false;
  columns_[size_t(column)].format = format;
  headerModel_->setHeaderData(column, Qt::Horizontal,
                              QVariant::fromValue(int(HeaderAlignment(format))),
                              Qt::TextAlignmentRole);
  // A left image is Qt's own decoration; a right one the header paints itself.
  const bool leftImage = (format & LVCFMT_IMAGE) && !(format & LVCFMT_BITMAP_ON_RIGHT);
  const QPixmap image =
      leftImage && headerImages_ ? headerImages_->Get(columns_[size_t(column)].image) : QPixmap();
  headerModel_->setHeaderData(column, Qt::Horizontal, image.isNull() ? QVariant() : QVariant(image),
                              Qt::DecorationRole);
  header_->viewport()->update();
  viewport()->update();
  return true;
}

int ListCtrl::GetColumnFormat(int column) const {
  return column >= 0 && column < GetColumnCount() ? columns_[size_t(column)].format : 0;
}

bool ListCtrl::SetColumnImage(int column, int image) {
  if (column < 0 || column >= GetColumnCount()) return false;
  columns_[size_t(column)].image = image;
  // Applying the unchanged format again is what puts the new image into the model and repaints the
  // header.
  return SetColumnFormat(column, columns_[size_t(column)].format);
}

int ListCtrl::GetColumnImage(int column) const {
  return column >= 0 && column < GetColumnCount() ? columns_[size_t(column)].image : -1;
}

void ListCtrl::SetSortArrow(int column, bool ascending) {
  // A negative column hides the arrow.
  header_->setSortIndicatorShown(column >= 0);
  if (column >= 0)
    header_->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// ---------------------------------------------------------------- states

UINT ListCtrl::GetItemState(int index, UINT mask) const {
  if (index < 0 || index >= count_) return 0;
  UINT s = states_[size_t(index)];
  // The parent is asked only when cut or overlay bits are wanted, so plain selection and check
  // queries stay cheap. Bits named in the reply's stateMask replace the stored ones and the others
  // are kept.
  if (ownerData_ && (mask & (LVIS_CUT | LVIS_OVERLAYMASK)) != 0) {
    // States beyond selection and focus belong to the owner.
    LVDISPINFO di = DispInfo(index, 0, LVIF_STATE);
    s = (s & ~di.stateMask) | (di.state & di.stateMask);
  }
  return s & mask;
}

bool ListCtrl::SetItemState(int index, UINT state, UINT mask) {
  if (index >= count_) return false;
  // A negative index stands for the whole list and leads to a single notification. On an empty
  // list the range runs from 0 to -1 and ChangeStates does nothing.
  if (index < 0) {
    ChangeStates(0, count_ - 1, state, mask, false);
    return true;
  }
  ChangeStates(index, index, state, mask, true);
  return true;
}

// Applies state to items first to last, touching just the bits in mask. With single set, each
// changed item is reported under its own index; otherwise one message with iItem -1 covers the
// range, so clearing thousands of rows does not flood the parent. Unchanged items are not
// reported. The caller must keep the range within the list.
void ListCtrl::ChangeStates(int first, int last, UINT state, UINT mask, bool single) {
  if (first > last) return;
  // One item holds the focus at a time.
  if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED)) {
    // The previous holder loses its flag and is reported first, so the parent sees the focus leave
    // one item before it arrives at the next. This is a message of its own even when the range is
    // reported as a group.
    if (focus_ >= 0 && focus_ != last && focus_ < count_) {
      const UINT old = states_[size_t(focus_)];
      states_[size_t(focus_)] = old & ~LVIS_FOCUSED;
      NMLISTVIEW nm;
      nm.iItem = focus_;
      nm.uOldState = old;
      nm.uNewState = old & ~LVIS_FOCUSED;
      nm.uChanged = LVIF_STATE;
      Notify(LVN_ITEMCHANGED, nm);
    }
    focus_ = last;
  }
  bool any = false;
  UINT oldAny = 0;
  for (int i = first; i <= last; ++i) {
    const UINT old = states_[size_t(i)];
    const UINT now = (old & ~mask) | (state & mask);
    if (old == now) continue;
    states_[size_t(i)] = now;
    // Clearing the flag on the focused item must clear focus_ too, or key handling would go on
    // from an item that no longer claims the focus.
    if ((old & LVIS_FOCUSED) && !(now & LVIS_FOCUSED) && focus_ == i) focus_ = -1;
    any = true;
    oldAny |= old;
    if (single) {
      NMLISTVIEW nm;
      nm.iItem = i;
      nm.uOldState = old;
      nm.uNewState = now;
      nm.uChanged = LVIF_STATE;
      nm.lParam = LPARAM(GetItemData(i));
      Notify(LVN_ITEMCHANGED, nm);
    }
  }
  if (any && !single) {
    NMLISTVIEW nm;
    nm.iItem = -1;
    // The old state of a group is the union over the changed items, so a set bit means that at
    // least one of them had it.
    nm.uOldState = oldAny & mask;
    nm.uNewState = state & mask;
    nm.uChanged = LVIF_STATE;
    Notify(LVN_ITEMCHANGED, nm);
  }
  if (any) viewport()->update();
}

int ListCtrl::GetSelectedCount() const {
  return int(std::count_if(states_.begin(), states_.end(), [](UINT s) { return Selected(s); }));
}

// Searches behind start, so -1 begins at item 0 and passing the last result back walks through the
// matches. When both flags are given, an item must be focused and selected. Returns -1 at the end.
int ListCtrl::GetNextItem(int start, UINT flags) const {
  for (int i = std::max(0, start + 1); i < count_; ++i) {
    if (flags == LVNI_ALL) return i;
    if ((flags & LVNI_FOCUSED) && i != focus_) continue;
    if ((flags & LVNI_SELECTED) && !Selected(states_[size_t(i)])) continue;
    return i;
  }
  return -1;
}

std::vector<int> ListCtrl::GetSelectedItems() const {
  std::vector<int> out;
  for (int i = 0; i < count_; ++i)
    if (Selected(states_[size_t(i)])) out.push_back(i);
  return out;
}

void ListCtrl::SelectOnly(int index) {
  // Clear the others first (one notification for all), then select and focus the item.
  bool others = false;
  // Stops at the first other selected item. If there is none, the group message is skipped and a
  // click on the sole selected item causes no needless traffic.
  for (int i = 0; i < count_ && !others; ++i) others = i != index && Selected(states_[size_t(i)]);
  if (others) {
    const bool was = index >= 0 && Selected(states_[size_t(index)]);
    ChangeStates(0, count_ - 1, 0, LVIS_SELECTED, false);
    // The group clear above also covered this item. Putting the bit back silently makes the next
    // ChangeStates see it as already selected, so at most a focus change is reported for it.
    if (was) states_[size_t(index)] |= LVIS_SELECTED;  // it stays selected throughout
  }
  if (index >= 0)
    ChangeStates(index, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED, true);
}

void ListCtrl::MoveFocus(int index, Qt::KeyboardModifiers mods) {
  if (count_ == 0) return;
  index = std::clamp(index, 0, count_ - 1);
  const bool single = style_ & LVS_SINGLESEL;
  // Shift selects from the anchor to the target and leaves anchor_ where it is, so a further Shift
  // move starts from the same end. With the anchor at 5, moving to 8 selects 5 to 8, and then
  // moving to 3 selects 3 to 5.
  if ((mods & Qt::ShiftModifier) && anchor_ >= 0 && !single) {
    ChangeStates(0, count_ - 1, 0, LVIS_SELECTED, false);
    ChangeStates(std::min(anchor_, index), std::max(anchor_, index), LVIS_SELECTED, LVIS_SELECTED,
                 false);
    ChangeStates(index, index, LVIS_FOCUSED, LVIS_FOCUSED, true);
  } else if ((mods & Qt::ControlModifier) && !single) {
    // Ctrl moves the focus alone; the selection and the anchor stay.
    ChangeStates(index, index, LVIS_FOCUSED, LVIS_FOCUSED, true);
  } else {
    SelectOnly(index);
    anchor_ = index;
  }
  EnsureVisible(index, false);
}

// ---------------------------------------------------------------- geometry

int ListCtrl::RowHeight() const {
  int h = fontMetrics().height() + 4;
  if (small_) h = std::max(h, small_->GetImageSize().height() + 2);
  return h;
}

QSize ListCtrl::CellSize() const {
  // isEmpty() is true when either side is zero or less, so such a spacing returns the icon and
  // tile views to the computed size. Other views ignore the spacing.
  if (!spacing_.isEmpty() && (view_ == LVS_ICON || view_ == LV_VIEW_TILE)) return spacing_;
  const QSize icon = normal_ ? normal_->GetImageSize() : QSize(32, 32);
  const int line = fontMetrics().height();
  switch (view_) {
    case LV_VIEW_TILE:
      return QSize(icon.width() + 220, std::max(icon.height() + 8, 3 * line + 8));
    case LVS_SMALLICON:
      return QSize((small_ ? small_->GetImageSize().width() : 16) + 140, RowHeight());
    default:
      // Room for the icon and two lines of text. A 32 by 32 icon with 16-pixel lines gives max(56,
      // 80) by 32 + 32 + 10, which is 80 by 74.
      return QSize(std::max(icon.width() + 24, 80), icon.height() + 2 * line + 10);
  }
}

int ListCtrl::RowsPerColumn() const {
  return std::max(1, viewport()->height() / RowHeight());
}
int ListCtrl::ColumnWidthListMode() const {
  return (small_ ? small_->GetImageSize().width() : 16) + 160;
}

int ListCtrl::GetItemsPerRow() const {
  if (view_ == LVS_REPORT || view_ == LVS_LIST) return 1;
  return std::max(1, viewport()->width() / std::max(1, CellSize().width()));
}

// Works in viewport coordinates with the scroll position already taken off, so items above or left
// of the view have negative positions. It is pure arithmetic and does not check index against the
// count.
QRect ListCtrl::ItemBounds(int index) const {
  const int h = horizontalScrollBar()->value(), v = verticalScrollBar()->value();
  switch (view_) {
    case LVS_REPORT: {
      const int rh = RowHeight();
      // A row is as wide as the columns together; a list without columns uses the viewport width.
      const int width = GetColumnCount() ? header_->length() : viewport()->width();
      return QRect(-h, index * rh - v, std::max(width, 1), rh);
    }
    case LVS_LIST: {
      const int rpc = RowsPerColumn(), lw = ColumnWidthListMode(), rh = RowHeight();
      // List view fills a column from top to bottom before starting the next. With 10 rows to a
      // column, item 23 sits in column 2, row 3.
      return QRect((index / rpc) * lw - h, (index % rpc) * rh, lw, rh);
    }
    default: {
      const QSize c = CellSize();
      const int ipr = GetItemsPerRow();
      return QRect((index % ipr) * c.width(), (index / ipr) * c.height() - v, c.width(),
                   c.height());
    }
  }
}

RECT ListCtrl::GetItemRect(int index, int code) const {
  if (index < 0 || index >= count_) return {};
  const QRect b = ItemBounds(index);
  if (code == LVIR_BOUNDS) return ToRect(b);
  // Report view goes to GetSubItemRect, which sends the other views back here. The two tests are
  // opposites, so the calls cannot loop.
  if (view_ == LVS_REPORT) return GetSubItemRect(index, 0, code);
  const bool big = view_ == LVS_ICON || view_ == LV_VIEW_TILE;
  const ImageList* list = big ? normal_ : small_;
  const QSize is = list ? list->GetImageSize() : (big ? QSize(32, 32) : QSize(16, 16));
  QRect icon, label;
  if (view_ == LVS_ICON) {
    icon = QRect(b.left() + (b.width() - is.width()) / 2, b.top() + 2, is.width(), is.height());
    // QRect::bottom() is the last row inside, which explains the offsets. In a cell 74 high, a
    // 32-pixel icon covers rows 2 to 33 and the label takes rows 36 to 73, ending exactly at the
    // cell's edge.
    label = QRect(b.left(), icon.bottom() + 3, b.width(), b.bottom() - icon.bottom() - 2);
  } else {
    // Boxes take their room on the left, and icon and label move right together. Icon view needs
    // none, as the box goes beside the centred icon.
    const int room = HasStateIcons() ? kStateIconRoom : 0;
    icon = QRect(b.left() + 2 + room, b.top() + (b.height() - is.height()) / 2, is.width(),
                 is.height());
    label = QRect(icon.right() + 4, b.top(), b.right() - icon.right() - 4, b.height());
  }
  if (code == LVIR_ICON) return ToRect(icon);
  if (code == LVIR_LABEL) return ToRect(label);
  return ToRect(icon.united(label));
}

RECT ListCtrl::GetSubItemRect(int index, int subItem, int code) const {
  if (index < 0 || index >= count_) return {};
  const QRect b = ItemBounds(index);
  if (view_ != LVS_REPORT) return GetItemRect(index, code);
  // sectionPosition does not account for scrolling, so the scroll value is subtracted here.
  const int x = header_->sectionPosition(subItem) - horizontalScrollBar()->value();
  QRect cell(x, b.top(), header_->sectionSize(subItem), b.height());
  if (GetColumnCount() == 0) cell = b;
  // Without an image slot in this column, the whole cell is returned whichever part was asked for.
  if (subItem != 0 && !((exStyle_ & LVS_EX_SUBITEMIMAGES) && small_)) return ToRect(cell);
  if (subItem != 0 && code == LVIR_BOUNDS) return ToRect(cell);
  const int room = subItem == 0 && HasStateIcons() ? kStateIconRoom : 0;
  const int iw = small_ ? small_->GetImageSize().width() : 0;
  const QRect icon(
      cell.left() + 2 + room,
      cell.top() + (cell.height() - (small_ ? small_->GetImageSize().height() : 0)) / 2, iw,
      small_ ? small_->GetImageSize().height() : 0);
  // The width is held at zero because a column may be narrower than its icon. With a cell at 0 and
  // state icons on, a 16-pixel icon covers 20 to 35 and the label starts at 38.
  const QRect label(icon.right() + 3, cell.top(), std::max(0, cell.right() - icon.right() - 3),
                    cell.height());
  if (code == LVIR_ICON) return ToRect(icon);
  if (code == LVIR_LABEL) return ToRect(label);
  if (code == LVIR_BOUNDS) return ToRect(cell);
  return ToRect(icon.united(label));
}

// Gives the items at least partly in view as an inclusive range. An empty list gives 0 to -1, so a
// loop from first to last does not run.
std::pair<int, int> ListCtrl::GetVisibleRange() const {
  if (count_ == 0) return {0, -1};
  const int vw = viewport()->width(), vh = viewport()->height();
  const int h = horizontalScrollBar()->value(), v = verticalScrollBar()->value();
  int first = 0, last = -1;
  switch (view_) {
    case LVS_REPORT: {
      const int rh = RowHeight();
      first = v / rh;
      // The last visible pixel decides. With 20-pixel rows, a scroll value of 30 and a height of
      // 100, first is 30 / 20 = 1 and last is 129 / 20 = 6.
      last = (v + vh - 1) / rh;
      break;
    }
    case LVS_LIST: {
      const int rpc = RowsPerColumn(), lw = ColumnWidthListMode();
      first = (h / lw) * rpc;
      // Rounds up to the end of the last column that shows, so the figure may pass the last item;
      // the return statement cuts it back to count_ - 1.
      last = ((h + vw - 1) / lw + 1) * rpc - 1;
      break;
    }
    default: {
      const int ch = CellSize().height(), ipr = GetItemsPerRow();
      first = (v / ch) * ipr;
      last = ((v + vh - 1) / ch + 1) * ipr - 1;
      break;
    }
  }
  return {std::min(first, count_ - 1), std::min(last, count_ - 1)};
}

int ListCtrl::GetTopIndex() const {
  return count_ ? GetVisibleRange().first : 0;
}

// Counts whole rows or columns that fit, unlike GetVisibleRange, which includes partly hidden
// ones. A 310-pixel view with 20-pixel rows gives 15. The minimum of 1 keeps Page Up and Page Down
// moving in a tiny window.
int ListCtrl::GetCountPerPage() const {
  switch (view_) {
    case LVS_REPORT:
      return std::max(1, viewport()->height() / RowHeight());
    case LVS_LIST:
      return std::max(1, viewport()->width() / ColumnWidthListMode()) * RowsPerColumn();
    default:
      return std::max(1, viewport()->height() / CellSize().height()) * GetItemsPerRow();
  }
}

// First works out the candidate index from the layout, then checks which part of that item lies
// under the point. An item hit outside its box, icon and label counts as a miss and gives -1 with
// LVHT_NOWHERE.
int ListCtrl::HitTest(const QPoint& point, UINT* flags, int* subItem) const {
  if (flags) *flags = LVHT_NOWHERE;
  if (subItem) *subItem = 0;
  const int h = horizontalScrollBar()->value(), v = verticalScrollBar()->value();
  int index = -1;
  switch (view_) {
    case LVS_REPORT:
      if (point.y() >= 0 &&
          point.x() + h < (GetColumnCount() ? header_->length() : viewport()->width()))
        index = (point.y() + v) / RowHeight();
      break;
    case LVS_LIST: {
      const int row = point.y() / RowHeight();
      if (point.y() >= 0 && row < RowsPerColumn())
        index = ((point.x() + h) / ColumnWidthListMode()) * RowsPerColumn() + row;
      break;
    }
    default: {
      const QSize c = CellSize();
      const int col = point.x() / c.width();
      if (point.x() >= 0 && col < GetItemsPerRow())
        index = ((point.y() + v) / c.height()) * GetItemsPerRow() + col;
      break;
    }
  }
  if (index < 0 || index >= count_) return -1;
  const QRect icon = ToQRect(GetItemRect(index, LVIR_ICON)),
              label = ToQRect(GetItemRect(index, LVIR_LABEL));
  UINT f = 0;
  if (StateIconRect(index).contains(point))
    f = LVHT_ONITEMSTATEICON;
  else if (icon.contains(point))
    f = LVHT_ONITEMICON;
  else if (label.contains(point))
    f = LVHT_ONITEMLABEL;
  if (view_ == LVS_REPORT) {
    // logicalIndexAt adds the header's own offset, so it takes a viewport x. This works because
    // scrollContentsBy and LayoutHeader keep that offset equal to the horizontal scroll value.
    const int column = header_->logicalIndexAt(point.x());
    if (subItem) *subItem = std::max(0, column);
    // A sub-item's own image counts as the item's icon.
    if (!f && column > 0 && (exStyle_ & LVS_EX_SUBITEMIMAGES) && small_ &&
        GetSubItemImage(index, column) >= 0 &&
        ToQRect(GetSubItemRect(index, column, LVIR_ICON)).contains(point))
      f = LVHT_ONITEMICON;
    // In report view, a point in a column other than 0 counts as a label hit even without full-row
    // select, so clicks on sub-items find their row.
    if (!f && (column > 0 || (exStyle_ & LVS_EX_FULLROWSELECT))) f = LVHT_ONITEMLABEL;
  }
  if (!f) return -1;
  if (flags) *flags = f;
  return index;
}

bool ListCtrl::EnsureVisible(int index, bool partialOk) {
  if (index < 0 || index >= count_) return false;
  // The bounds are relative to the viewport, so the overshoot is the distance to scroll. A row
  // covering 110 to 129 in a view whose bottom is 99 needs 30 pixels more.
  const QRect b = ItemBounds(index);
  const QRect view = viewport()->rect();
  if (partialOk && b.intersects(view)) return true;
  if (view_ == LVS_LIST) {
    if (b.left() < 0)
      horizontalScrollBar()->setValue(horizontalScrollBar()->value() + b.left());
    else if (b.right() > view.right())
      horizontalScrollBar()->setValue(horizontalScrollBar()->value() + b.right() - view.right());
  } else {
    if (b.top() < 0)
      verticalScrollBar()->setValue(verticalScrollBar()->value() + b.top());
    else if (b.bottom() > view.bottom())
      verticalScrollBar()->setValue(verticalScrollBar()->value() + b.bottom() - view.bottom());
  }
  return true;
}

// The distances are pixels, and the scroll bars clamp the result to their range.
void ListCtrl::Scroll(int dx, int dy) {
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx);
  verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
}

void ListCtrl::RedrawItems(int first, int last) {
  QRect r;
  // The clamps let callers pass -1 for "no item", as SetHotItem does: the loop then runs from 0 to
  // -1 and nothing is repainted.
  for (int i = std::max(0, first); i <= std::min(last, count_ - 1); ++i) {
    const QRect b = ItemBounds(i);
    if (b.intersects(viewport()->rect())) r = r.united(b);
  }
  if (!r.isEmpty()) viewport()->update(r);
}

void ListCtrl::UpdateScrollBars() {
  const int vw = viewport()->width(), vh = viewport()->height();
  QScrollBar* hb = horizontalScrollBar();
  QScrollBar* vb = verticalScrollBar();
  switch (view_) {
    case LVS_REPORT: {
      const int rh = RowHeight();
      vb->setRange(0, std::max(0, count_ * rh - vh));
      vb->setSingleStep(rh);
      // A page is a whole number of rows, so paging keeps the rows' alignment. A 310-pixel view
      // with 20-pixel rows pages by 300.
      vb->setPageStep(std::max(rh, vh - vh % rh));
      hb->setRange(0, std::max(0, header_->length() - vw));
      hb->setPageStep(vw);
      hb->setSingleStep(16);
      break;
    }
    case LVS_LIST: {
      const int lw = ColumnWidthListMode(),
                columns = (count_ + RowsPerColumn() - 1) / RowsPerColumn();
      hb->setRange(0, std::max(0, columns * lw - vw));
      hb->setSingleStep(lw);
      hb->setPageStep(vw);
      vb->setRange(0, 0);
      break;
    }
    default: {
      const QSize c = CellSize();
      const int rows = (count_ + GetItemsPerRow() - 1) / GetItemsPerRow();
      vb->setRange(0, std::max(0, rows * c.height() - vh));
      vb->setSingleStep(std::max(1, c.height() / 4));
      vb->setPageStep(vh);
      hb->setRange(0, 0);
      break;
    }
  }
}

void ListCtrl::LayoutHeader() {
  const bool shown = view_ == LVS_REPORT && !(style_ & LVS_NOCOLUMNHEADER);
  if (shown) {
    const int h = header_->sizeHint().height();
    // The top margin frees a strip above the viewport for the header. It has to be set before the
    // geometry is read, because the header is placed from the viewport's new position.
    setViewportMargins(0, h, 0, 0);
    const QRect vg = viewport()->geometry();
    header_->setGeometry(vg.left(), vg.top() - h, vg.width(), h);
    header_->setOffset(horizontalScrollBar()->value());
    header_->show();
  } else {
    setViewportMargins(0, 0, 0, 0);
    header_->hide();
  }
}

void ListCtrl::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  LayoutHeader();
  UpdateScrollBars();
}

void ListCtrl::scrollContentsBy(int dx, int dy) {
  // The header is a separate widget and does not scroll with the content. If its offset fell
  // behind, titles would drift from their columns and HitTest would name the wrong one.
  header_->setOffset(horizontalScrollBar()->value());
  if (editor_) editor_->move(editor_->pos() + QPoint(dx, dy));
  viewport()->update();
}

// ---------------------------------------------------------------- painting

void ListCtrl::SendCacheHint(int first, int last) {
  if (!ownerData_ || first > last || (first == hintFirst_ && last == hintLast_)) return;
  hintFirst_ = first;
  hintLast_ = last;
  NMLVCACHEHINT hint;
  hint.iFrom = first;
  hint.iTo = last;
  Notify(LVN_ODCACHEHINT, hint);
}

void ListCtrl::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), ToQColor(bk_));
  p.setFont(font());
  const auto [first, last] = GetVisibleRange();
  // Must come before the items are painted, since painting is what asks for their data.
  SendCacheHint(first, last);
  NMLVCUSTOMDRAW cd;
  cd.dwDrawStage = CDDS_PREPAINT;
  cd.painter = &p;
  cd.rc = ToRect(viewport()->rect());
  // The reply sets the course for this paint: CDRF_NOTIFYITEMDRAW makes PaintItem consult the
  // parent for each item, and CDRF_NOTIFYPOSTPAINT asks for a closing message.
  const LRESULT mode = Notify(NM_CUSTOMDRAW, cd);
  for (int i = first; i <= last; ++i) PaintItem(p, i, mode);
  if (mode & CDRF_NOTIFYPOSTPAINT) {
    cd.dwDrawStage = CDDS_POSTPAINT;
    Notify(NM_CUSTOMDRAW, cd);
  }
  if (overlayPaint_) {
    // The overlay is drawn last and so lies above the items. Saving the painter keeps its changes
    // from leaking out.
    p.save();
    overlayPaint_(p);
    p.restore();
  }
}

void ListCtrl::SetOverlayPaint(OverlayPaint paint) {
  overlayPaint_ = std::move(paint);
  viewport()->update();
}

void ListCtrl::PaintItem(QPainter& p, int index, LRESULT mode) {
  const QRect bounds = ItemBounds(index);
  if (!bounds.intersects(viewport()->rect())) return;
  const UINT st = states_[size_t(index)];
  const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  // The parent did not ask for item messages, so the row is drawn with the default colours at no
  // further cost.
  if (!(mode & CDRF_NOTIFYITEMDRAW)) {
    DrawItemDefault(p, index, -1, ToRect(bounds), text, bk_);
    return;
  }
  NMLVCUSTOMDRAW cd;
  cd.dwDrawStage = CDDS_ITEMPREPAINT;
  cd.painter = &p;
  cd.rc = ToRect(bounds);
  cd.iItem = index;
  cd.uItemState = (Selected(st) ? CDIS_SELECTED : 0) | (index == focus_ ? CDIS_FOCUS : 0);
  cd.clrText = text;
  cd.clrTextBk = bk_;
  // The handler may draw with this painter. Its pen, font or clip changes are undone afterwards,
  // while colours it writes into cd are kept and used below.
  p.save();
  const LRESULT r = Notify(NM_CUSTOMDRAW, cd);
  p.restore();
  if (!(r & CDRF_SKIPDEFAULT)) {
    if (view_ == LVS_REPORT && (r & CDRF_NOTIFYSUBITEMDRAW)) {
      for (int column : GetColumnOrder()) {
        // A copy for each column: it starts from the colours chosen for the row, and changes made
        // for one column do not spill into the next.
        NMLVCUSTOMDRAW sub = cd;
        sub.dwDrawStage = CDDS_SUBITEM | CDDS_ITEMPREPAINT;
        sub.iSubItem = column;
        sub.rc = GetSubItemRect(index, column, LVIR_BOUNDS);
        p.save();
        const LRESULT rs = Notify(NM_CUSTOMDRAW, sub);
        p.restore();
        if (!(rs & CDRF_SKIPDEFAULT))
          DrawItemDefault(p, index, column, sub.rc, sub.clrText, sub.clrTextBk);
      }
    } else {
      DrawItemDefault(p, index, -1, cd.rc, cd.clrText, cd.clrTextBk);
    }
  }
  if (r & CDRF_NOTIFYPOSTPAINT) {
    cd.dwDrawStage = CDDS_ITEMPOSTPAINT;
    Notify(NM_CUSTOMDRAW, cd);
  }
}

// Draws a whole item when subItem is -1 and a single report column otherwise. Custom colours
// arrive in text and back; the highlight colours override them where the selection is filled.
void ListCtrl::DrawItemDefault(QPainter& p, int index, int subItem, const RECT& rc, COLORREF text,
                               COLORREF back) {
  const UINT st = GetItemState(
      index, LVIS_SELECTED | LVIS_FOCUSED | LVIS_CUT | LVIS_DROPHILITED | LVIS_OVERLAYMASK);
  const bool active = hasFocus();
  // A drop target is highlighted like a selected item. Without keyboard focus the highlight
  // disappears unless LVS_SHOWSELALWAYS is set, and then it uses the muted colours chosen below.
  const bool highlighted =
      (st & (LVIS_SELECTED | LVIS_DROPHILITED)) && (active || (style_ & LVS_SHOWSELALWAYS));
  const COLORREF hiBack = active ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNFACE);
  const COLORREF hiText = active ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT);
  auto drawCell = [&](int column) {
    const bool report = view_ == LVS_REPORT;
    RECT cell = report ? GetSubItemRect(index, column, LVIR_BOUNDS) : rc;
    // paintEvent has already filled the view with bk_, so a fill is needed just for a different
    // colour.
    if (back != bk_) FillSolidRect(p, cell, back);
    const bool subImages = column > 0 && (exStyle_ & LVS_EX_SUBITEMIMAGES) && small_;
    const LVDISPINFO di =
        DispInfo(index, column, LVIF_TEXT | (column == 0 || subImages ? LVIF_IMAGE : 0));
    RECT label =
        report ? GetSubItemRect(index, column, column == 0 || subImages ? LVIR_LABEL : LVIR_BOUNDS)
               : GetItemRect(index, LVIR_LABEL);
    // Without full-row select the highlight stays in column 0, and there covers the label but not
    // the icon.
    const bool fill = highlighted && (column == 0 || (exStyle_ & LVS_EX_FULLROWSELECT));
    if (fill)
      FillSolidRect(p, (report && (exStyle_ & LVS_EX_FULLROWSELECT)) ? cell : label, hiBack);
    if (column == 0) DrawStateIcon(p, index);
    if (subImages && di.iImage >= 0)
      p.drawPixmap(ToQRect(GetSubItemRect(index, column, LVIR_ICON)).topLeft(),
                   small_->Get(di.iImage));
    if (column == 0 && di.iImage >= 0) {
      const ImageList* list = (view_ == LVS_ICON || view_ == LV_VIEW_TILE) ? normal_ : small_;
      if (list) {
        // The half opacity of a cut item applies to its icon and overlay. The restore below
        // returns the painter to full strength before the text is drawn.
        p.save();
        if (st & LVIS_CUT) p.setOpacity(0.5);
        const QPoint at = ToQRect(GetItemRect(index, LVIR_ICON)).topLeft();
        p.drawPixmap(at, list->Get(di.iImage));
        // The overlay number sits in bits 8 to 11, and 0 means no overlay. It is drawn at the
        // icon's own position, on top of it.
        const int overlay = int((st & LVIS_OVERLAYMASK) >> 8);
        if (overlay > 0) p.drawPixmap(at, list->Get(list->GetOverlayImage(overlay)));
        p.restore();
      }
    }
    p.setPen(ToQColor(fill ? hiText : text));
    RECT textRect = label;
    textRect.left += 2;
    textRect.right -= 2;
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
    if (view_ == LVS_ICON)
      format = DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX;
    else if (report && column < GetColumnCount()) {
      const int f = columns_[size_t(column)].format;
      format |= f == LVCFMT_RIGHT ? DT_RIGHT : f == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
    }
    const bool underline = index == hot_ && (exStyle_ & LVS_EX_UNDERLINEHOT) && column == 0;
    if (underline) {
      QFont f = p.font();
      f.setUnderline(true);
      p.setFont(f);
      if (!fill) p.setPen(ToQColor(GetSysColor(COLOR_HOTLIGHT)));
    }
    DrawText(p, di.text, textRect, format);
    // The painter is shared by the cells that follow, so the underline must not stay on.
    if (underline) p.setFont(font());
    if (report && (exStyle_ & LVS_EX_GRIDLINES)) {
      p.setPen(ToQColor(GetSysColor(COLOR_BTNFACE)));
      p.drawLine(cell.left, cell.bottom - 1, cell.right - 1, cell.bottom - 1);
      p.drawLine(cell.right - 1, cell.top, cell.right - 1, cell.bottom - 1);
    }
  };
  if (view_ == LVS_REPORT && subItem < 0) {
    for (int column : GetColumnOrder()) drawCell(column);
    // A report without columns still shows its items, using sub-item 0 across the row.
    if (GetColumnCount() == 0) drawCell(0);
  } else {
    drawCell(std::max(0, subItem));
  }
  // When columns are drawn one by one, this lets the focus rectangle through at column 0 alone and
  // not once per cell.
  if (index == focus_ && active && subItem <= 0) {
    RECT f = view_ == LVS_REPORT && (exStyle_ & LVS_EX_FULLROWSELECT)
                 ? rc
                 : GetItemRect(index, LVIR_LABEL);
    DrawFocusRect(p, f);
  }
}

// ---------------------------------------------------------------- input

void ListCtrl::mousePressEvent(QMouseEvent* e) {
  setFocus(Qt::MouseFocusReason);
  // A click elsewhere accepts the text being edited. This comes before the hit test so that a
  // resulting change is in place first.
  if (editor_) EndEdit(true);
  const QPoint pos = e->position().toPoint();
  UINT flags = 0;
  const int index = HitTest(pos, &flags);
  pressPos_ = pos;
  pressItem_ = index;
  dragStarted_ = false;
  deferSelect_ = false;
  const auto mods = e->modifiers();
  const bool single = style_ & LVS_SINGLESEL;
  if (index < 0) {
    if (!(mods & Qt::ControlModifier)) ChangeStates(0, count_ - 1, 0, LVIS_SELECTED, false);
    return;
  }
  if (e->button() == Qt::RightButton) {
    // A right click on a selected item keeps the whole selection, so that a menu can act on it; on
    // an unselected one it selects that item first.
    if (!Selected(states_[size_t(index)])) SelectOnly(index);
    anchor_ = index;
    return;
  }
  if (e->button() != Qt::LeftButton) return;
  // Clearing pressItem_ here also stops a later mouse move from turning this press into a drag.
  if (flags == LVHT_ONITEMSTATEICON) {
    // A click on the box toggles it and focuses the item; the selection stays.
    pressItem_ = -1;
    ChangeStates(index, index, LVIS_FOCUSED, LVIS_FOCUSED, true);
    ToggleCheck(index);
    return;
  }
  if (!single && (mods & Qt::ControlModifier)) {
    const bool on = !Selected(states_[size_t(index)]);
    ChangeStates(index, index, (on ? LVIS_SELECTED : 0) | LVIS_FOCUSED,
                 LVIS_SELECTED | LVIS_FOCUSED, true);
    anchor_ = index;
  } else if (!single && (mods & Qt::ShiftModifier) && anchor_ >= 0) {
    MoveFocus(index, Qt::ShiftModifier);
  } else if (Selected(states_[size_t(index)]) && GetSelectedCount() > 1) {
    // The press alone cannot tell a click from a drag. mouseReleaseEvent reduces the selection to
    // this item if no drag began in between.
    deferSelect_ = true;  // may be the start of a drag of the whole selection
    ChangeStates(index, index, LVIS_FOCUSED, LVIS_FOCUSED, true);
    anchor_ = index;
  } else {
    SelectOnly(index);
    anchor_ = index;
  }
}

void ListCtrl::mouseMoveEvent(QMouseEvent* e) {
  // Moves with no button held arrive only while mouse tracking is on, which UpdateMouseTracking
  // controls.
  if (!(e->buttons() & (Qt::LeftButton | Qt::RightButton))) {
    if (TracksHot()) {
      TrackHot(e->position().toPoint());
    } else if (hotTrackNotify_) {
      const QPoint pos = e->position().toPoint();
      NMLISTVIEW nm;
      nm.iItem = HitTest(pos);
      nm.ptAction = {pos.x(), pos.y()};
      Notify(LVN_HOTTRACK, nm);
    }
    return;
  }
  if (pressItem_ < 0 || dragStarted_) return;
  // Small jitters during a click do not count as a drag. Once the distance is passed, dragStarted_
  // limits the message to one per press.
  if ((e->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance())
    return;
  dragStarted_ = true;
  deferSelect_ = false;
  NMLISTVIEW nm;
  nm.iItem = pressItem_;
  // Reports where the button went down and not where the pointer is now, so the parent can work
  // out the grab point within the item.
  nm.ptAction = {pressPos_.x(), pressPos_.y()};
  Notify((e->buttons() & Qt::LeftButton) ? LVN_BEGINDRAG : LVN_BEGINRDRAG, nm);
}

void ListCtrl::mouseReleaseEvent(QMouseEvent* e) {
  // Runs before the click message, so a handler sees the final selection.
  if (deferSelect_ && !dragStarted_ && pressItem_ >= 0) SelectOnly(pressItem_);
  deferSelect_ = false;
  const QPoint pos = e->position().toPoint();
  NMLISTVIEW nm;
  nm.iItem = HitTest(pos);
  nm.ptAction = {pos.x(), pos.y()};
  Notify(e->button() == Qt::RightButton ? NM_RCLICK : NM_CLICK, nm);
  if ((exStyle_ & LVS_EX_ONECLICKACTIVATE) && e->button() == Qt::LeftButton && nm.iItem >= 0 &&
      !dragStarted_)
    Notify(LVN_ITEMACTIVATE, nm);
}

// Qt sends the second press of a double click here in place of mousePressEvent, so the selection
// remains as the first click left it.
void ListCtrl::mouseDoubleClickEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  NMLISTVIEW nm;
  nm.iItem = HitTest(pos);
  nm.ptAction = {pos.x(), pos.y()};
  Notify(NM_DBLCLK, nm);
  if (nm.iItem >= 0 && e->button() == Qt::LeftButton) Notify(LVN_ITEMACTIVATE, nm);
}

// Finds the first item whose text begins with the given prefix, ignoring case, or gives -1. The
// search includes start and wraps: with 10 items and start 8 it tries 8, 9, then 0 to 7. In
// owner-data mode the parent does the search, and a reply outside the list counts as not found.
int ListCtrl::KeySearch(const std::string& text, int start) const {
  if (ownerData_) {
    NMLVFINDITEM find;
    find.iStart = start;
    find.text = text;
    const LRESULT r = const_cast<ListCtrl*>(this)->Notify(LVN_ODFINDITEM, find);
    return r >= 0 && r < count_ ? int(r) : -1;
  }
  const QString prefix = QString::fromStdString(text);
  for (int k = 0; k < count_; ++k) {
    const int i = (start + k) % count_;
    if (QString::fromStdString(GetItemText(i, 0)).startsWith(prefix, Qt::CaseInsensitive)) return i;
  }
  return -1;
}

void ListCtrl::keyPressEvent(QKeyEvent* e) {
  NMLVKEYDOWN kd;
  kd.key = e->key();
  kd.modifiers = int(e->modifiers());
  // Sent before the test for an empty list, so the parent can act on keys when there are no items.
  // The state is read afterwards and so reflects what the handler changed.
  Notify(LVN_KEYDOWN, kd);
  if (count_ == 0) return;
  // With nothing focused, movement is counted from item 0.
  const int cur = focus_ >= 0 ? focus_ : 0;
  const int ipr = GetItemsPerRow();
  const int page = std::max(1, GetCountPerPage());
  const int rpc = RowsPerColumn();
  int target = -1;
  switch (e->key()) {
    case Qt::Key_Up:
      target = view_ == LVS_ICON || view_ == LVS_SMALLICON || view_ == LV_VIEW_TILE ? cur - ipr
                                                                                    : cur - 1;
      break;
    case Qt::Key_Down:
      target = view_ == LVS_ICON || view_ == LVS_SMALLICON || view_ == LV_VIEW_TILE ? cur + ipr
                                                                                    : cur + 1;
      break;
    case Qt::Key_Left:
      if (view_ == LVS_REPORT) {
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return;
      }
      target = view_ == LVS_LIST ? cur - rpc : cur - 1;
      break;
    case Qt::Key_Right:
      if (view_ == LVS_REPORT) {
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return;
      }
      target = view_ == LVS_LIST ? cur + rpc : cur + 1;
      break;
    case Qt::Key_Home:
      target = 0;
      break;
    case Qt::Key_End:
      target = count_ - 1;
      break;
    case Qt::Key_PageUp:
      target = cur - page;
      break;
    case Qt::Key_PageDown:
      target = cur + page;
      break;
    case Qt::Key_Space:
      // Plain Space toggles the box and Ctrl+Space toggles the selection. In other cases Space
      // falls through to the type search as an ordinary character.
      if (!(e->modifiers() & Qt::ControlModifier) && focus_ >= 0 &&
          (exStyle_ & LVS_EX_CHECKBOXES)) {
        ToggleCheck(focus_);
        return;
      }
      if ((e->modifiers() & Qt::ControlModifier) && focus_ >= 0) {
        const bool on = !Selected(states_[size_t(focus_)]);
        ChangeStates(focus_, focus_, on ? LVIS_SELECTED : 0, LVIS_SELECTED, true);
        return;
      }
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      NMLISTVIEW nm;
      nm.iItem = focus_;
      Notify(NM_RETURN, nm);
      if (focus_ >= 0) Notify(LVN_ITEMACTIVATE, nm);
      return;
    }
    case Qt::Key_F2:
      if ((style_ & LVS_EDITLABELS) && focus_ >= 0) EditLabel(focus_);
      return;
    default:
      break;
  }
  // A target of -1 normally means that the key does not move. For Up, Left and Page Up a negative
  // target is a real move past the start and is clamped: from item 2 with a page of 10, -8 becomes
  // 0.
  if (target >= 0 || e->key() == Qt::Key_Up || e->key() == Qt::Key_Left ||
      e->key() == Qt::Key_PageUp) {
    MoveFocus(std::clamp(target, 0, count_ - 1), e->modifiers());
    return;
  }
  const QString typed = e->text();
  if (!typed.isEmpty() && typed.at(0).isPrint() &&
      !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A pause of more than a second starts a new search word; quicker typing extends the current
    // one.
    if (now - searchTime_ > 1000) search_.clear();
    searchTime_ = now;
    const bool fresh = search_.empty();
    search_ += typed.toStdString();
    // A new word starts behind the current item, so the same letter typed again after a pause
    // steps to the next match. A longer word starts at the current item, which keeps its place
    // while it still matches. With "Apple" focused, "a" may go to "Avocado", and a quick "v" stays
    // there.
    const int found = KeySearch(search_, fresh ? (cur + 1) % count_ : cur);
    if (found >= 0) MoveFocus(found, Qt::NoModifier);
    return;
  }
  QAbstractScrollArea::keyPressEvent(e);
}

void ListCtrl::wheelEvent(QWheelEvent* e) {
  // List mode scrolls sideways: the wheel moves its columns.
  if (view_ == LVS_LIST && e->angleDelta().y() != 0) {
    QScrollBar* bar = horizontalScrollBar();
    // One notch of a usual wheel is 120 units, and the single step in this view is one column.
    // Turning up gives a positive delta and moves to the left.
    bar->setValue(bar->value() - e->angleDelta().y() / 120 * bar->singleStep());
    e->accept();
    return;
  }
  QAbstractScrollArea::wheelEvent(e);
}

void ListCtrl::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  // The selection colours and the focus rectangle depend on hasFocus(), so gaining the focus needs
  // a repaint, as does losing it.
  viewport()->update();
  NotifyHeader h;
  Notify(NM_SETFOCUS, h);
}

void ListCtrl::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  viewport()->update();
  NotifyHeader h;
  Notify(NM_KILLFOCUS, h);
}

void ListCtrl::leaveEvent(QEvent* e) {
  QAbstractScrollArea::leaveEvent(e);
  if (hot_ >= 0) SetHotItem(-1);
  if (leaveTracked_) {
    // Cleared before the call, so the message goes out once per request and a request renewed
    // inside the handler is not lost.
    leaveTracked_ = false;
    NotifyHeader h;
    Notify(LVN_MOUSELEAVE, h);
  }
}

void ListCtrl::timerEvent(QTimerEvent* e) {
  if (e->timerId() != hoverTimer_) {
    QAbstractScrollArea::timerEvent(e);
    return;
  }
  // Qt timers repeat until killed, and the hover should fire once per stay on an item.
  killTimer(hoverTimer_);
  hoverTimer_ = 0;
  // Hovering over an item for the hover time selects it (LVS_EX_TRACKSELECT).
  if (hot_ >= 0 && hot_ < count_ && !Selected(states_[size_t(hot_)])) {
    SelectOnly(hot_);
    anchor_ = hot_;
  }
}

// ---------------------------------------------------------------- check boxes and hot items

bool ListCtrl::HasStateIcons() const {
  return (exStyle_ & LVS_EX_CHECKBOXES) || state_ != nullptr;
}

QRect ListCtrl::StateIconRect(int index) const {
  if (!HasStateIcons() || index < 0 || index >= count_) return {};
  if (view_ == LVS_ICON || view_ == LV_VIEW_TILE) {
    const QRect icon = ToQRect(GetItemRect(index, LVIR_ICON));
    // Puts the box left of the icon, with their bottom edges level.
    return QRect(icon.left() - kStateIconRoom + 2, icon.bottom() - kStateIconSize + 1,
                 kStateIconSize, kStateIconSize);
  }
  const QRect cell =
      view_ == LVS_REPORT ? ToQRect(GetSubItemRect(index, 0, LVIR_BOUNDS)) : ItemBounds(index);
  // The box covers pixels 4 to 16 of the cell, which fits before the icon at 2 + kStateIconRoom =
  // 20.
  return QRect(cell.left() + 4, cell.top() + (cell.height() - kStateIconSize) / 2, kStateIconSize,
               kStateIconSize);
}

void ListCtrl::DrawStateIcon(QPainter& p, int index) {
  // Recovers the one-based image number: 1 is unchecked, 2 is checked, and 0 draws nothing. Images
  // in state_ count from 0, hence the - 1 below; a state list takes the place of the native check
  // box.
  const UINT image = (GetItemState(index, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) >> 12;
  const QRect box = StateIconRect(index);
  if (box.isEmpty() || image == 0) return;
  if (state_) {
    p.drawPixmap(box.topLeft(), state_->Get(int(image) - 1));
    return;
  }
  QStyleOptionButton option;
  option.rect = box;
  option.state = QStyle::State_Enabled | (image == 2 ? QStyle::State_On : QStyle::State_Off);
  style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &p, this);
}

bool ListCtrl::GetCheck(int index) const {
  // A bad index has state 0 and so reads as unchecked, as does a state image other than number 2.
  return (GetItemState(index, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) == kChecked;
}

bool ListCtrl::SetCheck(int index, bool check) {
  // An index below zero sets the boxes of the whole list with one notification, as SetItemState
  // does. ToggleCheck rejects such an index.
  return SetItemState(index, check ? kChecked : kUnchecked, LVIS_STATEIMAGEMASK);
}

void ListCtrl::ToggleCheck(int index) {
  if (!(exStyle_ & LVS_EX_CHECKBOXES) || index < 0 || index >= count_) return;
  SetCheck(index, !GetCheck(index));
}

void ListCtrl::SetHotTrackNotify(bool on) {
  hotTrackNotify_ = on;
  UpdateMouseTracking();
}

// Without tracking Qt delivers moves only while a button is down, so this must be called again
// whenever one of the two conditions changes.
void ListCtrl::UpdateMouseTracking() {
  viewport()->setMouseTracking(TracksHot() || hotTrackNotify_);
}

bool ListCtrl::TracksHot() const {
  return (exStyle_ & (LVS_EX_TRACKSELECT | LVS_EX_ONECLICKACTIVATE | LVS_EX_UNDERLINEHOT)) != 0;
}

// Makes index the hot item, or none if it is out of range, and returns the previous one. Just the
// two affected items are repainted.
int ListCtrl::SetHotItem(int index) {
  const int old = hot_;
  hot_ = index >= 0 && index < count_ ? index : -1;
  if (old != hot_) {
    RedrawItems(old, old);
    RedrawItems(hot_, hot_);
    viewport()->setCursor(hot_ >= 0 && (exStyle_ & LVS_EX_ONECLICKACTIVATE) ? Qt::PointingHandCursor
                                                                            : Qt::ArrowCursor);
  }
  return old;
}

void ListCtrl::TrackHot(const QPoint& pos) {
  const int index = HitTest(pos);
  if (index == hot_) return;
  NMLISTVIEW nm;
  nm.iItem = index;
  nm.ptAction = {pos.x(), pos.y()};
  if (Notify(LVN_HOTTRACK, nm) != 0) return;  // the owner keeps the old hot item
  SetHotItem(index);
  // One hover timer at most is running. Moving to another item restarts the wait, so the pointer
  // has to rest 400 ms on the same item before timerEvent selects it.
  if (hoverTimer_) killTimer(hoverTimer_);
  hoverTimer_ = 0;
  if ((exStyle_ & LVS_EX_TRACKSELECT) && hot_ >= 0) hoverTimer_ = startTimer(400);
}

bool ListCtrl::viewportEvent(QEvent* e) {
  if (e->type() == QEvent::ToolTip && (exStyle_ & LVS_EX_INFOTIP)) {
    auto* help = static_cast<QHelpEvent*>(e);
    int sub = 0;
    // Tooltip events for the list go to the viewport, so the position is already in the
    // coordinates HitTest expects.
    const int index = HitTest(help->pos(), nullptr, &sub);
    if (index < 0) {
      QToolTip::hideText();
      return true;
    }
    NMLVGETINFOTIP tip;
    tip.iItem = index;
    tip.iSubItem = sub;
    Notify(LVN_GETINFOTIP, tip);
    if (tip.text.empty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), QString::fromStdString(tip.text), viewport(),
                         ToQRect(GetItemRect(index, LVIR_BOUNDS)));
    return true;
  }
  return QAbstractScrollArea::viewportEvent(e);
}

// ---------------------------------------------------------------- label editing

QLineEdit* ListCtrl::EditLabel(int index) {
  if (index < 0 || index >= count_) return nullptr;
  // One label is edited at a time; starting a new edit accepts the text of the running one.
  if (editor_) EndEdit(true);
  // Scrolls before the label's rectangle is computed below, so that the editor opens inside the
  // view.
  EnsureVisible(index, false);
  LVDISPINFO begin = DispInfo(index, 0, LVIF_TEXT);
  // Cleared before the notification and taken out after it, so a rectangle counts for this edit
  // only if it was set while the parent handled the message.
  editRect_.reset();
  if (Notify(LVN_BEGINLABELEDIT, begin) != 0) {  // the owner refused
    editRect_.reset();
    return nullptr;
  }
  editIndex_ = index;
  const std::optional<RECT> fixed = std::exchange(editRect_, std::nullopt);
  // begin went to the parent by reference, so a text it changed there is what the editor opens
  // with. The callback runs when editing ends, with accepted false after a cancel.
  QLineEdit* edit =
      editor_.Begin(viewport(), ToQRect(GetItemRect(index, LVIR_LABEL)), begin.text,
                    [this](bool accepted, const std::string& text) {
                      LVDISPINFO end;
                      end.iItem = editIndex_;
                      end.mask = LVIF_TEXT;
                      end.hasText = accepted;
                      end.text = text;
                      const LRESULT r = Notify(LVN_ENDLABELEDIT, end);
                      // The parent must agree with a non-zero reply, and it may have altered
                      // end.text. The index is checked again because the handler can have removed
                      // items. In owner-data mode the parent stores the text itself.
                      if (accepted && r && !ownerData_ && editIndex_ >= 0 && editIndex_ < count_)
                        SetItemText(editIndex_, 0, end.text);
                      editIndex_ = -1;
                    });
  if (begin.textMax > 0) edit->setMaxLength(begin.textMax);
  if (fixed) edit->setGeometry(ToQRect(*fixed));
  return edit;
}

void ListCtrl::CancelEditLabel() {
  if (editor_) EndEdit(false);
}

void ListCtrl::EndEdit(bool accept) {
  editor_.End(accept);
}

// The single exit for messages to the parent. header is passed by pointer, so the caller finds the
// parent's answers in the same struct and the reply code in the return value.
LRESULT ListCtrl::Notify(int code, NotifyHeader& header) {
  return NotifyParent(this, code, &header);
}

}  // namespace ui
