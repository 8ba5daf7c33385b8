#pragma once
// A list whose third and fourth columns are yes/no cells edited in place: a click on one
// opens a drop-down of the yes and no texts over it, and the answer goes into the row's
// record through the typed row interface below.
#include <string>

#include "ui/views/list_ctrl.h"

namespace ui {
class CComboItem;
}  // namespace ui

// The record behind a row of a CDropListCtrl (its item data is an IYesNoRow*): column 3
// sets the first flag, column 2 the second; 1 yes, 0 no.
class IYesNoRow {
 public:
  virtual ~IYesNoRow() = default;
  virtual void SetFirstFlag(int value) = 0;
  virtual void SetSecondFlag(int value) = 0;
};

class CDropListCtrl : public ui::ListCtrl {
 public:
  static constexpr UINT kYesString = 1346;
  static constexpr UINT kNoString = 1347;
  static constexpr UINT kDropDownId = 187;

  explicit CDropListCtrl(QWidget* parent = nullptr) : ui::ListCtrl(parent) {}

  // The drop-down over (item, subItem), scrolled into view; null when the item cannot be
  // shown. The drop-down deletes itself when it closes.
  ui::CComboItem* ShowCellDropDown(int item, int subItem);

  // The list handles its own clicks and the drop-down's end; everything else goes on to
  // the parent window.
  LRESULT Notify(int code, ui::NotifyHeader& header) override;

 private:
  void OnClick(const ui::NMLISTVIEW& click);
  void OnEndLabelEdit(const ui::LVDISPINFO& info);
};
