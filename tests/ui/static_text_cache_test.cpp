#include "ui/static_text_cache.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

namespace {

QImage Blank() {
  QImage image(160, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

bool HasRedInk(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qRed(image.pixel(x, y)) > qGreen(image.pixel(x, y)) + 60) return true;
  return false;
}

// The ink's bounding box: where the text landed.
QRect InkBox(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) box |= QRect(x, y, 1, 1);
  return box;
}

// The cache places every alignment where drawText puts the same text, on the first draw,
// from the cache and gathered for one flush; a text that does not fit its rectangle is
// clipped to it as drawText clips it.
TEST(StaticTextCache, PlacesTextsAsDrawTextDoes) {
  struct Case {
    QString text;
    QRect rect;
    int flags;
  };
  const Case cases[] = {
      {"17", QRect(10, 5, 60, 30), Qt::AlignCenter},
      {"Wednesday", QRect(0, 0, 160, 40), Qt::AlignLeft | Qt::AlignVCenter},
      {"1,234", QRect(20, 2, 120, 36), Qt::AlignRight | Qt::AlignBottom},
      {"一月", QRect(30, 10, 50, 25), Qt::AlignHCenter | Qt::AlignTop},
      {"a <b>tag</b> & more", QRect(0, 0, 160, 40), Qt::AlignCenter},
      {"much too long for it", QRect(40, 10, 30, 20), Qt::AlignCenter},
  };
  QFont font;
  font.setPixelSize(14);
  ui::StaticTextCache cache;
  for (const Case& c : cases)
    for (const bool bold : {false, true}) {
      font.setBold(bold);
      QImage expected = Blank();
      {
        QPainter painter(&expected);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(c.rect, c.flags | Qt::TextSingleLine, c.text);
      }
      // Drawn at once, twice (laid out, then from the cache), and gathered until a flush.
      for (int pass = 0; pass < 3; ++pass) {
        QImage drawn = Blank();
        {
          QPainter painter(&drawn);
          painter.setFont(font);
          painter.setPen(Qt::black);
          if (pass < 2) {
            cache.Draw(painter, c.rect, c.flags, c.text);
          } else {
            cache.Queue(painter, c.rect, c.flags, c.text);
            painter.setPen(Qt::red);  // the pen the text was queued with draws it
            cache.Flush(painter);
            EXPECT_EQ(painter.pen().color(), QColor(Qt::red)) << "the painter's pen is kept";
          }
        }
        EXPECT_FALSE(HasRedInk(drawn))
            << "the pen set after queueing drew it: " << c.text.toStdString();
        const QRect ink = InkBox(drawn);
        EXPECT_FALSE(ink.isEmpty()) << c.text.toStdString();
        EXPECT_TRUE(c.rect.contains(ink)) << c.text.toStdString();
        const QRect want = InkBox(expected);
        // Placement to the pixel (sub-pixel rounding aside).
        EXPECT_LE(std::abs(ink.left() - want.left()), 1) << c.text.toStdString();
        EXPECT_LE(std::abs(ink.top() - want.top()), 1) << c.text.toStdString();
        EXPECT_LE(std::abs(ink.right() - want.right()), 1) << c.text.toStdString();
        EXPECT_LE(std::abs(ink.bottom() - want.bottom()), 1) << c.text.toStdString();
      }
    }
}

}  // namespace
