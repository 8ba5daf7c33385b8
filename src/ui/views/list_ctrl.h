#pragma once
// ui::ListCtrl: the list view with report, icon, small icon, list and tile modes.
//
// Owner data: with SetOwnerData(true) the control stores no items, only their count and
// their selection, focus, cut and drop states; every text and image of a shown item is
// asked for when it is painted (LVN_GETDISPINFO), so rows that are not shown are never
// asked about and a list of 100,000 items costs what a list of 100 does. The range about
// to be painted is announced first (LVN_ODCACHEHINT).
//
// Every notification goes through the virtual Notify: by default to the nearest parent
// Window, as WM_NOTIFY; a derived class (a list that handles its own notifications)
// overrides it. Custom drawing follows the NM_CUSTOMDRAW stages: the owner may paint an
// item itself and answer CDRF_SKIPDEFAULT, or change its colours.
#include <QAbstractScrollArea>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "ui/message_map.h"
#include "ui/views/image_list.h"
#include "ui/views/label_editor.h"

class QHeaderView;
#include <QLineEdit>
class QPainter;
class QStandardItemModel;

namespace ui {

// ---- styles and views
inline constexpr int LVS_ICON = 0;
inline constexpr int LVS_REPORT = 1;
inline constexpr int LVS_SMALLICON = 2;
inline constexpr int LVS_LIST = 3;
inline constexpr int LV_VIEW_TILE = 4;
inline constexpr DWORD LVS_SINGLESEL = 0x0004;
inline constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
inline constexpr DWORD LVS_EDITLABELS = 0x0200;
inline constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
inline constexpr DWORD LVS_EX_GRIDLINES = 0x0001;
inline constexpr DWORD LVS_EX_HEADERDRAGDROP = 0x0010;
inline constexpr DWORD LVS_EX_FULLROWSELECT = 0x0020;
inline constexpr DWORD LVS_EX_INFOTIP = 0x0400;
inline constexpr DWORD LVS_EX_SUBITEMIMAGES = 0x0002;
inline constexpr DWORD LVS_EX_CHECKBOXES = 0x0004;
inline constexpr DWORD LVS_EX_TRACKSELECT = 0x0008;       // hovering selects the hot item
inline constexpr DWORD LVS_EX_ONECLICKACTIVATE = 0x0040;  // one click activates
inline constexpr DWORD LVS_EX_UNDERLINEHOT = 0x0800;      // the hot item is underlined

// ---- item states and flags
inline constexpr UINT LVIS_FOCUSED = 0x0001;
inline constexpr UINT LVIS_SELECTED = 0x0002;
inline constexpr UINT LVIS_CUT = 0x0004;
inline constexpr UINT LVIS_DROPHILITED = 0x0008;
inline constexpr UINT LVIS_OVERLAYMASK = 0x0F00;
// The state image (1-based index in the state image list; check boxes: 1 off, 2 on).
inline constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;
inline constexpr UINT LVNI_ALL = 0x0000;
inline constexpr UINT LVNI_FOCUSED = 0x0001;
inline constexpr UINT LVNI_SELECTED = 0x0002;
inline constexpr UINT LVIF_TEXT = 0x0001;
inline constexpr UINT LVIF_IMAGE = 0x0002;
inline constexpr UINT LVIF_PARAM = 0x0004;
inline constexpr UINT LVIF_STATE = 0x0008;
inline constexpr int LVIR_BOUNDS = 0;
inline constexpr int LVIR_ICON = 1;
inline constexpr int LVIR_LABEL = 2;
inline constexpr int LVIR_SELECTBOUNDS = 3;
inline constexpr UINT LVHT_NOWHERE = 0x0001;
inline constexpr UINT LVHT_ONITEMICON = 0x0002;
inline constexpr UINT LVHT_ONITEMLABEL = 0x0004;
inline constexpr UINT LVHT_ONITEMSTATEICON = 0x0008;
inline constexpr UINT LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;
inline constexpr int LVSIL_NORMAL = 0;
inline constexpr int LVSIL_SMALL = 1;
inline constexpr int LVSIL_STATE = 2;
inline constexpr int LVCFMT_LEFT = 0;
inline constexpr int LVCFMT_RIGHT = 1;
inline constexpr int LVCFMT_CENTER = 2;
// The header shows the column's image (SetColumnImage), on the right of the title with
// LVCFMT_BITMAP_ON_RIGHT, where a sort arrow goes.
inline constexpr int LVCFMT_IMAGE = 0x0800;
inline constexpr int LVCFMT_BITMAP_ON_RIGHT = 0x1000;
// SetColumnWidth: fit the widest item, or the widest of items and title (the last column
// also fills what is left of the client width).
inline constexpr int LVSCW_AUTOSIZE = -1;
inline constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;

// ---- notifications
inline constexpr int LVN_ITEMCHANGING = -100;
inline constexpr int LVN_ITEMCHANGED = -101;
inline constexpr int LVN_BEGINLABELEDIT = -105;
inline constexpr int LVN_ENDLABELEDIT = -106;
inline constexpr int LVN_COLUMNCLICK = -108;
inline constexpr int LVN_BEGINDRAG = -109;
inline constexpr int LVN_BEGINRDRAG = -111;
inline constexpr int LVN_ODCACHEHINT = -113;
inline constexpr int LVN_ITEMACTIVATE = -114;
inline constexpr int LVN_GETDISPINFO = -150;
inline constexpr int LVN_ODFINDITEM = -152;
inline constexpr int LVN_KEYDOWN = -155;
inline constexpr int LVN_GETINFOTIP = -157;
inline constexpr int LVN_HOTTRACK = -121;  // answering non-zero keeps the old hot item
inline constexpr int HDN_ENDTRACK = -306;
// A double click on a column's right divider (NMHEADER: iItem the column). Answered 0, the
// list fits the column to its widest item; non-zero, the owner sized it.
inline constexpr int HDN_DIVIDERDBLCLICK = -305;
// The mouse left the list after TrackMouseLeave asked to hear it (once per asking).
inline constexpr int LVN_MOUSELEAVE = -199;
inline constexpr int HDN_ENDDRAG = -311;

// ---- custom draw
inline constexpr DWORD CDDS_PREPAINT = 0x00001;
inline constexpr DWORD CDDS_POSTPAINT = 0x00002;
inline constexpr DWORD CDDS_ITEM = 0x10000;
inline constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
inline constexpr DWORD CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT;
inline constexpr DWORD CDDS_SUBITEM = 0x20000;
inline constexpr LRESULT CDRF_DODEFAULT = 0x00;
inline constexpr LRESULT CDRF_SKIPDEFAULT = 0x04;
inline constexpr LRESULT CDRF_NOTIFYPOSTPAINT = 0x10;
inline constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x20;
inline constexpr LRESULT CDRF_NOTIFYSUBITEMDRAW = 0x20;
inline constexpr UINT CDIS_SELECTED = 0x0001;
inline constexpr UINT CDIS_FOCUS = 0x0010;

struct NMLISTVIEW : NotifyHeader {
  int iItem = -1;  // -1: every item
  int iSubItem = 0;
  UINT uNewState = 0;
  UINT uOldState = 0;
  UINT uChanged = 0;
  POINT ptAction;
  LPARAM lParam = 0;
};

struct LVDISPINFO : NotifyHeader {
  UINT mask = 0;  // LVIF_TEXT, LVIF_IMAGE, LVIF_STATE wanted
  int iItem = 0;
  int iSubItem = 0;
  std::string text;
  bool hasText = true;  // LVN_ENDLABELEDIT: false when the edit was cancelled
  // LVN_BEGINLABELEDIT: the owner may set the longest text the edit takes (0: no limit).
  int textMax = 0;
  int iImage = -1;
  UINT state = 0;
  UINT stateMask = 0;
  LPARAM lParam = 0;
};

struct NMLVCACHEHINT : NotifyHeader {
  int iFrom = 0;
  int iTo = 0;
};

struct NMLVFINDITEM : NotifyHeader {
  int iStart = 0;
  std::string text;  // the letters typed so far
};

struct NMLVKEYDOWN : NotifyHeader {
  int key = 0;  // a Qt::Key value
  int modifiers = 0;
};

struct NMLVGETINFOTIP : NotifyHeader {
  int iItem = 0;
  int iSubItem = 0;
  std::string text;
};

struct NMLVCUSTOMDRAW : NotifyHeader {
  DWORD dwDrawStage = 0;
  QPainter* painter = nullptr;
  RECT rc;
  int iItem = -1;
  int iSubItem = 0;
  UINT uItemState = 0;  // CDIS_ bits
  COLORREF clrText = 0;
  COLORREF clrTextBk = 0;
};

struct NMHEADER : NotifyHeader {
  int iItem = 0;
  int width = 0;
};

class ListCtrl : public QAbstractScrollArea {
 public:
  explicit ListCtrl(QWidget* parent = nullptr);
  ~ListCtrl() override;

  // ---- mode and styles
  void SetView(int view);
  int GetView() const { return view_; }
  void SetStyle(DWORD style);  // LVS_SINGLESEL, LVS_EDITLABELS, LVS_NOCOLUMNHEADER, ...
  DWORD GetStyle() const { return style_; }
  // Removes then adds style bits; true when the style changed. Turning LVS_EDITLABELS off
  // leaves a running edit alone and only stops new edits by key.
  bool ModifyStyle(DWORD remove, DWORD add);
  void SetExtendedStyle(DWORD exStyle);
  DWORD GetExtendedStyle() const { return exStyle_; }
  void SetBkColor(COLORREF colour);
  COLORREF GetBkColor() const { return bk_; }
  void SetImageList(ImageList* list, int which);
  ImageList* GetImageList(int which) const;
  // The cell size of icon and tile modes (the Windows icon spacing).
  void SetIconSpacing(int cx, int cy);
  QSize GetIconSpacing() const;

  // ---- items
  void SetOwnerData(bool on);
  bool IsOwnerData() const { return ownerData_; }
  // Owner data: the number of items (states of items that remain are kept).
  void SetItemCount(int count);
  int GetItemCount() const { return count_; }
  // Stored items (not owner data).
  int InsertItem(int index, const std::string& text, int image = -1);
  bool SetItemText(int index, int subItem, const std::string& text);
  std::string GetItemText(int index, int subItem) const;  // asks the owner for owner data
  bool SetItemImage(int index, int image);
  // The image of a sub-item (shown with LVS_EX_SUBITEMIMAGES); sub-item 0 is the item's.
  bool SetSubItemImage(int index, int subItem, int image);
  int GetSubItemImage(int index, int subItem) const;
  bool SetItemData(int index, std::uintptr_t data);
  std::uintptr_t GetItemData(int index) const;
  bool DeleteItem(int index);
  void DeleteAllItems();

  // ---- columns (report mode)
  int InsertColumn(int index, const std::string& title, int format = LVCFMT_LEFT, int width = 100);
  bool DeleteColumn(int index);
  int GetColumnCount() const;
  // A width, or LVSCW_AUTOSIZE / LVSCW_AUTOSIZE_USEHEADER.
  void SetColumnWidth(int column, int width);
  int GetColumnWidth(int column) const;
  std::string GetColumnTitle(int column) const;
  std::vector<int> GetColumnOrder() const;  // column at each visual position
  void SetColumnOrder(const std::vector<int>& order);
  // The header's sort arrow: on `column`, ascending or not; column -1 shows none.
  void SetSortArrow(int column, bool ascending);
  // The header's own images and each column's format (LVCFMT_ alignment, LVCFMT_IMAGE,
  // LVCFMT_BITMAP_ON_RIGHT) and image index in them.
  void SetHeaderImageList(ImageList* list);
  ImageList* GetHeaderImageList() const { return headerImages_; }
  bool SetColumnFormat(int column, int format);
  int GetColumnFormat(int column) const;
  bool SetColumnImage(int column, int image);
  int GetColumnImage(int column) const;
  QHeaderView* GetHeaderCtrl() const { return header_; }

  // ---- states and selection
  UINT GetItemState(int index, UINT mask) const;
  // index -1: every item (one LVN_ITEMCHANGED with iItem -1).
  bool SetItemState(int index, UINT state, UINT mask);
  int GetSelectedCount() const;
  // Check boxes (LVS_EX_CHECKBOXES): the state image 2 is checked. Setting a check sends
  // LVN_ITEMCHANGED as every state change does; so does a click on the box or Space.
  bool GetCheck(int index) const;
  bool SetCheck(int index, bool check = true);
  // The item under the mouse with hot tracking (LVS_EX_TRACKSELECT, LVS_EX_ONECLICKACTIVATE,
  // LVS_EX_UNDERLINEHOT); -1 when none.
  int GetHotItem() const { return hot_; }
  int SetHotItem(int index);
  // With `on`, every mouse move over the list sends LVN_HOTTRACK (the item under the mouse,
  // or -1, and the point), whatever the hot-tracking styles.
  void SetHotTrackNotify(bool on);
  bool GetHotTrackNotify() const { return hotTrackNotify_; }
  // Asks for one LVN_MOUSELEAVE when the mouse next leaves the list.
  void TrackMouseLeave() { leaveTracked_ = true; }
  bool IsTrackingMouseLeave() const { return leaveTracked_; }
  // The next item after `start` (-1: from the top) with the LVNI_ flags.
  int GetNextItem(int start, UINT flags) const;
  std::vector<int> GetSelectedItems() const;
  int GetSelectionMark() const { return anchor_; }
  void SetSelectionMark(int index) { anchor_ = index; }

  // ---- geometry
  RECT GetItemRect(int index, int code) const;  // client coordinates of the viewport
  RECT GetSubItemRect(int index, int subItem, int code) const;
  int HitTest(const QPoint& point, UINT* flags = nullptr, int* subItem = nullptr) const;
  bool EnsureVisible(int index, bool partialOk);
  void Scroll(int dx, int dy);
  int GetTopIndex() const;
  int GetCountPerPage() const;
  int GetItemsPerRow() const;
  // The items shown now, first and last (last < first when none).
  std::pair<int, int> GetVisibleRange() const;
  void RedrawItems(int first, int last);

  // Paints over everything the list drew (an insert mark, say), after each paint.
  using OverlayPaint = std::function<void(QPainter& painter)>;
  void SetOverlayPaint(OverlayPaint paint);

  // ---- label editing
  // LVN_BEGINLABELEDIT may set the text (LVDISPINFO::text), a length limit (textMax) and,
  // through SetLabelEditRect, the exact rectangle the edit is put at.
  QLineEdit* EditLabel(int index);
  // During LVN_BEGINLABELEDIT: the edit goes at `rect` (viewport coordinates), exactly,
  // instead of over the item's label.
  void SetLabelEditRect(const RECT& rect) { editRect_ = rect; }
  QLineEdit* GetEditControl() const { return editor_.GetEdit(); }
  void CancelEditLabel();

  // Sends a notification: the nearest parent Window gets it unless a derived class
  // handles it itself.
  virtual LRESULT Notify(int code, NotifyHeader& header);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void timerEvent(QTimerEvent* e) override;
  bool viewportEvent(QEvent* e) override;

  // Draws one item (or sub-item in report mode) the list's own way.
  virtual void DrawItemDefault(QPainter& p, int index, int subItem, const RECT& rc, COLORREF text,
                               COLORREF back);

 private:
  struct Item {
    std::vector<std::string> texts;
    int image = -1;
    std::vector<int> subImages;  // by sub-item, from 1
    std::uintptr_t data = 0;
  };
  struct Column {
    std::string title;
    int format = LVCFMT_LEFT;
    int image = -1;
  };

  LVDISPINFO DispInfo(int index, int subItem, UINT mask) const;
  QSize CellSize() const;
  int RowHeight() const;
  int RowsPerColumn() const;  // list mode
  int ColumnWidthListMode() const;
  QRect ItemBounds(int index) const;  // viewport coordinates
  void UpdateScrollBars();
  void LayoutHeader();
  void ChangeStates(int first, int last, UINT state, UINT mask, bool single);
  void SelectOnly(int index);
  void MoveFocus(int index, Qt::KeyboardModifiers mods);
  void EndEdit(bool accept);
  void SendCacheHint(int first, int last);
  void PaintItem(QPainter& p, int index, LRESULT itemMode);
  int KeySearch(const std::string& text, int start) const;
  bool HasStateIcons() const;
  QRect StateIconRect(int index) const;  // viewport coordinates; empty without state icons
  void DrawStateIcon(QPainter& p, int index);
  void ToggleCheck(int index);
  bool TracksHot() const;
  void TrackHot(const QPoint& pos);
  int AutoSizeWidth(int column, bool useHeader) const;
  void UpdateMouseTracking();

  int view_ = LVS_ICON;
  DWORD style_ = 0;
  DWORD exStyle_ = 0;
  COLORREF bk_;
  bool ownerData_ = false;
  int count_ = 0;
  std::vector<Item> items_;
  std::vector<UINT> states_;
  std::vector<Column> columns_;
  ImageList* normal_ = nullptr;
  ImageList* small_ = nullptr;
  ImageList* state_ = nullptr;
  QSize spacing_;
  int focus_ = -1;
  int anchor_ = -1;
  int hintFirst_ = -1, hintLast_ = -2;
  QHeaderView* header_ = nullptr;
  QStandardItemModel* headerModel_ = nullptr;
  LabelEditor editor_{this};
  int editIndex_ = -1;
  QPoint pressPos_;
  int pressItem_ = -1;
  bool dragStarted_ = false;
  bool deferSelect_ = false;
  int hot_ = -1;
  int hoverTimer_ = 0;
  std::string search_;
  qint64 searchTime_ = 0;
  ImageList* headerImages_ = nullptr;
  bool hotTrackNotify_ = false;
  bool leaveTracked_ = false;
  OverlayPaint overlayPaint_;
  std::optional<RECT> editRect_;
};

}  // namespace ui
