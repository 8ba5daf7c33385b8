/*
 * Runs a drop-down placed over one cell of a list. Picking an entry, Enter and Escape merely hand
 * the focus back to the list; the focus loss that follows is where the value is reported and the
 * control removed. Escape therefore sets cancelled_ before the focus moves.
 */
#include "ui/controls/combo_item.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>

#include "ui/views/list_ctrl.h"

namespace ui {

CComboItem::CComboItem(ListCtrl* list, int row, int column, const std::vector<std::string>& strings)
    : ComboBox(Kind::DropList, false, list ? list->viewport() : nullptr),
      list_(list),
      strings_(strings),
      column_(column),
      row_(row) {
  if (list_) setFont(list_->font());
  for (const std::string& s : strings_) AddString(s);
  // While the list is dropped, its view gets the key presses, so keyPressEvent alone would miss
  // Escape there.
  view()->installEventFilter(this);
  setFocus(Qt::OtherFocusReason);
}

bool CComboItem::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view() && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    cancelled_ = true;
    hidePopup();
    return true;
  }
  return ComboBox::eventFilter(watched, event);
}

void CComboItem::GiveFocusBack() {
  if (list_) list_->setFocus(Qt::OtherFocusReason);
}

void CComboItem::keyPressEvent(QKeyEvent* e) {
  // Enter and Escape end the pick here, before any dialog takes them as its own keys.
  if (e->key() == Qt::Key_Escape) {
    cancelled_ = true;
    GiveFocusBack();
    return;
  }
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    GiveFocusBack();
    return;
  }
  ComboBox::keyPressEvent(e);
}

void CComboItem::hidePopup() {
  ComboBox::hidePopup();
  GiveFocusBack();
}

void CComboItem::focusOutEvent(QFocusEvent* e) {
  ComboBox::focusOutEvent(e);
  // The drop-down's own list taking the focus is no leaving.
  if (e->reason() == Qt::PopupFocusReason || view()->isVisible() || closing_) return;
  // Set before Notify and hide(), since either can move the focus and bring control back here; the
  // value is reported once.
  closing_ = true;
  const int selection = GetCurSel();
  if (selection >= 0 && list_) {
    LVDISPINFO info;
    info.mask = LVIF_TEXT | LVIF_PARAM;
    info.iItem = row_;
    info.iSubItem = column_;
    info.hasText = !cancelled_;
    if (!cancelled_) info.text = GetWindowText();
    info.lParam = LPARAM(GetItemData(selection));
    list_->Notify(LVN_ENDLABELEDIT, info);
  }
  hide();
  // Deferred deletion, because Qt is still delivering an event to this object.
  deleteLater();
}

}  // namespace ui
