/*
 * Computes the print effects around a contact-sheet picture. The three width functions derive a
 * thickness from the picture's shorter side, and every effect starts from one of them, so the
 * exact and the flat form of an effect agree on size. The exact forms rewrite single pixels of a
 * QImage through Touch, using Scaled to lighten or darken and Blend to mix with a colour. The flat
 * forms paint a few rectangles with a QPainter the caller has already opened.
 */
#include "print/picture_effects.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace print {
namespace {

// The product is cut to a whole number and held within 0 to 255: 200 times 1.5625 is 312.5 and
// becomes 255. The result is opaque, as the alpha of c is not carried over.
QColor Scaled(QColor c, double factor) {
  const auto channel = [factor](int v) { return std::clamp(static_cast<int>(v * factor), 0, 255); };
  return QColor(channel(c.red()), channel(c.green()), channel(c.blue()));
}

// Mixes a parts of p with b parts of c in each channel; the weights are not normalised, so callers
// pass a pair that adds up to 1.
QColor Blend(QColor p, QColor c, double a, double b) {
  const auto channel = [a, b](int pv, int cv) {
    return std::clamp(static_cast<int>(pv * a + cv * b), 0, 255);
  };
  return QColor(channel(p.red(), c.red()), channel(p.green(), c.green()),
                channel(p.blue(), c.blue()));
}

// Runs `change` on the pixel when it lies in the bitmap.
template <class Change>
void Touch(QImage& image, int x, int y, Change change) {
  // Effects may reach past the bitmap, as a shadow does beside a picture at the paper's edge;
  // those pixels are dropped here and the loops need no bounds of their own.
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return;
  image.setPixelColor(x, y, change(image.pixelColor(x, y)));
}

int Smaller(const QRect& r) {
  return std::min(r.width(), r.height());
}

}  // namespace

// Two percent of the shorter side, at least 2: a side of 240 gives 4.8 and so 4.
int BevelWidth(const QRect& picture) {
  return std::max(2, static_cast<int>(std::floor(0.02 * Smaller(picture))));
}
int EdgeFadeWidth(const QRect& picture) {
  return std::max(2, static_cast<int>(std::floor(0.08 * Smaller(picture))));
}
// Five percent of the shorter side, held within 6 to 100. The lower bound keeps DropShadow's
// division by the depth defined, and the upper keeps its 100 / d from reaching zero.
int ShadowDepth(const QRect& picture) {
  return std::clamp(static_cast<int>(std::floor(0.05 * Smaller(picture))), 6, 100);
}

// Draws b nested rings, lit from the top left: top and left edges times 1.25, bottom and right
// times 0.75. A corner takes the product of its two edges, so 1.25 * 1.25 = 1.5625, 1.25 * 0.75 =
// 0.9375 and 0.75 * 0.75 = 0.5625. The columns leave out the ring's first and last row, which
// would otherwise be scaled twice.
void RaisedBevel(QImage& target, const QRect& r) {
  const int b = BevelWidth(r);
  const int left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
  const auto row = [&](int y, int from, int to, double first, double middle, double last) {
    for (int x = from; x <= to; ++x) {
      const double f = x == from ? first : x == to ? last : middle;
      Touch(target, x, y, [f](QColor p) { return Scaled(p, f); });
    }
  };
  const auto column = [&](int x, int from, int to, double f) {
    for (int y = from; y <= to; ++y) Touch(target, x, y, [f](QColor p) { return Scaled(p, f); });
  };
  for (int k = 0; k < b; ++k) {
    row(top + k, left + k, right - k, 1.5625, 1.25, 0.9375);
    column(left + k, top + 1 + k, bottom - 1 - k, 1.25);
    row(bottom - k, left + k, right - k, 0.9375, 0.75, 0.5625);
    column(right - k, top + 1 + k, bottom - 1 - k, 0.75);
  }
}

// Works inwards ring by ring, a being the picture's share: with w = 10 the outermost ring keeps
// 0.1 of the picture and the innermost 1.0, which leaves it unchanged.
void EdgeFade(QImage& target, const QRect& r, QColor c) {
  const int w = EdgeFadeWidth(r);
  const double s = 1.0 / w;
  const int left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
  for (int k = 0; k < w; ++k) {
    const double a = (k + 1) * s;
    // Ring corners lean up to 0.02 further towards the colour: for s = 0.1 the outermost corner
    // gets 0.08 of the picture and 0.92 of the colour. The max and min keep the weights in range
    // once s falls below 0.02.
    const double endA = std::max(0.0, s - 0.02) + k * s;
    const double endB = std::min(1.0, 1 - s + 0.02) - k * s;
    for (int y : {top + k, bottom - k})
      for (int x = left + k; x <= right - k; ++x) {
        const bool end = x == left + k || x == right - k;
        Touch(target, x, y,
              [&](QColor p) { return end ? Blend(p, c, endA, endB) : Blend(p, c, a, 1 - a); });
      }
    for (int x : {left + k, right - k})
      for (int y = top + 1 + k; y <= bottom - 1 - k; ++y)
        Touch(target, x, y, [&](QColor p) { return Blend(p, c, a, 1 - a); });
  }
}

// The shadow is a solid strip f wide next to the right and bottom edges, then a fade whose a is
// the share of the background. A shorter side of 250 gives d = 12, f = 1 and, as 100 / 12 is cut
// to 8, s = 0.08; the 11 fading columns then run from 0.08 to 0.88.
void DropShadow(QImage& target, const QRect& r, QColor c) {
  const int d = ShadowDepth(r);
  const int f = d / 7;
  const double s = 0.01 * (100 / d);
  const int left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
  {
    // The braces end this painter before the same image is changed pixel by pixel below.
    QPainter painter(&target);
    painter.fillRect(QRect(QPoint(right + 1, top + d), QPoint(right + f, bottom)), c);
    painter.fillRect(QRect(QPoint(left + d, bottom + 1), QPoint(right, bottom + f)), c);
  }
  const auto fade = [&](int x, int y, double a) {
    a = std::min(1.0, a);
    Touch(target, x, y, [&](QColor p) { return Blend(p, c, a, 1 - a); });
  };
  double a = s;
  for (int x = right + f + 1; x <= right + d + f - 1; ++x, a += s)
    for (int y = top + d; y <= bottom; ++y) fade(x, y, a);
  a = s;
  for (int y = bottom + f + 1; y <= bottom + d + f - 1; ++y, a += s)
    for (int x = left + d; x <= right; ++x) fade(x, y, a);
  // Corners fade with the rounded distance from the point where the solid strip ends, so they
  // continue the straight fades in the same steps; fade caps the share at 1, where the background
  // stays as it is.
  const auto corner = [&](int x0, int x1, int y0, int y1, QPoint from) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const double dist = std::hypot(double(x - from.x()), double(y - from.y()));
        fade(x, y, std::lround(dist) * s);
      }
  };
  corner(right + 1, right + d + f - 1, top + d / 2, top + d - 1, QPoint(right + f, top + d));
  corner(right + f + 1, right + d + f - 1, bottom + f + 1, bottom + d + f - 1,
         QPoint(right + f, bottom + f));
  corner(left + d / 2, left + d - 1, bottom + 1, bottom + d + f - 1, QPoint(left + d, bottom + f));
}

// One thick outline in a darker colour stands for the fade. A pen is centred on its line, so the
// rectangle is drawn in by about half the pen's width, and the mitre join keeps the corners
// square.
void QuickEdgeFade(QPainter& painter, const QRect& r, QColor c) {
  const int w = EdgeFadeWidth(r);
  painter.save();
  QPen pen(Scaled(c, 0.6));
  pen.setWidth(w);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(r.adjusted(w / 2, w / 2, -(w - 1) / 2, -(w - 1) / 2));
  painter.restore();
}

// The soft rectangles go first because the solid strips are painted over them. The right-hand one
// runs down through the lower corner, so the bottom one can stop at the picture's right edge.
void QuickDropShadow(QPainter& painter, const QRect& r, QColor c) {
  const int d = ShadowDepth(r);
  const int f = d / 7;
  const int left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
  const QColor soft = Scaled(c, 0.6);
  painter.fillRect(QRect(QPoint(right + 1, top + d / 2), QPoint(right + f + d, bottom + f + d)),
                   soft);
  painter.fillRect(QRect(QPoint(left + d / 2, bottom + 1), QPoint(right, bottom + f + d)), soft);
  painter.fillRect(QRect(QPoint(right + 1, top + d), QPoint(right + f, bottom)), c);
  painter.fillRect(QRect(QPoint(left + d, bottom + 1), QPoint(right, bottom + f)), c);
}

}  // namespace print
