#pragma once
// An in-place drop-down list over one cell of a list control: the user picks the cell's new
// value from a fixed set of strings, and the list hears of it exactly as of a finished label
// edit of that cell (LVN_ENDLABELEDIT through the list's Notify, so a list that handles its
// own notifications gets it and any other list passes it to its parent window).
//
// Enter, or the drop-down closing, gives the focus back to the list; Escape cancels (the
// notification then carries no text). When the focus leaves with an entry chosen the
// notification is sent; in every case the drop-down then closes and deletes itself, so the
// caller keeps no pointer to it.
#include <string>
#include <vector>

#include "ui/controls/combo_box.h"

namespace ui {

class ListCtrl;

class CComboItem : public ComboBox {
 public:
  // Made over `list`'s viewport with the list's font and the strings in order; takes the
  // keyboard focus.
  CComboItem(ListCtrl* list, int row, int column, const std::vector<std::string>& strings);

  // Opens the list of strings.
  void DropDown() { showPopup(); }
  int GetRow() const { return row_; }
  int GetColumn() const { return column_; }
  bool IsCancelled() const { return cancelled_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void hidePopup() override;
  void focusOutEvent(QFocusEvent* e) override;
  // Escape in the dropped list cancels too, rather than only closing the list.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void GiveFocusBack();

  ListCtrl* list_;
  std::vector<std::string> strings_;
  int column_;
  int row_;
  bool cancelled_ = false;
  bool closing_ = false;
};

}  // namespace ui
