#pragma once
// StaticTextCache: short single-line texts a window draws again at every repaint (day numbers,
// weekday names, grid labels) kept laid out between paints. QPainter::drawText(rect, flags,
// text) itemizes, shapes and lays the text out on every call, which dominates a paint of a
// few thousand labels; a QStaticText is shaped once per font and then only placed.
//
// Draw places the text as drawText(rect, flags | Qt::TextSingleLine, text) does. Whatever the
// cache cannot place the same way (a text wider or higher than its rectangle, which drawText
// clips; tabs or line breaks; a right-to-left painter) goes to drawText unchanged.
#include <QFont>
#include <QHash>
#include <QSizeF>
#include <QStaticText>
#include <QString>
#include <vector>

class QPainter;
class QRect;

namespace ui {

class StaticTextCache {
 public:
  // Draws `text` in the painter's font and pen, aligned in `rect` by the horizontal and
  // vertical alignment bits of `flags`.
  void Draw(QPainter& painter, const QRect& rect, int flags, const QString& text);
  // The size of the text as laid out in `font` (what Draw places).
  QSizeF Size(const QFont& font, const QString& text);
  void Clear() { fonts_.clear(); }

 private:
  struct Laid {
    QStaticText text;
    QSizeF size;
  };
  struct FontTexts {
    QFont font;
    QHash<QString, Laid> texts;
  };
  // A bound on the texts kept per font: the cache is for labels that come back, not for
  // every caption ever drawn.
  static constexpr qsizetype kMaxTextsPerFont = 1024;
  static constexpr std::size_t kMaxFonts = 8;

  const Laid& Lookup(const QFont& font, const QString& text);

  std::vector<FontTexts> fonts_;
};

}  // namespace ui
