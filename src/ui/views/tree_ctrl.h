#pragma once
// ui::TreeCtrl: the tree view with the semantics tree windows are written against: items
// by handle with text (also asked for on demand), images, state images (check boxes or
// custom states), bold, item data; children loaded when a node expands
// (TVN_ITEMEXPANDING, which may refuse); selection and expand notifications that can be
// vetoed; label editing; hit testing by part of the row; custom drawing; drag source and
// drop target hooks. Notifications go through the virtual Notify (to the parent Window by
// default). The members below are the way to change items, selection and expansion:
// Qt's own setters for them are protected (derived trees may use them), because they
// skip TVN_DELETEITEM, leave items without their state and let a selection change by
// code be vetoed only after it happened.
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "ui/message_map.h"
#include "ui/views/image_list.h"
#include "ui/views/label_editor.h"
class QMimeData;
class QPainter;

namespace ui {

using HTREEITEM = QTreeWidgetItem*;
inline HTREEITEM const TVI_ROOT = nullptr;
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(std::uintptr_t(-0xFFFF));
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(std::uintptr_t(-0xFFFE));
inline HTREEITEM const TVI_SORT = reinterpret_cast<HTREEITEM>(std::uintptr_t(-0xFFFD));
// InsertItem text that is asked for when shown (TVN_GETDISPINFO).
inline const std::string kTextCallback = std::string(
    "\x01"
    "callback");

inline constexpr DWORD TVS_HASBUTTONS = 0x0001;
inline constexpr DWORD TVS_HASLINES = 0x0002;
inline constexpr DWORD TVS_LINESATROOT = 0x0004;
inline constexpr DWORD TVS_EDITLABELS = 0x0008;
inline constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
inline constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
inline constexpr DWORD TVS_CHECKBOXES = 0x0100;
inline constexpr DWORD TVS_FULLROWSELECT = 0x1000;

inline constexpr UINT TVIS_SELECTED = 0x0002;
inline constexpr UINT TVIS_CUT = 0x0004;
inline constexpr UINT TVIS_DROPHILITED = 0x0008;
inline constexpr UINT TVIS_BOLD = 0x0010;
inline constexpr UINT TVIS_EXPANDED = 0x0020;
inline constexpr UINT TVIS_STATEIMAGEMASK = 0xF000;

inline constexpr int TVSIL_NORMAL = 0;
inline constexpr int TVSIL_STATE = 2;
inline constexpr UINT TVE_COLLAPSE = 1;
inline constexpr UINT TVE_EXPAND = 2;
inline constexpr UINT TVE_TOGGLE = 3;
inline constexpr UINT TVC_UNKNOWN = 0;
inline constexpr UINT TVC_BYMOUSE = 1;
inline constexpr UINT TVC_BYKEYBOARD = 2;

inline constexpr UINT TVHT_NOWHERE = 0x0001;
inline constexpr UINT TVHT_ONITEMICON = 0x0002;
inline constexpr UINT TVHT_ONITEMLABEL = 0x0004;
inline constexpr UINT TVHT_ONITEMINDENT = 0x0008;
inline constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
inline constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
inline constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;
inline constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;

inline constexpr int TVN_SELCHANGING = -401;
inline constexpr int TVN_SELCHANGED = -402;
inline constexpr int TVN_GETDISPINFO = -403;
inline constexpr int TVN_ITEMEXPANDING = -405;
inline constexpr int TVN_ITEMEXPANDED = -406;
inline constexpr int TVN_BEGINDRAG = -407;
inline constexpr int TVN_BEGINRDRAG = -408;
inline constexpr int TVN_DELETEITEM = -409;
inline constexpr int TVN_BEGINLABELEDIT = -410;
inline constexpr int TVN_ENDLABELEDIT = -411;
inline constexpr int TVN_KEYDOWN = -412;

struct TVITEM {
  HTREEITEM hItem = nullptr;
  UINT state = 0;
  LPARAM lParam = 0;
};

struct NMTREEVIEW : NotifyHeader {
  UINT action = 0;  // TVE_ for expand notifications, TVC_ for selection ones
  TVITEM itemOld;
  TVITEM itemNew;
  POINT ptDrag;
};

struct NMTVDISPINFO : NotifyHeader {
  HTREEITEM hItem = nullptr;
  LPARAM lParam = 0;
  std::string text;
  bool hasText = true;  // TVN_ENDLABELEDIT: false when cancelled
};

struct NMTVCUSTOMDRAW : NotifyHeader {
  DWORD dwDrawStage = 0;
  QPainter* painter = nullptr;
  RECT rc;
  HTREEITEM hItem = nullptr;
  UINT uItemState = 0;
  COLORREF clrText = 0;
  COLORREF clrTextBk = 0;
  int iLevel = 0;
};

struct NMTVKEYDOWN : NotifyHeader {
  int key = 0;
  int modifiers = 0;
};

class TreeCtrl : public QTreeWidget {
 public:
  explicit TreeCtrl(QWidget* parent = nullptr);
  ~TreeCtrl() override;

  void SetStyle(DWORD style);
  DWORD GetStyle() const { return style_; }
  void SetImageList(ImageList* list, int which);
  ImageList* GetImageList(int which) const { return which == TVSIL_STATE ? state_ : normal_; }

  // ---- items
  HTREEITEM InsertItem(const std::string& text, int image = -1, int selectedImage = -1,
                       HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  // An item made as InsertItem makes one but not in the tree yet; AppendItems puts a batch of
  // them at the end of `parent`'s children at once: thousands of rows cost one insertion.
  HTREEITEM MakeItem(const std::string& text, int image = -1, int selectedImage = -1) const;
  void AppendItems(HTREEITEM parent, const std::vector<HTREEITEM>& items);
  bool DeleteItem(HTREEITEM item);
  void DeleteAllItems();
  bool SetItemText(HTREEITEM item, const std::string& text);
  std::string GetItemText(HTREEITEM item) const;  // asks the owner for callback texts
  bool SetItemImage(HTREEITEM item, int image, int selectedImage);
  bool GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
  bool SetItemData(HTREEITEM item, std::uintptr_t data);
  std::uintptr_t GetItemData(HTREEITEM item) const;
  bool SetItemState(HTREEITEM item, UINT state, UINT mask);
  UINT GetItemState(HTREEITEM item, UINT mask) const;
  // Check boxes: state image 2 = checked, 1 = not.
  bool SetCheck(HTREEITEM item, bool checked = true);
  bool GetCheck(HTREEITEM item) const;
  // An item whose children are loaded when it first expands shows a button before it
  // has any child.
  void SetItemHasChildren(HTREEITEM item, bool hasChildren);
  bool ItemHasChildren(HTREEITEM item) const;
  // Every row this many pixels high (0, the default: as the font and the images need).
  void SetItemHeight(int pixels);
  int GetItemHeight() const { return itemHeight_; }
  // An item `rows` rows high (1 by default), as tall group captions are.
  void SetItemIntegral(HTREEITEM item, int rows);

  // ---- navigation
  HTREEITEM GetRootItem() const;
  HTREEITEM GetChildItem(HTREEITEM item) const;
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
  HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
  HTREEITEM GetParentItem(HTREEITEM item) const;
  HTREEITEM GetFirstVisibleItem() const;
  HTREEITEM GetNextVisibleItem(HTREEITEM item) const;
  HTREEITEM GetSelectedItem() const { return currentItem(); }
  HTREEITEM GetDropHilightItem() const { return dropItem_; }
  int GetCount() const;

  // ---- actions
  bool Expand(HTREEITEM item, UINT code);
  bool SelectItem(HTREEITEM item);  // TVN_SELCHANGING may refuse
  bool SelectDropTarget(HTREEITEM item);
  bool EnsureVisible(HTREEITEM item);
  HTREEITEM HitTest(const QPoint& point, UINT* flags = nullptr) const;  // viewport coordinates
  RECT GetItemRect(HTREEITEM item, bool textOnly) const;
  QLineEdit* EditLabel(HTREEITEM item);
  QLineEdit* GetEditControl() const { return editor_.GetEdit(); }

  // ---- drag and drop: the owner starts drags on TVN_BEGINDRAG; a drop target answers
  // the action for data over an item (Qt::IgnoreAction refuses) and takes the drop.
  struct DropTarget {
    std::function<Qt::DropAction(HTREEITEM item, const QMimeData* data, Qt::DropAction proposed)>
        over;
    std::function<bool(HTREEITEM item, const QMimeData* data, Qt::DropAction action)> drop;
  };
  void SetDropTarget(DropTarget target);

  virtual LRESULT Notify(int code, NotifyHeader& header);

 protected:
  using QAbstractItemView::setCurrentIndex;
  using QTreeView::collapse;
  using QTreeView::collapseAll;
  using QTreeView::expand;
  using QTreeView::expandAll;
  using QTreeView::expandToDepth;
  using QTreeView::setExpanded;
  using QTreeWidget::addTopLevelItem;
  using QTreeWidget::addTopLevelItems;
  using QTreeWidget::clear;
  using QTreeWidget::collapseItem;
  using QTreeWidget::editItem;
  using QTreeWidget::expandItem;
  using QTreeWidget::insertTopLevelItem;
  using QTreeWidget::insertTopLevelItems;
  using QTreeWidget::setCurrentItem;
  using QTreeWidget::takeTopLevelItem;

  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dragLeaveEvent(QDragLeaveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  friend class TreeItemDelegate;
  struct Parts {
    QRect state, icon, label;
  };
  Parts ItemParts(HTREEITEM item) const;  // viewport coordinates
  TVITEM Describe(HTREEITEM item) const;
  void OnCurrentChanged(HTREEITEM now, HTREEITEM before);
  void OnExpandedChanged(HTREEITEM item, bool expanded);
  void EndEdit(bool accept);
  int StateImageOf(HTREEITEM item) const;

  DWORD style_ = TVS_HASBUTTONS | TVS_HASLINES;
  int itemHeight_ = 0;
  ImageList* normal_ = nullptr;
  ImageList* state_ = nullptr;
  HTREEITEM dropItem_ = nullptr;
  UINT nextAction_ = TVC_UNKNOWN;
  int quiet_ = 0;
  LRESULT customMode_ = 0;
  LabelEditor editor_{this};
  HTREEITEM editItem_ = nullptr;
  QPoint pressPos_;
  HTREEITEM pressItem_ = nullptr;
  bool dragStarted_ = false;
  DropTarget dropTarget_;
};

}  // namespace ui
