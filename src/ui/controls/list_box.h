#pragma once
// The list box with single or multiple (extended) selection. LBN_SELCHANGE follows the
// user's changes only; LBN_DBLCLK a double click on an item.
#include <QListWidget>
#include <cstdint>
#include <string>
#include <vector>

namespace ui {

inline constexpr int LB_ERR = -1;

class ListBox : public QListWidget {
 public:
  enum class Selection { Single, Multiple, Extended };
  explicit ListBox(Selection selection = Selection::Single, bool sorted = false,
                   QWidget* parent = nullptr);

  int AddString(const std::string& text);
  int InsertString(int index, const std::string& text);
  int DeleteString(int index);
  void ResetContent();
  int GetCount() const { return count(); }
  std::string GetText(int index) const;
  int FindStringExact(int start, const std::string& text) const;
  void SetItemData(int index, std::uintptr_t data);
  std::uintptr_t GetItemData(int index) const;

  // Single selection: the selected item or LB_ERR. Multiple: the focused item.
  int GetCurSel() const;
  int SetCurSel(int index);
  // Multiple selection: one item, or every item with index -1.
  int GetSel(int index) const;
  int SetSel(int index, bool select = true);
  int GetSelCount() const;
  std::vector<int> GetSelItems() const;
  int GetTopIndex() const;
  void SetTopIndex(int index);
  int GetCaretIndex() const { return currentRow(); }

 private:
  int quiet_ = 0;
  bool sorted_;
  bool multiple_;
};

}  // namespace ui
