#pragma once
// "ColorPicker" and "ColorPalette": a push button that shows a colour swatch with a drop-down
// arrow, and the pop-up colour field its arrow opens. A click on the swatch opens the colour
// dialog; the arrow opens the field, where moving the mouse previews colours in the picker
// and a click keeps one. The owner hears of a new colour when the picker repaints.
#include <QPointer>
#include <QWidget>

#include "platform/wintypes.h"
#include "ui/messages.h"
#include "ui/window.h"

namespace foundation {

inline constexpr const char* kColorPickerClassName = "ColorPicker";
inline constexpr const char* kColorPaletteClassName = "ColorPalette";

// lParam the colour; wParam non-zero previews it (previous = current first), 0 sets it
// silently (current = previous = colour).
inline constexpr UINT WM_COLORPICKER_SETCOLOR = ui::WM_USER + 10;
// Answers the current colour.
inline constexpr UINT WM_COLORPICKER_GETCOLOR = ui::WM_USER + 11;
// To the parent, lParam the current colour: sent as the enabled picker repaints while its
// current colour differs from the previous one.
inline constexpr UINT WM_COLORPICKER_CHANGED = ui::WM_USER + 112;
// lParam the enabled flag; a disabled picker is left out of the tab order.
inline constexpr UINT WM_COLORPICKER_ENABLE = ui::WM_USER + 113;
// From the palette: undo the preview (previous = current, current = the colour from before
// the palette opened).
inline constexpr UINT WM_COLORPICKER_UNDOPREVIEW = ui::WM_USER + 114;

// Width of the arrow area at the right edge; a release there opens the palette.
inline constexpr int kColorPickerArrowWidth = 12;
inline constexpr int kColorPaletteWidth = 256;
inline constexpr int kColorPaletteHeight = 64;

class ColorPalette;

class ColorPicker : public QWidget, public ui::Window {
 public:
  explicit ColorPicker(QWidget* parent = nullptr);
  ~ColorPicker() override;
  const ui::MessageMap& GetMessageMap() const override;

  COLORREF Current() const { return current_; }
  COLORREF Previous() const { return previous_; }
  bool IsPickerEnabled() const { return enabled_ != 0; }
  bool IsPressed() const { return pressed_ != 0; }
  // The open palette, or null.
  ColorPalette* Palette() const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  LRESULT OnSetColor(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetColor(WPARAM wParam, LPARAM lParam);
  LRESULT OnEnable(WPARAM wParam, LPARAM lParam);
  LRESULT OnUndoPreview(WPARAM wParam, LPARAM lParam);

  void OpenPalette();
  void ClosePalette();

  int enabled_ = 1;
  int pressed_ = 0;
  COLORREF current_ = 0;
  COLORREF previous_ = 0;
  COLORREF saved_ = 0;
  QPointer<ColorPalette> palette_;
};

// The pop-up field: hue down, lightness across, full saturation. It tells the picker that
// opened it (by handle, so a picker gone first is simply not told).
class ColorPalette : public QWidget, public ui::Window {
 public:
  // `picker` may be null (a palette placed by a template has nobody to tell). With a null
  // `parent` the palette is a pop-up window; with one it is a child.
  explicit ColorPalette(HWND picker, QWidget* parent = nullptr);

  // The colour of client pixel (x, y): HslToRgb of (y / height, 1, x / width).
  static COLORREF ColorAt(int x, int y, int width, int height);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  void Tell(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  HWND picker_;
  bool closing_ = false;
};

// Registers both classes with the dialog templates; true.
bool RegisterColorPickerClasses();

}  // namespace foundation
