/*
 * Draws each search criterion as one line of text whose parts act as links, and edits a part in
 * place or through a dialog when it is clicked. Compose works out texts and rectangles in list
 * coordinates; painting and hit testing both start with it, and ZoneRect shifts the result by the
 * scroll offset. A press sets the selection, and a release on the same row can open an editor. All
 * editors share edited_, the one item being edited, which is cleared when that item is deleted or
 * its editor closes. Code that changes a criterion also clears sentenceMade and repaints.
 */
#include "panes/search/search_advanced_list.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "frames/browser_dialogs.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "model/metadata_field.h"
#include "panes/search/search_rational_dlg.h"
#include "resources/strings.h"
#include "ui/draw.h"
#include "ui/icons.h"
#include "ui/messages.h"

namespace {

constexpr int kIconSize = 16;
constexpr int kLabelGap = 5;
constexpr int kColumnSlack = 31;
constexpr int kOperatorBoxSlack = 10;
constexpr int kValueBoxChars = 10;
constexpr COLORREF kInvalidColour = RGB(192, 0, 0);

// Tells whether the kind can have two bounds. ShowsSecondValue also asks whether the operator is
// between, which decides if the second one is drawn and can be clicked.
bool HasSecondValue(const CSearchProperty& c) {
  const int kind = c.GetKind();
  return kind == kCriterionInt || kind == kCriterionDouble || kind == kCriterionDate ||
         kind == kCriterionRatio;
}

bool ShowsSecondValue(const CSearchProperty& c) {
  return HasSecondValue(c) && c.GetOperator() == catalog::kPhraseBetween;
}

int CodePoints(const std::string& text) {
  int count = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: é is C3 A9, where
  // C3 counts and A9 does not, giving 1.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// What an operator box entry says: a yes/no criterion's operator is its value.
std::string OperatorEntry(const CSearchProperty& c, int op) {
  if (c.GetKind() == kCriterionBool)
    return resources::LoadString(op == catalog::kPhraseIs ? kTrueString : kFalseString);
  return c.GetOperatorText(op);
}

}  // namespace

CSearchAdvancedListView::CSearchAdvancedListView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameShape(QFrame::StyledPanel);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, moves arrive only while a button is down, and the hand cursor could not
  // follow the pointer.
  viewport()->setMouseTracking(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  linkFont_ = font();
  linkFont_.setUnderline(true);

  // The editors are children of the viewport, so they are placed in viewport coordinates, which is
  // what ZoneRect returns.
  operatorBox_ = new QComboBox(viewport());
  operatorBox_->setObjectName("operatorBox");
  operatorBox_->hide();
  operatorBox_->installEventFilter(this);
  QObject::connect(operatorBox_, &QComboBox::activated, this, [this](int) { CommitOperator(); });
  for (QLineEdit** box : {&firstBox_, &secondBox_}) {
    *box = new QLineEdit(viewport());
    (*box)->setFrame(true);
    (*box)->hide();
    (*box)->installEventFilter(this);
  }
  firstBox_->setObjectName("firstValueBox");
  secondBox_->setObjectName("secondValueBox");
}

CSearchAdvancedListView::~CSearchAdvancedListView() {
  // The editors go with the viewport; nothing may commit into items being deleted.
  edited_ = nullptr;
  for (QObject* box : {static_cast<QObject*>(operatorBox_), static_cast<QObject*>(firstBox_),
                       static_cast<QObject*>(secondBox_)})
    box->removeEventFilter(this);
}

// ---------------------------------------------------------------- items and selection

bool CSearchAdvancedListView::InsertCriterion(std::unique_ptr<SearchCriterionItem> item) {
  // An item without a criterion is refused, which lets the layout, drawing and editing code use
  // item.criterion without a test.
  if (!item || !item->criterion) return false;
  item->iconRect = item->labelRect = item->operatorRect = QRect();
  item->firstRect = item->conjunctionRect = item->secondRect = QRect();
  item->sentenceMade = false;
  item->selected = false;
  // The vector holds pointers, so an item keeps its address when the vector grows or other rows
  // are erased. edited_ and the dialog's map rely on that.
  items_.push_back(std::move(item));
  UpdateScrollBars();
  viewport()->update();
  return true;
}

SearchCriterionItem* CSearchAdvancedListView::GetItem(int index) const {
  return index >= 0 && index < GetItemCount() ? items_[std::size_t(index)].get() : nullptr;
}

// Gives -1 for an item that is not in the list; ZoneRect then returns an empty rectangle and
// DeleteItem does nothing.
int CSearchAdvancedListView::FindItem(const SearchCriterionItem* item) const {
  for (int i = 0; i < GetItemCount(); ++i)
    if (items_[std::size_t(i)].get() == item) return i;
  return -1;
}

void CSearchAdvancedListView::DeleteItem(int index) {
  SearchCriterionItem* item = GetItem(index);
  if (!item) return;
  // edited_ is cleared before the boxes are hidden, as hiding can cause a loss of focus that runs
  // a commit.
  if (edited_ == item) {
    // Its editor closes without storing anything.
    edited_ = nullptr;
    operatorBox_->hide();
    firstBox_->hide();
    secondBox_->hide();
  }
  // Read now, because the erase below frees the item. The listener is told last, when the rows and
  // scroll bars already agree.
  const bool wasSelected = item->selected;
  items_.erase(items_.begin() + index);
  // The anchor is a row index from which Shift ranges are built, so one past the new end is
  // dropped.
  if (anchor_ >= GetItemCount()) anchor_ = -1;
  UpdateScrollBars();
  viewport()->update();
  if (wasSelected) NotifySelection();
}

// Rows go one at a time through DeleteItem, so an open editor is closed and the loss of a selected
// row is reported. Starting at the end avoids moving the other rows.
void CSearchAdvancedListView::DeleteAllItems() {
  while (!items_.empty()) DeleteItem(GetItemCount() - 1);
}

bool CSearchAdvancedListView::IsSelected(int index) const {
  const SearchCriterionItem* item = GetItem(index);
  return item && item->selected;
}

void CSearchAdvancedListView::SetSelected(int index, bool selected) {
  SearchCriterionItem* item = GetItem(index);
  if (!item || item->selected == selected) return;
  item->selected = selected;
  viewport()->update();
  NotifySelection();
}

int CSearchAdvancedListView::GetSelectedCount() const {
  return int(
      std::count_if(items_.begin(), items_.end(), [](const auto& i) { return i->selected; }));
}

int CSearchAdvancedListView::GetNextSelected(int after) const {
  // An argument of -1 starts at row 0, and a row number continues with the row below it.
  for (int i = std::max(0, after + 1); i < GetItemCount(); ++i)
    if (items_[std::size_t(i)]->selected) return i;
  return -1;
}

void CSearchAdvancedListView::NotifySelection() {
  if (selectionChanged_) selectionChanged_();
}

// ---------------------------------------------------------------- texts and layout

std::string CSearchAdvancedListView::GetLabel(const SearchCriterionItem& item) {
  const MetadataField* field = item.criterion ? item.criterion->GetField() : nullptr;
  if (!field) return {};
  std::string label = field->GetName();
  if (field->code == kSizeField) label += " " + resources::LoadString(kBytesString);
  if (field->code == kDurationField) label += " " + resources::LoadString(kMinutesString);
  return label;
}

// The upper flag picks the bound for numbers, dates and ratios; the other kinds have one value and
// ignore it. For an empty result ComposeItem shows the placeholder.
std::string CSearchAdvancedListView::ValueText(const CSearchProperty& c, bool upper) const {
  switch (c.GetKind()) {
    case kCriterionInt: {
      const auto& v = static_cast<const CIntSearchProperty&>(c);
      return std::to_string(upper ? v.GetUpper() : v.GetLower());
    }
    case kCriterionDouble: {
      const auto& v = static_cast<const CDoubleSearchProperty&>(c);
      return CDoubleSearchProperty::FormatValue(upper ? v.GetUpper() : v.GetLower());
    }
    case kCriterionBool:
      return resources::LoadString(c.GetOperator() == catalog::kPhraseIs ? kTrueString
                                                                         : kFalseString);
    case kCriterionDate: {
      const auto& v = static_cast<const CDateSearchProperty&>(c);
      return CDateSearchProperty::FormatValue(upper ? v.upper : v.lower);
    }
    case kCriterionText:
    case kCriterionLongText:
      return static_cast<const CStringSearchProperty&>(c).text;
    case kCriterionList:
    case kCriterionMultiList: {
      const auto& v = static_cast<const CListSearchProperty&>(c);
      const std::string separator = resources::LoadString(kSeparatorString) + " ";
      std::string text;
      DataManager* hub = c.GetHub();
      CDatabaseSession* session = hub ? hub->GetDatabase() : nullptr;
      const MetadataField* field = c.GetField();
      for (std::size_t i = 0; i < v.ids.size(); ++i) {
        catalog::CDBLookupListItemRec rec;
        std::string entry;
        // An id is named by the field's own list first, then by the database. Failing both it
        // appears as its number, so if 4 has a name and 9 has none, the text is that name, the
        // separator and 9.
        if (field && field->FindLookupItemById(v.ids[i], rec))
          entry = rec.value;
        else if (session && session->GetLookupListItem(v.ids[i], rec))
          entry = rec.value;
        else
          entry = std::to_string(v.ids[i]);
        text += entry;
        if (i + 1 < v.ids.size()) text += separator;
      }
      return text;
    }
    case kCriterionRatio: {
      const auto bound = static_cast<const CRationalSearchProperty&>(c).GetBound(upper);
      // A zero denominator means that the bound has no value. With 1 and 250 the text is 1/250.
      if (bound.denominator == 0) return {};
      return std::to_string(bound.numerator) + "/" + std::to_string(bound.denominator);
    }
    default:
      return {};
  }
}

int CSearchAdvancedListView::GetRowHeight() const {
  // The icon sets the least height, 18: a font 12 pixels high gives max(18, 16) = 18, one of 20
  // pixels gives max(18, 24) = 24.
  return std::max(kIconSize + 2, fontMetrics().height() + 4);
}

QPoint CSearchAdvancedListView::Offset() const {
  return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void CSearchAdvancedListView::ComposeItem(SearchCriterionItem& item, int row) {
  const CSearchProperty& c = *item.criterion;
  const QFontMetrics normal(font()), link(linkFont_);
  const int h = GetRowHeight();
  // Rectangles count from the top of the list and not of the visible part: with rows of 24 pixels,
  // row 3 starts at 72 however far the view is scrolled.
  const int top = row * h;
  item.iconRect = QRect(2, top + (h - kIconSize) / 2, kIconSize, kIconSize);
  const std::string label = GetLabel(item);
  const int labelWidth = normal.horizontalAdvance(Q(label));
  // Measured once, from the first label composed, and kept from then on as the gap between parts
  // and the unit for the value boxes. A label of 60 pixels and 8 characters gives 7.
  if (charWidth_ == 0)
    charWidth_ = std::max(
        1, label.empty() ? normal.averageCharWidth() : labelWidth / std::max(1, CodePoints(label)));
  // right() is the last pixel inside a QRect, so + 1 gives the next free one. The icon covers 2 to
  // 17, so the label starts at 17 + 1 + 5 = 23.
  item.labelRect = QRect(item.iconRect.right() + 1 + kLabelGap, top, labelWidth, h);
  item.operatorText = c.GetOperatorText();
  // The trailing space is measured with the operator and serves as the gap before the value, which
  // follows without adding charWidth_.
  item.operatorRect = QRect(item.labelRect.right() + 1 + charWidth_, top,
                            link.horizontalAdvance(Q(item.operatorText + " ")), h);
  const std::string placeholder = resources::LoadString(kPlaceholderString);
  // A criterion up to a date shows its upper bound as its one value.
  const bool upperFirst =
      c.GetKind() == kCriterionDate && c.GetOperator() == catalog::kPhraseLessEqual;
  item.firstText = ValueText(c, upperFirst);
  if (item.firstText.empty()) item.firstText = placeholder;
  item.firstRect =
      QRect(item.operatorRect.right() + 1, top, link.horizontalAdvance(Q(item.firstText)), h);
  item.conjunctionRect = item.secondRect = QRect();
  item.secondText.clear();
  const std::string conjunction = resources::LoadString(kConjunctionString);
  // Laid out for each kind with two bounds, even while the operator hides the second. ZoneRect and
  // paintEvent ask ShowsSecondValue before they use the rectangle.
  if (HasSecondValue(c)) {
    item.secondText = ValueText(c, true);
    if (item.secondText.empty()) item.secondText = placeholder;
    item.conjunctionRect = QRect(item.firstRect.right() + 1 + charWidth_, top,
                                 normal.horizontalAdvance(Q(conjunction)), h);
    item.secondRect = QRect(item.conjunctionRect.right() + 1 + charWidth_, top,
                            link.horizontalAdvance(Q(item.secondText)), h);
  }
  // Texts and rectangles are renewed on each call, the sentence and the column width only after a
  // change has cleared the flag.
  if (!item.sentenceMade) {
    std::string sentence = label + " " + item.operatorText + " " + item.firstText;
    if (ShowsSecondValue(c)) sentence += " " + conjunction + " " + item.secondText;
    if (!c.CanSearch()) sentence += " " + resources::LoadString(kNotSearchedString);
    item.sentence = sentence;
    const int needed = normal.horizontalAdvance(Q(sentence)) + kColumnSlack;
    // The column only ever widens.
    if (columnWidth_ < needed) columnWidth_ = needed;
    item.sentenceMade = true;
  }
}

void CSearchAdvancedListView::Compose() {
  const int before = columnWidth_;
  for (int i = 0; i < GetItemCount(); ++i) ComposeItem(*items_[std::size_t(i)], i);
  if (columnWidth_ != before) UpdateScrollBars();
}

QRect CSearchAdvancedListView::ZoneRect(int index, Zone zone) const {
  const SearchCriterionItem* item = GetItem(index);
  if (!item) return {};
  const CSearchProperty& c = *item->criterion;
  QRect r;
  switch (zone) {
    case kOperatorZone:
      // With fewer than two operators there is nothing to choose, so the zone stays empty and
      // cannot be clicked.
      if (c.GetOperators().size() >= 2) r = item->operatorRect;
      break;
    case kFirstZone:
      r = item->firstRect;
      break;
    case kSecondZone:
      if (ShowsSecondValue(c)) r = item->secondRect;
      break;
    default:
      break;
  }
  // The result moves from list to viewport coordinates. An empty rectangle contains no point, so a
  // hidden zone is not hit.
  return r.isEmpty() ? QRect() : r.translated(-Offset());
}

CSearchAdvancedListView::Zone CSearchAdvancedListView::LinkZoneAt(const QPoint& point,
                                                                  int* index) const {
  const int row = (point.y() + Offset().y()) / GetRowHeight();
  if (index) *index = -1;
  // The test of y is needed because integer division rounds toward zero: -5 / 24 is 0, which would
  // name the first row.
  if (point.y() < 0 || row >= GetItemCount()) return kNoZone;
  // The hit test needs current rectangles, and Compose renews this cached layout, hence the cast
  // in a const method.
  const_cast<CSearchAdvancedListView*>(this)->Compose();
  for (const Zone zone : {kOperatorZone, kFirstZone, kSecondZone})
    if (ZoneRect(row, zone).contains(point)) {
      if (index) *index = row;
      return zone;
    }
  return kNoZone;
}

void CSearchAdvancedListView::EnsureVisible(int index) {
  if (!GetItem(index)) return;
  const int h = GetRowHeight();
  // The view scrolls no further than needed: with rows of 24 pixels and a view of 60 at position
  // 0, row 4 ends at 120, so the bar goes to 96 + 24 - 60 = 60.
  const int top = index * h;
  QScrollBar* bar = verticalScrollBar();
  if (top < bar->value())
    bar->setValue(top);
  else if (top + h > bar->value() + viewport()->height())
    bar->setValue(top + h - viewport()->height());
}

void CSearchAdvancedListView::UpdateScrollBars() {
  const int h = GetRowHeight();
  verticalScrollBar()->setSingleStep(h);
  verticalScrollBar()->setPageStep(std::max(h, viewport()->height()));
  verticalScrollBar()->setRange(0, std::max(0, GetItemCount() * h - viewport()->height()));
  horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
  horizontalScrollBar()->setRange(0, std::max(0, columnWidth_ - viewport()->width()));
}

void CSearchAdvancedListView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  UpdateScrollBars();
}

// ---------------------------------------------------------------- drawing

void CSearchAdvancedListView::paintEvent(QPaintEvent*) {
  Compose();
  QPainter painter(viewport());
  const QColor window = ui::ToQColor(ui::GetSysColor(ui::COLOR_WINDOW));
  const QColor text = ui::ToQColor(ui::GetSysColor(ui::COLOR_WINDOWTEXT));
  painter.fillRect(viewport()->rect(), window);
  // The background was filled in viewport coordinates. From here on the painter takes the list
  // coordinates that ComposeItem stored.
  painter.translate(-Offset());
  const QIcon icon = ui::LoadIcon(kIconId);
  const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
  const std::string conjunction = resources::LoadString(kConjunctionString);
  for (const auto& owned : items_) {
    const SearchCriterionItem& item = *owned;
    const CSearchProperty& c = *item.criterion;
    const QRect row(0, item.labelRect.top(), std::max(columnWidth_, viewport()->width()),
                    GetRowHeight());
    painter.fillRect(row, window);
    if (!icon.isNull()) icon.paint(&painter, item.iconRect);
    if (item.selected) {
      painter.fillRect(item.labelRect.adjusted(-2, 0, 2, 1),
                       ui::ToQColor(ui::GetSysColor(ui::COLOR_HIGHLIGHT)));
      painter.setPen(ui::ToQColor(ui::GetSysColor(ui::COLOR_HIGHLIGHTTEXT)));
    } else {
      painter.setPen(text);
    }
    painter.setFont(font());
    painter.drawText(item.labelRect, flags, Q(GetLabel(item)));
    painter.setPen(text);
    // The underline marks an operator that can be changed. ZoneRect makes the same test, and the
    // two have to agree for the underlined text to be what reacts to a click.
    painter.setFont(c.GetOperators().size() >= 2 ? linkFont_ : font());
    painter.drawText(item.operatorRect, flags, Q(item.operatorText));
    // A criterion that cannot be searched as it stands says so in its sentence.
    const bool invalid = !c.CanSearch();
    painter.setPen(invalid ? ui::ToQColor(kInvalidColour) : text);
    painter.setFont(linkFont_);
    painter.drawText(item.firstRect, flags, Q(item.firstText));
    // This follows the last value drawn, so the note lands after the second value when there is
    // one.
    int end = item.firstRect.right();
    if (ShowsSecondValue(c)) {
      painter.setPen(text);
      painter.setFont(font());
      painter.drawText(item.conjunctionRect, flags, Q(conjunction));
      painter.setPen(invalid ? ui::ToQColor(kInvalidColour) : text);
      painter.setFont(linkFont_);
      painter.drawText(item.secondRect, flags, Q(item.secondText));
      end = item.secondRect.right();
    }
    if (invalid) {
      painter.setFont(font());
      painter.setPen(ui::ToQColor(kInvalidColour));
      const QString note = Q(resources::LoadString(kNotSearchedString));
      painter.drawText(QRect(end + 1 + charWidth_, row.top(),
                             QFontMetrics(font()).horizontalAdvance(note) + 2, row.height()),
                       flags, note);
    }
  }
}

// ---------------------------------------------------------------- the mouse

void CSearchAdvancedListView::SetHandCursor(bool on) {
  if (on == tracking_) return;
  tracking_ = on;
  if (on)
    viewport()->setCursor(Qt::PointingHandCursor);
  else
    viewport()->unsetCursor();
}

void CSearchAdvancedListView::mouseMoveEvent(QMouseEvent* e) {
  SetHandCursor(LinkZoneAt(e->position().toPoint()) != kNoZone);
  QAbstractScrollArea::mouseMoveEvent(e);
}

void CSearchAdvancedListView::leaveEvent(QEvent* e) {
  SetHandCursor(false);
  QAbstractScrollArea::leaveEvent(e);
}

void CSearchAdvancedListView::mousePressEvent(QMouseEvent* e) {
  // Taking the focus makes an open editor lose it and commit before the press changes anything.
  // Opening another editor depends on this, since its item replaces the one in edited_.
  setFocus(Qt::MouseFocusReason);
  const QPoint at = e->position().toPoint();
  const int row = (at.y() + Offset().y()) / GetRowHeight();
  pressed_ = row < GetItemCount() ? row : -1;
  if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton) return;
  const bool toggle = e->modifiers() & Qt::ControlModifier;
  // Shift needs an anchor from an earlier press. With anchor 1 and a press on row 4, rows 1 to 4
  // become selected; Ctrl together with Shift also keeps the rows selected before.
  const bool range = (e->modifiers() & Qt::ShiftModifier) && anchor_ >= 0;
  bool changed = false;
  for (int i = 0; i < GetItemCount(); ++i) {
    SearchCriterionItem& item = *items_[std::size_t(i)];
    bool now = item.selected;
    if (pressed_ < 0)
      now = toggle ? now : false;
    else if (range)
      now =
          (i >= std::min(anchor_, pressed_) && i <= std::max(anchor_, pressed_)) || (toggle && now);
    else if (toggle)
      now = i == pressed_ ? !now : now;
    else
      now = i == pressed_;
    changed |= now != item.selected;
    item.selected = now;
  }
  // A Shift press leaves the anchor alone, so the next one spans again from the same row.
  if (pressed_ >= 0 && !range) anchor_ = pressed_;
  viewport()->update();
  if (changed) NotifySelection();
}

void CSearchAdvancedListView::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  const int row = (at.y() + Offset().y()) / GetRowHeight();
  // A click needs press and release on the same row without modifiers, so building a selection or
  // dragging to another row opens no editor.
  const bool click = e->button() == Qt::LeftButton && pressed_ >= 0 && row == pressed_ &&
                     !(e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier));
  // Cleared before ClickAt, which can run a modal dialog and return much later.
  pressed_ = -1;
  if (click) ClickAt(at);
}

void CSearchAdvancedListView::ClickAt(const QPoint& point) {
  int index = -1;
  const Zone zone = LinkZoneAt(point, &index);
  SearchCriterionItem* item = GetItem(index);
  if (!item) return;
  if (zone == kOperatorZone)
    OpenOperatorBox(*item);
  else if (zone == kFirstZone || zone == kSecondZone)
    OpenValueEditor(*item, zone == kSecondZone);
}

// ---------------------------------------------------------------- the editors

void CSearchAdvancedListView::OpenOperatorBox(SearchCriterionItem& item) {
  const CSearchProperty& c = *item.criterion;
  edited_ = &item;
  {
    // Signals are held back while the box is filled and given a current entry. The block ends
    // before the box is shown, so the user's choice gets through.
    const QSignalBlocker quiet(operatorBox_);
    operatorBox_->clear();
    int longest = 0;
    for (const int op : c.GetOperators()) {
      const QString label = Q(OperatorEntry(c, op));
      operatorBox_->addItem(label, op);
      longest = std::max(longest, operatorBox_->fontMetrics().horizontalAdvance(label));
      if (op == c.GetOperator()) operatorBox_->setCurrentIndex(operatorBox_->count() - 1);
    }
    const int count = operatorBox_->count();
    operatorBox_->setMaxVisibleItems(count < 6 ? count + 1 : 6);
    const QRect zone = ZoneRect(FindItem(&item), kOperatorZone);
    const int width =
        std::max(longest + kOperatorBoxSlack, operatorBox_->minimumSizeHint().width());
    // The box is cut at the right edge of the view: a zone at 180 with a width of 90 in a viewport
    // of 240 gives 60. One pixel is the least width.
    const int right = std::min(zone.left() + width, viewport()->width());
    operatorBox_->setGeometry(zone.left(), zone.top(), std::max(1, right - zone.left()),
                              std::max(zone.height(), operatorBox_->sizeHint().height()));
  }
  operatorBox_->show();
  operatorBox_->raise();
  operatorBox_->setFocus(Qt::OtherFocusReason);
}

void CSearchAdvancedListView::OpenValueBox(SearchCriterionItem& item, bool second) {
  const CSearchProperty& c = *item.criterion;
  QLineEdit* box = second ? secondBox_ : firstBox_;
  std::string text;
  // The cast below holds for the text kinds alone, and OpenValueEditor sends no others there. The
  // text is read from the criterion, so the placeholder drawn for an empty value does not end up
  // in the box.
  if (c.GetKind() == kCriterionInt || c.GetKind() == kCriterionDouble)
    text = ValueText(c, second);
  else
    text = static_cast<const CStringSearchProperty&>(c).text;
  edited_ = &item;
  box->setText(Q(text));
  box->selectAll();
  const QRect zone = ZoneRect(FindItem(&item), second ? kSecondZone : kFirstZone);
  // The box gets room for typing beyond the text shown: a zone of 30 pixels with charWidth_ 7
  // gives 30 + 10 * 7 = 100.
  box->setGeometry(zone.left(), zone.top() - 1, zone.width() + kValueBoxChars * charWidth_,
                   zone.height() + 2);
  box->show();
  box->raise();
  box->setFocus(Qt::OtherFocusReason);
}

void CSearchAdvancedListView::OpenValueEditor(SearchCriterionItem& item, bool second) {
  CSearchProperty& c = *item.criterion;
  BrowserDialogs* dialogs = BrowserDialogsSlot();
  switch (c.GetKind()) {
    case kCriterionInt:
    case kCriterionDouble:
      OpenValueBox(item, second);
      return;
    case kCriterionText:
    case kCriterionLongText:
      if (!second) OpenValueBox(item, false);
      return;
    case kCriterionDate: {
      auto& date = static_cast<CDateSearchProperty&>(c);
      int kind = c.GetOperator();
      SYSTEMTIME from = date.lower, to = date.upper;
      // While the dialog is open the item may be deleted, and DeleteItem then clears edited_. The
      // test after the dialog therefore has to come before the item or its criterion is touched.
      // The list and ratio cases follow the same pattern.
      edited_ = &item;
      const int result = dialogs ? dialogs->RunTimeRangeDialog(this, kind, from, to) : -1;
      if (edited_ != &item) return;
      edited_ = nullptr;
      if (result != ui::IDOK) return;
      date.lower = from;
      date.upper = to;
      c.SetOperator(kind);
      c.NormalizeRange();
      break;
    }
    case kCriterionList:
    case kCriterionMultiList: {
      auto& list = static_cast<CListSearchProperty&>(c);
      // The dialog works on a copy, so cancelling leaves the criterion's ids as they were.
      std::vector<std::int64_t> ids = list.ids;
      edited_ = &item;
      const int result =
          dialogs ? dialogs->RunLookupValuesDialog(this, c.GetHub(), list.GetLookupListId(), ids)
                  : -1;
      if (edited_ != &item) return;
      edited_ = nullptr;
      if (result != ui::IDOK) return;
      list.ids = ids;
      break;
    }
    case kCriterionRatio: {
      auto& ratio = static_cast<CRationalSearchProperty&>(c);
      const auto bound = ratio.GetBound(second);
      CSearchRationalDlg dialog(this, bound.numerator, bound.denominator, bound.numerator < 0);
      edited_ = &item;
      const int result = dialog.DoModal();
      if (edited_ != &item) return;
      edited_ = nullptr;
      if (result != ui::IDOK) return;
      const std::int32_t n = dialog.GetNumerator();
      // The dialog gives the sign apart from the numerator, so 3 with the negative mark is stored
      // as -3.
      ratio.SetBound(dialog.IsNegative() ? -n : n, dialog.GetDenominator(), second);
      break;
    }
    default:
      return;
  }
  // Reached after an accepted dialog. The line boxes return earlier, since CommitValue stores
  // their text when they close.
  item.sentenceMade = false;
  viewport()->update();
}

void CSearchAdvancedListView::CommitOperator() {
  // A choice, a loss of focus, Enter and CommitEditors can all commit the same edit. The first one
  // hides the box, and the later ones return here.
  if (!operatorBox_->isVisible()) return;
  operatorBox_->hide();
  SearchCriterionItem* item = edited_;
  edited_ = nullptr;
  if (item && operatorBox_->currentIndex() >= 0) {
    item->sentenceMade = false;
    item->criterion->SetOperator(operatorBox_->currentData().toInt());
    item->criterion->NormalizeRange();
  }
  setFocus(Qt::OtherFocusReason);
  viewport()->repaint();
}

void CSearchAdvancedListView::CommitValue(bool second) {
  QLineEdit* box = second ? secondBox_ : firstBox_;
  if (!box->isVisible()) return;
  box->hide();
  SearchCriterionItem* item = edited_;
  edited_ = nullptr;
  if (!item) return;
  item->sentenceMade = false;
  CSearchProperty& c = *item->criterion;
  const std::string text = box->text().toStdString();
  // Numbers are handed over as typed, for SetValue to read. A text criterion has one value, so the
  // second box stores nothing for it.
  if (c.GetKind() == kCriterionInt)
    static_cast<CIntSearchProperty&>(c).SetValue(text, second);
  else if (c.GetKind() == kCriterionDouble)
    static_cast<CDoubleSearchProperty&>(c).SetValue(text, second);
  else if (!second && (c.GetKind() == kCriterionText || c.GetKind() == kCriterionLongText))
    static_cast<CStringSearchProperty&>(c).text = text;
  viewport()->update();
}

void CSearchAdvancedListView::CancelValue(QLineEdit* box) {
  // Cleared before the box is hidden, so that a commit set off by the lost focus finds no item to
  // write to.
  edited_ = nullptr;
  box->hide();
  setFocus(Qt::OtherFocusReason);
}

// Boxes that are not visible are skipped, so this can be called whether or not an editor is open.
void CSearchAdvancedListView::CommitEditors() {
  CommitOperator();
  CommitValue(false);
  CommitValue(true);
}

bool CSearchAdvancedListView::eventFilter(QObject* watched, QEvent* event) {
  const bool isOperator = watched == operatorBox_;
  const bool isFirst = watched == firstBox_;
  const bool isSecond = watched == secondBox_;
  if (!isOperator && !isFirst && !isSecond) return QAbstractScrollArea::eventFilter(watched, event);
  if (event->type() == QEvent::FocusOut) {
    // The operator box's own drop-down takes the focus for a moment: that is no commit.
    if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
      if (isOperator)
        CommitOperator();
      else
        CommitValue(isSecond);
    }
    return false;
  }
  if (event->type() == QEvent::ShortcutOverride) {
    // Enter and Escape belong to the open editor, not to a window shortcut on the same key.
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
      // Accepting the event makes Qt deliver the key to the box as a normal key press, which is
      // handled below.
      event->accept();
      return true;
    }
    return false;
  }
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // The list takes the focus, which commits the editor (also where no focus change is
      // told, as in a window that is not active).
      setFocus(Qt::OtherFocusReason);
      // If the focus change has already committed, this second call finds the box hidden and does
      // nothing.
      if (isOperator)
        CommitOperator();
      else
        CommitValue(isSecond);
      // The key ends here, so Enter in an editor does not also reach the dialog and start a
      // search.
      return true;
    }
    if (key == Qt::Key_Escape) {
      if (isOperator) {
        edited_ = nullptr;
        operatorBox_->hide();
        setFocus(Qt::OtherFocusReason);
      } else {
        CancelValue(static_cast<QLineEdit*>(watched));
      }
      return true;
    }
  }
  return false;
}
