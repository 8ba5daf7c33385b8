/*
 * Runs a button that holds a colour and a pop-up field that previews colours in it. The field
 * knows its button only as a window handle and drives it by messages: a move over the field sends
 * a preview, while leaving it, Escape or a right click sends an undo. The button keeps the current
 * colour, the previous one and the one saved just before the field opened. Message handlers only
 * change these values and ask for a repaint; the parent hears of a change at the end of that
 * paint, when current and previous differ.
 */
#include "foundation/controls/color_picker.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>

#include "foundation/controls/theme.h"
#include "imaging/colour/colour_space.h"
#include "ui/common_dialogs.h"
#include "ui/dialog_template.h"
#include "ui/draw.h"

namespace foundation {
namespace {

// The union of every screen: the palette is kept inside it horizontally.
QRect VirtualScreen() {
  // Starts null, and uniting with a null rectangle yields the other one, so the origin is not
  // pulled in when no screen covers it.
  QRect all;
  for (const QScreen* screen : QGuiApplication::screens()) all |= screen->geometry();
  return all;
}

// A row of `n` pixels whose last pixel is at x = `end`.
void ArrowRow(QPainter& p, int end, int y, int n) {
  // Both ends are drawn, hence the + 1: end 20 with n 6 covers x 15 to 20.
  p.drawLine(end - n + 1, y, end, y);
}

}  // namespace

// ---------------------------------------------------------------- ColorPicker

ColorPicker::ColorPicker(QWidget* parent) : QWidget(parent), ui::Window(this) {
  setFocusPolicy(Qt::StrongFocus);
  // Qt no longer clears the background first, so paintEvent has to fill the whole button itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

ColorPicker::~ColorPicker() {
  // The pop-up has no parent widget to delete it. Deleting is deferred because the palette may be
  // in the middle of handling an event of its own.
  if (palette_) palette_->deleteLater();
}

const ui::MessageMap& ColorPicker::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<ColorPicker>(ui::Window::BaseMap())
                              .Message(WM_COLORPICKER_SETCOLOR, &ColorPicker::OnSetColor)
                              .Message(WM_COLORPICKER_GETCOLOR, &ColorPicker::OnGetColor)
                              .Message(WM_COLORPICKER_ENABLE, &ColorPicker::OnEnable)
                              .Message(WM_COLORPICKER_UNDOPREVIEW, &ColorPicker::OnUndoPreview);
  return map;
}

LRESULT ColorPicker::OnSetColor(WPARAM wParam, LPARAM lParam) {
  const auto colour = COLORREF(lParam);
  // Must read current_ before the next line overwrites it. With red current, a preview of blue
  // leaves previous red and current blue, which the paint reports; with wParam 0 both become blue
  // and the parent hears nothing.
  previous_ = wParam ? current_ : colour;
  current_ = colour;
  update();
  return 0;
}

LRESULT ColorPicker::OnGetColor(WPARAM, LPARAM) {
  return LRESULT(current_);
}

LRESULT ColorPicker::OnEnable(WPARAM, LPARAM lParam) {
  enabled_ = lParam != 0;
  setFocusPolicy(enabled_ ? Qt::StrongFocus : Qt::NoFocus);
  update();
  return 0;
}

LRESULT ColorPicker::OnUndoPreview(WPARAM, LPARAM) {
  // The previewed colour becomes the previous one, so the repaint sees a difference and tells the
  // parent that the old colour is back.
  previous_ = current_;
  current_ = saved_;
  update();
  return 0;
}

// Draws the button, then reports the colour. previous_ is not changed here, so a further repaint
// with the same two colours sends the report again and the parent must accept repeats.
void ColorPicker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int w = width(), h = height();
  const RECT client{0, 0, w, h};
  const bool sunken = enabled_ && pressed_;
  ThemeHolder theme;
  // The background is drawn only if the earlier tests hold; failure of any of the three leads to
  // the style drawing below.
  const bool themed =
      ThemeApi::OpenThemeData(theme, this, "BUTTON") && IsThemedLook() &&
      ThemeApi::DrawThemeBackground(theme, p, BP_PUSHBUTTON, sunken ? PBS_PRESSED : PBS_NORMAL,
                                    client, nullptr) == S_OK;
  ThemeApi::CloseThemeData(theme);
  if (!themed) {
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = rect();
    option.state = QStyle::State_Enabled | (sunken ? QStyle::State_Sunken : QStyle::State_Raised);
    p.fillRect(rect(), ui::ToQColor(ui::GetSysColor(ui::COLOR_BTNFACE)));
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &p, this);
  }
  if (hasFocus()) ui::DrawFocusRect(p, RECT{2, 2, w - 2, h - 2});
  // The corners are inclusive: a 60 x 20 button fills x 3 to 46 and y 3 to 16, left of the groove
  // drawn at 49 and 50.
  if (enabled_) p.fillRect(QRect(QPoint(3, 3), QPoint(w - 14, h - 4)), ui::ToQColor(current_));
  p.setPen(ui::ToQColor(ui::GetSysColor(ui::COLOR_BTNSHADOW)));
  p.drawLine(w - 11, 3, w - 11, h - 4);
  p.setPen(ui::ToQColor(ui::GetSysColor(ui::COLOR_BTNHIGHLIGHT)));
  p.drawLine(w - 10, 3, w - 10, h - 4);
  p.setPen(ui::ToQColor(ui::GetSysColor(enabled_ ? ui::COLOR_WINDOWTEXT : ui::COLOR_GRAYTEXT)));
  ArrowRow(p, w - 4, h / 2 - 1, 6);
  ArrowRow(p, w - 5, h / 2, 4);
  ArrowRow(p, w - 6, h / 2 + 1, 1);
  // Ends painting before the parent is told, so that its handler does not run with a painter still
  // active on this widget.
  p.end();
  // The owner follows the colour through this report, also for previews from the palette.
  if (enabled_ && current_ != previous_)
    if (ui::Window* parent = GetParent())
      parent->SendMessage(WM_COLORPICKER_CHANGED, 0, LPARAM(current_));
}

void ColorPicker::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  pressed_ = 1;
  // Keeps the moves coming after the pointer leaves the button, so that it can pop up and sink
  // again.
  SetCapture();
  update();
}

void ColorPicker::mouseMoveEvent(QMouseEvent* e) {
  if (GetCapture() != this) return;
  const QPoint pt = e->position().toPoint();
  const int inside = pt.x() < width() && pt.y() < height();
  if (inside != pressed_) {
    pressed_ = inside;
    update();
  }
}

void ColorPicker::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  ReleaseCapture();
  // The palette does not close itself when focus returns to this button, so it is still found here
  // and the click only closes it instead of opening another.
  if (Palette()) {
    ClosePalette();
  } else if (enabled_ && pressed_) {
    if (e->position().toPoint().x() >= width() - kColorPickerArrowWidth) {
      // Has to be stored before the palette can send a preview, since undo restores this value.
      saved_ = current_;
      OpenPalette();
    } else {
      ui::ColorDialog dialog(current_, ui::CC_FULLOPEN | ui::CC_RGBINIT, this);
      if (dialog.DoModal() == ui::IDOK) current_ = dialog.GetColor();
    }
  }
  pressed_ = 0;
  update();
}

void ColorPicker::keyPressEvent(QKeyEvent* e) {
  if (e->key() != Qt::Key_Space) {
    QWidget::keyPressEvent(e);
    return;
  }
  // Lives only for this call, so custom colours start white each time; declared before the dialog
  // so that it outlives it.
  ui::CustomColors fresh;
  fresh.fill(RGB(255, 255, 255));
  ui::ColorDialog dialog(current_, ui::CC_FULLOPEN | ui::CC_RGBINIT, this);
  dialog.SetCustomColors(&fresh);
  if (dialog.DoModal() == ui::IDOK) {
    previous_ = current_;
    current_ = dialog.GetColor();
    update();
  }
}

ColorPalette* ColorPicker::Palette() const {
  // A closed palette lingers until the event loop deletes it.
  return palette_ && palette_->isVisible() ? palette_.data() : nullptr;
}

void ColorPicker::OpenPalette() {
  auto* palette = new ColorPalette(GetSafeHwnd());
  const QRect screen = VirtualScreen();
  QPoint at = mapToGlobal(QPoint(0, height()));
  // QRect::right() is the last column inside, hence the + 1. On a screen of columns 0 to 1919, a
  // button at 1800 would end its palette at 2056, so it moves to 1664. The left edge is tested
  // last and wins if both cannot fit.
  if (at.x() + kColorPaletteWidth > screen.right() + 1)
    at.setX(screen.right() + 1 - kColorPaletteWidth);
  if (at.x() < screen.left()) at.setX(screen.left());
  palette->move(at);
  palette_ = palette;
  palette->show();
  // Without the focus the palette would get neither Escape nor the focus loss that closes it.
  palette->activateWindow();
  palette->setFocus(Qt::PopupFocusReason);
}

void ColorPicker::ClosePalette() {
  if (palette_) palette_->close();
  palette_ = nullptr;
}

// ---------------------------------------------------------------- ColorPalette

ColorPalette::ColorPalette(HWND picker, QWidget* parent)
    : QWidget(parent, parent ? Qt::WindowFlags() : Qt::Tool | Qt::FramelessWindowHint),
      ui::Window(this),
      picker_(picker) {
  // A pop-up has no owner and deletes itself; a palette made by a template belongs to its parent.
  setAttribute(Qt::WA_DeleteOnClose, parent == nullptr);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Previews need moves that arrive with no button held.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  if (!parent) setFixedSize(kColorPaletteWidth, kColorPaletteHeight);
}

COLORREF ColorPalette::ColorAt(int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  BYTE r = 0, g = 0, b = 0;
  imaging::HslToRgb({float(y) / float(height), 1.0f, float(x) / float(width)}, r, g, b);
  return RGB(r, g, b);
}

void ColorPalette::Tell(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (picker_) ui::SendMessage(picker_, msg, wParam, lParam);
}

void ColorPalette::paintEvent(QPaintEvent*) {
  const int w = width(), h = height();
  QImage field(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(field.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const COLORREF c = ColorAt(x, y, w, h);
      // COLORREF keeps red in the lowest byte and QRgb keeps blue there, so the channels are
      // repacked.
      row[x] = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    }
  }
  QPainter(this).drawImage(0, 0, field);
}

void ColorPalette::mouseMoveEvent(QMouseEvent* e) {
  const QPoint pt = e->position().toPoint();
  if (rect().contains(pt))
    Tell(WM_COLORPICKER_SETCOLOR, 1, LPARAM(ColorAt(pt.x(), pt.y(), width(), height())));
  else
    Tell(WM_COLORPICKER_UNDOPREVIEW);
}

// A left click sends no colour: the last move has already put it in the picker, and closing
// without an undo keeps it.
void ColorPalette::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton) Tell(WM_COLORPICKER_UNDOPREVIEW);
  // Set before close(), which can itself cause a focus loss; focusOutEvent then does nothing more.
  closing_ = true;
  close();
}

void ColorPalette::keyPressEvent(QKeyEvent* e) {
  if (e->key() != Qt::Key_Escape) {
    QWidget::keyPressEvent(e);
    return;
  }
  Tell(WM_COLORPICKER_UNDOPREVIEW);
  closing_ = true;
  close();
}

void ColorPalette::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  if (closing_ || !isWindow()) return;
  // Focus going back to the picker is its own click, which closes us itself.
  QWidget* to = QApplication::focusWidget();
  if (picker_ && to && ui::Window::FromWidget(to) == ui::Window::FromHandle(picker_)) return;
  // Focus lost with the cursor over the field keeps the preview; anywhere else counts as giving
  // up.
  if (!rect().contains(mapFromGlobal(QCursor::pos()))) Tell(WM_COLORPICKER_UNDOPREVIEW);
  closing_ = true;
  close();
}

bool RegisterColorPickerClasses() {
  ui::RegisterControlClass(kColorPickerClassName, [](QWidget* parent, const ui::ControlTemplate&) {
    return new ColorPicker(parent);
  });
  ui::RegisterControlClass(kColorPaletteClassName, [](QWidget* parent, const ui::ControlTemplate&) {
    return new ColorPalette(nullptr, parent);
  });
  return true;
}

}  // namespace foundation
