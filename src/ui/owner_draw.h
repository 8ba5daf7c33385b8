#pragma once
// Owner drawing: a control that lets its owner draw its items sends WM_MEASUREITEM for
// their height and WM_DRAWITEM for each item to paint (lParam points to the record), or
// a derived control draws them itself by overriding its DrawItem/MeasureItem.
#include <cstdint>

#include "platform/wintypes.h"

class QPainter;
class QWidget;

namespace ui {

inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT WM_MEASUREITEM = 0x002C;

inline constexpr UINT ODT_MENU = 1;
inline constexpr UINT ODT_LISTBOX = 2;
inline constexpr UINT ODT_COMBOBOX = 3;
inline constexpr UINT ODT_BUTTON = 4;

inline constexpr UINT ODA_DRAWENTIRE = 0x0001;
inline constexpr UINT ODA_SELECT = 0x0002;
inline constexpr UINT ODA_FOCUS = 0x0004;
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_FOCUS = 0x0010;
inline constexpr UINT ODS_COMBOBOXEDIT = 0x1000;  // the closed combo box's own face

struct DRAWITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  int itemID = -1;  // -1: no item (an empty face)
  UINT itemAction = ODA_DRAWENTIRE;
  UINT itemState = 0;
  QWidget* hwndItem = nullptr;
  QPainter* hDC = nullptr;
  RECT rcItem{};
  std::uintptr_t itemData = 0;
  bool drawn = false;  // set by whoever drew it; otherwise the control draws it itself
};

struct MEASUREITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  int itemID = -1;
  UINT itemWidth = 0;
  UINT itemHeight = 0;
  std::uintptr_t itemData = 0;
};

}  // namespace ui
