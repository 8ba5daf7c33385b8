#pragma once
// CCalendarBaseCtrl: what the calendar's year, month and day controls share. A control shows
// a grid of equal blocks (a year, a month or a day each) with the cells of that period and
// their item counts; the base owns the block layout, scrolling by whole blocks, the six
// buttons, the keys (table 555; any other key goes on to the browser's frame), the colours
// and the name tables, the count records of the visible span and the cell tip, the commit
// of a mouse gesture into the shared selection and its hand-over to the browser 70 ms
// after the last change.
//
// Everything runs on the window's thread: the cache's events, which arrive on its worker
// and range threads, are posted to the control as messages owning a copy of their payload.
#include <QFont>
#include <QLocale>
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <map>
#include <optional>
#include <tuple>

#include "foundation/threads/observer.h"
#include "foundation/util/date_time_fields.h"
#include "panes/calendar/calendar_fonts.h"
#include "panes/calendar/calendar_selection.h"
#include "ui/static_text_cache.h"
#include "ui/window.h"

class CCalendarCache;
class CCalendarView;
class IBrowser;
class QPainter;
class QRegion;
class QScrollBar;
class QToolButton;

class CCalendarBaseCtrl : public ui::Wnd, public foundation::Observer {
 public:
  // Part codes of a hit test and of a gesture.
  enum Part : int {
    kPartNone = 0,
    kPartTitle = 1,
    kPartWeekdays = 2,
    kPartAm = 3,
    kPartPm = 4,
    kPartCell = 5,
    kPartScrollStrip = 6,
  };
  // Messages to itself.
  static constexpr UINT kRelayoutMessage = 0x0400 + 66;
  static constexpr UINT kRedrawMessage = 0x0400 + 67;
  static constexpr UINT kShowLastDateMessage = 0x0400 + 68;
  static constexpr UINT kOptionsChangedMessage = 0x0400 + 69;
  static constexpr UINT kCountsStaleMessage = 0x0400 + 70;
  static constexpr UINT kCountsReadyMessage = 0x0400 + 71;
  static constexpr UINT kDateSpanMessage = 0x0400 + 72;
  // Timers: ask for counts, redraw, hand the selection over (plain, with Ctrl).
  static constexpr UINT kCountsTimer = 4, kRedrawTimer = 5, kSendTimer = 6, kSendCtrlTimer = 7;
  static constexpr UINT kSendDelayMs = 70;
  // Children.
  static constexpr UINT kScrollBarId = 100;
  static constexpr UINT kYearButton = 1084, kMonthButton = 1085, kDayButton = 1086;
  static constexpr UINT kPreviousButton = 1087, kNextButton = 1088, kOptionsButton = 1089;
  static constexpr UINT kAcceleratorTable = 555;

  CCalendarBaseCtrl(CCalendarView* host, IBrowser* browser, CCalendarCache* cache);
  ~CCalendarBaseCtrl() override;

  // Creates the window as child `id` of `parent`: the scroll bar, the buttons, the options.
  bool Create(QWidget* parent, UINT id);
  int GetMode() const { return mode_; }

  void SetFocusDate(const foundation::DateTimeFields& date) { focusDate_ = date; }
  const foundation::DateTimeFields& GetFocusDate() const { return focusDate_; }
  void SetLastDragPart(int part) { lastDragPart_ = part; }
  void GetTopDate(foundation::DateTimeFields* date) const { *date = topDate_; }
  void SetTopDate(const foundation::DateTimeFields& date);
  // Places the date's block first (asLast false) or last in the view.
  void ShowDate(const foundation::DateTimeFields& date, bool asLast);
  void RecreateScrollBar();
  bool IsSpanKnown() const { return firstDate_.day != 0 && lastDate_.day != 0; }
  const foundation::DateTimeFields& GetFirstDate() const { return firstDate_; }
  const foundation::DateTimeFields& GetLastDate() const { return lastDate_; }
  int GetRows() const { return rows_; }
  int GetColumns() const { return columns_; }
  int GetBlockWidth() const { return blockWidth_; }
  int GetBlockHeight() const { return blockHeight_; }
  QScrollBar* GetScrollBar() const { return scrollBar_; }
  QToolButton* GetButton(UINT id) const;

  // ---- geometry
  QRect GetGridRect() const;
  QRect GetBlockRect(int column, int row) const;
  QRect GetClientAreaRect() const;

  // ---- counts and the cell tip
  // The count of the cell that holds the date; 0 when none.
  int LookupCount(const foundation::DateTimeFields& date) const;
  void ClearCounts();
  QString BuildTipText(const foundation::DateTimeFields& date) const;

  // ---- the selection
  // The date's cell becomes the whole selection, scrolled into view.
  void SelectDate(const foundation::DateTimeFields& date);
  void ClearSelection();
  void ScheduleSend();
  // The hand-over again, of the kind (plain or Ctrl) the last one had.
  void RescheduleSend();
  void ClipSelectionToSpan();
  void SendSelection(bool withCtrl);

  // ---- the six view operations, in this order
  virtual int ScrollToPosition(int position);
  virtual void RequestCounts() {}
  virtual void GoToSelectedDate() {}
  virtual foundation::DateTimeFields HitTest(int x, int y, int* part, QRect* cellRect) const;
  virtual void ClampTopDate() {}
  virtual void ShowSelection() {}

  // Observer: cache events 22-25 and browser events 21, 30, 32.
  int OnNotify(foundation::Observable* source, foundation::ObserverEvent* event) override;

  // ---- commands
  void OnYearView() { SwitchView(0); }
  void OnMonthView() { SwitchView(1); }
  void OnDayView() { SwitchView(2); }
  void OnPreviousDate();
  void OnNextDate();
  void OnOptionsButton();
  void OnPreviousView();
  void OnNextView();
  void OnPreviousCell();
  void OnNextCell();
  void OnPageUp();
  void OnPageDown();
  void OnLeftItem() { MoveFocusCell(kLeft); }
  void OnRightItem() { MoveFocusCell(kRight); }
  void OnTopItem() { MoveFocusCell(kUp); }
  void OnBottomItem() { MoveFocusCell(kDown); }
  // Paints the whole control into `painter` (the benchmark), or the blocks that meet
  // `exposed` (the window's paint).
  void PaintAll(QPainter& painter);
  void PaintAll(QPainter& painter, const QRegion& exposed);

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

 protected:
  enum Direction { kLeft, kRight, kUp, kDown };
  struct ColorTable : std::array<COLORREF, 16> {};

  void SetMode(int mode) { mode_ = mode; }
  void LoadColors();
  void PaintEmpty(class QPainter& painter);
  // The rectangle of block (column, row), or an empty one while its year is not shown.
  virtual QRect ShownBlockRect(int column, int row) const = 0;
  // Draws block (column, row) into `painter`, which keeps the control's coordinates.
  virtual void PaintBlockAt(QPainter& painter, int column, int row, bool focused) = 0;
  // After a paint: what a view keeps of blocks no longer shown may go.
  virtual void ForgetHiddenBlocks() {}
  // Counts up whenever anything every block draws with changes (colours, fonts, names, the
  // start of the week, the clock): a block picture drawn under another look is stale.
  int LookGeneration() const { return lookGeneration_; }
  // The first cell of the span and the cell of a date, by mode.
  foundation::DateTimeFields CellOf(const foundation::DateTimeFields& date) const;
  foundation::DateTimeFields CellEnd(const foundation::DateTimeFields& cell) const;
  // Scrolling by units.
  void Layout(int cx, int cy);
  void UpdateScrollRange();
  void UpdateScrollPos();
  int ScrollPosition() const;
  void GoToPosition(int position);
  // The base's part of a button release: commits the gesture into the selection.
  void CommitGesture(Qt::KeyboardModifiers keys);
  void SwitchView(int mode);
  void MoveFocusCell(Direction direction);
  // Chooses another block for a title press: the picker around the press point, in the
  // view's unit, over the dated span.
  virtual foundation::DateTimeFields PickDate(const foundation::DateTimeFields& pressed,
                                              const QPoint& globalPos);
  void ScrollTitleTo(foundation::DateTimeFields pressed, const foundation::DateTimeFields& chosen);
  void StartSendTimer(bool withCtrl);

  // ---- blocks
  int VisibleBlocks() const { return rows_ * columns_; }
  bool YearShown(int year) const {
    return IsSpanKnown() && year >= firstDate_.year && year <= lastDate_.year;
  }
  // The coarser view opens a block: it becomes the whole selection, scrolled into view, and
  // goes to the browser when it differs from what went last.
  void SelectBlock(const foundation::DateTimeFields& date);

  // ---- the mouse gestures the three views share, and what they differ in
  virtual bool IsDragPart(int part) const { return part == kPartTitle || part == kPartCell; }
  // The pointer over `part` moves the end of the running drag.
  virtual bool FollowsDrag(int part) const { return part == dragPart_; }
  // The date a drag starts from when `pressed` was hit on `part`.
  virtual foundation::DateTimeFields DragStart(int /*part*/,
                                               const foundation::DateTimeFields& pressed) const {
    return pressed;
  }
  // A double click on a cell opens it in the finer view.
  virtual bool OpensFinerView() const { return true; }
  // A view's own commit at the release, before the shared one (the month's weekday columns).
  virtual void CommitOwnSpan(Qt::KeyboardModifiers) {}
  // The span the running title, half-day or cell drag covers, and whether it holds the cell
  // starting at `cell`.
  CalendarRange DragSpan() const;
  virtual bool InDragSpan(const foundation::DateTimeFields& cell) const;
  // A cell is drawn selected: in a range of the selection whole, or by the running drag.
  bool IsCellSelected(const foundation::DateTimeFields& cell) const;
  // Paints the title's raised frame while the pointer is over it and remembers its block.
  void PaintHotTitle(QPainter& painter, const QRect& title, const foundation::DateTimeFields& hot);
  // The pointer was over the title (control coordinates) when the paint began; the title's
  // raised frame.
  bool IsTitleHot(const QRect& title) const;
  void PaintTitleFrame(QPainter& painter, const QRect& title);
  // The counts of a month's days, day d at [d] (0 where none); the month view's cells.
  void DayCounts(int year, int month, std::array<int, 32>& counts) const;
  // The title's caption, and the block's total beside it when there is one.
  void PaintTitleText(QPainter& painter, const QRect& title, const QString& caption, int total);
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

  CCalendarView* host_;
  IBrowser* browser_;
  CCalendarCache* cache_;
  CCalendarFonts& fonts_;
  CalendarNameTables names_;
  ColorTable colors_{};
  // The labels of the cells laid out once per font, placed at every repaint.
  ui::StaticTextCache texts_;

  int blockHeight_ = 0, blockWidth_ = 0;
  int rows_ = 0, columns_ = 0;
  foundation::DateTimeFields topDate_, hotDate_, firstDate_, lastDate_;
  bool dragAdds_ = false;
  Qt::KeyboardModifiers dragKeys_;
  foundation::DateTimeFields anchorDate_, dragDate_, focusDate_;
  int dragPart_ = kPartNone;
  int lastDragPart_ = kPartCell;
  int scrollUnits_ = 0;
  bool buttonDown_ = false, doubleClicked_ = false;
  int scrollY_ = 0;
  int mode_ = 1;
  int startOfWeek_ = 0, use24HourClock_ = 0, dateGroup_ = 0, dateTag_ = 0, useFileListFilters_ = 0;
  bool positioned_ = false;
  bool countsStale_ = false;
  // The date the last left press, double click or right press hit (empty when none).
  foundation::DateTimeFields pressedDate_;

 private:
  void CreateButtons();
  void PlaceChildren(int cx, int cy);
  void ReadOptions();
  int ButtonExtent() const;
  LRESULT OnRelayout(WPARAM, LPARAM);
  LRESULT OnRedraw(WPARAM, LPARAM);
  LRESULT OnShowLastDate(WPARAM, LPARAM);
  LRESULT OnOptionsChanged(WPARAM, LPARAM);
  LRESULT OnCountsStale(WPARAM, LPARAM);
  LRESULT OnCountsReady(WPARAM, LPARAM);
  LRESULT OnDateSpan(WPARAM, LPARAM);
  void OnTimer(UINT id);
  void OnGoToDate() { GoToSelectedDate(); }
  void OnScrollAction(int action);
  void OnPixelScroll(int value);
  void TakeBrowserScope();
  void PostIfVisible(UINT msg);
  // Compares what the blocks draw with against the last paint's, counting up the look's
  // generation on a change.
  void UpdateLook(const QPainter& painter);

  // The counts of the visible span, the first record of each cell kept (year, month, day,
  // hour; the fields finer than the mode's cell are 0).
  std::map<std::tuple<int, int, int, int>, int> counts_;
  QScrollBar* scrollBar_ = nullptr;
  QScrollBar* pixelBar_ = nullptr;  // the window's own, while it is lower than a block
  std::array<QToolButton*, 6> buttons_{};
  bool updatingScroll_ = false;
  // What every block drew with at the last paint.
  struct Look {
    ColorTable colors{};
    std::array<QFont, 4> fonts;
    bool localeCaptions = false;
    QLocale locale;
    CalendarNameTables names;
    int startOfWeek = 0, use24HourClock = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    bool operator==(const Look&) const = default;
  };
  Look look_;
  int lookGeneration_ = 0;
  // The pointer in the control as the paint began, unless it is elsewhere.
  std::optional<QPoint> pointer_;
};
