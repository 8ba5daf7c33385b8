/*
 * Gives a Qt combo box the calls and parent notifications of a Win32 one, with images and owner
 * drawing on request. Changes made by code run under a QuietScope on quiet_, so the
 * currentIndexChanged handler stays silent for them. An opened list ends in CBN_SELENDOK or
 * CBN_SELENDCANCEL, decided through dropDownOpen_ by showPopup, hidePopup, the activated signal
 * and a zero timer. Owner drawing goes through DrawItem for both the list rows and the closed
 * face; when the owner does not draw, DrawDefault does.
 */
#include "ui/controls/combo_box.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTimer>

#include "ui/controls/item_texts.h"
#include "ui/controls/quiet_scope.h"
#include "ui/draw.h"
#include "ui/views/image_list.h"
#include "ui/window.h"

namespace ui {
namespace {

// Kept apart from Qt::UserRole, where SetItemData stores the caller's value, so an item can carry
// both.
constexpr int kImageRole = Qt::UserRole + 41;

// RECT ends one past the last pixel, while QRect::right() is the last pixel itself: left 10 and
// width 5 give right 15, not 14.
RECT ToRECT(const QRect& r) {
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}
}  // namespace

// Paints the rows of an owner-drawn list through the combo box's DrawItem.
class ComboItemDelegate : public QStyledItemDelegate {
 public:
  explicit ComboItemDelegate(ComboBox* combo) : QStyledItemDelegate(combo), combo_(combo) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    UINT state = 0;
    if (option.state & QStyle::State_Selected) state |= ODS_SELECTED;
    if (option.state & QStyle::State_HasFocus) state |= ODS_FOCUS;
    if (!(option.state & QStyle::State_Enabled)) state |= ODS_DISABLED;
    DRAWITEMSTRUCT item;
    combo_->FillDrawItem(item, index.row(), state);
    item.hDC = painter;
    item.rcItem = ToRECT(option.rect);
    painter->save();
    combo_->DrawItem(item);
    painter->restore();
    // DrawItem sets drawn only when a window answered WM_DRAWITEM; otherwise the row gets the
    // default look.
    if (!item.drawn) combo_->DrawDefault(*painter, option.rect, index.row(), state & ODS_SELECTED);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(combo_->ItemHeight());
    return s;
  }

 private:
  ComboBox* combo_;
};

ComboBox::ComboBox(Kind kind, bool sorted, QWidget* parent) : QComboBox(parent), sorted_(sorted) {
  setEditable(kind == Kind::DropDown);
  // Enter in the edit part would otherwise add the typed text to the list.
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(20);
  connect(this, &QComboBox::currentIndexChanged, this, [this] {
    if (!quiet_) NotifyParent(this, CBN_SELCHANGE);
  });
  // The list reports a choice just after it has closed itself.
  connect(this, &QComboBox::activated, this, [this] {
    // Qt also sends activated for a choice made with the list closed, by key or wheel; only an
    // opened list ends with CBN_SELENDOK.
    if (!dropDownOpen_) return;
    dropDownOpen_ = false;
    NotifyParent(this, CBN_SELENDOK);
  });
  if (QLineEdit* edit = lineEdit()) {
    edit->setCompleter(nullptr);
    // textEdited comes only from the user's editing, not from setEditText, so text set by code is
    // not reported.
    connect(edit, &QLineEdit::textEdited, this, [this] {
      NotifyParent(this, CBN_EDITUPDATE);
      NotifyParent(this, CBN_EDITCHANGE);
    });
  }
}

int ComboBox::AddString(const std::string& text) {
  // Qt makes the first item put into an empty box current, which must not reach the parent as
  // CBN_SELCHANGE.
  QuietScope q(quiet_);
  const QString s = QString::fromStdString(text);
  const int at =
      sorted_ ? SortedPosition(count(), s, [this](int i) { return itemText(i); }) : count();
  // Inserting must not change the edit part's text.
  const QString keep = isEditable() ? currentText() : QString();
  insertItem(at, s);
  if (isEditable() && currentText() != keep) setEditText(keep);
  return at;
}

// An index outside 0 to count() appends. The position asked for is used even in a sorted box.
int ComboBox::InsertString(int index, const std::string& text) {
  QuietScope q(quiet_);
  if (index < 0 || index > count()) index = count();
  const QString keep = isEditable() ? currentText() : QString();
  insertItem(index, QString::fromStdString(text));
  if (isEditable() && currentText() != keep) setEditText(keep);
  return index;
}

int ComboBox::DeleteString(int index) {
  if (index < 0 || index >= count()) return CB_ERR;
  QuietScope q(quiet_);
  removeItem(index);
  return count();
}

void ComboBox::ResetContent() {
  QuietScope q(quiet_);
  clear();
}

int ComboBox::SetCurSel(int index) {
  QuietScope q(quiet_);
  if (index < 0 || index >= count()) {
    setCurrentIndex(-1);
    return index == -1 ? -1 : CB_ERR;
  }
  setCurrentIndex(index);
  return index;
}

std::string ComboBox::GetLBText(int index) const {
  return index >= 0 && index < count() ? itemText(index).toStdString() : std::string();
}

int ComboBox::Find(int start, const std::string& text, bool exact) const {
  const int i = FindItemText(count(), start, QString::fromStdString(text), exact,
                             [this](int at) { return itemText(at); });
  return i < 0 ? CB_ERR : i;
}

int ComboBox::FindStringExact(int start, const std::string& text) const {
  return count() ? Find(start < 0 ? -1 : start, text, true) : CB_ERR;
}
int ComboBox::FindString(int start, const std::string& prefix) const {
  return count() ? Find(start < 0 ? -1 : start, prefix, false) : CB_ERR;
}

// Without a match the selection stays as it was.
int ComboBox::SelectString(int start, const std::string& prefix) {
  const int i = FindString(start, prefix);
  if (i != CB_ERR) SetCurSel(i);
  return i;
}

void ComboBox::SetItemData(int index, std::uintptr_t data) {
  if (index >= 0 && index < count()) setItemData(index, QVariant::fromValue<qulonglong>(data));
}

std::uintptr_t ComboBox::GetItemData(int index) const {
  return index >= 0 && index < count() ? std::uintptr_t(itemData(index).toULongLong()) : 0;
}

// In a box without an edit part the text must be that of an item; any other text clears the
// selection.
void ComboBox::SetWindowText(const std::string& text) {
  QuietScope q(quiet_);
  if (isEditable())
    setEditText(QString::fromStdString(text));
  else
    setCurrentIndex(findText(QString::fromStdString(text)));
}

std::string ComboBox::GetWindowText() const {
  return currentText().toStdString();
}

void ComboBox::LimitText(int chars) {
  // Zero or less restores 32767, the usual limit of a QLineEdit.
  if (QLineEdit* edit = lineEdit()) edit->setMaxLength(chars > 0 ? chars : 32767);
}

// A negative start only drops the selection; a negative or too large end means the end of the
// text. With "hello", (0, -1) selects all five characters and (2, 2) just puts the caret after
// "he".
void ComboBox::SetEditSel(int start, int end) {
  QLineEdit* edit = lineEdit();
  if (!edit) return;
  const int n = int(edit->text().size());
  if (start < 0) {
    edit->deselect();
    return;
  }
  if (end < 0 || end > n) end = n;
  edit->setSelection(start, end - start);
  if (start == end) edit->setCursorPosition(start);
}

void ComboBox::AddToHistory(const std::string& text, int maxItems) {
  if (text.empty()) return;
  QuietScope q(quiet_);
  // Takes out every earlier copy first, so the text moves to the top and is not listed twice:
  // adding "c" to a, b, c gives c, a, b.
  for (int i = FindStringExact(-1, text); i != CB_ERR; i = FindStringExact(-1, text)) removeItem(i);
  const QString keep = isEditable() ? currentText() : QString();
  insertItem(0, QString::fromStdString(text));
  while (maxItems > 0 && count() > maxItems) removeItem(count() - 1);
  // An edit part that holds text keeps it; an empty one shows the new entry.
  if (isEditable()) setEditText(keep.isEmpty() ? QString::fromStdString(text) : keep);
}

// The list is not owned and must live until it is replaced, since later SetItemImage calls read
// it. Image numbers stay with the items, so setting a new list rebuilds every icon, and null
// clears them.
void ComboBox::SetImageList(ImageList* images) {
  images_ = images;
  if (images_) setIconSize(images_->GetImageSize());
  for (int i = 0; i < count(); ++i) SetItemImage(i, GetItemImage(i));
}

int ComboBox::InsertItem(int index, const std::string& text, int image) {
  const int at = InsertString(index, text);
  SetItemImage(at, image);
  return at;
}

bool ComboBox::SetItemImage(int index, int image) {
  if (index < 0 || index >= count()) return false;
  QuietScope q(quiet_);
  // The number is stored even with no image list, so images may be set before or after the list.
  QComboBox::setItemData(index, image, kImageRole);
  QComboBox::setItemIcon(index, images_ && image >= 0 ? QIcon(images_->Get(image)) : QIcon());
  return true;
}

int ComboBox::GetItemImage(int index) const {
  if (index < 0 || index >= count()) return -1;
  const QVariant v = itemData(index, kImageRole);
  return v.isValid() ? v.toInt() : -1;
}

void ComboBox::SetOwnerDraw(bool on, int itemHeight) {
  ownerDraw_ = on;
  itemHeight_ = itemHeight;
  if (on)
    view()->setItemDelegate(new ComboItemDelegate(this));
  else
    view()->setItemDelegate(new QStyledItemDelegate(this));
  update();
}

// Proposes the font height plus 2 and lets the owner change it through WM_MEASUREITEM. The answer,
// at least 1, is kept, so the owner is asked once until SetOwnerDraw resets the height.
int ComboBox::ItemHeight() {
  if (itemHeight_ <= 0) {
    MEASUREITEMSTRUCT m;
    m.CtlType = ODT_COMBOBOX;
    m.CtlID = ControlId(this);
    m.itemHeight = UINT(fontMetrics().height() + 2);
    MeasureItem(m);
    itemHeight_ = int(std::max(m.itemHeight, 1u));
  }
  return itemHeight_;
}

// Leaves hDC and rcItem to the caller. An index without an item gives itemID -1 and itemData 0.
void ComboBox::FillDrawItem(DRAWITEMSTRUCT& item, int index, UINT state) const {
  item.CtlType = ODT_COMBOBOX;
  item.CtlID = ControlId(this);
  item.itemID = index >= 0 && index < count() ? index : -1;
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState = state | (isEnabled() ? 0 : ODS_DISABLED);
  item.hwndItem = const_cast<ComboBox*>(this);
  item.itemData = GetItemData(index);
}

// Asks the nearest ancestor that is a Window and stops there, whether or not it draws. The pointer
// in LPARAM is good only during the call.
void ComboBox::DrawItem(DRAWITEMSTRUCT& item) {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (Window* window = Window::FromWidget(w)) {
      if (window->SendMessage(WM_DRAWITEM, WPARAM(item.CtlID), LPARAM(&item))) item.drawn = true;
      return;
    }
  }
}

void ComboBox::MeasureItem(MEASUREITEMSTRUCT& item) {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (Window* window = Window::FromWidget(w)) {
      window->SendMessage(WM_MEASUREITEM, WPARAM(item.CtlID), LPARAM(&item));
      return;
    }
  }
}

void ComboBox::DrawDefault(QPainter& painter, const QRect& rect, int index, bool selected) const {
  const QPalette& pal = palette();
  if (selected) painter.fillRect(rect, pal.highlight());
  QRect text = rect.adjusted(2, 0, -2, 0);
  if (index >= 0 && index < count()) {
    const QIcon icon = itemIcon(index);
    if (!icon.isNull()) {
      // Centres the icon: 16 pixels high in a row of 20, it starts 2 below the top.
      const QSize is = iconSize();
      icon.paint(&painter, QRect(text.left(), rect.top() + (rect.height() - is.height()) / 2,
                                 is.width(), is.height()));
      text.setLeft(text.left() + is.width() + 4);
    }
    painter.setPen(selected ? pal.highlightedText().color() : pal.text().color());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, itemText(index));
  }
}

void ComboBox::paintEvent(QPaintEvent* e) {
  // An editable box shows its line edit as the face, so only its list rows are owner-drawn.
  if (!ownerDraw_ || isEditable()) {
    QComboBox::paintEvent(e);
    return;
  }
  // The frame and arrow the usual way; the face is the selected item, drawn by its owner.
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  option.currentText.clear();
  option.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect face =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  DRAWITEMSTRUCT item;
  // ODS_COMBOBOXEDIT tells the owner that this is the closed face, not a list row. With nothing
  // selected it is still asked, with itemID -1.
  FillDrawItem(item, currentIndex(),
               ODS_COMBOBOXEDIT | (hasFocus() ? ODS_SELECTED | ODS_FOCUS : 0));
  item.hDC = &painter;
  item.rcItem = ToRECT(face);
  painter.save();
  DrawItem(item);
  painter.restore();
  if (!item.drawn) DrawDefault(painter, face, currentIndex(), hasFocus());
}

void ComboBox::showPopup() {
  // Sent before the list opens, so the parent can still fill it.
  NotifyParent(this, CBN_DROPDOWN);
  dropDownOpen_ = true;
  QComboBox::showPopup();
}

void ComboBox::hidePopup() {
  QComboBox::hidePopup();
  NotifyParent(this, CBN_CLOSEUP);
  // A click or Enter on an item closes the list first and reports the item after: the
  // end without a choice is known only once that has had its turn.
  if (dropDownOpen_) QTimer::singleShot(0, this, [this] { EndDropDownWithoutChoice(); });
}

// Does nothing when activated has already reported the choice, or when an earlier timer has
// reported the cancel.
void ComboBox::EndDropDownWithoutChoice() {
  if (!dropDownOpen_) return;
  dropDownOpen_ = false;
  NotifyParent(this, CBN_SELENDCANCEL);
}

void ComboBox::focusInEvent(QFocusEvent* e) {
  QComboBox::focusInEvent(e);
  NotifyParent(this, CBN_SETFOCUS);
}

void ComboBox::focusOutEvent(QFocusEvent* e) {
  QComboBox::focusOutEvent(e);
  NotifyParent(this, CBN_KILLFOCUS);
}

}  // namespace ui
