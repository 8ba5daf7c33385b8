/*
 * Shows captions and values in two columns with a movable divider and lets editable values be
 * changed in place. Rows are laid out in content coordinates starting at 0, and drawing and hit
 * testing subtract or add the scroll offset. One text editor and one date editor are created with
 * the grid and reused: BeginEdit places one over the selected row, and its Finish sends
 * WM_PROPERTY_EDIT_DONE, from which OnEditDone commits to the item. Selection, collapsed groups
 * and divider position belong to the grid and outlast a rebuild of the rows; the latter two also
 * go to the options.
 */
#include "properties/property_grid.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <charconv>
#include <cstring>

#include "app/settings/browser_options.h"
#include "app/settings/options.h"
#include "browse/metadata_manager.h"
#include "foundation/util/format_helpers.h"
#include "frames/browser.h"
#include "model/metadata_field.h"
#include "model/metadata_value.h"
#include "platform/datetime.h"
#include "ui/message_box.h"

namespace picora {
namespace {

// The divider: 4 pixels wide; a drag keeps the pointer 10 pixels off the left edge and 12 off
// the right one; the value column starts 10 pixels right of the divider's left edge.
constexpr int kDividerWidth = 4;
constexpr int kDragLeftMargin = 10;
constexpr int kDragRightMargin = 12;
constexpr int kValueGap = 10;
constexpr int kCaptionIndent = 5;
constexpr int kMinimumValueRoom = 20;
constexpr int kHeaderIndent = 15;
constexpr int kBoxSize = 9;
constexpr int kWheelRows = 2;
// An integer field takes at most nine digits: every such number fits the field.
constexpr int kMaxDigits = 9;

// Compares down to the second; milliseconds and the day of the week do not count as a change.
bool SameMoment(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
         a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

// The keys an editor ends its edit with: they reach the editor, never the window's shortcuts.
bool IsEndKey(const QEvent* event) {
  const int key = static_cast<const QKeyEvent*>(event)->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

// The keys the grid moves and edits with.
bool IsGridKey(const QEvent* event) {
  switch (static_cast<const QKeyEvent*>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
      return true;
    default:
      return false;
  }
}

// Shortens the text with an ellipsis at its right end. A rectangle squeezed below zero width
// counts as width 0.
void DrawElided(QPainter& painter, const QRect& rect, const std::string& text, int flags) {
  const QFontMetrics metrics(painter.font());
  const QString shown =
      metrics.elidedText(QString::fromStdString(text), Qt::ElideRight, std::max(0, rect.width()));
  painter.drawText(rect, flags, shown);
}

}  // namespace

// ---------------------------------------------------------------- rows

CPropertyListItem::CPropertyListItem(CPropertyListItemHeader* parent, int fieldGroup, int fieldId,
                                     std::string caption, std::string valueText, bool editable,
                                     bool numeric)
    : caption(std::move(caption)),
      valueText(std::move(valueText)),
      editable(editable),
      numeric(numeric),
      parentHeader(parent),
      fieldGroup(fieldGroup),
      fieldId(fieldId) {}

// A row without a header, as in the summary, is never hidden.
bool CPropertyListItem::IsHidden() const {
  return parentHeader && parentHeader->IsCollapsed();
}

// Returns false for a hidden row so that the caller gives it no height. Its old rectangles stay as
// they were, which is why the drawing and hit tests ask IsHidden first. With a row 200 wide and a
// label width of 80, the value starts at 90 and is 110 wide.
bool CPropertyListItem::Layout(const QRect& row, int labelWidth) {
  if (IsHidden()) return false;
  captionRect = QRect(row.left(), row.top(), labelWidth, row.height());
  valueRect = QRect(row.left() + labelWidth + kValueGap, row.top(),
                    std::max(0, row.width() - labelWidth - kValueGap), row.height());
  return true;
}

void CPropertyListItem::Draw(QPainter& painter, int offset, const QFont& normal, const QFont& bold,
                             const QPalette& colours) const {
  if (IsHidden()) return;
  painter.setFont(editable ? bold : normal);
  const QRect caption = captionRect.translated(0, -offset);
  const QRect value = valueRect.translated(0, -offset);
  // 0 stands for a row of several lines; its value is then word-wrapped from the top instead of
  // sitting on the bottom edge.
  const int single = GetLineCount() == 1 ? Qt::TextSingleLine | Qt::AlignBottom : 0;
  if (selected) {
    painter.fillRect(caption, colours.color(QPalette::Highlight));
    painter.setPen(colours.color(QPalette::HighlightedText));
  } else {
    painter.setPen(colours.color(QPalette::WindowText));
  }
  DrawElided(painter, caption.adjusted(kCaptionIndent, 0, 0, 0), this->caption,
             Qt::AlignLeft | single);
  painter.setPen(colours.color(QPalette::WindowText));
  DrawElided(painter, value, GetValueText(),
             Qt::AlignLeft | (single ? single : int(Qt::TextWordWrap)));
}

// The results are shared by all row kinds: 0 is a header's box, 1 the caption, 2 the value, 3
// nothing. The gap between caption and value also gives 3: with a label width of 80, x from 80 to
// 89 hits no part.
int CPropertyListItem::HitTest(int x, int y, int offset) const {
  if (IsHidden()) return 3;
  const QPoint point(x, y + offset);
  if (captionRect.contains(point)) return 1;
  if (valueRect.contains(point)) return 2;
  return 3;
}

// The base class gets an empty text, since GetValueText is overridden to format the date on
// demand.
CPropertyListItemDate::CPropertyListItemDate(CPropertyListItemHeader* parent, int fieldGroup,
                                             int fieldId, std::string caption,
                                             const SYSTEMTIME& date, bool editable)
    : CPropertyListItem(parent, fieldGroup, fieldId, std::move(caption), {}, editable, false) {
  SetDate(date);
}

std::string CPropertyListItemDate::GetValueText() const {
  return hasDate_ ? foundation::FormatDateTime(date_, true, true) : std::string();
}

// An invalid date is stored as no date at all, so hasDate_ and date_ cannot disagree.
void CPropertyListItemDate::SetDate(const SYSTEMTIME& date) {
  hasDate_ = foundation::IsValidSystemDate(date);
  date_ = hasDate_ ? date : SYSTEMTIME{};
}

// Without a date, out is left untouched; callers must go by the return value.
bool CPropertyListItemDate::GetDate(SYSTEMTIME& out) const {
  if (hasDate_) out = date_;
  return hasDate_;
}

// A header has no parent, so it is never hidden itself, and its field id of -1 names no field.
CPropertyListItemHeader::CPropertyListItemHeader(int fieldGroup, std::string caption)
    : CPropertyListItem(nullptr, fieldGroup, -1, std::move(caption), {}, false, false) {}

// A header spans both columns, so the label width is ignored and both rectangles are the whole
// row.
bool CPropertyListItemHeader::Layout(const QRect& row, int) {
  captionRect = valueRect = row;
  return true;
}

// Centres the 9 pixel box in the row: in a row 18 high it starts at 5 and ends at 13. It takes up
// x 3 to 11, clear of the caption, which begins at 15.
QRect CPropertyListItemHeader::BoxRect() const {
  return QRect(captionRect.left() + 3, captionRect.top() + captionRect.height() / 2 - 4, kBoxSize,
               kBoxSize);
}

void CPropertyListItemHeader::Draw(QPainter& painter, int offset, const QFont&, const QFont& bold,
                                   const QPalette& colours) const {
  const QRect row = captionRect.translated(0, -offset);
  painter.fillRect(row, colours.color(QPalette::Button));
  const QRect box = BoxRect().translated(0, -offset);
  painter.setPen(Qt::black);
  painter.drawRect(box.adjusted(0, 0, -1, -1));
  const int x = box.left();
  const int y = box.top();
  // The horizontal stroke alone is the minus of an open group; the vertical one added for a
  // collapsed group turns it into a plus.
  painter.drawLine(x + 2, y + 4, x + 6, y + 4);
  if (collapsed_) painter.drawLine(x + 4, y + 2, x + 4, y + 6);
  painter.setFont(bold);
  painter.setPen(colours.color(QPalette::ButtonText));
  const QRect text = row.adjusted(kHeaderIndent, 0, 0, 0);
  DrawElided(painter, text, caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
  // A selected header gets a frame around its caption instead of the highlight fill used for
  // ordinary rows.
  if (selected) {
    const QFontMetrics metrics(bold);
    QRect focus = metrics.boundingRect(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                                       QString::fromStdString(caption));
    painter.setPen(colours.color(QPalette::ButtonText));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(focus.adjusted(-1, 0, 0, -1));
  }
}

bool CPropertyListItemHeader::Toggle() {
  collapsed_ = !collapsed_;
  return collapsed_;
}

// Never gives 2, because a header has no value to edit.
int CPropertyListItemHeader::HitTest(int x, int y, int offset) const {
  const QPoint point(x, y + offset);
  if (!captionRect.contains(point)) return 3;
  return BoxRect().contains(point) ? 0 : 1;
}

// ---------------------------------------------------------------- editors

CPropertyEdit::CPropertyEdit(CPropertyList* grid) : QPlainTextEdit(grid->viewport()), grid_(grid) {
  ui::SetControlId(this, CPropertyList::kTextEditorId);
  // A row is barely taller than its text: no margins, no scroll bars; the view follows the
  // caret up and down by itself.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(true);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  document()->setDocumentMargin(1);
  SetMultiLine(false);
  hide();
}

void CPropertyEdit::SetDigitsOnly(bool on) {
  digitsOnly_ = on;
}

void CPropertyEdit::SetMultiLine(bool on) {
  multiLine_ = on;
  setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void CPropertyEdit::Begin(const std::string& text) {
  // The editor is reused, so a cancel left from the edit before must be cleared.
  cancel_ = false;
  setPlainText(QString::fromStdString(text));
  show();
  raise();
  selectAll();
  ensureCursorVisible();
  setFocus(Qt::OtherFocusReason);
}

// Ends the edit exactly once. Hiding or moving the focus can lead back here through focusOutEvent,
// and the hidden state, set before the message is sent, turns such further calls into nothing.
void CPropertyEdit::Finish() {
  if (isHidden()) return;
  hide();
  grid_->SendMessage(WM_PROPERTY_EDIT_DONE, cancel_ ? 0 : 1);
}

bool CPropertyEdit::Accepts(const QString& text) const {
  if (!digitsOnly_) return true;
  // Only ASCII digits pass, the ones std::from_chars reads at commit; digits of other scripts do
  // not.
  for (const QChar c : text)
    if (c < u'0' || c > u'9') return false;
  // The selection is about to be replaced, so it does not count. With nine digits of which two are
  // selected, two new ones fit (7 + 2) and three are refused.
  const int kept = int(toPlainText().size()) - int(textCursor().selectedText().size());
  return kept + int(text.size()) <= kMaxDigits;
}

bool CPropertyEdit::event(QEvent* event) {
  // Accepting the override makes Qt deliver the key as an ordinary key press instead of triggering
  // a shortcut bound to it.
  if (event->type() == QEvent::ShortcutOverride && IsEndKey(event)) {
    event->accept();
    return true;
  }
  return QPlainTextEdit::event(event);
}

void CPropertyEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (multiLine_ && event->modifiers() == Qt::ControlModifier) {
        insertPlainText(QStringLiteral("\n"));
        return;
      }
      // Moving the focus normally finishes the edit already through focusOutEvent; the call after
      // it covers an editor that did not hold the focus.
      grid_->setFocus(Qt::OtherFocusReason);
      Finish();
      return;
    case Qt::Key_Escape:
      // Must be set before the focus moves, since the loss of focus finishes the edit and reads
      // this flag.
      cancel_ = true;
      grid_->setFocus(Qt::OtherFocusReason);
      Finish();
      return;
    default:
      // Only printable input is checked. Backspace and control combinations carry no printable
      // character and go on to the base class, so editing and copying still work in a number.
      if (!event->text().isEmpty() && event->text().at(0).isPrint() && !Accepts(event->text()))
        return;
      QPlainTextEdit::keyPressEvent(event);
  }
}

bool CPropertyEdit::canInsertFromMimeData(const QMimeData* source) const {
  return source->hasText() && QPlainTextEdit::canInsertFromMimeData(source);
}

void CPropertyEdit::insertFromMimeData(const QMimeData* source) {
  if (!source->hasText()) return;
  QString text = source->text();
  // One line stays one line: pasted line breaks become spaces there.
  if (!multiLine_) {
    // The pair is replaced first, so that a Windows line break becomes one space rather than two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
  }
  // Text that does not fit a number is refused whole, not cut to the part that would fit.
  if (Accepts(text)) insertPlainText(text);
}

void CPropertyEdit::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  // The editor's own context menu and a switch to another window keep the edit open.
  if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
    return;
  Finish();
}

CPropertyDateTime::CPropertyDateTime(CPropertyList* grid)
    : CDBDateTimeCtrl(ui::DTS_SHOWNONE, grid->viewport()), grid_(grid) {
  ui::SetControlId(this, CPropertyList::kDateEditorId);
  noneBox()->installEventFilter(this);
  // Without a filled background the row painted underneath would show between the child controls.
  setAutoFillBackground(true);
  hide();
  // The control is made of several widgets, and focus moving between them must not end the edit.
  // Watching the application's focus shows where it went, which a focus-out event of one child
  // would not.
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
}

void CPropertyDateTime::Begin(const SYSTEMTIME* date) {
  cancel_ = false;
  if (date) {
    SetTime(date);
  } else {
    // Checking the box offers today; until then the row stays without a date.
    SYSTEMTIME now{};
    platform::GetLocalTime(&now);
    SetTime(&now);
    SetTime(nullptr);
  }
  show();
  raise();
  if (date)
    editor()->setFocus(Qt::OtherFocusReason);
  else
    noneBox()->setFocus(Qt::OtherFocusReason);
}

// The drop-down calendar lives in a window of its own and is no descendant of this control, so it
// is recognised by its window.
bool CPropertyDateTime::HasFocusWithin(QWidget* focus) const {
  if (!focus) return false;
  if (focus == this || isAncestorOf(focus)) return true;
  const QCalendarWidget* calendar =
      editor()->calendarPopup() ? editor()->calendarWidget() : nullptr;
  return calendar && focus->window() == calendar->window();
}

void CPropertyDateTime::OnFocusChanged(QWidget* now) {
  // A null widget means the application itself lost the focus; the edit stays open then, as it
  // does while focus moves inside the control.
  if (isHidden() || !now || HasFocusWithin(now)) return;
  // The drop-down calendar holds the focus while it is open.
  if (QApplication::activePopupWidget()) return;
  Finish();
}

void CPropertyDateTime::Finish() {
  if (isHidden()) return;
  hide();
  grid_->SendMessage(WM_PROPERTY_EDIT_DONE, cancel_ ? 0 : 1);
}

// Handles the end keys for the child widgets, which would otherwise get them first. Both stages
// are needed: accepting the override keeps shortcuts away, and the key press then ends the edit.
bool CPropertyDateTime::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == editor() || watched == noneBox()) && event->type() == QEvent::ShortcutOverride &&
      IsEndKey(event)) {
    event->accept();
    return true;
  }
  if ((watched == editor() || watched == noneBox()) && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
      // Set before the focus moves, because OnFocusChanged may finish the edit during setFocus.
      cancel_ = key == Qt::Key_Escape;
      grid_->setFocus(Qt::OtherFocusReason);
      Finish();
      return true;
    }
  }
  return CDBDateTimeCtrl::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the grid

CPropertyList::CPropertyList(IBrowser* host, bool summary, QWidget* parent)
    : QAbstractScrollArea(parent), ui::Window(this), host_(host), summary_(summary) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  // Starting states for consecutive groups from 6 on, all open; stored states replace them below
  // when there are options.
  for (int i = 0; i < kGroupStateCount; ++i) groupStates_[std::size_t(i)] = {6 + i, 0};
  options_ = host_ ? host_->GetOptions() : nullptr;
  if (options_) {
    auto group = options_->GetPropertiesOptions().Access();
    const int stored = summary_ ? group->summaryLabelWidth : group->labelWidth;
    // A stored width of 0 or less means none was kept, and the width is then measured from the
    // captions.
    if (stored > 0) {
      labelWidth_ = stored;
      labelWidthKnown_ = true;
    }
    // The stored states are read as a flat run of number pairs: entry 1 comes from states[2] and
    // states[3]. The check stops the build if the two sizes drift apart.
    static_assert(sizeof(GroupState) * kGroupStateCount == app::CPropertiesOptions::kStateBytes);
    const INT* states = group->groupStates;
    for (std::size_t i = 0; i < groupStates_.size(); ++i)
      groupStates_[i] = {states[2 * i], states[2 * i + 1]};
  }
  normalFont_ = font();
  boldFont_ = normalFont_;
  boldFont_.setWeight(QFont::Bold);
  // Taken from the bold font and used for every row, so editable and read-only rows are equally
  // high: a font height of 15 gives 18.
  rowHeight_ = QFontMetrics(boldFont_).height() + 3;
  // There are no rows yet, so this yields 0; labelWidthKnown_ stays false and Refresh measures
  // again once there are captions.
  if (!labelWidthKnown_) MeasureLabelWidth();
  textEditor_ = new CPropertyEdit(this);
  dateEditor_ = new CPropertyDateTime(this);
  dateEditor_->SetFormat(foundation::GetLocaleDateTimePattern(true, true));
  // An open editor does not travel with the rows, so moving the scroll bar ends the edit.
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { EndEdit(); });
  CountVisibleLines();
}

CPropertyList::~CPropertyList() {
  // The editors go while the grid is whole: a focused one says nothing as it goes.
  QObject::disconnect(qApp, nullptr, dateEditor_, nullptr);
  delete textEditor_;
  delete dateEditor_;
  // Only a width read from the options or set by dragging is kept. A measured one depends on the
  // captions shown and is worked out anew next time.
  if (options_ && labelWidthKnown_) {
    {
      auto group = options_->GetPropertiesOptions().Access();
      (summary_ ? group->summaryLabelWidth : group->labelWidth) = labelWidth_;
    }
    // The access taken above has ended with its block before this second one is asked for.
    options_->GetPropertiesOptions().Access()->Save();
  }
}

const ui::MessageMap& CPropertyList::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CPropertyList>(ui::Window::BaseMap())
                              .Message(WM_PROPERTY_EDIT_DONE, &CPropertyList::OnEditDone);
  return map;
}

// ---- rows

void CPropertyList::AddRow(std::unique_ptr<CPropertyListItem> row) {
  if (row) rows_.push_back(std::move(row));
}

// Leaves selectedIndex_ alone so that Refresh can mark the row at the same place again.
void CPropertyList::DeleteRows() {
  rows_.clear();
}

// Gives null outside the list; callers rely on this when they pass on the -1 of a failed search.
CPropertyListItem* CPropertyList::GetRow(int index) const {
  return index >= 0 && index < GetRowCount() ? rows_[std::size_t(index)].get() : nullptr;
}

void CPropertyList::Refresh() {
  // Groups are collapsed before the lines are counted, since hidden rows must not add to the
  // scroll range.
  ApplyGroupStates();
  if (!labelWidthKnown_) MeasureLabelWidth();
  // The selection stays where it was when the rows are built again.
  if (CPropertyListItem* row = GetRow(selectedIndex_)) row->selected = true;
  CountVisibleLines();
  UpdateScrollRange();
  viewport()->update();
}

void CPropertyList::SetLabelWidth(int width) {
  labelWidth_ = width;
  LayoutRows();
  viewport()->update();
}

const QFont& CPropertyList::FontOf(const CPropertyListItem& row) const {
  return row.editable ? boldFont_ : normalFont_;
}

void CPropertyList::LayoutRows() {
  const int width = viewport()->width();
  int y = 0;
  for (const auto& row : rows_) {
    const int height = row->GetLineCount() * rowHeight_;
    // Only a visible row moves y on. With rows 18 high and the second of three hidden, the third
    // is placed at 18, directly below the first.
    if (row->Layout(QRect(0, y, width, height), labelWidth_)) y += height;
  }
}

// Counts rows of collapsed groups too, so opening a group does not call for a wider column.
void CPropertyList::MeasureLabelWidth() {
  int widest = 0;
  for (const auto& row : rows_)
    widest = std::max(
        widest, QFontMetrics(FontOf(*row)).horizontalAdvance(QString::fromStdString(row->caption)));
  labelWidth_ = widest;
}

void CPropertyList::CountVisibleLines() {
  visibleLines_ = 0;
  for (const auto& row : rows_)
    if (!row->IsHidden()) visibleLines_ += row->GetLineCount();
  LayoutRows();
}

void CPropertyList::UpdateScrollRange() {
  QScrollBar* bar = verticalScrollBar();
  // One scroll step is one line, and the last line can be scrolled up to the top: 12 visible lines
  // give a range of 0 to 11.
  bar->setRange(0, std::max(0, visibleLines_ - 1));
  // The inner max prevents a division by zero, the outer one a page step of 0 in a view lower than
  // a row.
  bar->setPageStep(std::max(1, viewport()->height() / std::max(1, rowHeight_)));
}

int CPropertyList::GetScrollPosition() const {
  return verticalScrollBar()->value();
}

void CPropertyList::SetScrollPosition(int position) {
  verticalScrollBar()->setValue(position);
  viewport()->update();
}

// Turns lines into pixels: position 3 with rows 18 high is an offset of 54.
int CPropertyList::Offset() const {
  return GetScrollPosition() * rowHeight_;
}

void CPropertyList::ApplyGroupStates() {
  for (const auto& row : rows_) {
    // Toggle flips the state, so a header that is already collapsed has to be skipped or a second
    // Refresh would open it again.
    if (!row->IsHeader() || row->IsCollapsed()) continue;
    for (const GroupState& state : groupStates_)
      if (state.group == row->fieldGroup && state.collapsed) {
        row->Toggle();
        break;
      }
  }
}

void CPropertyList::StoreGroupStates() {
  if (!options_) return;
  auto group = options_->GetPropertiesOptions().Access();
  group->SetGroupStates(groupStates_.data());
  group->Save();
}

// Flips a header and keeps its new state for later refreshes and the options. A group that has no
// entry in groupStates_ still toggles, but is not remembered.
bool CPropertyList::ToggleHeader(int index) {
  CPropertyListItem* row = GetRow(index);
  if (!row || !row->IsHeader()) return false;
  const bool collapsed = row->Toggle();
  for (GroupState& state : groupStates_)
    if (state.group == row->fieldGroup) {
      state.collapsed = collapsed ? 1 : 0;
      StoreGroupStates();
      break;
    }
  CountVisibleLines();
  UpdateScrollRange();
  viewport()->update();
  return true;
}

void CPropertyList::SelectRow(int index) {
  CPropertyListItem* chosen = GetRow(index);
  // An index of -1, as when an arrow key finds no further row, leaves the selection where it is.
  if (!chosen) return;
  for (const auto& row : rows_) row->selected = false;
  chosen->selected = true;
  selectedIndex_ = index;
  // Content coordinates become view coordinates here, to see whether the row sticks out at the top
  // or bottom.
  const QRect caption = chosen->captionRect.translated(0, -Offset());
  if (caption.top() < 0)
    SetScrollPosition(GetScrollPosition() - chosen->GetLineCount());
  else if (caption.bottom() >= viewport()->height())
    SetScrollPosition(GetScrollPosition() + chosen->GetLineCount());
  viewport()->update();
}

// Tests from itself first and then goes on in the direction of step, which must not be 0. Gives -1
// when the list ends without a visible row.
int CPropertyList::NearestVisible(int from, int step) const {
  for (int i = from; i >= 0 && i < GetRowCount(); i += step)
    if (!rows_[std::size_t(i)]->IsHidden()) return i;
  return -1;
}

int CPropertyList::LastVisible() const {
  return NearestVisible(GetRowCount() - 1, -1);
}

int CPropertyList::RowFromPoint(const QPoint& point) const {
  const int offset = Offset();
  // Hidden rows answer 3 whatever rectangles they still hold, so a row of a collapsed group cannot
  // be hit.
  for (int i = 0; i < GetRowCount(); ++i)
    if (rows_[std::size_t(i)]->HitTest(point.x(), point.y(), offset) != 3) return i;
  return -1;
}

// ---- editing

bool CPropertyList::IsEditing() const {
  return !textEditor_->isHidden() || !dateEditor_->isHidden();
}

void CPropertyList::EndEdit() {
  if (!IsEditing()) return;
  // Leaving the editor ends it; one that had lost the focus already ends here.
  setFocus(Qt::OtherFocusReason);
  // Finish does nothing for a hidden editor, so both can be called without asking which one was
  // open.
  textEditor_->Finish();
  dateEditor_->Finish();
}

// Opens the editor that fits the selected row and remembers the starting value, against which the
// commit later checks for a change.
void CPropertyList::BeginEdit() {
  CPropertyListItem* row = GetRow(selectedIndex_);
  if (!row || !row->editable || row->IsHidden()) return;
  const QRect r = row->valueRect.translated(0, -Offset());
  if (row->GetEditorKind() == 0) {
    const std::string text = row->GetValueText();
    // One more than the line breaks: "a\nb" needs 2 lines, even if its row shows only one.
    const int lines =
        std::max(row->GetLineCount(), int(std::count(text.begin(), text.end(), '\n')) + 1);
    textEditor_->SetDigitsOnly(row->numeric);
    textEditor_->SetMultiLine(!row->numeric && lines > 1);
    // A value of more lines than its row opens tall enough for them, as far as the view goes.
    const int room = std::max(r.height(), viewport()->height() - r.top());
    // With rows 18 high, three lines at 100 in a view 140 high want 54 but get the 40 that are
    // left. The editor never gets lower than the row itself.
    const int height = std::max(r.height(), std::min(lines * rowHeight_, room));
    textEditor_->setGeometry(r.left() - 1, r.top() - 1, r.width() + 1, height + 2);
    textEditor_->Begin(text);
    // What the editor holds at the start (its own line breaks) is what "unchanged" means.
    editStartText_ = textEditor_->text().toStdString();
  } else if (row->GetEditorKind() == 1) {
    editStartHasDate_ = row->GetDate(editStartDate_);
    dateEditor_->SetFormat(foundation::GetLocaleDateTimePattern(true, true));
    dateEditor_->setGeometry(r.left() - 4, r.top() - 1, r.width() + 4,
                             std::max(r.height() + 2, dateEditor_->sizeHint().height()));
    // Null tells the editor that the row had no date, so it starts with its box clear.
    dateEditor_->Begin(editStartHasDate_ ? &editStartDate_ : nullptr);
  }
}

LRESULT CPropertyList::OnEditDone(WPARAM commit, LPARAM) {
  // The shared text editor goes back to its plain state after a cancel as well as after a commit,
  // before any early return.
  textEditor_->SetDigitsOnly(false);
  textEditor_->SetMultiLine(false);
  // The row is found through the selection, so the selection may change only once the edit has
  // ended; mousePressEvent keeps to this order.
  CPropertyListItem* row = GetRow(selectedIndex_);
  if (!commit || !row) return 0;
  if (row->GetEditorKind() == 0)
    CommitText(*row);
  else if (row->GetEditorKind() == 1)
    CommitDate(*row);
  viewport()->update();
  return 0;
}

// Null when there is no host or no manager to ask; the callers cope with a missing field.
const MetadataField* CPropertyList::FieldOf(const CPropertyListItem& row) const {
  DataManager* hub = host_ ? host_->GetDataManager() : nullptr;
  CMetadataManager* manager = MetadataManagerOf(hub);
  return manager ? manager->GetField(row.fieldGroup, row.fieldId) : nullptr;
}

bool CPropertyList::CommitText(CPropertyListItem& row) {
  const std::string text = textEditor_->text().toStdString();
  // An unchanged value is not written again, and an emptied number leaves the field as it
  // was rather than storing a 0 nobody typed.
  if (text == editStartText_) return false;
  if (row.numeric && text.empty()) return false;
  row.valueText = text;
  const MetadataField* field = FieldOf(row);
  MetadataValue value;
  // A value whose field is unknown is stored as text, like any field that is not an integer.
  if (!field || field->type != kMetaInt) {
    value.SetString(field, text);
  } else {
    std::int32_t number = 0;
    // The whole text must be a number: "12a" stops at the a and is refused. The nine digits the
    // editor allows reach 999999999, well inside a 32-bit integer.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    value.SetInt(field, number);
  }
  return WriteValue(row, value);
}

bool CPropertyList::CommitDate(CPropertyListItem& row) {
  SYSTEMTIME date{};
  // A box left clear writes nothing; neither does a date left as it was.
  if (dateEditor_->GetTime(date) != ui::GDT_VALID) return false;
  if (editStartHasDate_ && SameMoment(date, editStartDate_)) return false;
  FILETIME time{};
  // Converted before the row is changed, so a date that has no file time leaves the row as it was.
  if (!platform::SystemTimeToFileTime(&date, &time)) return false;
  row.SetDate(date);
  MetadataValue value;
  value.SetDateTime(FieldOf(row), time.dwLowDateTime, time.dwHighDateTime);
  return WriteValue(row, value);
}

// Writes one field to the item and tells the host on success. Without a host or an item nothing is
// written and no message appears.
bool CPropertyList::WriteValue(const CPropertyListItem& row, const MetadataValue& value) {
  if (!host_ || !item_) return false;
  // The write would otherwise come back as a change of the folder.
  host_->StopFolderWatch();
  const bool written = item_->SetFieldValue(row.fieldGroup, row.fieldId, value, 0);
  if (written)
    host_->ItemsChanged(CDirRefTable{item_});
  else
    ui::MessageBox(this, kFailedString);
  // Reached after success and failure alike, so each stop of the watch has its start.
  host_->StartFolderWatch();
  return written;
}

// ---- tool tips

bool CPropertyList::ToolTipAt(const QPoint& point, std::string* text, QRect* rect) const {
  const CPropertyListItem* row = GetRow(RowFromPoint(point));
  if (!row) return false;
  const int offset = Offset();
  const QRect caption = row->captionRect.translated(0, -offset);
  const QRect value = row->valueRect.translated(0, -offset);
  std::string tip;
  QRect tool;
  if (caption.contains(point)) {
    tip = row->caption;
    tool = caption;
  } else if (value.contains(point)) {
    tip = row->GetValueText();
    tool = value;
  } else {
    return false;
  }
  const int width = QFontMetrics(FontOf(*row)).horizontalAdvance(QString::fromStdString(tip));
  // A tip appears only for text that does not fit: in a caption 80 wide, text of 75 pixels gets
  // none and text of 76 does.
  if (width <= tool.width() - kCaptionIndent) return false;
  // Either output may be null for a caller that only wants to know whether there is a tip.
  if (text) *text = tip;
  if (rect) *rect = tool;
  return true;
}

bool CPropertyList::event(QEvent* event) {
  // Claims the grid's keys before a shortcut of the window can take them; they then arrive in
  // keyPressEvent.
  if (event->type() == QEvent::ShortcutOverride && IsGridKey(event)) {
    event->accept();
    return true;
  }
  return QAbstractScrollArea::event(event);
}

bool CPropertyList::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    std::string text;
    QRect rect;
    if (ToolTipAt(help->pos(), &text, &rect))
      QToolTip::showText(help->globalPos(), QString::fromStdString(text), viewport(), rect);
    else
      QToolTip::hideText();
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

// ---- painting

void CPropertyList::paintEvent(QPaintEvent*) {
  const QRect client = viewport()->rect();
  // Keeps at least 20 pixels right of the label column: in a view 100 wide, a label width of 90 is
  // cut to 80.
  if (client.width() - kMinimumValueRoom < labelWidth_)
    labelWidth_ = std::max(0, client.width() - kMinimumValueRoom);
  LayoutRows();
  QPainter painter(viewport());
  const QPalette& colours = palette();
  painter.fillRect(client, colours.color(QPalette::Base));
  // Painted before the rows, so header bars cover the divider and it shows only between captions
  // and values.
  painter.fillRect(QRect(labelWidth_, client.top(), kDividerWidth, client.height()),
                   colours.color(dragging_ ? QPalette::Highlight : QPalette::Button));
  const int offset = Offset();
  for (const auto& row : rows_) {
    // A hidden row still has old rectangles, so it must be skipped before the position tests;
    // otherwise one of them could end the loop too early.
    if (row->IsHidden()) continue;
    const QRect place = row->captionRect.united(row->valueRect).translated(0, -offset);
    if (place.bottom() < client.top()) continue;
    // Visible rows lie in order from top to bottom, so the first one below the view ends the
    // painting.
    if (place.top() > client.bottom()) break;
    row->Draw(painter, offset, normalFont_, boldFont_, colours);
  }
}

void CPropertyList::scrollContentsBy(int, int) {
  // The rows are painted from the scroll offset, so a scroll needs nothing but a full repaint.
  viewport()->update();
}

void CPropertyList::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The editor was placed for the old size, so the edit ends before the rows are laid out anew.
  EndEdit();
  if (viewport()->width() > 0 && viewport()->height() > 0) UpdateScrollRange();
  LayoutRows();
}

// ---- keys and mouse

void CPropertyList::keyPressEvent(QKeyEvent* event) {
  const int selected = selectedIndex_;
  const CPropertyListItem* row = GetRow(selected);
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      BeginEdit();
      break;
    case Qt::Key_End:
      SelectRow(LastVisible());
      break;
    case Qt::Key_Home:
      SelectRow(0);
      break;
    case Qt::Key_Left:
      // Left closes an open header and otherwise moves up a row; Right mirrors this by opening a
      // closed header or moving down.
      if (row && row->IsHeader() && !row->IsCollapsed())
        ToggleHeader(selected);
      else
        SelectRow(NearestVisible(selected - 1, -1));
      break;
    case Qt::Key_Up:
      SelectRow(NearestVisible(selected - 1, -1));
      break;
    case Qt::Key_Right:
      if (row && row->IsHeader() && row->IsCollapsed())
        ToggleHeader(selected);
      else
        SelectRow(NearestVisible(selected + 1, 1));
      break;
    case Qt::Key_Down:
      SelectRow(NearestVisible(selected + 1, 1));
      break;
    default:
      QAbstractScrollArea::keyPressEvent(event);
      // Returns past the accept below, so the base class decides about keys the grid does not use.
      return;
  }
  event->accept();
}

void CPropertyList::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Taking the focus ends an open edit.
  setFocus(Qt::MouseFocusReason);
  // Finishes the edit while the old row is still selected, since the commit goes to the selected
  // row.
  EndEdit();
  const QPoint point = event->position().toPoint();
  if (point.x() > labelWidth_ && point.x() < labelWidth_ + kDividerWidth) {
    dragging_ = true;
    drag_ = point;
    viewport()->setCursor(Qt::SizeHorCursor);
    viewport()->update();
    return;
  }
  const int index = RowFromPoint(point);
  const CPropertyListItem* row = GetRow(index);
  if (!row) return;
  const int hit = row->HitTest(point.x(), point.y(), Offset());
  if (hit == 1 || hit == 2) {
    // The first click selects a row and a further one opens its editor. BeginEdit itself turns
    // away headers and read-only rows.
    if (index == selectedIndex_ && row->selected)
      BeginEdit();
    else
      SelectRow(index);
  } else if (hit == 0) {
    ToggleHeader(index);
  }
}

// Qt delivers the second press of a quick pair here instead of to mousePressEvent, so a click on
// the box has to toggle here too. On a header's caption, a double click toggles the group.
void CPropertyList::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint point = event->position().toPoint();
  const int index = RowFromPoint(point);
  const CPropertyListItem* row = GetRow(index);
  if (!row || !row->IsHeader()) return;
  const int hit = row->HitTest(point.x(), point.y(), Offset());
  if (hit == 0 || hit == 1) {
    ToggleHeader(index);
    SelectRow(index);
  }
}

void CPropertyList::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (dragging_) {
    const QRect client = viewport()->rect();
    // In a view 200 wide the pointer counts from x 10 to 188. Beyond that drag_ stays as it was,
    // so the first move back inside makes up for the whole distance.
    if (point.x() < client.left() + kDragLeftMargin ||
        point.x() > client.right() + 1 - kDragRightMargin)
      return;
    // Moves the divider by the pointer's travel, not to the pointer, so it does not jump to where
    // it was grabbed.
    labelWidth_ += point.x() - drag_.x();
    drag_ = point;
    LayoutRows();
    viewport()->repaint();
    return;
  }
  if (point.x() > labelWidth_ && point.x() < labelWidth_ + kDividerWidth) {
    viewport()->setCursor(Qt::SizeHorCursor);
    return;
  }
  const CPropertyListItem* row = GetRow(RowFromPoint(point));
  if (row && row->HitTest(point.x(), point.y(), Offset()) <= 2)
    viewport()->setCursor(Qt::ArrowCursor);
}

void CPropertyList::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragging_) return;
  viewport()->setCursor(Qt::ArrowCursor);
  dragging_ = false;
  drag_ = {};
  // From now on Refresh keeps this width instead of measuring, and the destructor stores it.
  labelWidthKnown_ = true;
  viewport()->update();
}

void CPropertyList::wheelEvent(QWheelEvent* event) {
  // Only the direction counts: each wheel event moves two lines however large its delta, and the
  // scroll bar keeps the result inside its range.
  const int delta = event->angleDelta().y();
  if (delta > 0)
    SetScrollPosition(GetScrollPosition() - kWheelRows);
  else if (delta < 0)
    SetScrollPosition(GetScrollPosition() + kWheelRows);
  event->accept();
}

}  // namespace picora
