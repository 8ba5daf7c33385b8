#include "ui/views/tree_ctrl.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ui/draw.h"
#include "ui/messages.h"
#include "ui/window.h"

namespace ui {
namespace {

constexpr int kData = Qt::UserRole;
constexpr int kImage = Qt::UserRole + 1;
constexpr int kSelImage = Qt::UserRole + 2;
constexpr int kState = Qt::UserRole + 3;  // TVIS_ bits kept by us: cut, drop, bold, state image
constexpr int kCallback = Qt::UserRole + 4;
constexpr int kIntegral = Qt::UserRole + 5;  // rows an item takes (unset: 1)
constexpr int kStateBox = 16;

}  // namespace

// Paints an item the way the tree windows expect: state image, image, text (bold when
// asked), selection behind the label, and the custom-draw stages around it.
class TreeItemDelegate : public QStyledItemDelegate {
 public:
  explicit TreeItemDelegate(TreeCtrl* tree) : QStyledItemDelegate(tree), tree_(tree) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    HTREEITEM item = tree_->itemFromIndex(index);
    QFont f = option.font;
    if (item && (item->data(0, kState).toUInt() & TVIS_BOLD)) f.setBold(true);
    const QFontMetrics fm(f);
    int h = fm.height() + 4;
    int w =
        fm.horizontalAdvance(item ? QString::fromStdString(tree_->GetItemText(item)) : QString()) +
        8;
    if (tree_->normal_) {
      h = std::max(h, tree_->normal_->GetImageSize().height() + 2);
      w += tree_->normal_->GetImageSize().width() + 3;
    }
    if (tree_->state_ || (tree_->style_ & TVS_CHECKBOXES)) w += kStateBox + 2;
    if (tree_->itemHeight_ > 0) h = tree_->itemHeight_;
    if (item) h *= std::max(1, item->data(0, kIntegral).toInt());
    return QSize(w, h);
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    HTREEITEM item = tree_->itemFromIndex(index);
    if (!item) return;
    const UINT st = tree_->GetItemState(item, ~0u);
    const bool selected = (st & TVIS_SELECTED) || (st & TVIS_DROPHILITED);
    const bool active = tree_->hasFocus();
    COLORREF text = (st & TVIS_CUT) ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_WINDOWTEXT);
    COLORREF back = GetSysColor(COLOR_WINDOW);
    if (selected && (active || (tree_->style_ & TVS_SHOWSELALWAYS) || (st & TVIS_DROPHILITED))) {
      text = active || (st & TVIS_DROPHILITED) ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                               : GetSysColor(COLOR_WINDOWTEXT);
      back = active || (st & TVIS_DROPHILITED) ? GetSysColor(COLOR_HIGHLIGHT)
                                               : GetSysColor(COLOR_BTNFACE);
    }
    NMTVCUSTOMDRAW cd;
    cd.painter = p;
    cd.rc = ToRect(option.rect);
    cd.hItem = item;
    cd.uItemState = selected ? 1u : 0u;
    cd.clrText = text;
    cd.clrTextBk = back;
    for (HTREEITEM up = item->parent(); up; up = up->parent()) ++cd.iLevel;
    LRESULT r = 0;
    if (tree_->customMode_ & 0x20) {  // CDRF_NOTIFYITEMDRAW
      cd.dwDrawStage = 0x10001;       // CDDS_ITEMPREPAINT
      p->save();
      r = tree_->Notify(NM_CUSTOMDRAW, cd);
      p->restore();
      if (r & 0x04) return;  // CDRF_SKIPDEFAULT
    }
    const TreeCtrl::Parts parts = tree_->ItemParts(item);
    const QPoint shift = option.rect.topLeft() - tree_->visualItemRect(item).topLeft();
    const QRect label = parts.label.translated(shift);
    if (cd.clrTextBk != GetSysColor(COLOR_WINDOW)) {
      p->fillRect((tree_->style_ & TVS_FULLROWSELECT) ? option.rect : label,
                  ToQColor(cd.clrTextBk));
    }
    const int stateImage = tree_->StateImageOf(item);
    if (stateImage > 0) {
      const QRect box = parts.state.translated(shift);
      if (tree_->state_) {
        p->drawPixmap(box.topLeft(), tree_->state_->Get(stateImage));
      } else {
        QStyleOptionButton check;
        check.rect = box;
        check.state =
            QStyle::State_Enabled | (stateImage == 2 ? QStyle::State_On : QStyle::State_Off);
        tree_->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, p, tree_);
      }
    }
    if (tree_->normal_) {
      const int image = item->data(0, selected ? kSelImage : kImage).toInt();
      if (image >= 0) {
        p->save();
        if (st & TVIS_CUT) p->setOpacity(0.5);
        p->drawPixmap(parts.icon.translated(shift).topLeft(), tree_->normal_->Get(image));
        p->restore();
      }
    }
    QFont f = option.font;
    if (st & TVIS_BOLD) f.setBold(true);
    p->setFont(f);
    p->setPen(ToQColor(cd.clrText));
    p->drawText(label.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                QString::fromStdString(tree_->GetItemText(item)));
    if (item == tree_->currentItem() && active) {
      RECT fr = ToRect(label);
      DrawFocusRect(*p, fr);
    }
    if (r & 0x10) {  // CDRF_NOTIFYPOSTPAINT
      cd.dwDrawStage = 0x10002;
      tree_->Notify(NM_CUSTOMDRAW, cd);
    }
  }

 private:
  TreeCtrl* tree_;
};

TreeCtrl::TreeCtrl(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setExpandsOnDoubleClick(true);
  setItemDelegate(new TreeItemDelegate(this));
  setUniformRowHeights(false);
  connect(this, &QTreeWidget::currentItemChanged, this,
          [this](HTREEITEM now, HTREEITEM before) { OnCurrentChanged(now, before); });
  connect(this, &QTreeWidget::itemExpanded, this,
          [this](HTREEITEM item) { OnExpandedChanged(item, true); });
  connect(this, &QTreeWidget::itemCollapsed, this,
          [this](HTREEITEM item) { OnExpandedChanged(item, false); });
}

TreeCtrl::~TreeCtrl() = default;

void TreeCtrl::SetStyle(DWORD style) {
  style_ = style;
  setRootIsDecorated(style & (TVS_LINESATROOT | TVS_HASBUTTONS));
  viewport()->update();
}

void TreeCtrl::SetImageList(ImageList* list, int which) {
  if (which == TVSIL_STATE)
    state_ = list;
  else
    normal_ = list;
  if (normal_) setIconSize(normal_->GetImageSize());
  doItemsLayout();
}

// ---------------------------------------------------------------- items

HTREEITEM TreeCtrl::MakeItem(const std::string& text, int image, int selectedImage) const {
  auto* item = new QTreeWidgetItem;
  const bool callback = text == kTextCallback;
  item->setData(0, kCallback, callback);
  if (!callback) item->setText(0, QString::fromStdString(text));
  item->setData(0, kImage, image);
  item->setData(0, kSelImage, selectedImage < 0 ? image : selectedImage);
  item->setData(0, kState, 0u);
  item->setData(0, kData, QVariant::fromValue<qulonglong>(0));
  if (style_ & TVS_CHECKBOXES) item->setData(0, kState, INDEXTOSTATEIMAGEMASK(1));
  return item;
}

void TreeCtrl::AppendItems(HTREEITEM parent, const std::vector<HTREEITEM>& items) {
  if (items.empty()) return;
  QTreeWidgetItem* owner = parent ? parent : invisibleRootItem();
  ++quiet_;
  owner->addChildren(QList<QTreeWidgetItem*>(items.begin(), items.end()));
  --quiet_;
}

HTREEITEM TreeCtrl::InsertItem(const std::string& text, int image, int selectedImage,
                               HTREEITEM parent, HTREEITEM after) {
  HTREEITEM item = MakeItem(text, image, selectedImage);
  QTreeWidgetItem* owner = parent ? parent : invisibleRootItem();
  ++quiet_;
  if (after == TVI_FIRST) {
    owner->insertChild(0, item);
  } else if (after == TVI_SORT) {
    int at = 0;
    const QString t = QString::fromStdString(text);
    while (at < owner->childCount() &&
           QString::compare(owner->child(at)->text(0), t, Qt::CaseInsensitive) <= 0)
      ++at;
    owner->insertChild(at, item);
  } else if (after == TVI_LAST || after == nullptr || owner->indexOfChild(after) < 0) {
    owner->addChild(item);
  } else {
    owner->insertChild(owner->indexOfChild(after) + 1, item);
  }
  --quiet_;
  return item;
}

bool TreeCtrl::DeleteItem(HTREEITEM item) {
  if (!item) return false;
  if (item == editItem_) EndEdit(false);
  // Every item below is announced, deepest last, before anything is freed.
  std::vector<HTREEITEM> all{item};
  for (size_t i = 0; i < all.size(); ++i)
    for (int c = 0; c < all[i]->childCount(); ++c) all.push_back(all[i]->child(c));
  for (HTREEITEM it : all) {
    NMTREEVIEW nm;
    nm.itemOld = Describe(it);
    Notify(TVN_DELETEITEM, nm);
    if (it == dropItem_) dropItem_ = nullptr;
  }
  ++quiet_;
  delete item;
  --quiet_;
  return true;
}

void TreeCtrl::DeleteAllItems() {
  while (topLevelItemCount() > 0) DeleteItem(topLevelItem(0));
}

bool TreeCtrl::SetItemText(HTREEITEM item, const std::string& text) {
  if (!item) return false;
  item->setData(0, kCallback, text == kTextCallback);
  item->setText(0, text == kTextCallback ? QString() : QString::fromStdString(text));
  return true;
}

std::string TreeCtrl::GetItemText(HTREEITEM item) const {
  if (!item) return {};
  if (!item->data(0, kCallback).toBool()) return item->text(0).toStdString();
  NMTVDISPINFO di;
  di.hItem = item;
  di.lParam = LPARAM(GetItemData(item));
  const_cast<TreeCtrl*>(this)->Notify(TVN_GETDISPINFO, di);
  return di.text;
}

bool TreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage) {
  if (!item) return false;
  item->setData(0, kImage, image);
  item->setData(0, kSelImage, selectedImage);
  return true;
}

bool TreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
  if (!item) return false;
  image = item->data(0, kImage).toInt();
  selectedImage = item->data(0, kSelImage).toInt();
  return true;
}

bool TreeCtrl::SetItemData(HTREEITEM item, std::uintptr_t data) {
  if (!item) return false;
  item->setData(0, kData, QVariant::fromValue<qulonglong>(data));
  return true;
}

std::uintptr_t TreeCtrl::GetItemData(HTREEITEM item) const {
  return item ? std::uintptr_t(item->data(0, kData).toULongLong()) : 0;
}

bool TreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask) {
  if (!item) return false;
  if (mask & TVIS_SELECTED) {
    if (state & TVIS_SELECTED)
      SelectItem(item);
    else if (currentItem() == item)
      item->setSelected(false);
  }
  if (mask & TVIS_EXPANDED) Expand(item, (state & TVIS_EXPANDED) ? TVE_EXPAND : TVE_COLLAPSE);
  const UINT kept = TVIS_CUT | TVIS_DROPHILITED | TVIS_BOLD | TVIS_STATEIMAGEMASK;
  const UINT old = item->data(0, kState).toUInt();
  const UINT now = (old & ~(mask & kept)) | (state & mask & kept);
  if (now != old) {
    item->setData(0, kState, now);
    if ((now ^ old) & TVIS_BOLD) doItemsLayout();
    viewport()->update(visualItemRect(item));
  }
  return true;
}

UINT TreeCtrl::GetItemState(HTREEITEM item, UINT mask) const {
  if (!item) return 0;
  UINT s = item->data(0, kState).toUInt();
  if (item->isSelected()) s |= TVIS_SELECTED;
  if (item->isExpanded()) s |= TVIS_EXPANDED;
  return s & mask;
}

int TreeCtrl::StateImageOf(HTREEITEM item) const {
  return int((GetItemState(item, TVIS_STATEIMAGEMASK)) >> 12);
}

bool TreeCtrl::SetCheck(HTREEITEM item, bool checked) {
  return SetItemState(item, INDEXTOSTATEIMAGEMASK(checked ? 2 : 1), TVIS_STATEIMAGEMASK);
}

bool TreeCtrl::GetCheck(HTREEITEM item) const {
  return StateImageOf(item) == 2;
}

void TreeCtrl::SetItemHasChildren(HTREEITEM item, bool hasChildren) {
  if (item)
    item->setChildIndicatorPolicy(hasChildren ? QTreeWidgetItem::ShowIndicator
                                              : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

bool TreeCtrl::ItemHasChildren(HTREEITEM item) const {
  return item &&
         (item->childCount() > 0 || item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator);
}

// ---------------------------------------------------------------- navigation

HTREEITEM TreeCtrl::GetRootItem() const {
  return topLevelItemCount() ? topLevelItem(0) : nullptr;
}
HTREEITEM TreeCtrl::GetChildItem(HTREEITEM item) const {
  QTreeWidgetItem* owner = item ? item : invisibleRootItem();
  return owner->childCount() ? owner->child(0) : nullptr;
}
HTREEITEM TreeCtrl::GetNextSiblingItem(HTREEITEM item) const {
  if (!item) return nullptr;
  QTreeWidgetItem* owner = item->parent() ? item->parent() : invisibleRootItem();
  const int i = owner->indexOfChild(item);
  return i + 1 < owner->childCount() ? owner->child(i + 1) : nullptr;
}
HTREEITEM TreeCtrl::GetPrevSiblingItem(HTREEITEM item) const {
  if (!item) return nullptr;
  QTreeWidgetItem* owner = item->parent() ? item->parent() : invisibleRootItem();
  const int i = owner->indexOfChild(item);
  return i > 0 ? owner->child(i - 1) : nullptr;
}
HTREEITEM TreeCtrl::GetParentItem(HTREEITEM item) const {
  return item ? item->parent() : nullptr;
}
HTREEITEM TreeCtrl::GetFirstVisibleItem() const {
  return itemAt(QPoint(1, 1));
}
HTREEITEM TreeCtrl::GetNextVisibleItem(HTREEITEM item) const {
  return item ? itemBelow(item) : nullptr;
}

int TreeCtrl::GetCount() const {
  int n = 0;
  std::vector<QTreeWidgetItem*> stack{invisibleRootItem()};
  while (!stack.empty()) {
    QTreeWidgetItem* it = stack.back();
    stack.pop_back();
    n += it->childCount();
    for (int c = 0; c < it->childCount(); ++c) stack.push_back(it->child(c));
  }
  return n;
}

// ---------------------------------------------------------------- actions

bool TreeCtrl::Expand(HTREEITEM item, UINT code) {
  if (!item) return false;
  const bool open = code == TVE_TOGGLE ? !item->isExpanded() : code == TVE_EXPAND;
  item->setExpanded(open);
  return item->isExpanded() == open;
}

bool TreeCtrl::SelectItem(HTREEITEM item) {
  if (item == currentItem()) {
    // The view makes an item current without selecting it when it takes the focus.
    if (item && !item->isSelected()) item->setSelected(true);
    return true;
  }
  setCurrentItem(item);
  return currentItem() == item;
}

bool TreeCtrl::SelectDropTarget(HTREEITEM item) {
  if (dropItem_ && dropItem_ != item) SetItemState(dropItem_, 0, TVIS_DROPHILITED);
  dropItem_ = item;
  if (item) SetItemState(item, TVIS_DROPHILITED, TVIS_DROPHILITED);
  return true;
}

bool TreeCtrl::EnsureVisible(HTREEITEM item) {
  if (!item) return false;
  for (HTREEITEM up = item->parent(); up; up = up->parent()) up->setExpanded(true);
  scrollToItem(item);
  return true;
}

TVITEM TreeCtrl::Describe(HTREEITEM item) const {
  TVITEM t;
  t.hItem = item;
  if (item) {
    t.state = GetItemState(item, ~0u);
    t.lParam = LPARAM(GetItemData(item));
  }
  return t;
}

TreeCtrl::Parts TreeCtrl::ItemParts(HTREEITEM item) const {
  Parts parts;
  const QRect row = visualItemRect(item);
  int x = row.left();
  if (StateImageOf(item) > 0) {
    parts.state = QRect(x, row.top() + (row.height() - kStateBox) / 2, kStateBox, kStateBox);
    x += kStateBox + 2;
  }
  if (normal_) {
    const QSize is = normal_->GetImageSize();
    parts.icon = QRect(x, row.top() + (row.height() - is.height()) / 2, is.width(), is.height());
    x += is.width() + 3;
  }
  QFont f = font();
  if (GetItemState(item, TVIS_BOLD)) f.setBold(true);
  const int w = QFontMetrics(f).horizontalAdvance(QString::fromStdString(GetItemText(item))) + 6;
  parts.label = QRect(x, row.top(), w, row.height());
  return parts;
}

HTREEITEM TreeCtrl::HitTest(const QPoint& point, UINT* flags) const {
  if (flags) *flags = TVHT_NOWHERE;
  HTREEITEM item = itemAt(point);
  if (!item) return nullptr;
  const QRect row = visualItemRect(item);
  const Parts parts = ItemParts(item);
  UINT f = TVHT_ONITEMRIGHT;
  if (point.x() < row.left())
    f = (point.x() >= row.left() - indentation() && ItemHasChildren(item)) ? TVHT_ONITEMBUTTON
                                                                           : TVHT_ONITEMINDENT;
  else if (parts.state.contains(point))
    f = TVHT_ONITEMSTATEICON;
  else if (parts.icon.contains(point))
    f = TVHT_ONITEMICON;
  else if (parts.label.contains(point))
    f = TVHT_ONITEMLABEL;
  if (flags) *flags = f;
  return item;
}

RECT TreeCtrl::GetItemRect(HTREEITEM item, bool textOnly) const {
  if (!item) return {};
  return ToRect(textOnly ? ItemParts(item).label : visualItemRect(item));
}

// ---------------------------------------------------------------- notifications

void TreeCtrl::OnCurrentChanged(HTREEITEM now, HTREEITEM before) {
  if (quiet_) return;
  NMTREEVIEW nm;
  nm.action = nextAction_;
  nm.itemOld = Describe(before);
  nm.itemNew = Describe(now);
  if (Notify(TVN_SELCHANGING, nm) != 0) {
    ++quiet_;
    setCurrentItem(before);
    --quiet_;
    return;
  }
  nm.itemNew = Describe(now);
  Notify(TVN_SELCHANGED, nm);
}

void TreeCtrl::OnExpandedChanged(HTREEITEM item, bool expanded) {
  if (quiet_) return;
  NMTREEVIEW nm;
  nm.action = expanded ? TVE_EXPAND : TVE_COLLAPSE;
  nm.itemNew = Describe(item);
  if (Notify(TVN_ITEMEXPANDING, nm) != 0) {
    ++quiet_;
    item->setExpanded(!expanded);
    --quiet_;
    return;
  }
  // A node that promised children and got none loses its button.
  if (expanded && item->childCount() == 0)
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
  nm.itemNew = Describe(item);
  Notify(TVN_ITEMEXPANDED, nm);
}

void TreeCtrl::SetItemHeight(int pixels) {
  itemHeight_ = std::max(0, pixels);
  doItemsLayout();
}

void TreeCtrl::SetItemIntegral(HTREEITEM item, int rows) {
  if (item) item->setData(0, kIntegral, std::max(1, rows));
}

LRESULT TreeCtrl::Notify(int code, NotifyHeader& header) {
  return NotifyParent(this, code, &header);
}

// ---------------------------------------------------------------- input and painting

void TreeCtrl::paintEvent(QPaintEvent* e) {
  NMTVCUSTOMDRAW cd;
  cd.dwDrawStage = 0x1;  // CDDS_PREPAINT
  cd.rc = ToRect(viewport()->rect());
  customMode_ = Notify(NM_CUSTOMDRAW, cd);
  QTreeWidget::paintEvent(e);
}

void TreeCtrl::mousePressEvent(QMouseEvent* e) {
  if (editor_) EndEdit(true);
  pressPos_ = e->position().toPoint();
  pressItem_ = itemAt(pressPos_);
  dragStarted_ = false;
  nextAction_ = TVC_BYMOUSE;
  UINT flags = 0;
  HitTest(pressPos_, &flags);
  if (flags & TVHT_ONITEMSTATEICON) return;  // the click is handled on release
  QTreeWidget::mousePressEvent(e);
  nextAction_ = TVC_UNKNOWN;
}

void TreeCtrl::mouseMoveEvent(QMouseEvent* e) {
  if (pressItem_ && !dragStarted_ && !(style_ & TVS_DISABLEDRAGDROP) &&
      (e->buttons() & (Qt::LeftButton | Qt::RightButton)) &&
      (e->position().toPoint() - pressPos_).manhattanLength() >=
          QApplication::startDragDistance()) {
    dragStarted_ = true;
    NMTREEVIEW nm;
    nm.itemNew = Describe(pressItem_);
    nm.ptDrag = {pressPos_.x(), pressPos_.y()};
    Notify((e->buttons() & Qt::LeftButton) ? TVN_BEGINDRAG : TVN_BEGINRDRAG, nm);
    return;
  }
  if (!dragStarted_) QTreeWidget::mouseMoveEvent(e);
}

void TreeCtrl::mouseReleaseEvent(QMouseEvent* e) {
  QTreeWidget::mouseReleaseEvent(e);
  NotifyHeader h;
  const LRESULT handled = Notify(e->button() == Qt::RightButton ? NM_RCLICK : NM_CLICK, h);
  UINT flags = 0;
  HTREEITEM item = HitTest(e->position().toPoint(), &flags);
  if (!handled && item && item == pressItem_ && (flags & TVHT_ONITEMSTATEICON) &&
      (style_ & TVS_CHECKBOXES) && e->button() == Qt::LeftButton) {
    SetCheck(item, !GetCheck(item));
  }
  pressItem_ = nullptr;
}

void TreeCtrl::mouseDoubleClickEvent(QMouseEvent* e) {
  NotifyHeader h;
  if (Notify(NM_DBLCLK, h) != 0) return;
  QTreeWidget::mouseDoubleClickEvent(e);
}

void TreeCtrl::keyPressEvent(QKeyEvent* e) {
  NMTVKEYDOWN kd;
  kd.key = e->key();
  kd.modifiers = int(e->modifiers());
  Notify(TVN_KEYDOWN, kd);
  if (e->key() == Qt::Key_F2 && (style_ & TVS_EDITLABELS) && currentItem()) {
    EditLabel(currentItem());
    return;
  }
  if (e->key() == Qt::Key_Space && (style_ & TVS_CHECKBOXES) && currentItem()) {
    SetCheck(currentItem(), !GetCheck(currentItem()));
    return;
  }
  nextAction_ = TVC_BYKEYBOARD;
  QTreeWidget::keyPressEvent(e);
  nextAction_ = TVC_UNKNOWN;
}

void TreeCtrl::SetDropTarget(DropTarget target) {
  dropTarget_ = std::move(target);
  setAcceptDrops(bool(dropTarget_.over));
  viewport()->setAcceptDrops(bool(dropTarget_.over));
}

void TreeCtrl::dragEnterEvent(QDragEnterEvent* e) {
  if (!dropTarget_.over) return e->ignore();
  e->acceptProposedAction();
}

void TreeCtrl::dragMoveEvent(QDragMoveEvent* e) {
  if (!dropTarget_.over) return e->ignore();
  HTREEITEM item = itemAt(e->position().toPoint());
  const Qt::DropAction action = dropTarget_.over(item, e->mimeData(), e->proposedAction());
  SelectDropTarget(action == Qt::IgnoreAction ? nullptr : item);
  if (action == Qt::IgnoreAction) return e->ignore();
  e->setDropAction(action);
  e->accept();
}

void TreeCtrl::dragLeaveEvent(QDragLeaveEvent*) {
  SelectDropTarget(nullptr);
}

void TreeCtrl::dropEvent(QDropEvent* e) {
  HTREEITEM item = itemAt(e->position().toPoint());
  SelectDropTarget(nullptr);
  if (!dropTarget_.drop) return e->ignore();
  const Qt::DropAction action = dropTarget_.over
                                    ? dropTarget_.over(item, e->mimeData(), e->proposedAction())
                                    : e->proposedAction();
  if (action == Qt::IgnoreAction || !dropTarget_.drop(item, e->mimeData(), action))
    return e->ignore();
  e->setDropAction(action);
  e->accept();
}

// ---------------------------------------------------------------- label editing

QLineEdit* TreeCtrl::EditLabel(HTREEITEM item) {
  if (!item) return nullptr;
  if (editor_) EndEdit(true);
  EnsureVisible(item);
  NMTVDISPINFO begin;
  begin.hItem = item;
  begin.lParam = LPARAM(GetItemData(item));
  begin.text = GetItemText(item);
  if (Notify(TVN_BEGINLABELEDIT, begin) != 0) return nullptr;
  editItem_ = item;
  QRect r = ItemParts(item).label;
  r.setWidth(std::max(r.width() + 40, 120));  // room to type a longer name
  return editor_.Begin(viewport(), r, begin.text, [this](bool accepted, const std::string& text) {
    NMTVDISPINFO end;
    end.hItem = editItem_;
    end.lParam = LPARAM(GetItemData(editItem_));
    end.hasText = accepted;
    end.text = text;
    HTREEITEM edited = editItem_;
    editItem_ = nullptr;
    if (Notify(TVN_ENDLABELEDIT, end) != 0 && accepted && edited &&
        !edited->data(0, kCallback).toBool())
      SetItemText(edited, end.text);
  });
}

void TreeCtrl::EndEdit(bool accept) {
  editor_.End(accept);
}

}  // namespace ui
