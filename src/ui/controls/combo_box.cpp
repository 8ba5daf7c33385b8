#include "ui/controls/combo_box.h"

#include <QLineEdit>

#include "ui/window.h"

namespace ui {
namespace {
struct Quiet {
  explicit Quiet(int& n) : n_(n) { ++n_; }
  ~Quiet() { --n_; }
  int& n_;
};
}  // namespace

ComboBox::ComboBox(Kind kind, bool sorted, QWidget* parent) : QComboBox(parent), sorted_(sorted) {
  setEditable(kind == Kind::DropDown);
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(20);
  connect(this, &QComboBox::currentIndexChanged, this, [this] {
    if (!quiet_) NotifyParent(this, CBN_SELCHANGE);
  });
  if (QLineEdit* edit = lineEdit()) {
    edit->setCompleter(nullptr);
    connect(edit, &QLineEdit::textEdited, this, [this] {
      NotifyParent(this, CBN_EDITUPDATE);
      NotifyParent(this, CBN_EDITCHANGE);
    });
  }
}

int ComboBox::AddString(const std::string& text) {
  Quiet q(quiet_);
  const QString s = QString::fromStdString(text);
  int at = count();
  if (sorted_) {
    at = 0;
    while (at < count() && QString::compare(itemText(at), s, Qt::CaseInsensitive) <= 0) ++at;
  }
  // Inserting must not change the edit part's text.
  const QString keep = isEditable() ? currentText() : QString();
  insertItem(at, s);
  if (isEditable() && currentText() != keep) setEditText(keep);
  return at;
}

int ComboBox::InsertString(int index, const std::string& text) {
  Quiet q(quiet_);
  if (index < 0 || index > count()) index = count();
  const QString keep = isEditable() ? currentText() : QString();
  insertItem(index, QString::fromStdString(text));
  if (isEditable() && currentText() != keep) setEditText(keep);
  return index;
}

int ComboBox::DeleteString(int index) {
  if (index < 0 || index >= count()) return CB_ERR;
  Quiet q(quiet_);
  removeItem(index);
  return count();
}

void ComboBox::ResetContent() {
  Quiet q(quiet_);
  clear();
}

int ComboBox::SetCurSel(int index) {
  Quiet q(quiet_);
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
  const QString s = QString::fromStdString(text);
  const int n = count();
  for (int k = 1; k <= n; ++k) {
    const int i = (start + k) % n;
    const QString item = itemText(i);
    if (exact ? QString::compare(item, s, Qt::CaseInsensitive) == 0
              : item.startsWith(s, Qt::CaseInsensitive))
      return i;
  }
  return CB_ERR;
}

int ComboBox::FindStringExact(int start, const std::string& text) const {
  return count() ? Find(start < 0 ? -1 : start, text, true) : CB_ERR;
}
int ComboBox::FindString(int start, const std::string& prefix) const {
  return count() ? Find(start < 0 ? -1 : start, prefix, false) : CB_ERR;
}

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

void ComboBox::SetWindowText(const std::string& text) {
  Quiet q(quiet_);
  if (isEditable())
    setEditText(QString::fromStdString(text));
  else
    setCurrentIndex(findText(QString::fromStdString(text)));
}

std::string ComboBox::GetWindowText() const {
  return currentText().toStdString();
}

void ComboBox::LimitText(int chars) {
  if (QLineEdit* edit = lineEdit()) edit->setMaxLength(chars > 0 ? chars : 32767);
}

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
  Quiet q(quiet_);
  for (int i = FindStringExact(-1, text); i != CB_ERR; i = FindStringExact(-1, text)) removeItem(i);
  const QString keep = isEditable() ? currentText() : QString();
  insertItem(0, QString::fromStdString(text));
  while (maxItems > 0 && count() > maxItems) removeItem(count() - 1);
  if (isEditable()) setEditText(keep.isEmpty() ? QString::fromStdString(text) : keep);
}

void ComboBox::showPopup() {
  NotifyParent(this, CBN_DROPDOWN);
  QComboBox::showPopup();
}

void ComboBox::hidePopup() {
  QComboBox::hidePopup();
  NotifyParent(this, CBN_CLOSEUP);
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
