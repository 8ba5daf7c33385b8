#pragma once
// CFancySlider: the compound value control of the filter pages and the exposure-warning
// dialog: a captioned bitmap track bar, a numeric edit and a spin button that always show the
// same integer. Templates place it as the custom control "CFancySlider"; the page gives it a
// caption and range (SetRange), builds its children (CreateControls) and reads GetValue()
// whenever WM_FANCYSLIDER_CHANGED arrives.
//
// CImageTrackBar: the track bar inside it, drawing its channel and thumb from bitmaps through
// an off-screen buffer. Page Up increases the value.
#include <QBitmap>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <string>

#include "platform/wintypes.h"
#include "ui/controls/edit.h"
#include "ui/window.h"

namespace ui {
class SpinButton;
}

namespace editor {

inline constexpr const char* kFancySliderClassName = "CFancySlider";
// To the track bar's parent (posted): wParam the control id, lParam the new position.
inline constexpr UINT WM_TRACKBAR_MOVED = ui::WM_USER + 9426;
// To the slider's parent (sent, 0, 0): the value may have changed; it names no slider.
inline constexpr UINT WM_FANCYSLIDER_CHANGED = ui::WM_USER + 50;

inline constexpr UINT kSliderTrackBarId = 3455;
inline constexpr UINT kSliderEditId = 3455;
inline constexpr UINT kSliderSpinId = 3456;
// The slider's artwork: channel, active channel (170 x 24), thumb, pressed thumb (23 x 24).
inline constexpr UINT IDB_SLIDER_CHANNEL = 3602;
inline constexpr UINT IDB_SLIDER_CHANNEL_ACTIVE = 3603;
inline constexpr UINT IDB_SLIDER_THUMB = 3604;
inline constexpr UINT IDB_SLIDER_THUMB_PRESSED = 3605;
// transColor value meaning "the colour of the pixel at (x, y)".
inline constexpr COLORREF kTransparentFromPixel = 0xFF000000;

// The editor's own slider artwork by id; a null image for another id.
QImage LoadSliderBitmap(UINT id);

class CImageTrackBar : public QWidget, public ui::Window {
 public:
  explicit CImageTrackBar(QWidget* parent = nullptr);

  // Loads the bitmaps (id 0 unloads that kind). With `transparent` each bitmap gets a mask of
  // its transparent colour (transColor, or the pixel (x, y) for kTransparentFromPixel).
  // Loading a channel sizes the control to it. False when a bitmap cannot be loaded.
  bool SetBitmapChannel(UINT id, UINT activeId, bool transparent, COLORREF transColor, int x,
                        int y);
  bool SetBitmapThumb(UINT id, UINT activeId, bool transparent, COLORREF transColor, int x, int y);
  void SetRange(int min, int max, bool redraw = true);
  int GetRangeMin() const { return rangeMin_; }
  int GetRangeMax() const { return rangeMax_; }
  // Clamped first to the maximum, then to the minimum; repaints.
  void SetPos(int pos);
  int GetPos() const { return pos_; }
  int SetPageSize(int size);  // the old size
  int GetPageSize() const { return pageSize_; }
  void SetMargin(int left, int top, int right, int bottom);
  void DrawFocusRect(bool draw, bool redraw = true);
  void SetVertical(bool vertical) { vertical_ = vertical; }
  void SetCaption(const std::string& caption) { caption_ = caption; }
  const std::string& GetCaption() const { return caption_; }
  void SetShowValue(bool show) { showValue_ = show; }
  bool IsDragging() const { return dragging_; }

  // The thumb centre of a position, and the position of a pixel, along the bar.
  int PosToPixel(int pos) const;
  int PixelToPos(int pixel) const;

  // The bar as painted, at the present size.
  QImage Render() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Masked {
    QPixmap pixmap;
    bool loaded = false;
  };
  bool Load(UINT id, bool transparent, COLORREF transColor, int x, int y, Masked& out);
  void MoveTo(int pixel);
  void NotifyMoved();

  int rangeMax_ = 100, rangeMin_ = 0, pos_ = 0, pageSize_ = 20;
  int width_ = 0, height_ = 0, thumbWidth_ = 0, thumbHeight_ = 0;
  int marginLeft_ = 0, marginRight_ = 0, marginTop_ = 0, marginBottom_ = 0;
  int dragOffset_ = 0;
  bool vertical_ = false;
  bool transparentChannel_ = false, transparentThumb_ = false;
  bool dragging_ = false, hasFocus_ = false, drawFocusRect_ = true;
  std::string caption_;
  bool showValue_ = false;
  Masked channel_, activeChannel_, thumb_, pressedThumb_;
};

class CFancySlider : public QWidget, public ui::Window {
 public:
  explicit CFancySlider(QWidget* parent = nullptr);
  ~CFancySlider() override;
  const ui::MessageMap& GetMessageMap() const override;

  // Makes the class known to dialog templates (once).
  static void RegisterClass();

  // Caption, range and first value (kept only when it is not -999999 and lies in the range);
  // decimalEdit lets the edit take four decimal places. Before CreateControls.
  void SetRange(const std::string& caption, float min, float max, float value, int decimalEdit);
  void CreateControls();
  int GetValue() const;
  // Clamped to the range; the edit and the bar follow. Sends nothing.
  void SetValue(int v);
  void SetRangeAndValue(float min, float max, float value);
  SIZE GetPreferredSize() const;
  QSize sizeHint() const override;

  CImageTrackBar* TrackBar() { return &trackBar_; }
  ui::Edit* EditBox() const { return edit_; }
  ui::SpinButton* Spin() const { return spin_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  // Hands a mouse event to the bar at the same point.
  void PassToTrackBar(QMouseEvent* event);
  LRESULT OnTrackBarMoved(WPARAM, LPARAM);
  void OnSpinDelta(ui::NotifyHeader& header, LRESULT& result);
  void OnEditChange();
  // The spin and the edit follow the bar; then the parent hears of it.
  void SyncFromTrackBar();
  void NotifyParentChanged();

  CImageTrackBar trackBar_;
  ui::SpinButton* spin_ = nullptr;
  ui::Edit* edit_ = nullptr;
  float rangeMin_ = 0, rangeMax_ = 100, initialValue_ = 10.0f;
  int decimalEdit_ = 0;
  bool quiet_ = false;  // SetValue at work: its own edit change is no user change
};

}  // namespace editor
