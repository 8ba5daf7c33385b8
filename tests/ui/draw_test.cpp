#include "ui/draw.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "ui/buffer_mem_dc.h"
#include "ui/logfont.h"

namespace {

TEST(Draw, ColourAndRectangleConversions) {
  const COLORREF c = RGB(0x12, 0x34, 0x56);
  EXPECT_EQ(ui::ToQColor(c), QColor(0x12, 0x34, 0x56));
  EXPECT_EQ(ui::ToColorRef(QColor(0x12, 0x34, 0x56)), c);
  const RECT r{10, 20, 110, 70};  // right and bottom exclusive
  EXPECT_EQ(ui::ToQRect(r), QRect(10, 20, 100, 50));
  EXPECT_EQ(ui::ToRect(QRect(10, 20, 100, 50)), r);
  EXPECT_EQ(ui::StripPrefix("開啟(&O)... && 儲存&"), "開啟(O)... & 儲存");
}

TEST(Draw, RectangleArithmetic) {
  const RECT r{10, 20, 30, 40};
  EXPECT_EQ(ui::InflatedRect(r, 2, 3), (RECT{8, 17, 32, 43}));
  EXPECT_EQ(ui::InflatedRect(r, -2, -3), (RECT{12, 23, 28, 37}));
  EXPECT_EQ(ui::ShiftedRect(r, -5, 5), (RECT{5, 25, 25, 45}));
  struct Pair {
    RECT a, b, joined, common;
  };
  const Pair pairs[] = {
      {{0, 0, 10, 10}, {5, 5, 20, 20}, {0, 0, 20, 20}, {5, 5, 10, 10}},
      {{0, 0, 10, 10}, {2, 2, 4, 4}, {0, 0, 10, 10}, {2, 2, 4, 4}},
      // Touching edges share nothing (right and bottom are exclusive).
      {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 20, 10}, {}},
      {{0, 0, 10, 10}, {30, 30, 40, 40}, {0, 0, 40, 40}, {}},
  };
  for (const auto& p : pairs) {
    EXPECT_EQ(ui::UnionOfRects(p.a, p.b), p.joined);
    EXPECT_EQ(ui::IntersectionOfRects(p.a, p.b), p.common);
    EXPECT_EQ(ui::IntersectionOfRects(p.b, p.a), p.common);
  }
}

TEST(Draw, EllipsesKeepWhatTheFlagsAsk) {
  QFont f;
  f.setPixelSize(12);
  const QFontMetrics fm(f);
  const std::string path = "/home/user/Pictures/2004/a-long-folder-name/photo.jpg";
  const int width = fm.horizontalAdvance("/home/...photo.jpg") + 2;
  const std::string p = ui::EllipsizeText(fm, path, width, ui::DT_PATH_ELLIPSIS);
  EXPECT_EQ(p.substr(p.size() - 10), "/photo.jpg");
  EXPECT_NE(p.find("..."), std::string::npos);
  EXPECT_LE(fm.horizontalAdvance(QString::fromStdString(p)), width);
  const std::string e =
      ui::EllipsizeText(fm, "相片相片相片相片相片相片相片相片", 60, ui::DT_END_ELLIPSIS);
  EXPECT_EQ(e.substr(e.size() - 3), "...");
  EXPECT_LE(fm.horizontalAdvance(QString::fromStdString(e)), 60);
  EXPECT_EQ(ui::EllipsizeText(fm, "short", 500, ui::DT_END_ELLIPSIS), "short");
  EXPECT_EQ(ui::EllipsizeText(fm, "no flags at all", 5, 0), "no flags at all");
}

TEST(Draw, DrawTextMeasuresAndAligns) {
  QImage img(200, 100, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  QFont f;
  f.setPixelSize(12);
  p.setFont(f);
  const int line = p.fontMetrics().height();

  RECT calc{0, 0, 200, 0};
  EXPECT_EQ(ui::DrawText(p, "one line", calc, ui::DT_SINGLELINE | ui::DT_CALCRECT), line);
  EXPECT_EQ(calc.bottom, line);
  EXPECT_EQ(calc.right, p.fontMetrics().horizontalAdvance("one line"));

  RECT wrapped{0, 0, 60, 0};
  const int h =
      ui::DrawText(p, "word word word word word", wrapped, ui::DT_WORDBREAK | ui::DT_CALCRECT);
  EXPECT_GT(h, line);  // broken into several lines, width kept
  EXPECT_EQ(wrapped.right, 60);

  // Right-aligned single line drawn in black lands at the right edge only.
  p.setPen(Qt::black);
  RECT box{0, 0, 200, 20};
  ui::DrawText(p, "XX", box, ui::DT_RIGHT | ui::DT_SINGLELINE | ui::DT_VCENTER);
  p.end();
  int leftmost = 200;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 200; ++x)
      if (qGray(img.pixel(x, y)) < 128) leftmost = std::min(leftmost, x);
  EXPECT_GT(leftmost, 150);
}

// Text wider than its box is shortened at its end, not centred and cut at both sides: a
// single line whatever DT_WORDBREAK says, and wrapped text in the lines the box holds, the
// last of them ended in "...". Each is drawn as the shortened lines drawn by themselves.
TEST(Draw, TooWideTextIsShortenedAtItsEnd) {
  QFont f;
  f.setPixelSize(12);
  const QFontMetrics fm(f);
  const auto draw = [&](const std::string& text, RECT box, UINT format) {
    QImage img(box.right + 20, box.bottom + 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(f);
    p.setPen(Qt::black);
    ui::DrawText(p, text, box, format);
    return img;
  };
  const std::string name = "family picnic 2025 by the lake.jpg";
  const RECT one{0, 0, 80, fm.height()};
  const std::string cut = ui::EllipsizeText(fm, name, 80, ui::DT_END_ELLIPSIS);
  ASSERT_EQ(cut.substr(cut.size() - 3), "...");
  const UINT label = ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE | ui::DT_NOPREFIX;
  EXPECT_EQ(draw(name, one, label | ui::DT_WORDBREAK | ui::DT_END_ELLIPSIS), draw(cut, one, label));

  // Two lines of room: the first line as the words break, the rest shortened on the second.
  const int width = fm.horizontalAdvance("aaaa bbbb") + 2;
  const RECT two{0, 0, width, 2 * fm.lineSpacing()};
  const UINT caption = ui::DT_CENTER | ui::DT_WORDBREAK | ui::DT_NOPREFIX;
  const std::string rest = ui::EllipsizeText(fm, "cccc dddd eeee", width, ui::DT_END_ELLIPSIS);
  ASSERT_EQ(rest.substr(rest.size() - 3), "...");
  EXPECT_EQ(draw("aaaa bbbb cccc dddd eeee", two, caption | ui::DT_END_ELLIPSIS),
            draw("aaaa bbbb\n" + rest, two, caption));
}

TEST(Draw, GradientAndEdges) {
  QImage img(100, 10, QImage::Format_RGB32);
  QPainter p(&img);
  ui::GradientFill(p, {0, 0, 100, 10}, RGB(0, 0, 0), RGB(255, 255, 255));
  RECT edge{0, 0, 100, 10};
  p.end();
  EXPECT_LT(qGray(img.pixel(1, 5)), 20);
  EXPECT_GT(qGray(img.pixel(98, 5)), 235);
  QPainter q(&img);
  ui::DrawEdge(q, edge, ui::EDGE_SUNKEN, ui::BF_RECT | ui::BF_ADJUST);
  q.end();
  EXPECT_EQ(edge, (RECT{2, 2, 98, 8}));
  EXPECT_EQ(img.pixel(0, 5), ui::ToQColor(ui::GetSysColor(ui::COLOR_BTNSHADOW)).rgb());
}

TEST(Draw, SystemColoursFollowThePaletteUnlessOverridden) {
  const COLORREF before = ui::GetSysColor(ui::COLOR_HIGHLIGHT);
  ui::SetSysColorOverride(ui::COLOR_HIGHLIGHT, RGB(1, 2, 3));
  EXPECT_EQ(ui::GetSysColor(ui::COLOR_HIGHLIGHT), RGB(1, 2, 3));
  ui::SetSysColorOverride(ui::COLOR_HIGHLIGHT, 0, true);
  EXPECT_EQ(ui::GetSysColor(ui::COLOR_HIGHLIGHT), before);
  EXPECT_EQ(ui::GetSysColor(99), 0u);
}

TEST(LogFont, StoredRecordRoundTripsAndRejectsOtherSizes) {
  ui::LOGFONT lf;
  lf.lfHeight = -13;
  lf.lfWeight = ui::FW_BOLD;
  lf.lfItalic = 1;
  lf.lfCharSet = 136;
  lf.lfQuality = ui::ANTIALIASED_QUALITY;
  lf.lfPitchAndFamily = 0x20;
  ui::SetFaceName(lf, "新細明體");
  const auto bytes = ui::LogFontToBytes(lf);
  EXPECT_EQ(bytes[0], 0xF3);  // -13, little-endian
  EXPECT_EQ(bytes[3], 0xFF);
  EXPECT_EQ(bytes[16], 0xBC);  // 700
  EXPECT_EQ(bytes[23], 136);
  ui::LOGFONT back;
  ASSERT_TRUE(ui::LogFontFromBytes(bytes.data(), bytes.size(), back));
  EXPECT_EQ(ui::LogFontToBytes(back), bytes);
  EXPECT_EQ(ui::GetFaceName(back), "新細明體");
  EXPECT_FALSE(ui::LogFontFromBytes(bytes.data(), 59, back));
}

TEST(LogFont, FaceNamesAreCutOnCharacterBoundaries) {
  ui::LOGFONT lf;
  ui::SetFaceName(lf, "微軟正黑體微軟正黑體微軟正黑體");  // 45 bytes
  const std::string face = ui::GetFaceName(lf);
  EXPECT_EQ(face, "微軟正黑體微軟正黑體");  // 30 bytes: the 11th character would pass 31
}

TEST(LogFont, ConvertsToAndFromQFont) {
  ui::LOGFONT lf;
  lf.lfHeight = -22;
  lf.lfWeight = ui::FW_BOLD;
  lf.lfUnderline = 1;
  lf.lfPitchAndFamily = ui::FF_ROMAN;
  ui::SetFaceName(lf, "DejaVu Serif");
  const QFont f = ui::FontFromLogFont(lf);
  EXPECT_EQ(f.pixelSize(), 22);
  EXPECT_TRUE(f.bold());
  EXPECT_TRUE(f.underline());
  EXPECT_EQ(f.styleHint(), QFont::Serif);
  const ui::LOGFONT back = ui::LogFontFromFont(f);
  EXPECT_EQ(back.lfHeight, -22);
  EXPECT_EQ(back.lfWeight, 700);
  EXPECT_EQ(back.lfUnderline, 1);
  EXPECT_EQ(back.lfPitchAndFamily & 0xF0, ui::FF_ROMAN);
  EXPECT_EQ(ui::GetFaceName(back), "DejaVu Serif");
  QFont points;
  points.setPointSize(9);
  EXPECT_EQ(ui::LogFontFromFont(points).lfHeight, -12);  // 9 pt at 96 dpi
  ui::LOGFONT cell;
  cell.lfHeight = 20;  // a cell height: the em is smaller
  EXPECT_LE(ui::FontFromLogFont(cell).pixelSize(), 20);
}

// A buffered painting lands on the target in one copy at its rectangle, in the target's
// coordinates; a cancelled one leaves the target as it was.
TEST(Draw, BufferedPaintingIsCopiedUnlessCancelled) {
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel);
    QImage target(40, 30, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    {
      QPainter window(&target);
      ui::CBufferMemDC dc(window, QRect(10, 5, 20, 20), Qt::blue);
      dc.Painter().fillRect(QRect(20, 15, 4, 4), Qt::red);  // target coordinates
      // Nothing reaches the target before the buffer goes.
      EXPECT_EQ(target.pixelColor(12, 7), QColor(Qt::white));
      if (cancel) dc.Cancel();
    }
    const QColor outside = target.pixelColor(5, 2);
    const QColor filled = target.pixelColor(12, 7);
    const QColor drawn = target.pixelColor(21, 16);
    EXPECT_EQ(outside, QColor(Qt::white));
    EXPECT_EQ(filled, cancel ? QColor(Qt::white) : QColor(Qt::blue));
    EXPECT_EQ(drawn, cancel ? QColor(Qt::white) : QColor(Qt::red));
    // Outside the rectangle the buffer's own painting does not reach.
    EXPECT_EQ(target.pixelColor(35, 27), QColor(Qt::white));
  }
}

}  // namespace
