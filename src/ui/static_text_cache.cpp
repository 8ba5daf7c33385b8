#include "ui/static_text_cache.h"

#include <QPainter>
#include <QRect>
#include <QTextOption>

namespace ui {

const StaticTextCache::Laid& StaticTextCache::Lookup(const QFont& font, const QString& text) {
  FontTexts* bucket = nullptr;
  for (FontTexts& f : fonts_)
    if (f.font == font) {
      bucket = &f;
      break;
    }
  if (!bucket) {
    if (fonts_.size() >= kMaxFonts) fonts_.erase(fonts_.begin());
    fonts_.push_back(FontTexts{font, {}});
    bucket = &fonts_.back();
  }
  auto found = bucket->texts.constFind(text);
  if (found != bucket->texts.constEnd()) return *found;
  if (bucket->texts.size() >= kMaxTextsPerFont) bucket->texts.clear();
  Laid laid;
  laid.text.setText(text);
  laid.text.setTextFormat(Qt::PlainText);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  laid.text.setTextOption(option);
  laid.text.prepare(QTransform(), font);
  laid.size = laid.text.size();
  return *bucket->texts.insert(text, std::move(laid));
}

QSizeF StaticTextCache::Size(const QFont& font, const QString& text) {
  return Lookup(font, text).size;
}

void StaticTextCache::Draw(QPainter& painter, const QRect& rect, int flags, const QString& text) {
  const bool plain = !text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\n')) &&
                     !text.contains(QChar::LineSeparator) && !text.contains(QChar(u'\r'));
  const bool leftToRight =
      painter.layoutDirection() != Qt::RightToLeft || (flags & Qt::AlignAbsolute);
  if (!plain || !leftToRight || (flags & Qt::TextShowMnemonic)) {
    painter.drawText(rect, flags | Qt::TextSingleLine, text);
    return;
  }
  const Laid& laid = Lookup(painter.font(), text);
  const qreal width = laid.size.width(), height = laid.size.height();
  // drawText clips a text that does not fit its rectangle; leave those to it.
  if (!(flags & Qt::TextDontClip) && (width > rect.width() || height > rect.height())) {
    painter.drawText(rect, flags | Qt::TextSingleLine, text);
    return;
  }
  qreal x = rect.x(), y = rect.y();
  if (flags & Qt::AlignRight)
    x += rect.width() - width;
  else if (flags & Qt::AlignHCenter)
    x += (rect.width() - width) / 2;
  if (flags & Qt::AlignBottom)
    y += rect.height() - height;
  else if (flags & Qt::AlignVCenter)
    y += (rect.height() - height) / 2;
  painter.drawStaticText(QPointF(x, y), laid.text);
}

}  // namespace ui
