/*
 * Edits yes/no cells in a list: a click in column 2 or 3 puts a drop-down over the cell, and a
 * finished label edit stores the text in the cell and the flag in the row object. Item data must
 * be zero or an IYesNoRow pointer, because it is cast unchecked.
 */
#include "filelist/drop_list_ctrl.h"

#include <QScrollBar>

#include "resources/strings.h"
#include "ui/controls/combo_item.h"
#include "ui/messages.h"
#include "ui/window.h"

// The notification code tells the header's real type, so each cast is valid just under its own
// code.
LRESULT CDropListCtrl::Notify(int code, ui::NotifyHeader& header) {
  if (code == ui::NM_CLICK) {
    OnClick(static_cast<const ui::NMLISTVIEW&>(header));
    return 0;
  }
  if (code == ui::LVN_ENDLABELEDIT) {
    OnEndLabelEdit(static_cast<const ui::LVDISPINFO&>(header));
    return 0;
  }
  return ui::ListCtrl::Notify(code, header);
}

void CDropListCtrl::OnClick(const ui::NMLISTVIEW& click) {
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  int subItem = -1;
  const int item = HitTest(QPoint(click.ptAction.x, click.ptAction.y), nullptr, &subItem);
  if (item >= 0 && (subItem == 2 || subItem == 3)) ShowCellDropDown(item, subItem);
}

void CDropListCtrl::OnEndLabelEdit(const ui::LVDISPINFO& info) {
  if (info.iItem < 0 || !info.hasText) return;
  SetItemText(info.iItem, info.iSubItem, info.text);
  auto* row = reinterpret_cast<IYesNoRow*>(GetItemData(info.iItem));
  if (!row) return;
  const int yes = info.text == resources::LoadString(kYesString) ? 1 : 0;
  // The columns run against the flag names: column 3 holds the first flag, column 2 the second. A
  // text other than the Yes string stores 0.
  if (info.iSubItem == 3) row->SetFirstFlag(yes);
  if (info.iSubItem == 2) row->SetSecondFlag(yes);
}

ui::CComboItem* CDropListCtrl::ShowCellDropDown(int item, int subItem) {
  const std::string text = GetItemText(item, subItem);
  if (!EnsureVisible(item, true)) return nullptr;
  RECT rect = GetSubItemRect(item, subItem, ui::LVIR_BOUNDS);
  const QRect client = viewport()->rect();
  // A cell starting outside the view is scrolled to the left edge. The rectangle was read before
  // the scroll, so it shifts by the same dx: left 500 becomes 0.
  if (rect.left < client.left() || rect.left > client.right()) {
    const int dx = rect.left - client.left();
    Scroll(dx, 0);
    rect.left -= dx;
    rect.right -= dx;
  }
  const int rowHeight = rect.bottom - rect.top;
  // QRect's right() is the last pixel inside, hence the + 1 for an exclusive edge.
  rect.right = std::min<LONG>(rect.left + GetColumnWidth(subItem), client.right() + 1);
  // Room for the dropped list below the cell.
  rect.bottom = rect.top + 31 * rowHeight;

  auto* combo = new ui::CComboItem(
      this, item, subItem, {resources::LoadString(kYesString), resources::LoadString(kNoString)});
  ui::SetControlId(combo, kDropDownId);
  combo->setMaxVisibleItems(30);
  combo->setGeometry(QRect(int(rect.left), int(rect.top), int(rect.right - rect.left),
                           std::max(rowHeight, combo->sizeHint().height())));
  combo->SetCurSel(combo->FindStringExact(-1, text));
  combo->show();
  combo->setFocus(Qt::OtherFocusReason);
  combo->DropDown();
  return combo;
}
