#pragma once
// StaticTextCache: short single-line texts a window draws again at every repaint (day numbers,
// weekday names, grid labels) kept laid out between paints. QPainter::drawText(rect, flags,
// text) itemizes, shapes and lays the text out on every call, which dominates a paint of a
// few thousand labels; a QStaticText is shaped once per font and then only placed.
//
// Draw places the text as drawText(rect, flags | Qt::TextSingleLine, text) does. Whatever the
// cache cannot place the same way (a text wider or higher than its rectangle, which drawText
// clips; tabs or line breaks; a right-to-left painter) goes to drawText unchanged.
//
// Queue places a text the same way but only gathers its glyphs; Flush draws everything
// gathered with one call per font and pen. Labels that do not overlap (the cells of a grid)
// are drawn that way without the per-call costs of the painter.
#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QPointF>
#include <QRawFont>
#include <QSizeF>
#include <QStaticText>
#include <QString>
#include <QVector>
#include <vector>

class QPainter;
class QRect;

namespace ui {

class StaticTextCache {
 public:
  // Draws `text` in the painter's font and pen, aligned in `rect` by the horizontal and
  // vertical alignment bits of `flags`.
  void Draw(QPainter& painter, const QRect& rect, int flags, const QString& text);
  // As Draw, the glyphs kept until Flush (a text Draw would hand to drawText is drawn now).
  void Queue(QPainter& painter, const QRect& rect, int flags, const QString& text);
  void Flush(QPainter& painter);
  // The size of the text as laid out in `font` (what Draw places).
  QSizeF Size(const QFont& font, const QString& text);
  void Clear() { fonts_.clear(); }

 private:
  struct Laid {
    QStaticText text;
    QSizeF size;
    // The glyphs and their places from the top left, when the text is one run of one font.
    bool oneRun = false;
    QGlyphRun run;
  };
  struct FontTexts {
    QFont font;
    QHash<QString, Laid> texts;
  };
  struct Batch {
    QRawFont font;
    QColor pen;
    QVector<quint32> glyphs;
    QVector<QPointF> positions;
  };
  // A bound on the texts kept per font: the cache is for labels that come back, not for
  // every caption ever drawn.
  static constexpr qsizetype kMaxTextsPerFont = 1024;
  static constexpr std::size_t kMaxFonts = 8;

  const Laid& Lookup(const QFont& font, const QString& text);
  // Where the laid text's top left goes, or false when drawText must draw it.
  static bool Place(QPainter& painter, const QRect& rect, int flags, const QString& text,
                    const Laid* laid, QPointF& at);

  std::vector<FontTexts> fonts_;
  std::vector<Batch> batches_;
};

}  // namespace ui
