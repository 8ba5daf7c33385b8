#pragma once
// CFileListCtrl: the one list window behind every file list (the browser's, the basket's, the
// item-choosing dialogs'). It is an owner-data list view: it stores no items. The count,
// every text, icon and colour, and every reaction to a click, a drag or a key come from its
// controller, which is handed over at creation and outlives the window.
//
// Of its six looks, three (thumbnails, tiles, thumbnails+details) are drawn by the embedded
// item painter, and in thumbnails and tiles the window moves the focus and extends the
// selection itself, from its own layout metrics (items per row, rows per page).
//
// The drawing and the input handling live in their own files; they take their share of the
// notifications and timers through RouteNotify and RouteTimer.
#include <QFont>
#include <QPointer>
#include <memory>
#include <string>

#include "filelist/list_view_edit.h"
#include "filelist/thumbnail_painter.h"
#include "filelist/view_modes.h"
#include "foundation/controls/snake_ctrl.h"
#include "platform/messages.h"
#include "platform/wintypes.h"
#include "ui/views/image_list.h"
#include "ui/views/list_ctrl.h"
#include "ui/window.h"

class CFileListControllerBase;

class CFileListCtrl : public ui::ListCtrl, public ui::Window {
 public:
  // Reloads the items from the controller, focus on the first (posted by the controller).
  static constexpr UINT WM_RELOAD_ITEMS = platform::WM_USER + 1;
  // The text shown while the list is empty: "no items to display".
  static constexpr UINT kDefaultEmptyTextId = 1319;
  // The busy bar: its size, its distance below the header, its id and its timer.
  static constexpr int kBusyWidth = 100;
  static constexpr int kBusyHeight = 10;
  static constexpr int kBusyGap = 30;
  static constexpr UINT kBusyId = 0xFFFF;
  static constexpr UINT kBusyTimer = 690;
  static constexpr UINT kBusyStepMs = 25;
  // Icons of the header (sort ascending, reversed) and of the item overlays.
  static constexpr UINT kSortAscendingIcon = 325;
  static constexpr UINT kSortReversedIcon = 326;
  static constexpr UINT kOverlayIcon = 341;
  // The shell's shortcut arrow, as an overlay image number of the item states.
  static constexpr UINT kShortcutOverlay = 2;

  explicit CFileListCtrl(QWidget* parent = nullptr);
  ~CFileListCtrl() override;
  CFileListCtrl(const CFileListCtrl&) = delete;
  CFileListCtrl& operator=(const CFileListCtrl&) = delete;

  // Makes the window a child of `parent` with control id `id`, driven by `controller`
  // (which must outlive the window). False when the window cannot be made.
  virtual bool Create(QWidget* parent, UINT id, CFileListControllerBase* controller,
                      bool clientEdge);
  CFileListControllerBase* GetController() const { return controller_; }

  // ---- items
  // Takes the controller's items anew; the focus goes to min(focusIndex, count - 1), scrolled
  // fully into view. Answers true.
  bool ReloadItems(int focusIndex);
  // Takes the controller's item count; items added are given the shortcut overlay. True.
  bool SyncItemCount();
  // Clears `mask` from the items' states; with visibleOnly only from the first visible item
  // through (rows per page + 2) whole rows. True.
  bool ClearItemStates(UINT mask, bool visibleOnly);

  // ---- looks and options
  void SwitchViewMode();
  void ApplyViewMode();
  void ApplyOptions();
  void BuildHeader();
  void UpdateHeader(bool rebuild);
  void SaveColumnOrder();
  void AutoSizeColumn(int column);
  void AutoSizeAllColumns();
  void ShowBusy(bool show);
  void SetEmptyTextId(UINT id) { emptyTextId_ = id; }
  UINT GetEmptyTextId() const { return emptyTextId_; }

  // ---- layout
  int GetItemsPerRow() const { return itemsPerRow_; }
  int GetRowsPerPage() const { return rowsPerPage_; }
  SIZE GetCellSize();
  RECT GetThumbCellRect(int item);
  // An item's icon rectangle shrunk to the cell size, centred, then moved left by a quarter
  // of the width it lost.
  static RECT ShrinkToCell(RECT icon, SIZE cell);
  // The painter's text area of a cell, relative to the cell's top-left corner.
  RECT GetTextAreaRect();
  bool IsItemVisible(int item) const;
  bool IsLayoutSwitching() const { return layoutSwitch_; }
  foundation::CEZSnakeCtrl* GetBusyIndicator() const { return busy_; }
  ThumbnailPainter& GetPainter() { return painter_; }
  const QFont& GetCaptionFont() const { return captionFont_; }
  const QFont& GetListFont() const { return listFont_; }

  // ---- message dispatch
  const ui::MessageMap& GetMessageMap() const override;
  LRESULT Notify(int code, ui::NotifyHeader& header) override;

  // The drawing and input files hand their notification and timer handlers to the window
  // here, from an inline static flag of their section below (so the route is set wherever
  // this header is used, and a static library cannot drop it); a later route for the same
  // code or id replaces the earlier. Answers true, to initialise the flag.
  using NotifyRoute = LRESULT (CFileListCtrl::*)(int code, ui::NotifyHeader& header);
  using TimerRoute = void (CFileListCtrl::*)(UINT id);
  static bool RouteNotify(int code, NotifyRoute route);
  static bool RouteTimer(UINT id, TimerRoute route);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  // A right click on the header reaches the list as an event of its own: the scroll area
  // would drop it, the header's menu comes from here.
  bool event(QEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  // ---- message handlers
  LRESULT OnReloadItems(WPARAM, LPARAM);
  LRESULT OnThumbnailReady(WPARAM, LPARAM itemId);
  void OnTimer(UINT id);
  void OnGetDispInfo(ui::LVDISPINFO& info);
  void OnGetInfoTip(ui::NMLVGETINFOTIP& tip);
  void OnItemChanged(const ui::NMLISTVIEW& change);
  void OnCacheHint(const ui::NMLVCACHEHINT& hint);
  void OnHeaderEndTrack(const ui::NMHEADER& track);
  void OnDividerDoubleClick(const ui::NMHEADER& divider);
  void OnCreate();
  void OnDestroy();

  // ---- layout helpers
  void MakeFonts();
  void RebuildCellImageList();
  void RecomputeLayoutMetrics();
  void UpdateIconSpacing();
  void ApplyBackground();
  void SetImageLists(const ViewModeEntry& entry);
  void PlaceBusy();
  bool IsDrawnMode() const;
  void InsertControllerColumns();
  // Painting off and on again; nests.
  void SetRedraw(bool on);

  CFileListControllerBase* controller_ = nullptr;
  QFont captionFont_;
  int captionHeight_ = 0;
  QFont listFont_;
  int listHeight_ = 0;
  ui::ImageList headerImages_{16, 16};
  std::unique_ptr<ViewModeTable> viewModes_;
  ThumbnailPainter painter_;
  CListViewEdit labelEdit_;
  POINT lastButtonDown_{};
  bool layoutSwitch_ = false;
  bool smoothScrollOff_ = false;
  bool shiftDown_ = false;
  int selectionAnchor_ = 0;
  int hotItem_ = -1;
  QPointer<foundation::CEZSnakeCtrl> busy_;
  UINT emptyTextId_ = kDefaultEmptyTextId;
  bool emptyTextDrawn_ = false;
  bool selectionPending_ = false;
  bool labelEditing_ = false;
  ui::ImageList overlayImages_{16, 16};
  POINT lastHotTrackPos_{};
  int itemsPerRow_ = 0;
  int rowsPerPage_ = 0;
  std::string typeAhead_;
  size_t typeAheadSearched_ = 0;
  bool created_ = false;
  int redrawOff_ = 0;

 public:
  // ---- drawing (file_list_draw.cpp)
  // The list view's custom-draw stages: thumbnails and tiles are drawn whole by the painter,
  // thumbnails+details rows cell by cell here, details rows get their colours.
  LRESULT OnCustomDraw(int code, ui::NotifyHeader& header);
  // Paints one thumbnail or tile cell at once (its thumbnail arrived); nothing in the other
  // modes.
  void RedrawItemNow(int item);
  // An item's text background: `window` as it is with "HighlightStyle" 0 or without a type
  // colour; with style 1 tinted toward pale yellow, ((r + 255) / 2, (g + 255) / 2,
  // (b + 200) / 2); with any other style the type colour itself.
  static COLORREF TypeColorBackground(COLORREF window, COLORREF typeColor, int style);
  // The background of the highlighted sort column: each channel halfway to 239.
  static COLORREF SortColumnBackground(COLORREF background);
  // The empty-list text starts this far below the top of the items' area; the band of its
  // first line is painted again when items come back.
  static constexpr int kEmptyTextGap = 10;
  static constexpr int kEmptyTextBandHeight = 20;
  bool IsEmptyTextDrawn() const { return emptyTextDrawn_; }
  RECT EmptyTextBand() const;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  UINT PainterFlags(int item, bool forCustomDraw);
  void DrawThumbsDetailsRow(QPainter& p, int item, const RECT& row, const RECT& cell, UINT flags,
                            int overlay, COLORREF textBack, int shadedColumn);
  void PaintEmptyText();
  static inline const bool drawRoutes_ =
      RouteNotify(ui::NM_CUSTOMDRAW, &CFileListCtrl::OnCustomDraw);

 public:
  // ---- input (file_list_input.cpp)
  static constexpr UINT kReopenEditTimer = 2;
  static constexpr UINT kTypeAheadTimer = 699;
  static constexpr UINT kTypeAheadMs = 600;
  // The longest file name, in bytes of UTF-8 (NAME_MAX).
  static constexpr std::size_t kMaxNameBytes = 255;
  // The key hook's flags: the key was already down (an auto-repeat).
  static constexpr UINT kKeyRepeatFlag = 0x4000;

  // Moves the focus for a navigation key (Qt key) from `current` and scrolls to it; without
  // Shift and Ctrl the selection follows. The new index, -1 for an empty list or another key.
  int NavigateKey(int key, int current);
  // Without Shift (at the last key or button press) `index` becomes the anchor (false); with
  // it anchor..index is selected, and unless Ctrl is held nothing else stays selected (true).
  bool ExtendSelection(int index);
  // The idle step: the delayed selection notice, then the type-ahead search.
  void ProcessPendingInput();
  // Starts renaming `item` in place; null when refused.
  QLineEdit* BeginLabelEdit(int item);
  // The item hot while Ctrl is held; -1 for none.
  int GetCtrlHotItem() const { return hotItem_; }
  // Where the last button went down (list client coordinates): a drag starts there.
  POINT GetLastButtonDown() const { return lastButtonDown_; }
  const std::string& GetTypeAhead() const { return typeAhead_; }

  // Where a navigation key goes from `current` among `count` items laid out `perRow` to a row
  // and `rowsPerPage` rows to a page; filmstrips keep Up and Down and page to the ends.
  static int NavigateIndex(int key, int current, int count, int perRow, int rowsPerPage,
                           bool filmstrip);
  // The extension a rename keeps: the file's own (from its last dot) when the list shows the
  // name without it; none for folders.
  static std::string HiddenExtension(const std::string& displayName, const std::string& path,
                                     bool folder);
  // At most `maxBytes` of `text`, never ending inside a character.
  static std::string LimitLabelText(std::string_view text, std::size_t maxBytes);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  // A shown list hears every mouse move (hot tracking reads Ctrl from each) and hands the
  // controller its idle step and insert-mark painting.
  void showEvent(QShowEvent* e) override;

 private:
  bool LeftButtonDown(const QPoint& pos);
  LRESULT OnHotTrack(int code, ui::NotifyHeader& header);
  LRESULT OnMouseLeave(int code, ui::NotifyHeader& header);
  LRESULT OnBeginLabelEdit(int code, ui::NotifyHeader& header);
  LRESULT OnEndLabelEdit(int code, ui::NotifyHeader& header);
  void OnTypeAheadTimer(UINT id);
  void OnReopenEditTimer(UINT id);
  // Ctrl let go (reports even without a hot item) or the mouse left the list.
  void EndHotTracking(bool ctrlReleased);

  // The modifier keys of the input event in hand.
  Qt::KeyboardModifiers inputModifiers_;
  // The byte limit and the fixed rectangle of the edit being opened.
  std::size_t labelLimit_ = kMaxNameBytes;
  RECT labelEditRect_{};
  static inline const bool inputRoutes_ =
      RouteNotify(ui::LVN_HOTTRACK, &CFileListCtrl::OnHotTrack) &&
      RouteNotify(ui::LVN_MOUSELEAVE, &CFileListCtrl::OnMouseLeave) &&
      RouteNotify(ui::LVN_BEGINLABELEDIT, &CFileListCtrl::OnBeginLabelEdit) &&
      RouteNotify(ui::LVN_ENDLABELEDIT, &CFileListCtrl::OnEndLabelEdit) &&
      RouteTimer(kReopenEditTimer, &CFileListCtrl::OnReopenEditTimer) &&
      RouteTimer(kTypeAheadTimer, &CFileListCtrl::OnTypeAheadTimer);
};
