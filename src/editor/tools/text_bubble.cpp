/*
 * Draws a bubble in two steps: a geometry function turns the description into shapes with their
 * outlines and an ellipse for the text, then PaintBubble fills them in order on a black picture,
 * in the bubble's colours or in white for the mask. Keeping the geometry apart lets the picture
 * and the mask share it, so both cover the same places. A text without a bubble skips the geometry
 * and is drawn directly. Only the rectangle's size counts here; coordinates start at its top-left
 * corner. The Dibs returned are new and belong to the caller.
 */
#include "editor/tools/text_bubble.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "editor/tools/tool_pictures.h"
#include "ui/draw.h"

namespace editor {
namespace {

// The single-precision factors the bubble's geometry is defined with.
constexpr double kTenth = double(0.1f);
constexpr double kTrailStart = double(1.2f);
// In single precision this lies just above two thirds, so truncating a product with a multiple of
// 3 keeps the exact value: 30 gives 20.
constexpr double kTrailShrink = double(2.0f / 3.0f);
// Point sizes are given for a 96 dots-per-inch surface.
constexpr int kDotsPerInch = 96;

// The stem's angle in radians. Picture rows grow downwards, so the callers subtract the sine for y
// when they go towards the stem; that makes 90 point up.
double Theta(const TextBubble& b) {
  return b.stemAngle * std::numbers::pi / 180.0;
}

// A black picture of the bubble's size to draw on: 24-bit colour, or grey levels for a mask.
QImage Surface(const TextBubble& b, int mask) {
  const int w = b.rect.right - b.rect.left, h = b.rect.bottom - b.rect.top;
  if (w <= 0 || h <= 0) return QImage();
  // The same bound as every picture the library makes.
  if (std::int64_t(w) * h * 3 > imaging::kMaxDibImageBytes) return QImage();
  QImage picture(w, h, mask ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
  // A new QImage holds undefined pixels, and black is what stands for "not covered" in the mask.
  if (!picture.isNull()) picture.fill(0);
  return picture;
}

imaging::Dib* Finish(const QImage& picture, int mask) {
  if (picture.isNull()) return nullptr;
  return mask ? Grey8OfPicture(picture) : Dib24OfPicture(picture);
}

QFont BubbleFont(const TextBubble& b) {
  QFont font(QString::fromStdString(b.fontName));
  // Points to pixels, with 36 added as half the divisor: 12 points give (1152 + 36) / 72 = 16. The
  // clamp keeps the product small, and a size of 0 or less still yields a valid font of 1 pixel.
  font.setPixelSize(std::max(1, (std::clamp(b.fontSize, 1, 4096) * kDotsPerInch + 36) / 72));
  font.setBold(b.bold != 0);
  font.setItalic(b.italic != 0);
  font.setUnderline(b.underline != 0);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

// The text centred on (x0, y0) in the box inscribed in the ellipse of half-axes a and b.
void DrawBoxedText(QPainter& p, const TextBubble& b, int x0, int y0, int a, int bb) {
  // The cosine of 45 degrees, about 0.707, gives the largest box inside an ellipse: a half-axis of
  // 100 leaves 70 on each side of the centre.
  const double c = std::cos(std::numbers::pi / 4);
  const RECT box{LONG(x0 - a * c), LONG(y0 - bb * c), LONG(x0 + a * c), LONG(y0 + bb * c)};
  p.setFont(BubbleFont(b));
  RECT measured = box;
  // This pass only measures the wrapped text, so that it can be centred vertically too; the
  // drawing comes below.
  ui::DrawText(p, b.text, measured, ui::DT_CALCRECT | ui::DT_WORDBREAK | ui::DT_NOPREFIX);
  const LONG mw = measured.right - measured.left, mh = measured.bottom - measured.top;
  RECT placed{x0 - mw / 2, y0 - mh / 2, 0, 0};
  placed.right = placed.left + mw;
  placed.bottom = placed.top + mh;
  // A text measured larger than the box is held to the box, and one without any extent ends at the
  // test below.
  placed = ui::IntersectionOfRects(placed, box);
  if (placed.IsEmpty()) return;
  p.setPen(ui::ToQColor(b.textColor));
  ui::DrawText(p, b.text, placed, ui::DT_CENTER | ui::DT_WORDBREAK | ui::DT_NOPREFIX);
}

// A filled shape and the outline laid inside it: the shape minus the shape shrunk by the
// outline's width, so the outline never reaches past the mask.
struct OutlinedShape {
  QPainterPath shape;
  QPainterPath outline;
  bool outlined = false;
};

OutlinedShape Outlined(const QPainterPath& shape, int width) {
  OutlinedShape part{shape, {}, width > 0};
  if (!part.outlined) return part;
  QPainterPathStroker stroker;
  // A stroke lies half on each side of the edge, so it needs twice the width: for an outline of 3
  // the stroke is 6 wide, and its inner 3 pixels are what the subtraction takes off the shape.
  stroker.setWidth(2.0 * width);
  stroker.setJoinStyle(Qt::MiterJoin);
  const QPainterPath shrunk = shape.subtracted(stroker.createStroke(shape));
  part.outline = shape.subtracted(shrunk);
  return part;
}

// What a bubble draws, worked out once for its picture and its mask alike: the shapes in
// drawing order and the ellipse whose inscribed box holds the text.
struct BubbleGeometry {
  std::vector<OutlinedShape> shapes;
  int x0 = 0, y0 = 0, a = 0, bb = 0;
};

QPainterPath EllipsePath(const QRect& box) {
  QPainterPath path;
  path.addEllipse(QRectF(box));
  return path;
}

void Smooth(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
}

}  // namespace

POINT SpeechStemTip(const TextBubble& b) {
  const int w = b.rect.right - b.rect.left, h = b.rect.bottom - b.rect.top;
  const int cx = w / 2, cy = h / 2, a = (w - w / 8) / 2, bb = (h - h / 8) / 2;
  // The length counts in tenths of the half-axes, starting from eight. In a picture 160 wide, a is
  // 70 and the centre 80, so at angle 0 a length of 2 puts the tip at x = 150.
  const double k = (b.stemLength + 8) * kTenth, t = Theta(b);
  const LONG x = LONG(cx + k * a * std::cos(t)), y = LONG(cy - k * bb * std::sin(t));
  // Long stems are cut at the picture's edge: in that same picture a length of 4 would reach 164
  // and is held at 159.
  return POINT{std::clamp<LONG>(x, 0, std::max(0, w - 1)),
               std::clamp<LONG>(y, 0, std::max(0, h - 1))};
}

POINT ThoughtBubbleCentre(const TextBubble& b) {
  const int w = b.rect.right - b.rect.left, h = b.rect.bottom - b.rect.top;
  const int a = (w - w / 4) / 2, bb = (h - h / 4) / 2;
  const double t = Theta(b);
  // The centre moves away from the stem by the free margin, which leaves room for the trail. With
  // a width of 160 and angle 0, a is 60 and the centre goes from 80 to 60, so the ellipse spans 0
  // to 120 and 40 pixels stay free on the right.
  return POINT{LONG(w / 2 - (w / 2 - a) * std::cos(t)), LONG(h / 2 + (h / 2 - bb) * std::sin(t))};
}

imaging::Dib* RenderTextBubble(const TextBubble& bubble, int mask) {
  switch (bubble.style) {
    case TextBubble::kTextOnly:
      return RenderBubbleText(bubble, mask);
    case TextBubble::kThought:
      return RenderThoughtBubble(bubble, mask);
    default:
      return RenderSpeechBubble(bubble, mask);
  }
}

namespace {

BubbleGeometry SpeechGeometry(const TextBubble& b) {
  const int w = b.rect.right - b.rect.left, h = b.rect.bottom - b.rect.top;
  const int cx = w / 2, cy = h / 2, a = (w - w / 8) / 2, bb = (h - h / 8) / 2;
  const double t = Theta(b);
  // The ellipse and the stem, as one region.
  QPainterPath ellipse;
  // The ellipse drawn leaves an eighth free on every side and is smaller than a and bb, which
  // place the stem and the text: at a width of 160 it runs from 20 to 140, a half-axis of 60
  // against an a of 70.
  ellipse.addEllipse(QRectF(w >> 3, h >> 3, (w - (w >> 3)) - (w >> 3), (h - (h >> 3)) - (h >> 3)));
  const double half = std::numbers::pi / 2;
  const POINT tip = SpeechStemTip(b);
  QPolygon stem;
  // The stem is a triangle whose base crosses the centre at right angles to its direction. The
  // base ends lie inside the ellipse, so only the part towards the tip shows.
  stem << QPoint(int(cx + 0.5 * a * std::cos(t + half)), int(cy - 0.5 * bb * std::sin(t + half)))
       << QPoint(tip.x, tip.y)
       << QPoint(int(cx + 0.5 * a * std::cos(t - half)), int(cy - 0.5 * bb * std::sin(t - half)));
  QPainterPath stemPath;
  stemPath.addPolygon(stem);
  stemPath.closeSubpath();
  BubbleGeometry g;
  // United before outlining, so the border follows the joined contour and does not cut across
  // where the stem meets the ellipse.
  g.shapes.push_back(Outlined(ellipse.united(stemPath), b.borderWidth));
  g.x0 = cx, g.y0 = cy, g.a = a, g.bb = bb;
  return g;
}

BubbleGeometry ThoughtGeometry(const TextBubble& b) {
  const int w = b.rect.right - b.rect.left, h = b.rect.bottom - b.rect.top;
  const int a = (w - w / 4) / 2, bb = (h - h / 4) / 2;
  const double t = Theta(b);
  const POINT c = ThoughtBubbleCentre(b);
  // An outline of width 0 is one pixel wide.
  const int outline = std::max(1, b.borderWidth);
  BubbleGeometry g;
  g.shapes.push_back(Outlined(EllipsePath(QRect(c.x - a, c.y - bb, 2 * a, 2 * bb)), outline));
  // The trail of shrinking ellipses away from the bubble.
  int s = a / 6, u = bb / 6;
  // The first trail ellipse is centred 1.2 half-axes out, past the bubble's edge. For a = 60,
  // centre 60 and angle 0 that is x = 132 with s = 10, so it spans 122 to 142.
  int x = int(c.x + a * std::cos(t) * kTrailStart), y = int(c.y - bb * std::sin(t) * kTrailStart);
  for (int i = 0; i < b.stemLength; ++i) {
    g.shapes.push_back(Outlined(EllipsePath(QRect(x - s, y - u, 2 * s, 2 * u)), outline));
    // The step is one full width of the current ellipse, so it must come before the shrinking: x
    // goes from 132 to 152, and only then does s drop from 10 to 6.
    x = int(x + 2 * s * std::cos(t));
    y = int(y - 2 * u * std::sin(t));
    s = int(s * kTrailShrink);
    u = int(u * kTrailShrink);
  }
  g.x0 = c.x, g.y0 = c.y, g.a = a, g.bb = bb;
  return g;
}

imaging::Dib* PaintBubble(const TextBubble& b, const BubbleGeometry& g, int mask) {
  QImage picture = Surface(b, mask);
  if (picture.isNull()) return nullptr;
  // Fill and border are both white in the mask, so the outline counts as covered like the inside.
  const QColor fill = mask ? QColor(Qt::white) : ui::ToQColor(b.fillColor);
  const QColor border = mask ? QColor(Qt::white) : ui::ToQColor(b.borderColor);
  QPainter p(&picture);
  Smooth(p);
  // Each shape is finished with its outline before the next one starts, so a later trail ellipse
  // lies over an earlier shape where they meet.
  for (const OutlinedShape& part : g.shapes) {
    p.fillPath(part.shape, fill);
    if (part.outlined) p.fillPath(part.outline, border);
  }
  if (!mask) DrawBoxedText(p, b, g.x0, g.y0, g.a, g.bb);
  p.end();
  return Finish(picture, mask);
}

}  // namespace

imaging::Dib* RenderSpeechBubble(const TextBubble& b, int mask) {
  // Surface refuses such a size as well, but only after the paths have been built.
  if (b.rect.right - b.rect.left <= 0 || b.rect.bottom - b.rect.top <= 0) return nullptr;
  return PaintBubble(b, SpeechGeometry(b), mask);
}

imaging::Dib* RenderThoughtBubble(const TextBubble& b, int mask) {
  if (b.rect.right - b.rect.left <= 0 || b.rect.bottom - b.rect.top <= 0) return nullptr;
  return PaintBubble(b, ThoughtGeometry(b), mask);
}

bool RenderTextBubbleAndMask(const TextBubble& bubble, std::unique_ptr<imaging::Dib>* picture,
                             std::unique_ptr<imaging::Dib>* mask) {
  if (!picture || !mask) return false;
  if (bubble.rect.right - bubble.rect.left <= 0 || bubble.rect.bottom - bubble.rect.top <= 0) {
    picture->reset();
    mask->reset();
    return false;
  }
  if (bubble.style == TextBubble::kTextOnly) {
    picture->reset(RenderBubbleText(bubble, 0));
    mask->reset(RenderBubbleText(bubble, 1));
  } else {
    // The shapes' outlines cost the most: worked out once for both pictures.
    const BubbleGeometry g =
        bubble.style == TextBubble::kThought ? ThoughtGeometry(bubble) : SpeechGeometry(bubble);
    picture->reset(PaintBubble(bubble, g, 0));
    mask->reset(PaintBubble(bubble, g, 1));
  }
  return *picture && *mask;
}

imaging::Dib* RenderBubbleText(const TextBubble& b, int mask) {
  QImage picture = Surface(b, mask);
  if (picture.isNull()) return nullptr;
  QPainter p(&picture);
  Smooth(p);
  p.setFont(BubbleFont(b));
  // The picture's width is the wrapping limit. Font and measuring do not depend on `mask`, so the
  // letters fall on the same pixels in both pictures.
  RECT measured{0, 0, picture.width(), picture.height()};
  ui::DrawText(p, b.text, measured, ui::DT_CALCRECT | ui::DT_WORDBREAK | ui::DT_NOPREFIX);
  // With antialiasing the white letters get grey edges, which become partial coverage in the mask.
  p.setPen(mask ? QColor(Qt::white) : ui::ToQColor(b.textColor));
  ui::DrawText(p, b.text, measured, ui::DT_CENTER | ui::DT_WORDBREAK | ui::DT_NOPREFIX);
  p.end();
  return Finish(picture, mask);
}

}  // namespace editor
