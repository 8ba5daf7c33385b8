#pragma once
// The combo box: drop-down (editable), drop-list, or editable with a history list.
// CBN_SELCHANGE, CBN_EDITUPDATE and CBN_EDITCHANGE follow what the user does only;
// a drop-down that closes sends CBN_CLOSEUP, then CBN_SELENDOK when the user chose an
// item in it or CBN_SELENDCANCEL when it closed without a choice;
// selecting or setting text by code sends nothing, as combo boxes behave. The members
// below are the way to change it: Qt's own item and selection setters are protected
// (derived controls may use them and keep these rules themselves), because through them
// a change by code would notify as if the user had made it.
#include <QComboBox>
#include <cstdint>
#include <string>

#include "platform/wintypes.h"
#include "ui/owner_draw.h"

namespace ui {

class ImageList;

inline constexpr int CB_ERR = -1;
// The drop-down closed with an item chosen, or without a choice.
inline constexpr int CBN_SELENDOK = 9;
inline constexpr int CBN_SELENDCANCEL = 10;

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

  // ---- items with images: image indexes into a list the caller keeps alive.
  void SetImageList(ImageList* images);
  ImageList* GetImageList() const { return images_; }
  // Inserts an item showing image `image` (-1 none) before `index` (-1 appends).
  int InsertItem(int index, const std::string& text, int image);
  bool SetItemImage(int index, int image);
  int GetItemImage(int index) const;  // -1 when none

  // ---- owner drawing (a fixed item height; 0 asks MeasureItem once)
  void SetOwnerDraw(bool on, int itemHeight = 0);
  bool IsOwnerDraw() const { return ownerDraw_; }

 protected:
  using QComboBox::addItem;
  using QComboBox::addItems;
  using QComboBox::clear;
  using QComboBox::clearEditText;
  using QComboBox::insertItem;
  using QComboBox::insertItems;
  using QComboBox::insertSeparator;
  using QComboBox::removeItem;
  using QComboBox::setCurrentIndex;
  using QComboBox::setCurrentText;
  using QComboBox::setEditText;
  using QComboBox::setItemData;
  using QComboBox::setItemIcon;
  using QComboBox::setItemText;

  // Draws one item (the list's rows, and with ODS_COMBOBOXEDIT the closed box's face).
  // The base sends WM_DRAWITEM to the nearest parent window; when nobody set `drawn`,
  // the item is drawn the usual way (image and text).
  virtual void DrawItem(DRAWITEMSTRUCT& item);
  // The base sends WM_MEASUREITEM to the nearest parent window.
  virtual void MeasureItem(MEASUREITEMSTRUCT& item);

  void paintEvent(QPaintEvent* e) override;
  void showPopup() override;
  void hidePopup() override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  friend class ComboItemDelegate;
  int Find(int start, const std::string& text, bool exact) const;
  void FillDrawItem(DRAWITEMSTRUCT& item, int index, UINT state) const;
  void DrawDefault(QPainter& painter, const QRect& rect, int index, bool selected) const;
  int ItemHeight();
  // Sends CBN_SELENDCANCEL unless the choice of an item ended the drop-down meanwhile.
  void EndDropDownWithoutChoice();
  int quiet_ = 0;              // > 0 while code changes the selection
  bool dropDownOpen_ = false;  // shown, and its end not reported yet
  bool sorted_;
  ImageList* images_ = nullptr;
  bool ownerDraw_ = false;
  int itemHeight_ = 0;
};

}  // namespace ui
