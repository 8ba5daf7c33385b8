#include "editor/controls/histogram_graph.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cmath>

#include "imaging/dib.h"
#include "ui/draw.h"

namespace editor {
namespace {

class GraphHost : public ui::Wnd {
 public:
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map = ui::MessageMap::For<GraphHost>(ui::Window::BaseMap())
                                .Message(WM_HISTOGRAM_TRACK, &GraphHost::OnTrack);
    return map;
  }
  CHistogramGraph* graph = nullptr;
  int tracks = 0;
  int lastStart = -1, lastEnd = -1;

 private:
  LRESULT OnTrack(WPARAM, LPARAM) {
    ++tracks;
    lastStart = graph->RangeStart();
    lastEnd = graph->RangeEnd();
    return 0;
  }
};

struct Fixture {
  GraphHost host;
  CHistogramGraph* graph;
  explicit Fixture(int w = 258, int h = 110) {
    host.resize(w + 20, h + 20);
    graph = new CHistogramGraph(&host);
    host.graph = graph;
    graph->setGeometry(10, 10, w, h);
    host.show();
  }
};

// Left half one colour, right half another.
imaging::Dib TwoColours(DWORD left, DWORD right, int w = 40, int h = 10) {
  imaging::Dib dib;
  dib.Create(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) dib.SetPixel24(x, y, x < w / 2 ? left : right);
  return dib;
}

// The x of a level's column, as the graph spaces them.
int ColumnOf(int level, int width) {
  double x = 1;
  for (int i = 1; i <= level; ++i) x += double(width - 2) / 255.0;
  return int(x);
}

bool IsRed(QRgb c) {
  return qRed(c) > 150 && qGreen(c) < 60 && qBlue(c) < 60;
}

TEST(HistogramGraphTest, ATwoColourPictureShowsTwoSpikesAtItsLevels) {
  Fixture f;
  const imaging::Dib dib = TwoColours(0x00280000, 0x00C80000);  // red 40 and red 200
  ASSERT_TRUE(f.graph->SetImage(&dib));
  f.graph->SetChannels(0, 1, 0, 0, 0, nullptr, 0);
  const QImage shot = f.graph->grab().toImage();
  const int s = f.graph->StripHeight();
  const int top = 10;  // well above the baseline
  const int baseline = shot.height() - s;
  for (int level = 0; level < 256; ++level) {
    const int x = ColumnOf(level, shot.width());
    const bool spike = level == 40 || level == 200;
    const bool beside = std::abs(level - 40) == 1 || std::abs(level - 200) == 1;
    // Each spike is full height (both counts are the maximum); its flanks may touch the
    // next column; elsewhere the red shows only along the floor.
    if (!beside) {
      EXPECT_EQ(IsRed(shot.pixel(x, top)), spike) << level;
    }
    if (spike) {
      EXPECT_TRUE(IsRed(shot.pixel(x, baseline - 5))) << level;
    }
  }
  // The strip under the graph is a gradient of the active channel.
  const QRgb left = shot.pixel(1, shot.height() - 2),
             right = shot.pixel(shot.width() - 2, shot.height() - 2);
  EXPECT_LT(qRed(left), 10);
  EXPECT_GT(qRed(right), 240);
  EXPECT_EQ(qGreen(right), 0);
}

TEST(HistogramGraphTest, ThePicturesStatesShowAsTheGraphsFace) {
  Fixture f;
  // Before any picture: grey.
  f.graph->SetChannels(3, 1, 1, 1, 1, nullptr, 0);
  QImage shot = f.graph->Render();
  EXPECT_EQ(QColor(shot.pixel(100, 30)), ui::ToQColor(ui::GetSysColor(ui::COLOR_GRAYTEXT)));
  // A format it cannot count: valid and empty, so white with the strip only.
  imaging::Dib palette;
  palette.Create(4, 4, 4, 16);
  EXPECT_TRUE(f.graph->SetImage(&palette));
  EXPECT_TRUE(f.graph->GetHistogram()->valid);
  shot = f.graph->Render();
  for (int x = 0; x < shot.width(); x += 7)
    for (int y = 0; y < shot.height() - f.graph->StripHeight(); y += 5)
      ASSERT_EQ(shot.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
  // An empty picture fails and leaves the graph grey.
  imaging::Dib empty;
  EXPECT_FALSE(f.graph->SetImage(&empty));
  EXPECT_EQ(QColor(f.graph->Render().pixel(100, 30)),
            ui::ToQColor(ui::GetSysColor(ui::COLOR_GRAYTEXT)));
}

TEST(HistogramGraphTest, TheStripHeightIsKeptToThreeToTen) {
  struct Case {
    int width;
    int scale;
    int strip;
  } cases[] = {{60, -1, 3}, {258, -1, 8}, {600, -1, 10}, {258, 50, 10}, {258, 1, 3}, {258, 6, 6}};
  for (const Case& c : cases) {
    Fixture f(c.width, 80);
    f.graph->SetScaleHeight(c.scale);
    EXPECT_EQ(f.graph->StripHeight(), c.strip) << c.width << " " << c.scale;
  }
}

TEST(HistogramGraphTest, TheTransferCurvePassesThroughItsPoints) {
  Fixture f;
  imaging::Dib dib = TwoColours(0x00000000, 0x00000000);
  ASSERT_TRUE(f.graph->SetImage(&dib));
  const HistogramOverlay overlay{1.0, 200, 50, 255, 0};
  f.graph->SetChannels(3, 0, 0, 0, 0, &overlay, 0);
  const QImage shot = f.graph->grab().toImage();
  const int s = f.graph->StripHeight(), H = shot.height();
  // Level 40 lies below the lower input (output 0), 230 above the upper (255); 125 is half
  // way through the input range, scaled by outHigh / upper: 0.5 x 255 / 200 x 255.
  struct Case {
    int level;
    double value;
  } cases[] = {{40, 0}, {125, 0.5 * 255 / 200 * 255}, {230, 255}};
  for (const Case& c : cases) {
    const int x = ColumnOf(c.level, shot.width());
    const int y = int(H - s - c.value * (H - s) / 255.0);
    bool black = false;
    for (int dy = -1; dy <= 1 && !black; ++dy)
      if (y + dy >= 0 && y + dy < H) black = qGray(shot.pixel(x, y + dy)) < 40;
    EXPECT_TRUE(black) << c.level << " at " << x << "," << y;
  }
}

TEST(HistogramGraphTest, TheMouseReportsTheLevelAndADragMarksARange) {
  Fixture f;
  const imaging::Dib dib = TwoColours(0x00404040, 0x00C0C0C0);
  ASSERT_TRUE(f.graph->SetImage(&dib));
  f.graph->SetChannels(3, 0, 0, 0, 1, nullptr, 0);
  const int w = f.graph->width();
  const auto levelAt = [w](int x) { return int(double(x - 1) / (w - 1) * 255 + 0.5); };
  QTest::mouseMove(f.graph, QPoint(101, 50));
  EXPECT_GE(f.host.tracks, 1);
  EXPECT_EQ(f.host.lastStart, levelAt(101));
  EXPECT_EQ(f.host.lastEnd, levelAt(101));
  // The far left stands for the first level.
  QTest::mouseMove(f.graph, QPoint(0, 50));
  EXPECT_EQ(f.host.lastStart, 0);

  QTest::mousePress(f.graph, Qt::LeftButton, Qt::NoModifier, QPoint(51, 50));
  EXPECT_TRUE(f.graph->IsDragging());
  QTest::mouseMove(f.graph, QPoint(51, 50));   // the first move sets the start
  QTest::mouseMove(f.graph, QPoint(201, 50));  // later ones the end
  EXPECT_EQ(f.graph->RangeStart(), levelAt(51));
  EXPECT_EQ(f.graph->RangeEnd(), levelAt(201));
  // The band shows while dragging.
  const QImage during = f.graph->Render();
  EXPECT_EQ(during.pixel(120, 2), qRgb(192, 192, 192));
  QTest::mouseRelease(f.graph, Qt::LeftButton, Qt::NoModifier, QPoint(201, 50));
  EXPECT_FALSE(f.graph->IsDragging());
  EXPECT_EQ(f.graph->Render().pixel(120, 2), qRgb(255, 255, 255));
  // The owner turns the range into statistics: both levels (64 and 192) lie inside it.
  int inside = 0, below = 0;
  f.graph->GetHistogram()->GetStatistics(3, f.graph->RangeStart(), f.graph->RangeEnd(), nullptr,
                                         &below, nullptr, &inside, nullptr, nullptr, nullptr,
                                         nullptr);
  EXPECT_EQ(below, 0);
  EXPECT_EQ(inside, 400);

  // Without range selection a press starts nothing.
  f.graph->SetAllowRange(false);
  QTest::mousePress(f.graph, Qt::LeftButton, Qt::NoModifier, QPoint(51, 50));
  EXPECT_FALSE(f.graph->IsDragging());
  QTest::mouseRelease(f.graph, Qt::LeftButton, Qt::NoModifier, QPoint(51, 50));
}

TEST(HistogramGraphTest, ShadedCurvesFillWithGradedPasses) {
  Fixture f;
  // 40 pixels of level 128: a spike 40 pixels high, its top at 102 - 40.
  const imaging::Dib dib = TwoColours(0x00808080, 0x00808080, 8, 5);
  ASSERT_TRUE(f.graph->SetImage(&dib));
  f.graph->SetChannels(3, 0, 0, 0, 1, nullptr, 1);
  const QImage shaded = f.graph->Render();
  f.graph->SetChannels(3, 0, 0, 0, 1, nullptr, 0);
  const QImage plain = f.graph->Render();
  const int x = ColumnOf(128, shaded.width());
  const int top = f.graph->height() - f.graph->StripHeight() - 40;
  // The top is the curve's colour in both; one pixel lower the first shaded pass (shade 95)
  // darkens it, where the plain fill keeps the curve's colour.
  EXPECT_EQ(QColor(plain.pixel(x, top)), QColor(128, 128, 128));
  EXPECT_EQ(QColor(shaded.pixel(x, top)), QColor(128, 128, 128));
  EXPECT_EQ(QColor(plain.pixel(x, top + 1)), QColor(128, 128, 128));
  EXPECT_EQ(QColor(shaded.pixel(x, top + 1)), QColor(33, 33, 33));
}

}  // namespace
}  // namespace editor
