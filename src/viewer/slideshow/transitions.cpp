#include "viewer/slideshow/transitions.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <cmath>

#include "resources/strings.h"

namespace viewer {

namespace {

constexpr SlideTransition kTable[kTransitionCount] = {
    {500, "Barn"},   {501, "Blinds"},   {502, "Fade"},        {503, "Inset"},
    {504, "Iris"},   {505, "Pixelate"}, {506, "Radial wipe"}, {507, "Slide"},
    {508, "Spiral"}, {509, "Stretch"},  {510, "Wheel"},       {512, "Zigzag"},
};

constexpr int kBlinds = 10;       // bands of the blinds
constexpr int kGridColumns = 16;  // blocks of the spiral and the zigzag
constexpr int kGridRows = 12;
constexpr int kWheelSpokes = 4;
constexpr int kLargestPixel = 50;  // block size of the pixelate at its middle

using Reveal = QRegion (*)(QSize size, double progress);

// `to` shown inside the region, `from` outside it.
void DrawRevealed(QPainter& out, const QImage& from, const QImage& to, const QRegion& region) {
  out.drawImage(0, 0, from);
  out.save();
  out.setClipRegion(region);
  out.drawImage(0, 0, to);
  out.restore();
}

void DrawRevealedPath(QPainter& out, const QImage& from, const QImage& to,
                      const QPainterPath& path) {
  out.drawImage(0, 0, from);
  out.save();
  out.setClipPath(path);
  out.drawImage(0, 0, to);
  out.restore();
}

// Barn: doors open from a centre strip to both sides.
QRegion BarnRegion(QSize s, double p) {
  const int w = int(std::lround(s.width() * p));
  return QRegion((s.width() - w) / 2, 0, w, s.height());
}

// Blinds: every band fills from its top.
QRegion BlindsRegion(QSize s, double p) {
  QRegion region;
  for (int i = 0; i < kBlinds; ++i) {
    const int top = s.height() * i / kBlinds;
    const int bottom = s.height() * (i + 1) / kBlinds;
    const int h = int(std::lround((bottom - top) * p));
    if (h > 0) region += QRect(0, top, s.width(), h);
  }
  return region;
}

// Inset: the new slide grows from the top-left corner.
QRegion InsetRegion(QSize s, double p) {
  return QRegion(0, 0, int(std::lround(s.width() * p)), int(std::lround(s.height() * p)));
}

// Iris: a cross opening from the centre.
QRegion IrisRegion(QSize s, double p) {
  const int w = int(std::lround(s.width() * p));
  const int h = int(std::lround(s.height() * p));
  return QRegion((s.width() - w) / 2, 0, w, s.height()) +
         QRegion(0, (s.height() - h) / 2, s.width(), h);
}

// The blocks of a grid in the order a walk visits them: spiral from the outside in, or
// zigzag row by row from the top. `count` of them are revealed.
QRegion GridRegion(QSize s, double p, bool spiral) {
  const int total = kGridColumns * kGridRows;
  const int count = int(std::lround(total * p));
  QRegion region;
  auto block = [&](int c, int r) {
    const int x0 = s.width() * c / kGridColumns, x1 = s.width() * (c + 1) / kGridColumns;
    const int y0 = s.height() * r / kGridRows, y1 = s.height() * (r + 1) / kGridRows;
    region += QRect(x0, y0, x1 - x0, y1 - y0);
  };
  int done = 0;
  if (!spiral) {
    for (int r = 0; r < kGridRows && done < count; ++r)
      for (int i = 0; i < kGridColumns && done < count; ++i, ++done)
        block(r % 2 == 0 ? i : kGridColumns - 1 - i, r);
    return region;
  }
  int left = 0, top = 0, right = kGridColumns - 1, bottom = kGridRows - 1;
  while (done < count && left <= right && top <= bottom) {
    for (int c = left; c <= right && done < count; ++c, ++done) block(c, top);
    for (int r = top + 1; r <= bottom && done < count; ++r, ++done) block(right, r);
    for (int c = right - 1; c >= left && bottom > top && done < count; --c, ++done)
      block(c, bottom);
    for (int r = bottom - 1; r > top && left < right && done < count; --r, ++done) block(left, r);
    ++left, ++top, --right, --bottom;
  }
  return region;
}

QRegion SpiralRegion(QSize s, double p) {
  return GridRegion(s, p, true);
}
QRegion ZigzagRegion(QSize s, double p) {
  return GridRegion(s, p, false);
}

// Pie slices from the centre, starting at twelve o'clock and sweeping clockwise.
QPainterPath Sweep(QSize s, double p, int spokes) {
  QPainterPath path;
  const QPointF centre(s.width() / 2.0, s.height() / 2.0);
  const double radius = std::hypot(s.width(), s.height());
  const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
  const double span = 360.0 / spokes * p;
  for (int i = 0; i < spokes; ++i) {
    path.moveTo(centre);
    path.arcTo(circle, 90.0 - 360.0 / spokes * i, -span);
    path.closeSubpath();
  }
  return path;
}

void DrawFade(QPainter& out, const QImage& from, const QImage& to, double p) {
  out.drawImage(0, 0, from);
  out.save();
  out.setOpacity(p);
  out.drawImage(0, 0, to);
  out.restore();
}

// Blocks grow to their largest at the middle, over a cross-fade, then shrink.
void DrawPixelate(QPainter& out, const QImage& from, const QImage& to, double p) {
  const int block = 1 + int(std::lround((kLargestPixel - 1) * (1.0 - std::abs(2.0 * p - 1.0))));
  if (block <= 1) {
    DrawFade(out, from, to, p);
    return;
  }
  const QSize small(std::max(1, from.width() / block), std::max(1, from.height() / block));
  QImage mixed(small, QImage::Format_RGB32);
  {
    QPainter mix(&mixed);
    mix.drawImage(QRect(QPoint(), small), from);
    mix.setOpacity(p);
    mix.drawImage(QRect(QPoint(), small), to);
  }
  out.save();
  out.setRenderHint(QPainter::SmoothPixmapTransform, false);
  out.drawImage(QRect(QPoint(), from.size()), mixed);
  out.restore();
}

// Slide: the old slide moves out to the left, uncovering the new one.
void DrawSlide(QPainter& out, const QImage& from, const QImage& to, double p) {
  const int shift = int(std::lround(from.width() * p));
  out.drawImage(0, 0, to);
  out.drawImage(-shift, 0, from);
}

// Stretch: the new slide opens from the centre line, stretched to its growing width.
void DrawStretch(QPainter& out, const QImage& from, const QImage& to, double p) {
  const int w = int(std::lround(from.width() * p));
  out.drawImage(0, 0, from);
  if (w <= 0) return;
  out.drawImage(QRect((from.width() - w) / 2, 0, w, from.height()), to);
}

}  // namespace

const SlideTransition* TransitionTable() {
  return kTable;
}

std::string TransitionName(int index) {
  if (index < 0 || index >= kTransitionCount) return {};
  return resources::LoadString(kTable[index].nameId);
}

void DrawTransition(int index, QPainter& out, const QImage& from, const QImage& to,
                    double progress) {
  const double p = std::clamp(progress, 0.0, 1.0);
  if (p <= 0.0 || p >= 1.0 || index < 0 || index >= kTransitionCount) {
    out.drawImage(0, 0, p >= 1.0 ? to : from);
    return;
  }
  static constexpr Reveal kRegions[kTransitionCount] = {
      BarnRegion, BlindsRegion, nullptr,      InsetRegion, IrisRegion, nullptr,
      nullptr,    nullptr,      SpiralRegion, nullptr,     nullptr,    ZigzagRegion};
  if (kRegions[index]) {
    DrawRevealed(out, from, to, kRegions[index](from.size(), p));
    return;
  }
  switch (index) {
    case 2:
      DrawFade(out, from, to, p);
      break;
    case 5:
      DrawPixelate(out, from, to, p);
      break;
    case 6:
      DrawRevealedPath(out, from, to, Sweep(from.size(), p, 1));
      break;
    case 7:
      DrawSlide(out, from, to, p);
      break;
    case 9:
      DrawStretch(out, from, to, p);
      break;
    case 10:
      DrawRevealedPath(out, from, to, Sweep(from.size(), p, kWheelSpokes));
      break;
    default:
      out.drawImage(0, 0, from);
  }
}

}  // namespace viewer
