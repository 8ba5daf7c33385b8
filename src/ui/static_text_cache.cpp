/*
 * A text to be drawn is first judged by its characters and flags, then laid out once per font in
 * Lookup, and finally placed from its stored size. That is why Place runs on both sides of Lookup:
 * a text rejected by the first call is never laid out or stored. Draw paints at once, while Queue
 * gathers glyphs in a batch per raw font and colour until Flush paints them. Queue falls back to
 * Draw, and Draw to drawText, so a text that cannot be batched is painted ahead of those still
 * queued.
 */
#include "ui/static_text_cache.h"

#include <QPainter>
#include <QRect>
#include <QTextLayout>
#include <QTextOption>

namespace ui {

namespace {

bool PlainLine(const QString& text) {
  return !text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\n')) &&
         !text.contains(QChar::LineSeparator) && !text.contains(QChar(u'\r'));
}

}  // namespace

// The reference points into the font's hash, so use it before the next Lookup, which may insert,
// clear or drop entries.
const StaticTextCache::Laid& StaticTextCache::Lookup(const QFont& font, const QString& text) {
  FontTexts* bucket = nullptr;
  for (FontTexts& f : fonts_)
    if (f.font == font) {
      bucket = &f;
      break;
    }
  if (!bucket) {
    // The font added first goes, however recently it was used: a ninth font drops the first with
    // all its texts.
    if (fonts_.size() >= kMaxFonts) fonts_.erase(fonts_.begin());
    fonts_.push_back(FontTexts{font, {}});
    bucket = &fonts_.back();
  }
  auto found = bucket->texts.constFind(text);
  if (found != bucket->texts.constEnd()) return *found;
  // A full font starts over empty, so its 1025th different text is left as the only one stored.
  if (bucket->texts.size() >= kMaxTextsPerFont) bucket->texts.clear();
  Laid laid;
  laid.text.setText(text);
  laid.text.setTextFormat(Qt::PlainText);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  laid.text.setTextOption(option);
  laid.text.prepare(QTransform(), font);
  laid.size = laid.text.size();
  QTextLayout layout(text, font);
  layout.setTextOption(option);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  const QList<QGlyphRun> runs = layout.glyphRuns();
  // Fallback fonts can give several runs and an empty text gives none; both leave oneRun false,
  // which sends Queue to Draw.
  if (runs.size() == 1 && runs.front().rawFont().isValid()) {
    laid.oneRun = true;
    laid.run = runs.front();
  }
  return *bucket->texts.insert(text, std::move(laid));
}

QSizeF StaticTextCache::Size(const QFont& font, const QString& text) {
  return Lookup(font, text).size;
}

bool StaticTextCache::Place(QPainter& painter, const QRect& rect, int flags, const QString& text,
                            const Laid* laid, QPointF& at) {
  // Without a layout only the characters and flags are judged, and `at` stays untouched.
  if (!laid) {
    const bool leftToRight =
        painter.layoutDirection() != Qt::RightToLeft || (flags & Qt::AlignAbsolute);
    return PlainLine(text) && leftToRight && !(flags & Qt::TextShowMnemonic);
  }
  const qreal width = laid->size.width(), height = laid->size.height();
  // drawText clips a text that does not fit its rectangle; leave those to it.
  if (!(flags & Qt::TextDontClip) && (width > rect.width() || height > rect.height())) return false;
  // For a rectangle at x 10, 100 wide, and a text 40 wide, left gives 10, centred 40 and right 70.
  qreal x = rect.x(), y = rect.y();
  if (flags & Qt::AlignRight)
    x += rect.width() - width;
  else if (flags & Qt::AlignHCenter)
    x += (rect.width() - width) / 2;
  if (flags & Qt::AlignBottom)
    y += rect.height() - height;
  else if (flags & Qt::AlignVCenter)
    y += (rect.height() - height) / 2;
  at = QPointF(x, y);
  return true;
}

void StaticTextCache::Draw(QPainter& painter, const QRect& rect, int flags, const QString& text) {
  QPointF at;
  if (!Place(painter, rect, flags, text, nullptr, at)) {
    painter.drawText(rect, flags | Qt::TextSingleLine, text);
    return;
  }
  const Laid& laid = Lookup(painter.font(), text);
  if (!Place(painter, rect, flags, text, &laid, at)) {
    painter.drawText(rect, flags | Qt::TextSingleLine, text);
    return;
  }
  painter.drawStaticText(at, laid.text);
}

void StaticTextCache::Queue(QPainter& painter, const QRect& rect, int flags, const QString& text) {
  QPointF at;
  // Glyphs are placed without the painter's transformation beyond a translation.
  if (painter.transform().type() > QTransform::TxTranslate ||
      !Place(painter, rect, flags, text, nullptr, at)) {
    Draw(painter, rect, flags, text);
    return;
  }
  const Laid& laid = Lookup(painter.font(), text);
  if (!laid.oneRun || !Place(painter, rect, flags, text, &laid, at)) {
    Draw(painter, rect, flags, text);
    return;
  }
  const QRawFont font = laid.run.rawFont();
  const QColor pen = painter.pen().color();
  Batch* batch = nullptr;
  for (Batch& b : batches_)
    if (b.pen == pen && b.font == font) {
      batch = &b;
      break;
    }
  if (!batch) {
    batches_.push_back(Batch{font, pen, {}, {}});
    batch = &batches_.back();
  }
  const QVector<quint32> glyphs = laid.run.glyphIndexes();
  const QVector<QPointF> positions = laid.run.positions();
  batch->glyphs.append(glyphs);
  // Positions count from the text's top left, so `at` is added. The painter's translation is not
  // included, so Flush has to run under the same one.
  for (const QPointF& p : positions) batch->positions.append(p + at);
}

void StaticTextCache::Flush(QPainter& painter) {
  if (batches_.empty()) return;
  const QPen saved = painter.pen();
  for (Batch& batch : batches_) {
    if (batch.glyphs.isEmpty()) continue;
    QGlyphRun run;
    run.setRawFont(batch.font);
    run.setGlyphIndexes(batch.glyphs);
    run.setPositions(batch.positions);
    painter.setPen(batch.pen);
    painter.drawGlyphRun(QPointF(0, 0), run);
  }
  // The batches stay with their fonts and pens, empty: the next block uses the same ones.
  for (Batch& batch : batches_) {
    batch.glyphs.clear();
    batch.positions.clear();
  }
  painter.setPen(saved);
}

}  // namespace ui
