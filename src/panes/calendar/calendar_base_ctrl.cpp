/*
 * Carries what the calendar's year, month and day views share: placing blocks, scrolling through
 * the known date span, collecting item counts and painting the blocks on view. Counts and date
 * spans from the cache are posted as messages and taken over by the handlers near the end. A new
 * span leads to a relayout, which fixes rows and columns, clamps the top date and requests counts;
 * arriving counts are merged and repainted. The mode 0, 1 or 2 makes a block, and so a scroll
 * step, a year, a month or a day. The position is held in topDate_, and the scroll bar only
 * mirrors it.
 */
#include "panes/calendar/calendar_base_ctrl.h"

#include <QCursor>
#include <QDate>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <memory>

#include "foundation/controls/theme.h"
#include "foundation/util/format_helpers.h"
#include "frames/browser.h"
#include "panes/calendar/calendar_cache.h"
#include "panes/calendar/calendar_dates.h"
#include "panes/calendar/calendar_view.h"
#include "resources/menus.h"
#include "resources/strings.h"
#include "ui/accelerators.h"
#include "ui/draw.h"
#include "ui/messages.h"

using foundation::DateTimeFields;
using foundation::DateTimeSpan;

namespace {

// What a cache event leaves for the window's thread: the shared answer, never changed once
// posted, so the entries stay readable however the cache evicts meanwhile.
struct CountsPost {
  std::shared_ptr<const CCalDateCountSet> answer;
};
// A copy of the two dates, since the message is handled after the notifying call has returned.
struct SpanPost {
  DateTimeFields first, last;
};

constexpr UINT kStringPreviousItem = 1101, kStringNextItem = 1102;
constexpr UINT kStringYearView = 1104, kStringMonthView = 1105, kStringDayView = 1106;
constexpr UINT kStringItem = 1107, kStringItems = 1108;
constexpr UINT kStringAm = 1120, kStringPm = 1121;
constexpr UINT kStringOptions = 1125, kStringNothingToShow = 1162;

// The buttons in the order they are placed: Y, M, D, O, then P and N at the far end.
struct ViewButton {
  UINT id;
  const char* caption;
  UINT tip;
};
// CreateButtons stores each button under its index here and PlaceChildren addresses them by
// number, so reordering the rows moves buttons on screen.
constexpr ViewButton kButtons[] = {
    {CCalendarBaseCtrl::kYearButton, "Y", kStringYearView},
    {CCalendarBaseCtrl::kMonthButton, "M", kStringMonthView},
    {CCalendarBaseCtrl::kDayButton, "D", kStringDayView},
    {CCalendarBaseCtrl::kOptionsButton, "O", kStringOptions},
    {CCalendarBaseCtrl::kPreviousButton, "P", kStringPreviousItem},
    {CCalendarBaseCtrl::kNextButton, "N", kStringNextItem},
};

// Month 0 and day 0 occur in no calendar date, so this value cannot be mistaken for a real one.
const DateTimeFields kNoFocus(0, 0, 0, 12, 0, 0);

// The command table 555 binds to a key; 0 when none.
UINT CommandOfKey(QKeyCombination key) {
  const resources::AcceleratorTable* table =
      resources::FindAccelerators(CCalendarBaseCtrl::kAcceleratorTable);
  if (!table) return 0;
  const QKeySequence keys(key);
  for (const resources::Accelerator& a : table->entries)
    if (ui::KeySequenceOf(a) == keys) return a.command;
  return 0;
}

QString Text(UINT id) {
  return QString::fromStdString(resources::LoadString(id));
}

}  // namespace

// The host is used without a null test here and in most methods, so it must exist for as long as
// the control is in use. Browser and cache may be null.
CCalendarBaseCtrl::CCalendarBaseCtrl(CCalendarView* host, IBrowser* browser, CCalendarCache* cache)
    : host_(host), browser_(browser), cache_(cache), fonts_(host->GetFonts()) {
  anchorDate_ = dragDate_ = focusDate_ = kNoFocus;
  names_ = BuildNameTables(fonts_);
  LoadColors();
}

CCalendarBaseCtrl::~CCalendarBaseCtrl() {
  // Undoes the AddObserver of Create, so the cache has to be alive still when the control is
  // destroyed.
  if (cache_) cache_->RemoveObserver(this);
}

bool CCalendarBaseCtrl::Create(QWidget* parent, UINT id) {
  setParent(parent);
  SetDlgCtrlID(id);
  setFocusPolicy(Qt::StrongFocus);
  // Moves are reported without a pressed button too.
  setMouseTracking(true);
  // Qt no longer erases the background, so PaintAll has to cover every exposed pixel itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  const int textHeight = QFontMetrics(font()).height();
  // A block's size follows the font: a text height of 16 gives 8 * 16 + 17 = 145 high and 7 * 16 +
  // 37 = 149 wide. changeEvent repeats both formulas, and the two places must agree.
  blockHeight_ = textHeight * 8 + 17;
  blockWidth_ = textHeight * 7 + 37;

  scrollBar_ = new QScrollBar(host_->IsVertical() ? Qt::Vertical : Qt::Horizontal, this);
  ui::SetControlId(scrollBar_, kScrollBarId);
  scrollBar_->setFocusPolicy(Qt::NoFocus);
  scrollBar_->setRange(0, 0);
  scrollBar_->setEnabled(false);
  QObject::connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
    // Setting the range or value in code emits this signal as well. The flag lets only the user's
    // moves through; without it UpdateScrollPos would call back into GoToPosition.
    if (updatingScroll_) return;
    // The bar itself refuses the focus, so the control takes it when the bar is used.
    setFocus();
    GoToPosition(value);
  });
  pixelBar_ = new QScrollBar(Qt::Vertical, this);
  pixelBar_->setFocusPolicy(Qt::NoFocus);
  pixelBar_->hide();
  QObject::connect(pixelBar_, &QScrollBar::valueChanged, this,
                   [this](int value) { OnPixelScroll(value); });
  CreateButtons();

  // Has to come before SetDateField, which is given the group, tag and filter setting read here.
  ReadOptions();
  if (cache_) {
    cache_->SetDateField(dateGroup_, dateTag_, useFileListFilters_);
    cache_->AddObserver(this);
  }
  show();
  return true;
}

void CCalendarBaseCtrl::CreateButtons() {
  for (std::size_t i = 0; i < std::size(kButtons); ++i) {
    auto* button = new QToolButton(this);
    button->setText(kButtons[i].caption);
    button->setToolTip(Text(kButtons[i].tip));
    button->setFocusPolicy(Qt::NoFocus);
    ui::SetControlId(button, kButtons[i].id);
    // Captured by value below, as the lambda outlives the loop.
    const UINT id = kButtons[i].id;
    // The button of the control's own view stays pressed.
    if (id - kYearButton == UINT(mode_)) {
      button->setCheckable(true);
      button->setChecked(true);
    }
    QObject::connect(button, &QToolButton::clicked, this, [this, id] {
      switch (id) {
        case kYearButton:
          OnYearView();
          break;
        case kMonthButton:
          OnMonthView();
          break;
        case kDayButton:
          OnDayView();
          break;
        case kPreviousButton:
          OnPreviousDate();
          break;
        case kNextButton:
          OnNextDate();
          break;
        default:
          OnOptionsButton();
          break;
      }
    });
    buttons_[i] = button;
  }
}

QToolButton* CCalendarBaseCtrl::GetButton(UINT id) const {
  for (QToolButton* button : buttons_)
    if (button && ui::ControlId(button) == id) return button;
  return nullptr;
}

// Takes a snapshot of the host's options. OnOptionsChanged compares the host's current values with
// it to tell a mere repaint from a change that makes the counts stale.
void CCalendarBaseCtrl::ReadOptions() {
  startOfWeek_ = host_->GetStartOfWeek();
  use24HourClock_ = host_->GetUse24HourClock();
  dateGroup_ = host_->GetGroupCode();
  dateTag_ = host_->GetTagCode();
  useFileListFilters_ = host_->GetUseFileListFilters();
}

// Runs again at each PaintAll, so a changed system palette is picked up by the next paint, where
// UpdateLook notices the difference.
void CCalendarBaseCtrl::LoadColors() {
  using foundation::BlendColor;
  using ui::GetSysColor;
  const COLORREF face = GetSysColor(ui::COLOR_BTNFACE);
  const COLORREF highlight = GetSysColor(ui::COLOR_HIGHLIGHT);
  const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
  // In the painting below, 1 and 2 are the light and dark edges of a hot title, 4 is the
  // background, 14 the captions and 15 the totals.
  colors_[0] = BlendColor(face, highlight, 0.9);
  colors_[1] = white;
  colors_[2] = BlendColor(face, black, 0.1);
  colors_[3] = colors_[0];
  colors_[4] = GetSysColor(ui::COLOR_WINDOW);
  colors_[5] = BlendColor(face, white, 0.5);
  colors_[6] = colors_[0];
  colors_[7] = GetSysColor(ui::COLOR_BTNTEXT);
  colors_[8] = highlight;
  colors_[9] = BlendColor(face, highlight, 0.7);
  colors_[10] = GetSysColor(ui::COLOR_HIGHLIGHTTEXT);
  colors_[11] = GetSysColor(ui::COLOR_BTNTEXT);
  colors_[12] = BlendColor(face, black, 0.6);
  colors_[13] = black;
  colors_[14] = black;
  colors_[15] = RGB(0, 0, 255);
}

// ---------------------------------------------------------------- geometry and layout

int CCalendarBaseCtrl::ButtonExtent() const {
  return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

void CCalendarBaseCtrl::PlaceChildren(int cx, int cy) {
  const int e = ButtonExtent();
  const bool vertical = host_->IsVertical();
  // With an extent of 16 a button is 19 wide and 22 high in the vertical layout, and 22 by 19 in
  // the horizontal one.
  const int w = vertical ? e + 3 : e + 6, h = vertical ? e + 6 : e + 3;
  for (int i = 0; i < 4; ++i)
    if (buttons_[std::size_t(i)])
      buttons_[std::size_t(i)]->setGeometry(vertical ? QRect(cx - w, i * h, w, h)
                                                     : QRect(i * w, cy - h, w, h));
  if (vertical) {
    // Four buttons before the bar and two after it take 6 * h. With h = 22 and a height of 400 the
    // bar gets 268; a window too low for the buttons gives it 0, not a negative height.
    scrollBar_->setGeometry(cx - w, 4 * h, w, std::max(cy - 6 * h, 0));
    buttons_[4]->setGeometry(cx - w, cy - 2 * h, w, h);
    buttons_[5]->setGeometry(cx - w, cy - h, w, h);
  } else {
    scrollBar_->setGeometry(4 * w, cy - h, std::max(cx - 6 * w, 0), h);
    buttons_[4]->setGeometry(cx - 2 * w, cy - h, w, h);
    buttons_[5]->setGeometry(cx - w, cy - h, w, h);
  }
  scrollBar_->show();
}

QRect CCalendarBaseCtrl::GetClientAreaRect() const {
  // The e + 3 taken off below is the thickness of the button strip in PlaceChildren. If the two
  // differ, blocks run under the buttons or a gap stays unpainted.
  const int e = ButtonExtent();
  if (host_->IsVertical()) return QRect(0, 0, std::max(width() - (e + 3), 0), height());
  return QRect(0, 0, width(), std::max(height() - (e + 3), 0));
}

QRect CCalendarBaseCtrl::GetGridRect() const {
  const QRect area = GetClientAreaRect();
  const int pixelBar = pixelBar_ && pixelBar_->isVisible() ? pixelBar_->width() : 0;
  // Never smaller than one block, even when the window is; the block then overhangs the client
  // area and PaintAll clips it.
  return QRect(0, 0, std::max(area.width() - pixelBar, blockWidth_),
               std::max(area.height(), blockHeight_));
}

QRect CCalendarBaseCtrl::GetBlockRect(int column, int row) const {
  const QRect grid = GetGridRect();
  // Centres the columns. Three blocks of 149 in a grid of 500 leave 53, so the first starts at 26.
  // Too narrow a grid starts at 0.
  const int left = column * blockWidth_ + std::max((grid.width() - blockWidth_ * columns_) / 2, 0);
  const int top =
      row * blockHeight_ + std::max((grid.height() - rows_ * blockHeight_) / 2, 0) - scrollY_;
  // One pixel is left free on each side, so neighbouring blocks stand two pixels apart.
  return QRect(left + 1, top, blockWidth_ - 2, blockHeight_);
}

void CCalendarBaseCtrl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceChildren(width(), height());
  const QRect area = GetClientAreaRect();
  Layout(area.width(), area.height());
  // An earlier attempt may have failed for want of rows and columns, which the layout has just
  // worked out.
  if (!positioned_) ShowDate(lastDate_, true);
}

void CCalendarBaseCtrl::Layout(int cx, int cy) {
  if (IsSpanKnown()) {
    const int years = lastDate_.year - firstDate_.year + 1;
    int units = years;
    // Counted over whole years: November 2019 to February 2021 gives 36, while UpdateScrollRange
    // counts the 16 real months. The number here only caps columns and rows.
    if (mode_ == 1) units = years * 12;
    if (mode_ == 2)
      units = calendar_dates::DayNumber(lastDate_) -
              calendar_dates::DayNumber(DateTimeFields(firstDate_.year, 1, 1)) + 1;
    // As many as fit, but no more than there are units. A width of 800 fits 5 blocks of 149; 12
    // units then need 3 rows, and a height of 300 allows 2 of 145.
    columns_ = std::min(cx / std::max(blockWidth_, 1), units);
    rows_ = columns_ == 0
                ? 0
                : std::min(cy / std::max(blockHeight_, 1), (units + columns_ - 1) / columns_);
    // At least one block is shown even where none fits. Zero rows and columns are reserved for an
    // unknown span, which PaintAll takes as nothing to show.
    columns_ = std::max(columns_, 1);
    rows_ = std::max(rows_, 1);
  } else {
    rows_ = columns_ = 0;
  }
  // A window lower than one block scrolls by pixels.
  if (!host_->IsVertical() && cy < blockHeight_) {
    // The part of the block that does not fit, less one pixel: a height of 100 against a block of
    // 145 gives 44. The lower bound keeps the bar movable.
    const int limit = std::max(blockHeight_ - cy - 1, 1);
    // A window that has grown allows less offset, so the old one is cut before the bar shows it.
    scrollY_ = std::min(scrollY_, limit);
    const QRect area = GetClientAreaRect();
    pixelBar_->setGeometry(area.right() - ButtonExtent() + 1, 0, ButtonExtent(), area.height());
    pixelBar_->setRange(0, limit);
    pixelBar_->setValue(scrollY_);
    pixelBar_->show();
  } else {
    scrollY_ = 0;
    pixelBar_->hide();
  }
  if (IsSpanKnown()) {
    // The top date is settled before the counts are requested, because it decides which blocks are
    // on view.
    ClampTopDate();
    update();
    RequestCounts();
  } else {
    update();
  }
  // Comes last, since the range and page depend on the rows and columns set above.
  UpdateScrollRange();
}

void CCalendarBaseCtrl::OnPixelScroll(int value) {
  scrollY_ = value;
  update();
}

// ---------------------------------------------------------------- scrolling by blocks

void CCalendarBaseCtrl::UpdateScrollRange() {
  int units = 0;
  if (IsSpanKnown()) {
    if (mode_ == 0) units = lastDate_.year - firstDate_.year + 1;
    if (mode_ == 1)
      units = (lastDate_.year - firstDate_.year) * 12 + lastDate_.month - firstDate_.month + 1;
    if (mode_ == 2)
      units = calendar_dates::DayNumber(lastDate_) - calendar_dates::DayNumber(firstDate_) + 1;
  }
  scrollUnits_ = units;
  const int shown = std::max(rows_ * columns_, 1);
  const int page = IsSpanKnown() ? std::min(std::max(units, 1), shown) : 1;
  // The units taken off the end of the range. For 16 months in 2 rows of 5 a horizontal bar ends
  // at 16 - 10 = 6, a vertical one at 16 - 2 = 14.
  const int line = host_->IsVertical() ? rows_ : rows_ * columns_;
  updatingScroll_ = true;
  scrollBar_->setRange(0, std::max(units - line, 0));
  scrollBar_->setPageStep(std::max(host_->IsVertical() ? rows_ : columns_, 1));
  scrollBar_->setSingleStep(1);
  updatingScroll_ = false;
  // setRange may have moved the bar's value, so it is set again from topDate_.
  UpdateScrollPos();
  // The page equals the units when all of them fit on screen, and then there is nothing to scroll.
  scrollBar_->setEnabled(IsSpanKnown() && units != page);
}

// The distance of topDate_ from firstDate_ in units of the mode: March 2020 after a start in
// November 2019 is 12 + 3 - 11 = 4. It can be negative, because ShowDate does not clamp a vertical
// layout that ends on a given date.
int CCalendarBaseCtrl::ScrollPosition() const {
  if (!IsSpanKnown()) return 0;
  switch (mode_) {
    case 0:
      return topDate_.year - firstDate_.year;
    case 1:
      return (topDate_.year - firstDate_.year) * 12 + topDate_.month - firstDate_.month;
    default:
      return calendar_dates::DayNumber(topDate_) - calendar_dates::DayNumber(firstDate_);
  }
}

void CCalendarBaseCtrl::UpdateScrollPos() {
  const int position = ScrollPosition();
  if (scrollBar_->value() == position) return;
  updatingScroll_ = true;
  // Qt limits the value to the bar's range, so a negative position shows as the start.
  scrollBar_->setValue(position);
  updatingScroll_ = false;
}

void CCalendarBaseCtrl::GoToPosition(int position) {
  if (!IsSpanKnown()) return;
  ScrollToPosition(position);
  // The bar is set from topDate_, not from the requested position, so it shows where the view
  // really ended up.
  UpdateScrollPos();
}

int CCalendarBaseCtrl::ScrollToPosition(int) {
  // The base ignores the position and leaves topDate_ as it is.
  return 0;
}

void CCalendarBaseCtrl::OnPreviousCell() {
  const int p = ScrollPosition();
  if (p > 0)
    GoToPosition(p - 1);
  else if (scrollUnits_ <= 1)
    GoToPosition(0);
}

void CCalendarBaseCtrl::OnNextCell() {
  // Single steps may ask for the last unit itself, while paging stops at the last full page. With
  // 16 units and 10 on view that is position 15 against 6.
  const int p = ScrollPosition(), maximum = std::max(scrollUnits_ - 1, 0);
  if (maximum == 0)
    GoToPosition(0);
  else if (p < maximum)
    GoToPosition(p + 1);
}

void CCalendarBaseCtrl::OnPageUp() {
  const int page = rows_ * columns_, p = ScrollPosition();
  if (scrollUnits_ - page <= 0)
    GoToPosition(0);
  else if (p > 0)
    GoToPosition(std::max(p - page, 0));
}

void CCalendarBaseCtrl::OnPageDown() {
  const int page = rows_ * columns_, p = ScrollPosition();
  const int maximum = std::max(scrollUnits_ - page, 0);
  // When everything fits on one page, the view goes to the start instead of moving on.
  if (scrollUnits_ - page <= 0)
    GoToPosition(0);
  else if (p < maximum)
    GoToPosition(std::min(p + page, maximum));
}

void CCalendarBaseCtrl::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  // Taken in every case, so that the wheel does not scroll a parent window as well.
  event->accept();
  if (event->modifiers() & Qt::ControlModifier) {
    // Up goes to the finer view, down to the coarser one.
    if (delta > 0 && mode_ < 2) SwitchView(mode_ + 1);
    if (delta < 0 && mode_ > 0) SwitchView(mode_ - 1);
    return;
  }
  // From here only the sign of the delta counts: each event moves by one unit, however far the
  // wheel was turned.
  if (!IsSpanKnown() || delta == 0) return;
  const int n = host_->IsVertical() ? rows_ : columns_;
  const int p = ScrollPosition();
  if (scrollUnits_ - n <= 0)
    GoToPosition(0);
  else if (delta > 0)
    GoToPosition(std::max(p - 1, 0));
  else
    GoToPosition(std::min(p + 1, scrollUnits_ - n));
}

// Takes the date as it comes: it neither clamps it to the span nor moves the scroll bar, so the
// caller passes a date inside the span and GoToPosition updates the bar afterwards.
void CCalendarBaseCtrl::SetTopDate(const DateTimeFields& date) {
  topDate_ = calendar_dates::BlockOf(date, mode_);
  positioned_ = true;
  update();
  RequestCounts();
}

// Brings the date's block to the top, or with asLast to the last place on view. When that cannot
// be done yet, positioned_ stays false, and resizeEvent and OnDateSpan try again.
void CCalendarBaseCtrl::ShowDate(const DateTimeFields& date, bool asLast) {
  const DateTimeFields block = calendar_dates::BlockOf(date, mode_);
  if (!asLast) {
    topDate_ = block;
    ClampTopDate();
    positioned_ = true;
  } else if (date.day == 0) {
    // Day 0 means that there is no date to show, as before the span has arrived.
    positioned_ = false;
  } else if (host_->IsVertical() ? rows_ == 0 : columns_ == 0) {
    // No block has a place before the first layout. The date is kept, but the view still counts as
    // unplaced.
    topDate_ = block;
    positioned_ = false;
  } else {
    // Goes back by all blocks but one: with 2 rows of 5, June 2021 as the last block puts
    // September 2020 at the top.
    topDate_ = calendar_dates::AddUnits(block, mode_, -(rows_ * columns_ - 1));
    positioned_ = true;
    // A vertical layout may start before the first date, which keeps the wanted block in the last
    // place; clamping would shift it.
    if (!host_->IsVertical()) ClampTopDate();
  }
  if (isVisible()) update();
  UpdateScrollPos();
  if (positioned_) RequestCounts();
}

// Turns the existing bar, so its signal connection stays. Rows and columns keep their old values
// until the next Layout.
void CCalendarBaseCtrl::RecreateScrollBar() {
  scrollBar_->setOrientation(host_->IsVertical() ? Qt::Vertical : Qt::Horizontal);
  PlaceChildren(width(), height());
  UpdateScrollRange();
}

// ---------------------------------------------------------------- views of whole blocks

DateTimeFields CCalendarBaseCtrl::HitTest(int, int, int*, QRect*) const {
  // Part and cell are left untouched, which is why the tooltip code sets the part to kPartNone
  // before it calls.
  return topDate_;
}

DateTimeFields CCalendarBaseCtrl::CellOf(const DateTimeFields& date) const {
  return calendar_dates::CellOf(date, mode_);
}

DateTimeFields CCalendarBaseCtrl::CellEnd(const DateTimeFields& cell) const {
  return calendar_dates::CellEnd(cell, mode_);
}

// ---------------------------------------------------------------- switching views

void CCalendarBaseCtrl::SwitchView(int mode) {
  // A click on the view's own checkable button has just released it. It is pressed again before
  // the early return, or the current view would show no pressed button.
  if (QToolButton* own = GetButton(kYearButton + UINT(mode_))) own->setChecked(true);
  if (mode == mode_) return;
  // The selection is handed to the target view first, and the mode changes last.
  if (mode == 0) host_->ShowSelectionInYear();
  if (mode == 1) host_->ShowSelectionInMonth();
  if (mode == 2) host_->ShowSelectionInDay();
  host_->SetViewMode(mode);
}

void CCalendarBaseCtrl::OnPreviousView() {
  // Adding 2 steps back by one without a negative remainder: from the year view, 0, it gives 2,
  // the day view.
  SwitchView((mode_ + 2) % 3);
}

void CCalendarBaseCtrl::OnNextView() {
  SwitchView((mode_ + 1) % 3);
}

void CCalendarBaseCtrl::OnOptionsButton() {
  setFocus();
  if (browser_) browser_->ShowCalendarOptions();
}

// ---------------------------------------------------------------- keys, focus, changes

bool CCalendarBaseCtrl::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride &&
      CommandOfKey(static_cast<QKeyEvent*>(event)->keyCombination()) != 0) {
    // The control's own keys come before the window's shortcuts of the same keys.
    event->accept();
    // An accepted override makes Qt deliver the key as an ordinary key press, which keyPressEvent
    // then turns into the command.
    return true;
  }
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    int part = kPartNone;
    QRect cell;
    const DateTimeFields date = HitTest(help->pos().x(), help->pos().y(), &part, &cell);
    if (part == kPartCell)
      QToolTip::showText(help->globalPos(), BuildTipText(date), this, cell);
    else
      QToolTip::hideText();
    // Reported as handled in both cases, so no other tooltip appears for the place.
    return true;
  }
  return ui::Wnd::event(event);
}

void CCalendarBaseCtrl::keyPressEvent(QKeyEvent* event) {
  if (const UINT command = CommandOfKey(event->keyCombination())) {
    // Goes through the command map, so a key ends in the same handler as any other source of that
    // command.
    OnCmdMsg(command, ui::CN_COMMAND, nullptr);
    event->accept();
    return;
  }
  // Any other key goes on to the browser's frame, whose keys keep working here.
  event->ignore();
}

void CCalendarBaseCtrl::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // PaintAll hands the focus state to each block, so gaining or losing it changes the picture.
  if (isVisible()) update();
}

void CCalendarBaseCtrl::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  if (isVisible()) update();
}

void CCalendarBaseCtrl::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LocaleChange) {
    // The window's locale: the system's, unless the window was given another.
    fonts_.Refresh(locale());
    // Built from fonts_, so it has to follow the refresh.
    names_ = BuildNameTables(fonts_);
    update();
  } else if (event->type() == QEvent::FontChange) {
    const int textHeight = QFontMetrics(font()).height();
    blockHeight_ = textHeight * 8 + 17;
    blockWidth_ = textHeight * 7 + 37;
    // How many blocks fit, and where they stand, changes with their size.
    const QRect area = GetClientAreaRect();
    Layout(area.width(), area.height());
  }
}

// ---------------------------------------------------------------- counts and tips

int CCalendarBaseCtrl::LookupCount(const DateTimeFields& date) const {
  const auto found = counts_.find(calendar_dates::CountKey(date, mode_));
  // An answer of 0 can mean no items or a count that has not arrived yet.
  return found == counts_.end() ? 0 : found->second;
}

void CCalendarBaseCtrl::ClearCounts() {
  counts_.clear();
}

QString CCalendarBaseCtrl::BuildTipText(const DateTimeFields& date) const {
  SYSTEMTIME time{};
  // A cell that stands for a whole month has day 0, which is no valid date; the first of the month
  // takes its place for the conversion.
  const DateTimeFields day(date.year, date.month, date.day == 0 ? 1 : date.day);
  if (!day.ToSystemTime(time)) return {};
  QString text;
  if (mode_ == 0)
    text =
        fonts_.GetLocale().toString(QDate(date.year, date.month, 1), QStringLiteral("MMMM yyyy"));
  else
    text = QString::fromStdString(foundation::FormatDateTime(time, true, false));
  if (mode_ == 2) {
    if (use24HourClock_ || !WritesDayHalves(fonts_.GetLocale())) {
      text += QString::asprintf(" %02d:00", date.hour);
    } else {
      // On the twelve-hour clock hour 0 becomes 12 AM, 12 stays 12 PM and 13 becomes 1 PM.
      const int hour = date.hour % 12 == 0 ? 12 : date.hour % 12;
      text += QString::asprintf(" %d:00 ", hour) + Text(date.hour < 12 ? kStringAm : kStringPm);
    }
  }
  const int count = LookupCount(date);
  return text + " - " + QString::number(count) + " " +
         Text(count == 1 ? kStringItem : kStringItems);
}

// ---------------------------------------------------------------- notifications

int CCalendarBaseCtrl::OnNotify(foundation::Observable*, foundation::ObserverEvent* event) {
  if (!event) return -1;
  // Counts, span, rebuilt and options events are only posted and worked on later by the message
  // handlers. A changed scope is the exception and is taken at once.
  switch (event->code) {
    case kBrowserEventSelectiveScope:
      TakeBrowserScope();
      return -1;
    case kCalendarYearCounts:
    case kCalendarMonthCounts:
    case kCalendarDayCounts: {
      auto post = std::make_unique<CountsPost>();
      post->answer = static_cast<CalendarCountsEvent*>(event)->answer;
      // The message owns the post from here on, and OnCountsReady takes it back. The event code
      // travels along to tell which view the counts are for.
      ui::PostOwned(GetSafeHwnd(), kCountsReadyMessage, WPARAM(event->code), std::move(post));
      return -1;
    }
    case kCalendarDateRangeFound: {
      const auto* span = static_cast<CalendarDateRangeEvent*>(event);
      ui::PostOwned(GetSafeHwnd(), kDateSpanMessage, 0,
                    std::make_unique<SpanPost>(SpanPost{span->first, span->last}));
      return -1;
    }
    case kBrowserEventThumbnailsRebuilt:
      PostMessage(kCountsStaleMessage);
      return -1;
    case kBrowserEventOptionsChanged:
      if (static_cast<BrowserOptionsChangedEvent*>(event)->mask & 0x2)
        PostMessage(kOptionsChangedMessage);
      return -1;
    default:
      return -1;
  }
}

void CCalendarBaseCtrl::TakeBrowserScope() {
  // A reference to the host's own selection, so the change holds for whoever reads it there.
  // Without a browser it ends up empty.
  CalendarRanges& selection = host_->Selection();
  selection.clear();
  if (browser_) {
    std::vector<catalog::CCalendarDateRange> ranges;
    browser_->GetScope(nullptr, nullptr, &ranges);
    selection = FromDateRanges(ranges);
  }
  ShowSelection();
  if (isVisible()) update();
}

// Drops the message for good when the control is hidden. That suits a redraw, which showing the
// control brings about anyway, but not a change of state.
void CCalendarBaseCtrl::PostIfVisible(UINT msg) {
  if (isVisible()) PostMessage(msg);
}

LRESULT CCalendarBaseCtrl::OnRelayout(WPARAM, LPARAM) {
  const QRect area = GetClientAreaRect();
  Layout(area.width(), area.height());
  return 0;
}

LRESULT CCalendarBaseCtrl::OnRedraw(WPARAM, LPARAM) {
  update();
  return 0;
}

LRESULT CCalendarBaseCtrl::OnShowLastDate(WPARAM, LPARAM) {
  // A view without a place yet gets the last date as its last block. One that was placed after
  // this message was posted gets it at the top, clamped.
  ShowDate(lastDate_, !positioned_);
  return 0;
}

LRESULT CCalendarBaseCtrl::OnOptionsChanged(WPARAM, LPARAM) {
  const int startOfWeek = host_->GetStartOfWeek(), clock24 = host_->GetUse24HourClock();
  // These two options change only the drawing, so the counts are kept and a repaint is enough.
  if (startOfWeek != startOfWeek_ || clock24 != use24HourClock_) {
    startOfWeek_ = startOfWeek;
    use24HourClock_ = clock24;
    PostIfVisible(kRedrawMessage);
  }
  const int group = host_->GetGroupCode(), tag = host_->GetTagCode();
  const int filters = host_->GetUseFileListFilters();
  // Date field and filters decide what is counted. Only when one of them differs is the cache
  // told, and the counts held so far become stale.
  if (group == dateGroup_ && tag == dateTag_ && filters == useFileListFilters_) return 0;
  dateGroup_ = group;
  dateTag_ = tag;
  useFileListFilters_ = filters;
  if (cache_) cache_->SetDateField(group, tag, filters);
  return OnCountsStale(0, 0);
}

LRESULT CCalendarBaseCtrl::OnCountsStale(WPARAM, LPARAM) {
  // Cleared by the next date span, which then also clips the selection.
  countsStale_ = true;
  // A hidden host notes that a reset is due. In a visible one only the visible control starts the
  // timer; the others just keep their flag.
  if (!host_->isVisible())
    host_->SetResetPending(true);
  else if (isVisible())
    host_->StartRefreshTimer();
  return 0;
}

LRESULT CCalendarBaseCtrl::OnCountsReady(WPARAM code, LPARAM lParam) {
  // Takes ownership before any test, so each early return frees the post.
  const std::unique_ptr<CountsPost> post(reinterpret_cast<CountsPost*>(lParam));
  // Relies on the year, month and day codes being consecutive in that order, which makes the
  // difference comparable with the mode.
  const int kind = int(code) - kCalendarYearCounts;
  if (kind < 0 || kind > 2 || !post || !post->answer) return 0;
  // Counts meant for another view would land under keys of the wrong kind, so they are dropped, as
  // is a request without an answer.
  if (kind != mode_ || !post->answer->answered) return 0;
  const CCalDateCountSet& answer = *post->answer;
  for (int i = 0; i < answer.count; ++i) {
    const DateCountEntry& entry = answer.entries[std::size_t(i)];
    if (entry.date.IsEmpty()) continue;
    DateTimeFields date;
    if (!date.FromFileTime(entry.date.ToFileTime())) continue;
    // Answers come in the order they were asked: a later one is the fresher count.
    counts_.insert_or_assign(calendar_dates::CountKey(date, mode_), int(entry.count));
  }
  PostIfVisible(kRedrawMessage);
  return 0;
}

LRESULT CCalendarBaseCtrl::OnDateSpan(WPARAM, LPARAM lParam) {
  const std::unique_ptr<SpanPost> span(reinterpret_cast<SpanPost*>(lParam));
  if (!span) return 0;
  // Set before anything else, because the clipping below and the posted relayout work with the new
  // span.
  firstDate_ = span->first;
  lastDate_ = span->last;
  if (countsStale_) {
    countsStale_ = false;
    ClipSelectionToSpan();
    bool calendar = false;
    // Without a browser, or outside calendar mode, the clipped selection is not sent.
    if (browser_) browser_->IsCalendarMode(calendar);
    // One control re-sends: the day view's.
    if (calendar && host_->GetCtrl(2) == this) SendSelection(false);
  }
  PostMessage(kRelayoutMessage);
  // Posted after the relayout, so that rows and columns exist when ShowDate places the last block.
  if (!positioned_) PostMessage(kShowLastDateMessage);
  return 0;
}

// Each timer is stopped before its work is done, so it acts once per start.
void CCalendarBaseCtrl::OnTimer(UINT id) {
  switch (id) {
    case kCountsTimer:
      KillTimer(id);
      RequestCounts();
      break;
    case kRedrawTimer:
      KillTimer(id);
      update();
      break;
    case kSendTimer:
    case kSendCtrlTimer:
      KillTimer(id);
      // Two timer ids lead here, and the one that fired tells SendSelection whether it is the Ctrl
      // case.
      SendSelection(id == kSendCtrlTimer);
      break;
    default:
      break;
  }
}

const ui::MessageMap& CCalendarBaseCtrl::BaseMap() {
  using C = CCalendarBaseCtrl;
  // Built once on first use and chained to the window's base map. Some commands share a handler:
  // 2471 and 2472 both go to the previous date.
  static const auto map = ui::MessageMap::For<C>(ui::Wnd::BaseMap())
                              .Message(kRelayoutMessage, &C::OnRelayout)
                              .Message(kRedrawMessage, &C::OnRedraw)
                              .Message(kShowLastDateMessage, &C::OnShowLastDate)
                              .Message(kOptionsChangedMessage, &C::OnOptionsChanged)
                              .Message(kCountsStaleMessage, &C::OnCountsStale)
                              .Message(kCountsReadyMessage, &C::OnCountsReady)
                              .Message(kDateSpanMessage, &C::OnDateSpan)
                              .Timer(&C::OnTimer)
                              .Command(2146, &C::OnYearView)
                              .Command(2147, &C::OnMonthView)
                              .Command(2148, &C::OnDayView)
                              .Command(2471, &C::OnPreviousDate)
                              .Command(2472, &C::OnPreviousDate)
                              .Command(2474, &C::OnNextDate)
                              .Command(2475, &C::OnNextDate)
                              .Command(2476, &C::OnLeftItem)
                              .Command(2477, &C::OnRightItem)
                              .Command(2478, &C::OnTopItem)
                              .Command(2479, &C::OnBottomItem)
                              .Command(2480, &C::OnPageUp)
                              .Command(2481, &C::OnPageDown)
                              .Command(2482, &C::OnGoToDate)
                              .Command(2483, &C::OnPreviousCell)
                              .Command(2484, &C::OnNextCell)
                              .Command(2485, &C::OnPreviousView)
                              .Command(2486, &C::OnNextView);
  return map;
}

void CCalendarBaseCtrl::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  PaintAll(painter, event->region());
}

void CCalendarBaseCtrl::PaintAll(QPainter& painter) {
  PaintAll(painter, QRegion(rect()));
}

void CCalendarBaseCtrl::PaintAll(QPainter& painter, const QRegion& exposed) {
  LoadColors();
  // Compares the colours just loaded, so it has to follow LoadColors and come before any block is
  // painted.
  UpdateLook(painter);
  // Where the pointer is, asked once: the window system may answer each question in a trip.
  pointer_.reset();
  // With the pointer outside, pointer_ stays empty and no title counts as hot.
  if (underMouse()) pointer_ = mapFromGlobal(QCursor::pos());
  const QRect area = GetClientAreaRect();
  if (rows_ == 0 && columns_ == 0) {
    painter.fillRect(area, ui::ToQColor(colors_[4]));
    PaintEmpty(painter);
    return;
  }
  // The background shows only around the blocks, which paint every pixel of their own.
  QRegion background(area);
  for (int row = 0; row < rows_; ++row)
    for (int column = 0; column < columns_; ++column)
      if (const QRect rect = ShownBlockRect(column, row); !rect.isEmpty()) background -= rect;
  for (const QRect& rect : background& exposed) painter.fillRect(rect, ui::ToQColor(colors_[4]));
  const bool focused = hasFocus();
  // The blocks go straight into the window's back buffer (the widget is double-buffered, so
  // nothing half drawn is ever shown), held to the client area the scrolled blocks overhang.
  painter.save();
  painter.setClipRect(area, Qt::IntersectClip);
  for (int row = 0; row < rows_; ++row)
    for (int column = 0; column < columns_; ++column) {
      const QRect rect = ShownBlockRect(column, row);
      // Blocks outside the client area or the region to repaint are skipped, so a small update
      // costs only the blocks it touches.
      if (rect.isEmpty() || !rect.intersects(area) || !exposed.intersects(rect)) continue;
      PaintBlockAt(painter, column, row, focused);
    }
  painter.restore();
  ForgetHiddenBlocks();
}

// Gathers the settings that blocks are drawn with and raises lookGeneration_ when one differs from
// the last paint. A new setting that affects the drawing has to join Look, or a change to it
// leaves the generation as it was.
void CCalendarBaseCtrl::UpdateLook(const QPainter& painter) {
  Look look;
  look.colors = colors_;
  look.fonts = {fonts_.GetNormalFont(), fonts_.GetBoldFont(), fonts_.GetLocaleFont(),
                fonts_.GetLocaleBoldFont()};
  look.localeCaptions = fonts_.UsesLocaleCaptions();
  look.locale = fonts_.GetLocale();
  look.startOfWeek = startOfWeek_;
  look.use24HourClock = use24HourClock_;
  look.direction = painter.layoutDirection();
  look.names = names_;
  if (look == look_) return;
  look_ = std::move(look);
  ++lookGeneration_;
}

void CCalendarBaseCtrl::DayCounts(int year, int month, std::array<int, 32>& counts) const {
  counts.fill(0);
  // The keys are ordered by year, month, day and hour, so day 0 and hour 0 give the first possible
  // key of the month, and the walk ends at the first key of another one.
  for (auto it = counts_.lower_bound({year, month, 0, 0});
       it != counts_.end() && std::get<0>(it->first) == year && std::get<1>(it->first) == month;
       ++it) {
    const int day = std::get<2>(it->first);
    // The index is the day itself: 5 items on 17 March go to counts[17]. Slot 0 stays 0, and
    // entries with day 0 or an hour other than 0 are left out.
    if (day >= 1 && day <= 31 && std::get<3>(it->first) == 0) counts[std::size_t(day)] = it->second;
  }
}

void CCalendarBaseCtrl::PaintEmpty(QPainter& painter) {
  const QRect grid = GetClientAreaRect();
  painter.fillRect(grid, ui::ToQColor(colors_[4]));
  painter.setFont(fonts_.GetLocaleFont());
  painter.setPen(ui::ToQColor(colors_[14]));
  // Shortened with an ellipsis when the window is narrower than the text.
  const QString text =
      painter.fontMetrics().elidedText(Text(kStringNothingToShow), Qt::ElideRight, grid.width());
  painter.drawText(grid, Qt::AlignCenter | Qt::TextSingleLine, text);
}

bool CCalendarBaseCtrl::IsTitleHot(const QRect& title) const {
  return pointer_ && title.contains(*pointer_);
}

void CCalendarBaseCtrl::PaintTitleFrame(QPainter& painter, const QRect& title) {
  // Light at the top and left, dark at the bottom and right, which makes the title look raised.
  painter.setPen(ui::ToQColor(colors_[1]));
  painter.drawLine(title.topLeft(), title.topRight());
  painter.drawLine(title.topLeft(), title.bottomLeft());
  painter.setPen(ui::ToQColor(colors_[2]));
  painter.drawLine(title.bottomLeft(), title.bottomRight());
  painter.drawLine(title.topRight(), title.bottomRight());
}

void CCalendarBaseCtrl::PaintHotTitle(QPainter& painter, const QRect& title,
                                      const DateTimeFields& hot) {
  if (!IsTitleHot(title)) return;
  PaintTitleFrame(painter, title);
  // Recorded as a by-product of painting, so it is only as fresh as the last paint. A title away
  // from the pointer leaves the old value alone.
  hotDate_ = hot;
}

void CCalendarBaseCtrl::PaintTitleText(QPainter& painter, const QRect& title,
                                       const QString& caption, int total) {
  QRect text = title.adjusted(2, 0, -2, 0);
  if (total != 0) {
    // The total at the right in blue, the caption in the bold locale font beside it.
    painter.setFont(fonts_.GetBoldFont());
    painter.setPen(ui::ToQColor(colors_[15]));
    const QString number = QString::number(total);
    // Measured with the painter's current font, so the bold font has to be set before this.
    const int width = qRound(texts_.Size(painter.font(), number).width());
    texts_.Draw(painter, QRect(text.right() - width, title.top(), width, title.height()),
                Qt::AlignRight | Qt::AlignVCenter, number);
    painter.setFont(fonts_.GetLocaleBoldFont());
    // The caption ends before the number starts. In a title from 0 to 148 the text area ends at
    // 146; a number 20 wide starts at 126, and the caption ends at 125.
    text.setRight(text.right() - width - 1);
  } else {
    // A total of 0 is not drawn: the caption gets the whole width and the plain font.
    painter.setFont(fonts_.GetLocaleFont());
  }
  painter.setPen(ui::ToQColor(colors_[14]));
  texts_.Draw(painter, text, Qt::AlignLeft | Qt::AlignVCenter, caption);
}
