#pragma once
// The combo box: drop-down (editable), drop-list, or editable with a history list.
// CBN_SELCHANGE, CBN_EDITUPDATE and CBN_EDITCHANGE follow what the user does only;
// selecting or setting text by code sends nothing, as combo boxes behave.
#include <QComboBox>
#include <cstdint>
#include <string>

#include "platform/wintypes.h"

namespace ui {

inline constexpr int CB_ERR = -1;

class ComboBox : public QComboBox {
 public:
  enum class Kind { DropDown, DropList };
  explicit ComboBox(Kind kind = Kind::DropList, bool sorted = false, QWidget* parent = nullptr);

  int AddString(const std::string& text);  // index of the new item (sorted when asked)
  int InsertString(int index, const std::string& text);  // -1 appends
  int DeleteString(int index);                           // items left, or CB_ERR
  void ResetContent();
  int GetCount() const { return count(); }
  int GetCurSel() const { return currentIndex(); }
  int SetCurSel(int index);  // -1 clears; CB_ERR when out of range
  std::string GetLBText(int index) const;
  // Case-insensitive search from after `start` (-1 = from the top), wrapping round.
  int FindStringExact(int start, const std::string& text) const;
  int FindString(int start, const std::string& prefix) const;
  int SelectString(int start, const std::string& prefix);
  void SetItemData(int index, std::uintptr_t data);
  std::uintptr_t GetItemData(int index) const;
  // The edit part's text (drop-down) or the selected item's text (drop-list).
  void SetWindowText(const std::string& text);
  std::string GetWindowText() const;
  void LimitText(int chars);
  void SetEditSel(int start, int end);
  // History: puts `text` at the top, removing an equal entry (without case) and keeping
  // at most `maxItems` entries.
  void AddToHistory(const std::string& text, int maxItems);

 protected:
  void showPopup() override;
  void hidePopup() override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  int Find(int start, const std::string& text, bool exact) const;
  int quiet_ = 0;  // > 0 while code changes the selection
  bool sorted_;
};

}  // namespace ui
