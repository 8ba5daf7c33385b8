/*
 * Builds an integer slider from a picture-drawn track bar, a number field and a spin button that
 * share one value, held by the bar. Dragging or keys on the bar post WM_TRACKBAR_MOVED, while spin
 * steps and typed text arrive as notifications; the handlers in CFancySlider move the bar where
 * needed and then send WM_FANCYSLIDER_CHANGED to the parent. The quiet_ flag is raised while code
 * writes to the field, so that its change notice is not taken for typing. SetRange must precede
 * CreateControls, which creates the field and spin once and sets up the bar.
 */
#include "editor/controls/fancy_slider.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "ui/controls/spin.h"
#include "ui/dialog_template.h"
#include "ui/draw.h"
#include "ui/messages.h"

namespace editor {

namespace {

constexpr int kChannelWidth = 170, kChannelHeight = 24;
constexpr int kThumbWidth = 23, kThumbHeight = 24;
// The page's "no value given" marker.
constexpr float kNoValue = -999999.0f;
const QColor kThumbKey(255, 0, 255);  // the thumbs' transparent colour, at their pixel (0, 0)

QImage ChannelArt(bool active) {
  QImage image(kChannelWidth, kChannelHeight, QImage::Format_RGB32);
  image.fill(ui::ToQColor(ui::GetSysColor(ui::COLOR_BTNFACE)));
  QPainter p(&image);
  // A sunken groove along the lower half, where the thumb's point rides.
  const QRect groove(2, 16, kChannelWidth - 4, 4);
  // Only the groove's fill differs between the two pictures, so Render can join them at any column
  // and the rest of the channel shows no seam.
  p.fillRect(groove, active ? QColor(96, 112, 232) : QColor(255, 255, 255));
  p.setPen(QColor(128, 128, 128));
  p.drawLine(groove.topLeft() - QPoint(0, 1), groove.topRight() - QPoint(0, 1));
  p.drawLine(groove.topLeft() - QPoint(1, 0), groove.bottomLeft() - QPoint(1, 0));
  p.setPen(QColor(240, 240, 240));
  p.drawLine(groove.bottomLeft() + QPoint(0, 1), groove.bottomRight() + QPoint(0, 1));
  return image;
}

QImage ThumbArt(bool pressed) {
  QImage image(kThumbWidth, kThumbHeight, QImage::Format_RGB32);
  image.fill(kThumbKey);
  // Antialiasing stays off, so each pixel is either the pure key colour or part of the shape.
  // Blended edge pixels would not match the key and would remain as a magenta fringe.
  QPainter p(&image);
  // A pointer: a small block over a downward point, centred on the thumb's middle column.
  QPainterPath shape;
  // The shape spans columns 5 to 17 with its tip at column 11, which is kThumbWidth / 2, the
  // column Render places on the position's pixel.
  shape.moveTo(5, 9);
  shape.lineTo(17, 9);
  shape.lineTo(17, 15);
  shape.lineTo(11, 20);
  shape.lineTo(5, 15);
  shape.closeSubpath();
  p.setPen(QColor(64, 64, 64));
  p.setBrush(pressed ? QColor(150, 160, 230) : QColor(224, 224, 224));
  p.drawPath(shape);
  return image;
}

// The integer an edit text starts with: an optional leading sign, then decimal digits up to
// the first other character. False when there are no digits.
bool LeadingInteger(const std::string& text, long long* value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long v = 0;
  const std::size_t first = i;
  // The cap at 10^12 keeps v * 10 + 9 within a long long however many digits follow. "12abc" gives
  // 12 and "-7.5" gives -7.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    v = std::min(v * 10 + (text[i] - '0'), 1000000000000LL);
  if (i == first) return false;
  *value = negative ? -v : v;
  return true;
}

// Rounds toward zero, so 2.9 gives 2 and -2.9 gives -2. The clamp is done in double because
// converting an out-of-range value to int is undefined.
int Trunc(float v) {
  return int(std::clamp(std::trunc(double(v)), -2147483648.0, 2147483647.0));
}

// The slider's number field: at most nine digits, four decimal places when asked, a minus
// sign in front only while the range reaches below 0. Keys are judged on the text they would
// make, so a selection being replaced does not count.
class SliderEdit : public ui::Edit {
 public:
  SliderEdit(bool decimals, QWidget* parent) : ui::Edit(0, parent), decimals_(decimals) {
    lineEdit()->setAlignment(Qt::AlignRight);
  }
  void RefuseSign() { allowSign_ = false; }
  void AllowSign(bool allow) { allowSign_ = allow; }

 protected:
  // Returning true swallows a key whose result would be unacceptable, so the line edit never sees
  // it. Everything else goes on to the base class.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (const QKeyEvent* key = TypingKeyPress(watched, event)) {
      const QLineEdit* line = lineEdit();
      QString next = line->text();
      int at = line->cursorPosition();
      if (line->hasSelectedText()) {
        // With "123" in the field and the 2 selected, typing 5 is judged as "153", not as a fourth
        // digit.
        at = line->selectionStart();
        next.remove(at, line->selectedText().size());
      }
      next.insert(at, key->text());
      if (!Acceptable(next)) return true;
    }
    return ui::Edit::eventFilter(watched, event);
  }

 private:
  // Also accepts the steps on the way to a number: empty text, a lone minus sign, or a point with
  // nothing after it when decimals are on. Digits before and after the point are counted apart, so
  // "-123456789.1234" passes with decimals and a sign allowed.
  bool Acceptable(const QString& text) const {
    int i = 0;
    if (i < text.size() && text[i] == u'-') {
      if (!allowSign_) return false;
      ++i;
    }
    int digits = 0, places = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
      const QChar c = text[i];
      if (c >= u'0' && c <= u'9') {
        if (point)
          ++places;
        else
          ++digits;
      } else if (c == u'.' && decimals_ && !point) {
        point = true;
      } else {
        return false;
      }
    }
    return digits <= 9 && places <= 4;
  }

  bool decimals_;
  bool allowSign_ = true;
};

}  // namespace

QImage LoadSliderBitmap(UINT id) {
  switch (id) {
    case IDB_SLIDER_CHANNEL:
      return ChannelArt(false);
    case IDB_SLIDER_CHANNEL_ACTIVE:
      return ChannelArt(true);
    case IDB_SLIDER_THUMB:
      return ThumbArt(false);
    case IDB_SLIDER_THUMB_PRESSED:
      return ThumbArt(true);
    // The null image makes Load fail for an unknown id.
    default:
      return QImage();
  }
}

// ---- CImageTrackBar -------------------------------------------------------------------------

CImageTrackBar::CImageTrackBar(QWidget* parent) : QWidget(parent), ui::Window(this) {
  setFocusPolicy(Qt::StrongFocus);
  // Render fills the whole area, so Qt need not erase the background before each paint, which
  // would flicker.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CImageTrackBar::Load(UINT id, bool transparent, COLORREF transColor, int x, int y,
                          Masked& out) {
  // Cleared first, so a failed load leaves an empty picture, not the previous one. Id 0 counts as
  // success with nothing loaded.
  out = Masked();
  if (id == 0) return true;
  QImage image = LoadSliderBitmap(id);
  if (image.isNull()) return false;
  // The loop below reads scan lines as 32-bit QRgb values, which holds only in a format like this
  // one.
  image = image.convertToFormat(QImage::Format_RGB32);
  QPixmap pixmap;
  if (transparent) {
    // The key is the colour at (x, y), or at (0, 0) when that point lies outside the image. An
    // explicit COLORREF is rebuilt by component because its byte order differs from QRgb.
    const QRgb key =
        transColor == kTransparentFromPixel
            ? (image.valid(x, y) ? image.pixel(x, y) : image.pixel(0, 0))
            : qRgb(GetRValue(transColor), GetGValue(transColor), GetBValue(transColor));
    // Must be made before the loop blackens the key pixels, since afterwards the key colour is no
    // longer in the image.
    const QImage maskImage = image.createMaskFromColor(key, Qt::MaskOutColor);
    // The transparent pixels turn black, as a mask blit expects of its image.
    for (int row = 0; row < image.height(); ++row) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
      for (int col = 0; col < image.width(); ++col)
        if ((line[col] & 0xFFFFFF) == (key & 0xFFFFFF)) line[col] = qRgb(0, 0, 0);
    }
    pixmap = QPixmap::fromImage(image);
    pixmap.setMask(QBitmap::fromImage(maskImage));
  } else {
    pixmap = QPixmap::fromImage(image);
  }
  out.pixmap = pixmap;
  out.loaded = true;
  return true;
}

// Fails only when the main picture cannot be loaded. A missing active picture is dropped and
// Render then shows the plain channel over the full length.
bool CImageTrackBar::SetBitmapChannel(UINT id, UINT activeId, bool transparent, COLORREF transColor,
                                      int x, int y) {
  transparentChannel_ = transparent;
  if (id == 0) {
    channel_ = Masked();
    activeChannel_ = Masked();
    update();
    return true;
  }
  if (!Load(id, transparent, transColor, x, y, channel_)) return false;
  if (!Load(activeId, transparent, transColor, x, y, activeChannel_)) activeChannel_ = Masked();
  // PosToPixel and PixelToPos work from these two sizes, so the thumb's travel follows the
  // picture. The widget is resized to match, replacing any size it was given before.
  width_ = channel_.pixmap.width();
  height_ = channel_.pixmap.height();
  resize(width_, height_);
  update();
  return true;
}

bool CImageTrackBar::SetBitmapThumb(UINT id, UINT activeId, bool transparent, COLORREF transColor,
                                    int x, int y) {
  transparentThumb_ = transparent;
  if (id == 0) {
    thumb_ = Masked();
    pressedThumb_ = Masked();
    update();
    return true;
  }
  if (!Load(id, transparent, transColor, x, y, thumb_)) return false;
  if (!Load(activeId, transparent, transColor, x, y, pressedThumb_)) pressedThumb_ = Masked();
  thumbWidth_ = thumb_.pixmap.width();
  thumbHeight_ = thumb_.pixmap.height();
  // Without a channel picture the track takes the widget's present size, so such a bar must be
  // sized before its thumb is set.
  if (!channel_.loaded) {
    width_ = width();
    height_ = height();
  }
  update();
  return true;
}

// Leaves pos_ as it is even when it falls outside the new range; callers follow with SetPos, which
// clamps it.
void CImageTrackBar::SetRange(int min, int max, bool redraw) {
  rangeMin_ = min;
  rangeMax_ = max;
  if (redraw) update();
}

void CImageTrackBar::SetPos(int pos) {
  // The minimum is applied last and so wins if the range is reversed, a case in which std::clamp
  // would be undefined.
  pos = std::min(pos, rangeMax_);
  pos = std::max(pos, rangeMin_);
  pos_ = pos;
  update();
}

int CImageTrackBar::SetPageSize(int size) {
  const int old = pageSize_;
  pageSize_ = size;
  return old;
}

void CImageTrackBar::SetMargin(int left, int top, int right, int bottom) {
  marginLeft_ = left;
  marginTop_ = top;
  marginRight_ = right;
  marginBottom_ = bottom;
  update();
}

void CImageTrackBar::DrawFocusRect(bool draw, bool redraw) {
  drawFocusRect_ = draw;
  if (redraw) update();
}

// Answers the pixel of the thumb's centre. For a bar 170 wide with side margins of 2 and a range
// of 0 to 100, position 50 gives 2 + int(0.5 * 166) = 85. An empty range puts the thumb at the
// start of the track.
int CImageTrackBar::PosToPixel(int pos) const {
  const int span = rangeMax_ - rangeMin_;
  const double f = span ? double(pos - rangeMin_) / span : 0.0;
  if (vertical_)
    return marginTop_ + int(f * (height_ - marginBottom_ - thumbHeight_ - marginTop_)) +
           thumbHeight_ / 2;
  return marginLeft_ + int(f * (width_ - marginRight_ - marginLeft_));
}

// Both conversions truncate, so they are not exact inverses: on that same bar position 1 lies at
// pixel 3, but pixel 3 reads as position 0. MoveTo therefore compares pixels first and keeps the
// position when the thumb is already there.
int CImageTrackBar::PixelToPos(int pixel) const {
  const int span = rangeMax_ - rangeMin_;
  const int track = vertical_ ? height_ - marginBottom_ - thumbHeight_ - marginTop_
                              : width_ - marginRight_ - marginLeft_;
  // Margins that use up the whole length leave nothing to divide by.
  if (track <= 0) return rangeMin_;
  const int offset = vertical_ ? pixel - thumbHeight_ / 2 - marginTop_ : pixel - marginLeft_;
  return rangeMin_ + int(double(offset) / track * span);
}

QImage CImageTrackBar::Render() const {
  // A zero-sized QImage is null and cannot be painted on, hence the minimum of one pixel.
  const QSize size(std::max(1, width()), std::max(1, height()));
  QImage frame(size, QImage::Format_RGB32);
  frame.fill(palette().color(QPalette::Window));
  QPainter p(&frame);
  const int px = PosToPixel(pos_);
  const bool on = isEnabled();
  if (channel_.loaded) {
    if (!activeChannel_.loaded || !on) {
      p.drawPixmap(0, 0, channel_.pixmap);
    } else if (vertical_) {
      const int h = channel_.pixmap.height();
      p.drawPixmap(0, 0, activeChannel_.pixmap, 0, 0, -1, px);
      p.drawPixmap(0, px, channel_.pixmap, 0, px, -1, h - px);
    } else {
      // The active picture covers the part before the thumb's centre and the plain one the rest:
      // at px 85 on a 170-pixel channel, columns 0 to 84 and 85 to 169. A size of -1 takes all
      // that remains of the picture in that direction.
      const int w = channel_.pixmap.width();
      p.drawPixmap(0, 0, activeChannel_.pixmap, 0, 0, px, -1);
      p.drawPixmap(px, 0, channel_.pixmap, px, 0, w - px, -1);
    }
  }
  // A disabled bar shows no thumb. While dragging, the normal thumb stands in if no pressed one is
  // loaded.
  if (thumb_.loaded && on) {
    const QPixmap& art = dragging_ && pressedThumb_.loaded ? pressedThumb_.pixmap : thumb_.pixmap;
    if (vertical_)
      p.drawPixmap(marginLeft_, px - thumbHeight_ / 2, art);
    else
      p.drawPixmap(px - thumbWidth_ / 2, marginTop_, art);
  }
  if (drawFocusRect_ && hasFocus_ && on)
    ui::DrawFocusRect(p, RECT{0, 0, size.width(), size.height()});
  // Drawn last so that it lies over the channel. With showValue_ set, the caption "Size" at
  // position 12 reads "Size = 12".
  if (!caption_.empty()) {
    std::string text = caption_;
    if (showValue_) text += " = " + std::to_string(pos_);
    RECT rc{2, 2, size.width() + 2, 20};
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(QApplication::font());
    ui::DrawText(p, text, rc, ui::DT_SINGLELINE);
  }
  return frame;
}

void CImageTrackBar::paintEvent(QPaintEvent*) {
  const QImage frame = Render();
  QPainter p(this);
  p.drawImage(0, 0, frame);
}

// CFancySlider's handler ignores the posted position and reads the bar itself, so a notice handled
// late still yields the current value.
void CImageTrackBar::NotifyMoved() {
  if (ui::Window* parent = GetParent())
    parent->PostMessage(WM_TRACKBAR_MOVED, GetDlgCtrlID(), pos_);
}

// Subtracts the grab distance, then keeps the thumb's centre on the track. The inner std::max
// stops the upper bound from falling below the lower one when the bar is too small, as std::clamp
// requires.
void CImageTrackBar::MoveTo(int pixel) {
  if (vertical_)
    pixel = std::clamp(
        pixel - dragOffset_, thumbHeight_ / 2 + marginTop_,
        std::max(thumbHeight_ / 2 + marginTop_, height_ - thumbHeight_ / 2 - marginBottom_));
  else
    pixel =
        std::clamp(pixel - dragOffset_, marginLeft_, std::max(marginLeft_, width_ - marginRight_));
  if (pixel == PosToPixel(pos_)) return;
  SetPos(PixelToPos(pixel));
  NotifyMoved();
}

void CImageTrackBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !isEnabled()) return;
  // The capture keeps moves and the release coming here when the pointer leaves the bar during a
  // drag.
  SetCapture();
  setFocus(Qt::MouseFocusReason);
  dragging_ = true;
  const QPoint at = event->position().toPoint();
  dragOffset_ = 0;
  // Grabbing a vertical thumb off its centre keeps that distance, so it does not jump: with the
  // centre at 60, a press at 65 stores 5 and the thumb stays put. A horizontal thumb centres on
  // the pointer instead.
  if (vertical_) {
    const int centre = PosToPixel(pos_);
    if (std::abs(at.y() - centre) <= thumbHeight_ / 2) dragOffset_ = at.y() - centre;
  }
  MoveTo(vertical_ ? at.y() : at.x());
  // MoveTo repaints only when the thumb moves, so this is what brings up the pressed picture after
  // a press that moves nothing.
  update();
}

void CImageTrackBar::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || !isEnabled()) return;
  const QPoint at = event->position().toPoint();
  MoveTo(vertical_ ? at.y() : at.x());
}

void CImageTrackBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragging_) return;
  // The capture may have passed to another window during the drag, and that one must not be
  // released here.
  if (ui::Window::GetCapture() == this) ui::Window::ReleaseCapture();
  dragging_ = false;
  update();
  // Posted even if the last move already reported this position, so each drag ends with a notice.
  NotifyMoved();
}

// Steps may overshoot because SetPos clamps: at 95 in a range of 0 to 100, a page of 10 stops at
// 100. The parent is told even when the position stays the same, and unhandled keys go to the base
// class so that they can reach the parent widget.
void CImageTrackBar::keyPressEvent(QKeyEvent* event) {
  if (!isEnabled()) return QWidget::keyPressEvent(event);
  int pos = pos_;
  switch (event->key()) {
    case Qt::Key_PageUp:
      pos += pageSize_;
      break;
    case Qt::Key_PageDown:
      pos -= pageSize_;
      break;
    case Qt::Key_End:
      pos = rangeMax_;
      break;
    case Qt::Key_Home:
      pos = rangeMin_;
      break;
    case Qt::Key_Up:
    case Qt::Key_Right:
      pos += 1;
      break;
    case Qt::Key_Left:
    case Qt::Key_Down:
      pos -= 1;
      break;
    default:
      return QWidget::keyPressEvent(event);
  }
  SetPos(pos);
  NotifyMoved();
}

void CImageTrackBar::focusInEvent(QFocusEvent* event) {
  hasFocus_ = true;
  update();
  QWidget::focusInEvent(event);
}

void CImageTrackBar::focusOutEvent(QFocusEvent* event) {
  hasFocus_ = false;
  update();
  QWidget::focusOutEvent(event);
}

void CImageTrackBar::changeEvent(QEvent* event) {
  // Render leaves out the thumb, the active channel and the focus rectangle while disabled, so the
  // change needs a repaint.
  if (event->type() == QEvent::EnabledChange) update();
  QWidget::changeEvent(event);
}

// ---- CFancySlider ---------------------------------------------------------------------------

CFancySlider::CFancySlider(QWidget* parent) : QWidget(parent), ui::Window(this), trackBar_(this) {
  RegisterClass();
  setFocusPolicy(Qt::StrongFocus);
  // The class's background brush: the window colour behind the children.
  QPalette background = palette();
  background.setColor(QPalette::Window, ui::ToQColor(ui::GetSysColor(ui::COLOR_WINDOW)));
  setPalette(background);
  setAutoFillBackground(true);
  // Stays hidden until CreateControls has given it pictures and a range.
  trackBar_.hide();
}

CFancySlider::~CFancySlider() {
  // Both are also Qt children of this widget. Deleting them here takes them off the child list
  // before QWidget's destructor walks it, so they are not deleted twice; before CreateControls
  // both are null.
  delete edit_;
  delete spin_;
}

void CFancySlider::RegisterClass() {
  if (ui::IsControlClassRegistered(kFancySliderClassName)) return;
  ui::RegisterControlClass(kFancySliderClassName,
                           [](QWidget* parent, const ui::ControlTemplate&) -> QWidget* {
                             return new CFancySlider(parent);
                           });
}

const ui::MessageMap& CFancySlider::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CFancySlider>(ui::Window::BaseMap())
                              .Message(WM_TRACKBAR_MOVED, &CFancySlider::OnTrackBarMoved)
                              .Notify(kSliderSpinId, ui::UDN_DELTAPOS, &CFancySlider::OnSpinDelta)
                              .Notify(kSliderEditId, ui::EN_CHANGE, &CFancySlider::OnEditChange);
  return map;
}

// Apart from the caption, this only stores values for CreateControls to use. A value outside the
// range, or the no-value marker, leaves initialValue_ unchanged.
void CFancySlider::SetRange(const std::string& caption, float min, float max, float value,
                            int decimalEdit) {
  trackBar_.SetCaption(caption);
  rangeMin_ = min;
  rangeMax_ = max;
  decimalEdit_ = decimalEdit;
  if (value != kNoValue && value >= min && value <= max) initialValue_ = value;
}

void CFancySlider::CreateControls() {
  // A non-null edit_ marks the controls as built, so a second call does nothing.
  if (edit_) return;
  const int min = Trunc(rangeMin_), max = Trunc(rangeMax_);
  // 1. the bar
  trackBar_.setGeometry(rect());
  ui::SetControlId(&trackBar_, kSliderTrackBarId);
  // Resizes the bar to 170 by 24, overriding the geometry just set. It comes before the thumb so
  // that the track length is taken from the channel.
  trackBar_.SetBitmapChannel(IDB_SLIDER_CHANNEL, IDB_SLIDER_CHANNEL_ACTIVE, false, 0, 0, 0);
  trackBar_.SetBitmapThumb(IDB_SLIDER_THUMB, IDB_SLIDER_THUMB_PRESSED, true, kTransparentFromPixel,
                           0, 0);
  trackBar_.DrawFocusRect(true);
  trackBar_.SetRange(min, max);
  trackBar_.SetPageSize(Trunc((rangeMax_ - rangeMin_) * 0.1f));
  trackBar_.SetMargin(2, 3, 2, 0);
  trackBar_.show();
  // 2. the number field
  auto* edit = new SliderEdit(decimalEdit_ != 0, this);
  edit->AllowSign(rangeMin_ < 0);
  // The field stands at the bar's right end on the bar's baseline, as tall and wide as its
  // font needs: a font covering Chinese is taller than the 18 pixels the row was drawn for.
  const QSize need = edit->minimumSizeHint();
  const int editHeight = std::max(18, need.height());
  // The field's bottom stays at row 23 while it fits: a height of 18 gives top 5. A taller one
  // starts at 0 and grows downwards, which GetPreferredSize takes into account.
  edit->setGeometry(kChannelWidth, std::max(0, 23 - editHeight), std::max(35, need.width()),
                    editHeight);
  ui::SetControlId(edit, kSliderEditId);
  edit->show();
  edit_ = edit;
  // 3. the spin, beside the field and as tall, its arrows as wide as the style draws them
  spin_ = new ui::SpinButton(this);
  // QRect::right() is the last column inside the field, so the spin starts one further on.
  spin_->setGeometry(edit->geometry().right() + 1, edit->y(),
                     std::max(6, spin_->minimumSizeHint().width()), editHeight);
  ui::SetControlId(spin_, kSliderSpinId);
  spin_->SetBuddy(edit_);
  spin_->SetBuddyInt(true);
  spin_->SetRange(min, max);
  spin_->show();
  // 4. the first value
  quiet_ = true;
  trackBar_.SetPos(Trunc(initialValue_));
  spin_->SetPos(trackBar_.GetPos());
  edit_->SetWindowText(std::to_string(Trunc(initialValue_)));
  quiet_ = false;
}

// The result is a whole number even when the field accepts decimals: typing "12.75" gives 12.
int CFancySlider::GetValue() const {
  return trackBar_.GetPos();
}

// Does not notify the parent, so a parent may call it while handling WM_FANCYSLIDER_CHANGED
// without starting a loop. It also works before CreateControls, when only the bar is there to be
// set.
void CFancySlider::SetValue(int v) {
  v = std::clamp(v, trackBar_.GetRangeMin(),
                 std::max(trackBar_.GetRangeMin(), trackBar_.GetRangeMax()));
  quiet_ = true;
  trackBar_.SetPos(v);
  if (spin_) spin_->SetPos(v);
  if (edit_) edit_->SetWindowText(std::to_string(v));
  quiet_ = false;
}

void CFancySlider::SetRangeAndValue(float min, float max, float value) {
  rangeMin_ = min;
  rangeMax_ = max;
  trackBar_.SetRange(Trunc(min), Trunc(max));
  trackBar_.SetPageSize(Trunc((max - min) * 0.1f));
  // A sign rule once set stays: a range that later reaches below 0 does not lift it.
  if (min >= 0)
    if (auto* edit = dynamic_cast<SliderEdit*>(edit_)) edit->RefuseSign();
  if (spin_) spin_->SetRange(Trunc(min), Trunc(max));
  // Comes after the bar has its new range, because SetValue clamps to it: 0 to 50 with a value of
  // 80 ends at 50.
  SetValue(Trunc(value));
}

QSize CFancySlider::sizeHint() const {
  const SIZE size = GetPreferredSize();
  return QSize(size.cx, size.cy);
}

// Before the controls exist this gives 170 + 35 + 6 = 211 by 24; afterwards the field and spin are
// measured, as the font and style can enlarge them.
SIZE CFancySlider::GetPreferredSize() const {
  const int editWidth = edit_ ? edit_->width() : 35;
  const int spinWidth = spin_ ? spin_->width() : 6;
  const int height =
      edit_ ? std::max(kChannelHeight, edit_->geometry().bottom() + 1) : kChannelHeight;
  return SIZE{kChannelWidth + editWidth + spinWidth, height};
}

void CFancySlider::NotifyParentChanged() {
  // The message carries no value, so the parent reads it with GetValue.
  if (ui::Window* parent = GetParent()) parent->SendMessage(WM_FANCYSLIDER_CHANGED, 0, 0);
}

void CFancySlider::SyncFromTrackBar() {
  const int pos = trackBar_.GetPos();
  quiet_ = true;
  if (spin_ && spin_->GetPos() != pos) spin_->SetPos(pos);
  // The field shows the bar's value whenever it reads as another number (an entry beyond
  // the range is replaced by the clamped value).
  long long shown = 0;
  // The comparison uses whole numbers, so "12.75" is left alone while the bar stands at 12. With a
  // maximum of 100, a typed 250 has moved the bar to 100 and is rewritten here as "100".
  if (edit_ && (!LeadingInteger(edit_->GetWindowText(), &shown) || shown != pos))
    edit_->SetWindowText(std::to_string(pos));
  quiet_ = false;
  NotifyParentChanged();
}

LRESULT CFancySlider::OnTrackBarMoved(WPARAM, LPARAM) {
  SyncFromTrackBar();
  return 0;
}

void CFancySlider::OnSpinDelta(ui::NotifyHeader& header, LRESULT& result) {
  const auto& nm = static_cast<ui::NMUPDOWN&>(header);
  // The notice arrives before the spin changes, so the new position is the old one plus the step:
  // 10 and +1 give 11. Result 0 lets the spin go ahead and write 11 to its buddy field, and
  // OnEditChange then finds the bar already there and returns.
  trackBar_.SetPos(nm.iPos + nm.iDelta);
  result = 0;
  NotifyParentChanged();
}

void CFancySlider::OnEditChange() {
  if (quiet_ || !edit_) return;
  long long typed = 0;
  // A field without digits (empty, or a sign being typed) names no value yet.
  if (!LeadingInteger(edit_->GetWindowText(), &typed)) return;
  // Ends the echo of a number the bar already holds, and spares the parent a notice when only
  // decimals were typed.
  if (typed == trackBar_.GetPos()) return;
  const long long low = trackBar_.GetRangeMin();
  // Clamped as long long because text can yield up to 10^12, which would not survive a conversion
  // to int first.
  const long long clamped =
      std::clamp<long long>(typed, low, std::max<long long>(low, trackBar_.GetRangeMax()));
  trackBar_.SetPos(int(clamped));
  SyncFromTrackBar();
}

void CFancySlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(QColor(183, 188, 255));
  p.drawLine(0, 0, width() - 1, 0);
}

void CFancySlider::PassToTrackBar(QMouseEvent* event) {
  // The position is passed on unconverted because the bar sits at this control's top left corner,
  // so both share the same coordinates.
  QMouseEvent copy(event->type(), event->position(), event->globalPosition(), event->button(),
                   event->buttons(), event->modifiers());
  QApplication::sendEvent(&trackBar_, &copy);
}

void CFancySlider::mousePressEvent(QMouseEvent* event) {
  PassToTrackBar(event);
}

// A press passed on starts a drag of the bar; the rest of it follows the press there.
void CFancySlider::mouseMoveEvent(QMouseEvent* event) {
  if (trackBar_.IsDragging()) PassToTrackBar(event);
}

void CFancySlider::mouseReleaseEvent(QMouseEvent* event) {
  if (trackBar_.IsDragging()) PassToTrackBar(event);
}

void CFancySlider::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (!edit_) return;
  edit_->setFocus(event->reason());
  // Selects the whole number so that typing replaces it at once.
  edit_->SetSel(0, -1);
}

}  // namespace editor
