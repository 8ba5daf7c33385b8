/*
 * Does Windows-style drawing on a QPainter: rectangles, gradients, edges, and text under DT_
 * flags. DrawText strips the '&' marks, shortens or wraps the text where an ellipsis flag asks for
 * it, and then measures or paints it with the Qt flags from AlignmentFlags. A RECT's right and
 * bottom lie one past its last pixel, and the conversions to and from QRect keep to that. System
 * colours come from a shared override table first and the application's palette second, so
 * DrawEdge follows both.
 */
#include "ui/draw.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <array>
#include <optional>

namespace ui {
namespace {

const QString kDots = QStringLiteral("...");

// Cuts `s` to at most `n` UTF-16 units without splitting a surrogate pair.
QString Left(const QString& s, qsizetype n) {
  // A low surrogate at `n` means the cut would fall inside a pair, so the whole pair is dropped:
  // cutting "a" plus an emoji at 2 gives "a".
  if (n > 0 && n < s.size() && s.at(n).isLowSurrogate()) --n;
  return s.left(n);
}

// Text that fits comes back unchanged. When not even one character fits beside the dots, the
// result is "..." alone, which may still be wider than `width`.
QString ElideEnd(const QFontMetrics& fm, const QString& s, int width) {
  if (fm.horizontalAdvance(s) <= width) return s;
  // Longest prefix p with p + "..." fitting (binary search: advance grows with length).
  qsizetype lo = 0, hi = s.size();
  while (lo < hi) {
    // Rounding up keeps the loop moving: with lo 3 and hi 4, mid is 4, so either lo becomes 4 or
    // hi becomes 3. Rounded down, mid would stay 3 and lo = mid would repeat forever.
    const qsizetype mid = (lo + hi + 1) / 2;
    if (fm.horizontalAdvance(Left(s, mid) + kDots) <= width)
      lo = mid;
    else
      hi = mid - 1;
  }
  return Left(s, lo) + kDots;
}

// Keeps the last path part whole and shortens what comes before it, so "C:\photos\trip\a.jpg" may
// become "C:\pho...\a.jpg". The tail includes its separator.
QString ElidePath(const QFontMetrics& fm, const QString& s, int width) {
  if (fm.horizontalAdvance(s) <= width) return s;
  const qsizetype sep = std::max(s.lastIndexOf('\\'), s.lastIndexOf('/'));
  // With no separator, or only one at the very start, there is no head to shorten.
  if (sep <= 0) return ElideEnd(fm, s, width);
  const QString head = s.left(sep), tail = s.mid(sep);
  // Even an empty head leaves no room for the tail here, so the file name itself loses its end.
  if (fm.horizontalAdvance(kDots + tail) > width) return ElideEnd(fm, kDots + tail, width);
  qsizetype lo = 0, hi = head.size();
  while (lo < hi) {
    const qsizetype mid = (lo + hi + 1) / 2;
    if (fm.horizontalAdvance(Left(head, mid) + kDots + tail) <= width)
      lo = mid;
    else
      hi = mid - 1;
  }
  return Left(head, lo) + kDots + tail;
}

// The lines a word-wrapped text takes in `width` with `font`, at most `maxLines` of them: a
// line wider than the box (one long word) ends in "...", and the last line there is room for
// takes the rest of the text, ended in "..." where it does not fit.
QStringList WrapWithEllipsis(const QFont& font, const QString& s, int width, int maxLines) {
  const QFontMetrics fm(font);
  QStringList lines;
  QList<qsizetype> starts;  // where each line starts in `s`
  qsizetype offset = 0;
  for (const QString& paragraph : s.split('\n')) {
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    bool any = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      // Setting the width is what breaks the line, so textLength() below is valid only after this
      // call.
      line.setLineWidth(width);
      lines << paragraph.mid(line.textStart(), line.textLength());
      // `offset` turns a position within the paragraph into one in `s`, which lets the last line
      // pick up the whole remaining text.
      starts << offset + line.textStart();
      any = true;
    }
    layout.endLayout();
    if (!any) {
      lines << QString();
      starts << offset;
    }
    // The extra 1 stands for the '\n' that split() removed: after "ab" the next paragraph starts
    // at 3.
    offset += paragraph.size() + 1;
  }
  QStringList out;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // True on the last line there is room for while more lines follow. With maxLines 2 and three
    // lines, i = 0 is added as it is, and i = 1 takes the rest of the text from its own start.
    if (out.size() + 1 >= maxLines && i + 1 < lines.size()) {
      QString rest = s.mid(starts[i]);
      rest.replace('\n', ' ');
      out << ElideEnd(fm, rest.trimmed(), width);
      return out;
    }
    out << ElideEnd(fm, lines[i].trimmed(), width);
  }
  return out;
}

// Centre wins over right when both are set. Vertical alignment counts for single-line text only;
// anything else starts at the top.
int AlignmentFlags(UINT format) {
  int f = 0;
  if (format & DT_CENTER)
    f |= Qt::AlignHCenter;
  else if (format & DT_RIGHT)
    f |= Qt::AlignRight;
  else
    f |= Qt::AlignLeft;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      f |= Qt::AlignVCenter;
    else if (format & DT_BOTTOM)
      f |= Qt::AlignBottom;
    else
      f |= Qt::AlignTop;
  } else {
    f |= Qt::AlignTop;
  }
  if (format & DT_WORDBREAK && !(format & DT_SINGLELINE)) f |= Qt::TextWordWrap;
  if (format & DT_EXPANDTABS) f |= Qt::TextExpandTabs;
  return f;
}

// An optional per index, so an override to black (0) differs from no override.
std::array<std::optional<COLORREF>, kSysColorCount>& Overrides() {
  static std::array<std::optional<COLORREF>, kSysColorCount> o;
  return o;
}

}  // namespace

QColor ToQColor(COLORREF c) {
  return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
COLORREF ToColorRef(const QColor& c) {
  return RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue()));
}
QRect ToQRect(const RECT& r) {
  return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
RECT ToRect(const QRect& r) {
  // Adds the width instead of using QRect::right(), which names the last pixel: a RECT from 10 to
  // 30 becomes a QRect of width 20 whose right() is 29, and must return as 30.
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

RECT InflatedRect(RECT r, int dx, int dy) {
  r.left -= dx;
  r.top -= dy;
  r.right += dx;
  r.bottom += dy;
  return r;
}

RECT ShiftedRect(const RECT& r, int dx, int dy) {
  return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

RECT UnionOfRects(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

RECT IntersectionOfRects(const RECT& a, const RECT& b) {
  const RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
  // Rectangles that do not meet give an all-zero RECT rather than one with crossed edges.
  return r.IsEmpty() ? RECT{} : r;
}

// Drops the '&' that marks an access key and keeps a doubled one as a single '&': "A&&B &C&"
// becomes "A&B C".
std::string StripPrefix(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size())
      ++i;  // "&x" -> "x", "&&" -> "&"
    else if (text[i] == '&')
      continue;  // a trailing lone '&'
    out.push_back(text[i]);
  }
  return out;
}

// The path flag wins over the others, and word ellipsis is treated as end ellipsis. Without any of
// these flags the text comes back unshortened.
std::string EllipsizeText(const QFontMetrics& fm, const std::string& text, int width, UINT flags) {
  const QString s = QString::fromStdString(text);
  if (flags & DT_PATH_ELLIPSIS) return ElidePath(fm, s, width).toStdString();
  if (flags & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) return ElideEnd(fm, s, width).toStdString();
  return text;
}

// Returns the height of the text, which can exceed the box. With DT_CALCRECT nothing is painted
// and `rc` is resized from its top-left corner instead; no ellipsis is applied then, so the size
// is that of the full text.
int DrawText(QPainter& p, const std::string& text, RECT& rc, UINT format) {
  const std::string visible = (format & DT_NOPREFIX) ? text : StripPrefix(text);
  const QFontMetrics fm = p.fontMetrics();
  QString s = QString::fromStdString(visible);
  if (format & DT_SINGLELINE) s.replace('\n', ' ').remove('\r');
  const bool ellipsis = format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS);
  // A single line ignores word breaking, as the flags' meaning has it: a text too wide is
  // shortened at its end (never cut at both ends by a centred clip).
  const bool wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
  int flags = AlignmentFlags(format);
  if (ellipsis && !(format & DT_CALCRECT) && !wrap) {
    QStringList lines = s.split('\n');
    for (auto& line : lines)
      line =
          QString::fromStdString(EllipsizeText(fm, line.toStdString(), rc.right - rc.left, format));
    s = lines.join('\n');
  } else if (ellipsis && !(format & DT_CALCRECT)) {
    // Wrapped lines as many as the box holds, the last one ended in "..." when text is left.
    const int lineHeight = std::max(1, fm.lineSpacing());
    // The last line needs no leading below it, hence the added leading: with spacing 16 and
    // leading 2, three lines take 46 pixels, and (46 + 2) / 16 gives 3 where 46 / 16 would give 2.
    // At least one line is always tried.
    const int room = std::max(1, (rc.bottom - rc.top + fm.leading()) / lineHeight);
    s = WrapWithEllipsis(p.font(), s, std::max<int>(1, rc.right - rc.left), room).join('\n');
    // The text now holds its own line breaks, so Qt must not wrap it a second time.
    flags &= ~Qt::TextWordWrap;
  }
  const QRect box = ToQRect(rc);
  if (format & DT_CALCRECT) {
    // Only wrapped text is measured against the box's width; 1 << 20 serves as "no limit" for the
    // other sizes.
    const QRect limit(box.left(), box.top(), wrap ? std::max(box.width(), 1) : 1 << 20, 1 << 20);
    const QRect need = fm.boundingRect(
        limit, flags & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom),
        s);
    // Wrapped text never narrows the box: 60 pixels of text in a box of 100 keep 100 when wrapped
    // and give 60 otherwise.
    rc.right = rc.left + (wrap ? std::max<LONG>(rc.right - rc.left, need.width()) : need.width());
    rc.bottom = rc.top + need.height();
    return need.height();
  }
  const QRect need = fm.boundingRect(box, flags, s);
  if (format & DT_NOCLIP) {
    p.drawText(box, flags, s);
  } else {
    p.save();
    // Intersecting keeps a clip the caller has already set; save() and restore() put it back
    // afterwards.
    p.setClipRect(box, Qt::IntersectClip);
    p.drawText(box, flags, s);
    p.restore();
  }
  return need.height();
}

SIZE GetTextExtent(const QFontMetrics& fm, const std::string& text) {
  const QString s = QString::fromStdString(text);
  // The height is the font's, not that of the glyphs, so empty text measures 0 wide but a full
  // line high.
  return {fm.horizontalAdvance(s), fm.height()};
}

void FillSolidRect(QPainter& p, const RECT& rc, COLORREF colour) {
  p.fillRect(ToQRect(rc), ToQColor(colour));
}

void GradientFill(QPainter& p, const RECT& rc, COLORREF from, COLORREF to, bool vertical) {
  const QRect r = ToQRect(rc);
  QLinearGradient g(r.topLeft(), vertical ? QPointF(r.left(), r.top() + r.height())
                                          : QPointF(r.left() + r.width(), r.top()));
  g.setColorAt(0, ToQColor(from));
  g.setColorAt(1, ToQColor(to));
  p.fillRect(r, g);
}

void DrawFocusRect(QPainter& p, const RECT& rc) {
  p.save();
  QPen pen(Qt::black, 1, Qt::DotLine);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // A one-pixel pen draws drawRect() one pixel wider and higher than its size, so 1 comes off
  // each: for 0 to 10 the size is 9 and the outline covers pixels 0 to 9.
  p.drawRect(QRect(rc.left, rc.top, rc.right - rc.left - 1, rc.bottom - rc.top - 1));
  p.restore();
}

void Draw3dRect(QPainter& p, const RECT& rc, COLORREF topLeft, COLORREF bottomRight) {
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  if (w <= 0 || h <= 0) return;
  // The top and left strips stop one pixel short, leaving the top-right and bottom-left corners to
  // the second colour.
  p.fillRect(rc.left, rc.top, w - 1, 1, ToQColor(topLeft));
  p.fillRect(rc.left, rc.top, 1, h - 1, ToQColor(topLeft));
  p.fillRect(rc.right - 1, rc.top, 1, h, ToQColor(bottomRight));
  p.fillRect(rc.left, rc.bottom - 1, w, 1, ToQColor(bottomRight));
}

void DrawEdge(QPainter& p, RECT& rc, UINT edge, UINT flags) {
  // Outer then inner one-pixel borders; raised = light top-left, dark bottom-right.
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), face = GetSysColor(COLOR_3DLIGHT);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
  RECT r = rc;
  // Paints the sides named in `flags`, then shrinks `r` by those sides so that the next border
  // lies inside. Bottom and right come last and own the corners they share with top and left.
  auto border = [&](COLORREF tl, COLORREF br) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    if (flags & BF_TOP) p.fillRect(r.left, r.top, w, 1, ToQColor(tl));
    if (flags & BF_LEFT) p.fillRect(r.left, r.top, 1, h, ToQColor(tl));
    if (flags & BF_BOTTOM) p.fillRect(r.left, r.bottom - 1, w, 1, ToQColor(br));
    if (flags & BF_RIGHT) p.fillRect(r.right - 1, r.top, 1, h, ToQColor(br));
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_BOTTOM) --r.bottom;
    if (flags & BF_RIGHT) --r.right;
  };
  if (edge & BDR_RAISEDOUTER)
    border(face, dark);
  else if (edge & BDR_SUNKENOUTER)
    border(shadow, light);
  // Without an outer border `r` is still the full rectangle, so the inner border takes the
  // outermost pixels.
  if (edge & BDR_RAISEDINNER)
    border(light, shadow);
  else if (edge & BDR_SUNKENINNER)
    border(dark, face);
  // Hands the caller the area inside the borders: with both borders on all four sides, 0 to 20
  // becomes 2 to 18.
  if (flags & BF_ADJUST) rc = r;
}

int DialogCharWidth(const QFontMetrics& metrics) {
  static const QString kLetters =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The 52 letters' width over 26 is twice the average, and (x + 1) / 2 halves it with rounding:
  // 390 / 26 = 15, and (15 + 1) / 2 = 8 for an average of 7.5. The floor of 1 keeps the result
  // usable as a divisor.
  return std::max(1, (metrics.horizontalAdvance(kLetters) / 26 + 1) / 2);
}

COLORREF GetSysColor(int index) {
  if (index < 0 || index >= kSysColorCount) return 0;
  if (const auto& o = Overrides()[size_t(index)]) return *o;
  // Read afresh on each call, so a changed application palette shows at the next lookup.
  const QPalette pal = QApplication::palette();
  using R = QPalette::ColorRole;
  auto c = [&](R role, QPalette::ColorGroup g = QPalette::Active) {
    return ToColorRef(pal.color(g, role));
  };
  switch (index) {
    case COLOR_SCROLLBAR:
      return c(R::Mid);
    case COLOR_BACKGROUND:
      return c(R::Dark);
    case COLOR_ACTIVECAPTION:
      return c(R::Highlight);
    case COLOR_INACTIVECAPTION:
      return c(R::Midlight);
    case COLOR_MENU:
      return c(R::Button);
    case COLOR_WINDOW:
      return c(R::Base);
    case COLOR_WINDOWFRAME:
      return c(R::Shadow);
    case COLOR_MENUTEXT:
      return c(R::ButtonText);
    case COLOR_WINDOWTEXT:
      return c(R::Text);
    case COLOR_CAPTIONTEXT:
      return c(R::HighlightedText);
    case COLOR_ACTIVEBORDER:
      return c(R::Button);
    case COLOR_INACTIVEBORDER:
      return c(R::Button);
    case COLOR_APPWORKSPACE:
      return c(R::Mid);
    case COLOR_HIGHLIGHT:
      return c(R::Highlight);
    case COLOR_HIGHLIGHTTEXT:
      return c(R::HighlightedText);
    case COLOR_BTNFACE:
      return c(R::Button);
    case COLOR_BTNSHADOW:
      return c(R::Dark);
    case COLOR_GRAYTEXT:
      return c(R::Text, QPalette::Disabled);
    case COLOR_BTNTEXT:
      return c(R::ButtonText);
    case COLOR_INACTIVECAPTIONTEXT:
      return c(R::WindowText, QPalette::Disabled);
    case COLOR_BTNHIGHLIGHT:
      return c(R::Light);
    case COLOR_3DDKSHADOW:
      return c(R::Shadow);
    case COLOR_3DLIGHT:
      return c(R::Midlight);
    case COLOR_INFOTEXT:
      return c(R::ToolTipText);
    case COLOR_INFOBK:
      return c(R::ToolTipBase);
    case COLOR_HOTLIGHT:
      return c(R::Link);
    case COLOR_GRADIENTACTIVECAPTION:
      return ToColorRef(pal.color(R::Highlight).lighter(150));
    case COLOR_GRADIENTINACTIVECAPTION:
      return ToColorRef(pal.color(R::Midlight).lighter(110));
    case COLOR_MENUHILIGHT:
      return c(R::Highlight);
    case COLOR_MENUBAR:
      return c(R::Button);
    default:
      return 0;
  }
}

void SetSysColorOverride(int index, COLORREF colour, bool reset) {
  if (index < 0 || index >= kSysColorCount) return;
  // `reset` ignores `colour` and brings the palette's colour back. Nothing is repainted here; the
  // change shows when something next asks GetSysColor.
  Overrides()[size_t(index)] = reset ? std::nullopt : std::optional<COLORREF>(colour);
}

}  // namespace ui
