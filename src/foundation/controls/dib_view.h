#pragma once
// "DibViewWndClass": a window that shows one bitmap stretched over its client area. Dialogs
// place it as a custom control and feed it a picture by message; it can also size and centre
// itself in a rectangle so the picture is shown at most at its own size. The pictures stay
// the sender's.
#include <QWidget>

#include "imaging/bitmap_info.h"
#include "imaging/handles.h"
#include "ui/window.h"

namespace foundation {

inline constexpr const char* kDibViewClassName = "DibViewWndClass";
// wParam a BITMAPINFOHEADER*, lParam the pixel rows: shows that picture. Answers 1.
inline constexpr UINT WM_DIBVIEW_SETDIB = ui::WM_USER + 1;
// lParam a packed bitmap block (HGLOBAL): shows it when its header and sizes fit the block.
// Answers 1, or 0 for a block that does not hold what its header says.
inline constexpr UINT WM_DIBVIEW_SETPACKED = ui::WM_USER + 2;
// lParam a RECT*: fits the window into the rectangle. Answers 1, or 0 without a picture or
// rectangle.
inline constexpr UINT WM_DIBVIEW_FIT = ui::WM_USER + 3;

class DibViewWnd : public QWidget, public ui::Window {
 public:
  explicit DibViewWnd(QWidget* parent = nullptr);
  const ui::MessageMap& GetMessageMap() const override;
  bool HasPicture() const { return header_ != nullptr; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  LRESULT OnSetDib(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetPacked(WPARAM wParam, LPARAM lParam);
  LRESULT OnFit(WPARAM wParam, LPARAM lParam);

  const imaging::BITMAPINFOHEADER* header_ = nullptr;
  const BYTE* bits_ = nullptr;
};

// Registers the class with the dialog templates; true.
bool RegisterDibViewClass();

}  // namespace foundation
