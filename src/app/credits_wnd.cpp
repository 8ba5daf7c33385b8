/*
 * Animates a list of credit lines into an off-screen image and shows that image in a dialog. The
 * dialog's timer calls Tick, which starts a line or moves the current one a step; when Tick
 * reports a change, Paint rebuilds the image from a backdrop drawn once, and paintEvent merely
 * copies it. Phases 1 to 3 show the fixed lines and phase 4 cycles through the shuffled names
 * without end. A line's position is the centre of its text.
 */
#include "app/credits_wnd.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/datetime.h"
#include "ui/draw.h"

namespace app {
namespace {

// The font sizes are points on a 96 dpi surface, as the window's own device gives them.
QFont CreditsFont(const std::string& face, int points) {
  QFont font;
  if (!face.empty()) font.setFamily(QString::fromStdString(face));
  font.setBold(true);
  font.setStyleStrategy(QFont::PreferAntialias);
  // Adding 36, half of 72, rounds the division: 12 points give 1188 / 72 = 16 pixels. The minimum
  // of 1 keeps the size valid when a zoom starts at 0 points.
  font.setPixelSize(std::max(1, (points * 96 + 36) / 72));
  return font;
}

// A COLORREF holds red in its lowest byte, so shifts 0, 8 and 16 give red, green and blue.
int Channel(COLORREF c, int shift) {
  return int((c >> shift) & 0xFF);
}

}  // namespace

// Splits at commas and drops empty pieces, so "a,,b" gives two names; blanks around a name are
// kept.
std::vector<std::string> ShuffledNames(const std::string& names, platform::ClassicRand& rand) {
  std::vector<std::string> list;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = names.find(',', start);
    std::string name =
        names.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!name.empty()) list.push_back(std::move(name));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  const std::size_t n = list.size();
  // With a single name, the remainder by n - 1 below would divide by zero.
  if (n < 2) return list;
  for (std::size_t i = 0; i < n; ++i) {
    rand.Next();  // drawn and discarded, as the order has always been made
    const auto a = std::size_t(rand.Next());
    // The partner is never slot 0: with four names, a % 3 + 1 is 1, 2 or 3. Slot 0 therefore
    // changes only in the first round.
    std::swap(list[i], list[a % (n - 1) + 1]);
  }
  return list;
}

// ---------------------------------------------------------------- CreditsAnimation

CreditsAnimation::CreditsAnimation(CreditsSetup setup, QSize size, UINT seed)
    : setup_(std::move(setup)), size_(size.expandedTo(QSize(1, 1))), rand_(seed) {
  // The shuffle takes the first draws and the effects the later ones, so one seed fixes the whole
  // run.
  names_ = ShuffledNames(setup_.names, rand_);
  DrawBackground();
}

void CreditsAnimation::DrawBackground() {
  const int w = size_.width(), h = size_.height();
  background_ = QImage(size_, QImage::Format_RGB32);
  const QRgb bar = qRgb(Channel(setup_.barColour, 0), Channel(setup_.barColour, 8),
                        Channel(setup_.barColour, 16));
  const int span = std::max(1, h - 2 * kCreditsBand);
  for (int y = 0; y < h; ++y) {
    QRgb colour = bar;
    if (y >= kCreditsBand && y < h - kCreditsBand) {
      // Runs from 0 to just under 1: with a span of 100 the last row gets 0.99.
      const double f = double(y - kCreditsBand) / span;
      const auto mix = [&](int shift) {
        const int top = Channel(setup_.gradientTop, shift);
        const int bottom = Channel(setup_.gradientBottom, shift);
        return int(top + (bottom - top) * f);
      };
      colour = qRgb(mix(0), mix(8), mix(16));
    }
    // Format_RGB32 stores one QRgb per pixel, which is what allows a row to be filled through this
    // cast.
    std::fill_n(reinterpret_cast<QRgb*>(background_.scanLine(y)), w, colour);
  }
  QPainter p(&background_);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setFont(CreditsFont(setup_.fontFace, setup_.titlePoints));
  p.setPen(ui::ToQColor(setup_.textColour));
  p.drawText(QRect(10, 0, std::max(0, w - 10), kCreditsBand), Qt::AlignLeft | Qt::AlignVCenter,
             QString::fromStdString(setup_.caption));
  if (!setup_.icon.isNull()) p.drawPixmap(w - 41, 9, setup_.icon);
}

// Must follow every change of the text or the point size, since Paint relies on the font and
// extents kept here.
void CreditsAnimation::Measure() {
  font_ = CreditsFont(setup_.fontFace, points_);
  if (points_ <= 0) {
    textW_ = textH_ = 0;
    return;
  }
  const QFontMetrics fm(font_);
  textW_ = fm.horizontalAdvance(QString::fromStdString(text_));
  textH_ = fm.height();
}

// The effects share the counters and speeds, so all of them are reset before the chosen effect
// sets its own. A centre at -w / 2 puts the text just outside the left edge.
void CreditsAnimation::StartLine(const std::string& text, int points, int effect) {
  const double width = size_.width(), height = size_.height();
  text_ = text;
  effect_ = std::clamp(effect, int(kFade), int(kFlyInOut));
  targetPoints_ = points;
  points_ = effect_ == kZoom ? 0 : points;
  Measure();
  const double w = textW_, h = textH_;
  step_ = pause_ = count_ = speed_ = 0;
  a_ = b_ = 0;
  opacity_ = 255;
  x_ = width / 2;
  y_ = height / 2;
  switch (effect_) {
    case kFade:
      opacity_ = 0;
      break;
    case kScrollUp:
      y_ = h / 2 + height - 47;
      break;
    case kSlide:
      x_ = -w / 2;
      break;
    case kSlideBounce:
      x_ = -w / 2;
      // Gives -10 to -6 pixels a tick, so the line sets off upwards.
      speed_ = rand_.Next() % 5 - 10;
      break;
    case kZoom:
      break;
    case kBall:
      x_ = -w / 2;
      y_ = h / 2 + kCreditsBand;
      break;
    case kFlyInOut:
      x_ = -w / 2;
      // The throw peaks at a * a / 0.6, so the root reaches the centre exactly and the extra 0.2
      // carries it slightly past. For a distance of 240, a is 12 + 0.2 and the peak is about 248.
      a_ = std::sqrt((w / 2 + width / 2) * 0.6) + 0.2;
      break;
  }
  showing_ = true;
  ended_ = false;
}

// Advances the line by one tick and returns false on the tick that finishes it. A fade takes 255 /
// 5 = 51 ticks each way, with the pause in between.
bool CreditsAnimation::StepEffect() {
  const double width = size_.width(), height = size_.height();
  const double w = textW_, h = textH_;
  switch (effect_) {
    case kFade:
      if (step_ == 0) {
        opacity_ = std::min(255, opacity_ + 5);
        if (opacity_ == 255) {
          step_ = 1;
          pause_ = kPauseTicks;
        }
        return true;
      }
      if (step_ == 1) {
        if (--pause_ <= 0) step_ = 2;
        return true;
      }
      opacity_ = std::max(0, opacity_ - 5);
      return opacity_ > 0;
    case kScrollUp:
      y_ -= 3;
      return !(y_ < kCreditsBand - h / 2);
    case kSlide:
      x_ += 3;
      return !(x_ > width + w / 2);
    case kSlideBounce:
      // Turning before the move takes the line back to its previous height, inside the limits, so
      // it does not turn again at once.
      if (y_ < h / 2 + kCreditsBand || y_ > height - h / 2 - kCreditsBand) speed_ = -speed_;
      x_ += 3;
      y_ += speed_;
      return !(x_ > width + w / 2);
    case kZoom:
      if (step_ == 0) {
        ++points_;
        // Measured again at every size, so the growing text stays centred.
        Measure();
        if (points_ >= targetPoints_) {
          step_ = 1;
          pause_ = kPauseTicks;
        }
        return true;
      }
      return --pause_ > 0;
    case kBall: {
      x_ += 3;
      ++count_;
      const double fall = count_ * 0.3 + a_;
      y_ += fall;
      if (y_ > height - h / 2 - kCreditsBand) {
        count_ = 0;
        // The bounce keeps its speed: hitting the floor at 6.0 makes the next step 0.3 - 6.0 =
        // -5.7, upwards.
        a_ = -fall;
      }
      return !(x_ > width + w / 2);
    }
    case kFlyInOut:
      if (step_ == 0) {
        ++count_;
        x_ = a_ * count_ - 0.15 * count_ * count_ - w / 2;
        // Past the top of the throw it would only fall back: it has reached the centre.
        if (x_ >= width / 2 || count_ > a_ / 0.3) {
          // The last step usually lands beyond the centre, so the position is set exactly for the
          // pause.
          x_ = width / 2;
          step_ = 1;
          pause_ = kPauseTicks;
        }
        return true;
      }
      if (step_ == 1) {
        if (--pause_ <= 0) {
          step_ = 2;
          count_ = 0;
        }
        return true;
      }
      ++count_;
      x_ = width / 2 + 0.15 * count_ * count_;
      return !(x_ > width + w / 2);
  }
  return false;
}

// Skips empty fixed lines. Without names phase 4 starts nothing, and Tick then keeps returning
// false.
void CreditsAnimation::NextLineOfPhase() {
  showing_ = false;
  while (phase_ >= 1 && phase_ <= 3) {
    const std::string& line = setup_.lines[phase_ - 1];
    if (!line.empty()) {
      StartLine(line, setup_.linePoints[phase_ - 1], kFade);
      return;
    }
    ++phase_;
  }
  if (phase_ == 4 && !names_.empty()) {
    const std::string& name = names_[nextName_ % names_.size()];
    nextName_ = (nextName_ + 1) % names_.size();
    // Draws of 0 to 32767 give 1 to 7, for example 16384 * 7 / 32768 + 1 = 4; StartLine clamps a
    // number beyond the last effect.
    StartLine(name, setup_.namePoints, 1 + rand_.Next() * 7 / 32768);
  }
}

// Returns whether the picture has to be painted again. A tick that finds no line only starts the
// next one; moving begins with the tick after.
bool CreditsAnimation::Tick() {
  if (phase_ == 0) phase_ = 1;
  if (!showing_) {
    NextLineOfPhase();
    return showing_;
  }
  // Taken before the step changes the state, so the tick that enters a pause is still painted and
  // those within it are not.
  const bool pausing = (effect_ == kFade && step_ == 1) || (effect_ == kZoom && step_ == 1) ||
                       (effect_ == kFlyInOut && step_ == 1);
  if (!StepEffect()) {
    ended_ = true;
    showing_ = false;
    if (phase_ < 4) ++phase_;
  }
  return !pausing;
}

// Returns the ticks the current line needed, 0 if none is showing, or -1 if it outlasts the limit.
int CreditsAnimation::RunLineToEnd(int limit) {
  for (int ticks = 1; ticks <= limit; ++ticks) {
    if (!showing_) return ticks - 1;
    Tick();
    if (ended_) return ticks;
  }
  return -1;
}

void CreditsAnimation::MixBytes(QImage& base, const QImage& drawn, int opacity) {
  const int h = std::min(base.height(), drawn.height());
  const int bytes = std::min(base.bytesPerLine(), drawn.bytesPerLine());
  for (int y = 0; y < h; ++y) {
    uchar* old = base.scanLine(y);
    const uchar* now = drawn.constScanLine(y);
    // Blends byte by byte: 100 towards 200 at opacity 128 gives 150. Opacity 255 would fall just
    // short of the new value, so Paint draws full opacity directly.
    for (int i = 0; i < bytes; ++i) old[i] = uchar(old[i] + (now[i] - old[i]) * opacity / 256);
  }
}

void CreditsAnimation::Paint(QImage& work) const {
  // Equal size and format are what make the plain memory copy below valid.
  if (work.size() != background_.size() || work.format() != background_.format())
    work = QImage(background_.size(), background_.format());
  std::memcpy(work.bits(), background_.constBits(), std::size_t(background_.sizeInBytes()));
  if (!showing_) return;
  if (opacity_ <= 0 || points_ <= 0 || text_.empty()) return;
  const QRect band(0, kCreditsBand, size_.width(), std::max(0, size_.height() - 2 * kCreditsBand));
  const QRect place(int(x_ - textW_ / 2.0), int(y_ - textH_ / 2.0), textW_, textH_);
  const QRect area = place & band;
  if (area.isEmpty()) return;
  const QString text = QString::fromStdString(text_);
  const auto draw = [&](QPainter& p, QPoint origin) {
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font_);
    p.setPen(ui::ToQColor(setup_.textColour));
    p.drawText(QRect(place.topLeft() - origin, place.size()),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
  };
  if (opacity_ >= 255) {
    QPainter p(&work);
    p.setClipRect(band);
    draw(p, QPoint(0, 0));
    return;
  }
  // One copy keeps the backdrop and the other gets the text; mixing them fades only the glyphs.
  QImage old = work.copy(area);
  QImage drawn = old;
  {
    QPainter p(&drawn);
    draw(p, area.topLeft());
  }
  MixBytes(old, drawn, opacity_);
  QPainter(&work).drawImage(area.topLeft(), old);
}

// ---------------------------------------------------------------- CCreditsDlg

CCreditsDlg::CCreditsDlg(const CreditsSetup& setup, QWidget* owner, QSize clientSize)
    : ui::Dialog(ui::tpl::Template(IDD_CREDITS), owner), setup_(setup), clientSize_(clientSize) {
  // paintEvent covers the whole window, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

const ui::MessageMap& CCreditsDlg::GetMessageMap() const {
  static const auto map =
      ui::MessageMap::For<CCreditsDlg>(ui::Dialog::BaseMap()).Timer(&CCreditsDlg::OnTimer);
  return map;
}

bool CCreditsDlg::OnInitDialog() {
  const bool result = ui::Dialog::OnInitDialog();
  SetWindowText(setup_.caption);
  setFixedSize(clientSize_);
  animation_ = std::make_unique<CreditsAnimation>(setup_, clientSize_, platform::GetTickCount());
  // No line has started yet, so the first picture is the backdrop alone.
  animation_->Paint(work_);
  SetTimer(kCreditsTimerId, kCreditsTickMs);
  return result;
}

void CCreditsDlg::OnTimer(UINT id) {
  // hideEvent drops the animation, so a late timer message must find nothing to do.
  if (id != kCreditsTimerId || !animation_) return;
  if (animation_->Tick()) {
    animation_->Paint(work_);
    update();
  }
}

void CCreditsDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (work_.isNull())
    p.fillRect(rect(), Qt::black);
  else
    p.drawImage(0, 0, work_);
}

void CCreditsDlg::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) EndDialog(ui::IDOK);
}

void CCreditsDlg::hideEvent(QHideEvent* e) {
  // Closed (modal or not): nothing runs or is kept for a window nobody sees.
  KillTimer(kCreditsTimerId);
  animation_.reset();
  work_ = QImage();
  ui::Dialog::hideEvent(e);
}

}  // namespace app
