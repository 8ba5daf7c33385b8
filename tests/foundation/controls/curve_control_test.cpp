/*
 * Drives a curve control with window messages and synthetic mouse events, and compares the nodes,
 * lookup table, spline and pixels that come back. Each test builds its own Fixture, so no node set
 * carries over from one test to the next. Nodes travel as flat x, y pairs with y counted
 * downwards, which makes the straight line from 0, 256 to 256, 0 the identity. The spline is
 * checked against a second solver written here, and the histogram against a picture whose counts
 * are known beforehand.
 */
#include "foundation/controls/curve_control.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <cmath>
#include <vector>

#include "imaging/pixel_utils.h"
#include "ui/dialog_template.h"

namespace foundation {
namespace {

// Counts the change notifications its curve sends.
class CurveHost : public ui::Wnd {
 public:
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map = ui::MessageMap::For<CurveHost>(ui::Window::BaseMap())
                                .Message(WM_CURVE_CHANGED, &CurveHost::OnChanged);
    return map;
  }
  int changes = 0;

 private:
  LRESULT OnChanged(WPARAM, LPARAM) {
    ++changes;
    return 0;
  }
};

struct Fixture {
  CurveHost host;
  CurveControl* curve;
  Fixture() {
    host.resize(300, 300);
    curve = new CurveControl(&host);
    // At 256 by 256 pixels a mouse position and a node have the same numbers: a press at 100, 100
    // makes the node 100, 100. The mouse tests rely on this size.
    curve->setGeometry(10, 10, 256, 256);
    host.show();
  }
};

// sendEvent delivers the event before it returns, so a test can read the nodes on the next line.
// Moves are sent with the left button held, which makes them drags; a release reports no button
// held.
void Mouse(QWidget* w, QEvent::Type type, int x, int y) {
  const QPointF local(x, y);
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, local, w->mapToGlobal(local), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

void Drag(QWidget* w, QPoint from, QPoint to) {
  Mouse(w, QEvent::MouseButtonPress, from.x(), from.y());
  Mouse(w, QEvent::MouseMove, (from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
  Mouse(w, QEvent::MouseMove, to.x(), to.y());
  Mouse(w, QEvent::MouseButtonRelease, to.x(), to.y());
}

std::vector<int> Table(CurveControl* c, int n) {
  std::vector<int> t(std::size_t(n), -1000);
  EXPECT_EQ(c->SendMessage(WM_CURVE_GETTABLE, WPARAM(n), LPARAM(t.data())), 1);
  return t;
}

// Asks twice: with no room and no buffer the message returns just the number of nodes, then the
// buffer is sized for that many x, y pairs and filled. room counts nodes, not ints, and is set
// again because the control writes to it.
std::vector<int> NodesOf(CurveControl* c) {
  int room = 0;
  const int count = int(c->SendMessage(WM_CURVE_GETNODES, WPARAM(&room), 0));
  std::vector<int> pairs(std::size_t(2 * count));
  room = count;
  c->SendMessage(WM_CURVE_GETNODES, WPARAM(&room), LPARAM(pairs.data()));
  return pairs;
}

TEST(CurveControlTest, AFreshOrResetCurveGivesTheIdentityTable) {
  Fixture f;
  std::vector<int> identity(256);
  for (int i = 0; i < 256; ++i) identity[std::size_t(i)] = i;
  EXPECT_EQ(Table(f.curve, 256), identity);
  const int bent[] = {0, 256, 128, 30, 256, 0};
  ASSERT_EQ(f.curve->SendMessage(WM_CURVE_SETNODES, 3, LPARAM(bent)), 1);
  EXPECT_NE(Table(f.curve, 256), identity);
  f.curve->SendMessage(WM_CURVE_RESET);
  EXPECT_EQ(Table(f.curve, 256), identity);
  // The table follows the nodes at once, without waiting for a table request to recompute.
  ASSERT_EQ(f.curve->SendMessage(WM_CURVE_SETNODES, 3, LPARAM(bent)), 1);
  EXPECT_NEAR(f.curve->Spline().Evaluate(128), 30, 1e-9);
}

TEST(CurveControlTest, ReleasingOutsideRemovesMiddleNodesButNeverEnds) {
  Fixture f;
  // The top-right end node dragged above the top stays where it was clamped.
  Drag(f.curve, {254, 2}, {200, -40});
  EXPECT_EQ(NodesOf(f.curve), (std::vector<int>{0, 256, 200, 0}));
  f.curve->SendMessage(WM_CURVE_RESET);
  // A press on empty space adds a node; dragging it below the bottom removes it again.
  Mouse(f.curve, QEvent::MouseButtonPress, 100, 100);
  EXPECT_EQ(NodesOf(f.curve), (std::vector<int>{0, 256, 100, 100, 256, 0}));
  Mouse(f.curve, QEvent::MouseMove, 100, 300);
  Mouse(f.curve, QEvent::MouseButtonRelease, 100, 300);
  EXPECT_EQ(NodesOf(f.curve), (std::vector<int>{0, 256, 256, 0}));
  EXPECT_GT(f.host.changes, 3);
  // A release inside keeps the node.
  Drag(f.curve, {60, 60}, {70, 200});
  EXPECT_EQ(NodesOf(f.curve), (std::vector<int>{0, 256, 70, 200, 256, 0}));
}

TEST(CurveControlTest, ADraggedNodeStopsOnePixelShortOfItsNeighbours) {
  Fixture f;
  const int nodes[] = {0, 256, 100, 150, 150, 100, 256, 0};
  ASSERT_EQ(f.curve->SendMessage(WM_CURVE_SETNODES, 4, LPARAM(nodes)), 1);
  Drag(f.curve, {100, 150}, {220, 150});
  EXPECT_EQ(NodesOf(f.curve), (std::vector<int>{0, 256, 149, 150, 150, 100, 256, 0}));
  // The neighbour now sits at 149, which leaves the node at 150 no room to the left, so nothing
  // changes.
  Drag(f.curve, {150, 100}, {5, 100});
  EXPECT_EQ(NodesOf(f.curve), (std::vector<int>{0, 256, 149, 150, 150, 100, 256, 0}));
  // The stop is 0 + 1 here. The button is released at x -30, left of the control, yet the node is
  // kept: leaving sideways does not remove it, unlike a drag past the bottom.
  Drag(f.curve, {149, 150}, {-30, 150});
  EXPECT_EQ(NodesOf(f.curve), (std::vector<int>{0, 256, 1, 150, 150, 100, 256, 0}));
}

TEST(CurveControlTest, NodeSetsAreOrderedAndBadOnesRefused) {
  Fixture f;
  const int unordered[] = {256, 0, 0, 256, 128, 100, 128, 7};
  ASSERT_EQ(f.curve->SendMessage(WM_CURVE_SETNODES, 4, LPARAM(unordered)), 1);
  // In x order, the repeated x dropped (the first given wins), the ends fixed.
  EXPECT_EQ(NodesOf(f.curve), (std::vector<int>{0, 256, 128, 100, 256, 0}));
  EXPECT_TRUE(f.curve->Nodes().front().fixed);
  EXPECT_TRUE(f.curve->Nodes().back().fixed);
  EXPECT_FALSE(f.curve->Nodes()[1].fixed);

  std::vector<int> many;
  for (int i = 0; i < 300; ++i) many.insert(many.end(), {i, i});
  const int oneX[] = {5, 1, 5, 2, 5, 3};
  struct Case {
    const char* what;
    WPARAM count;
    const int* pairs;
  } refused[] = {{"300 nodes", 300, many.data()},
                 {"one node", 1, oneX},
                 {"one distinct x", 3, oneX},
                 {"no buffer", 3, nullptr}};
  for (const Case& c : refused) {
    EXPECT_EQ(f.curve->SendMessage(WM_CURVE_SETNODES, c.count, LPARAM(c.pairs)), 0) << c.what;
    EXPECT_EQ(NodesOf(f.curve), (std::vector<int>{0, 256, 128, 100, 256, 0})) << c.what;
  }
  EXPECT_EQ(f.curve->SendMessage(WM_CURVE_SETNODES, 256, LPARAM(many.data())), 1);
  EXPECT_EQ(f.curve->Nodes().size(), 256u);
  // A press that would add a 257th node adds nothing.
  Mouse(f.curve, QEvent::MouseButtonPress, 40, 250);
  Mouse(f.curve, QEvent::MouseButtonRelease, 40, 250);
  EXPECT_EQ(f.curve->Nodes().size(), 256u);
}

TEST(CurveControlTest, NodesAreCopiedOutOnlyAsFarAsTheBufferReaches) {
  Fixture f;
  const int nodes[] = {0, 256, 64, 200, 192, 50, 256, 0};
  ASSERT_EQ(f.curve->SendMessage(WM_CURVE_SETNODES, 4, LPARAM(nodes)), 1);
  // The -1 values mark places not written. With room for 2 of the 4 nodes, the first 4 ints are
  // filled and the other 4 must keep their -1, while the result and room both report the full 4.
  int buffer[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int room = 2;
  EXPECT_EQ(f.curve->SendMessage(WM_CURVE_GETNODES, WPARAM(&room), LPARAM(buffer)), 4);
  EXPECT_EQ(room, 4);
  EXPECT_EQ(std::vector<int>(buffer, buffer + 8),
            (std::vector<int>{0, 256, 64, 200, -1, -1, -1, -1}));
}

// The natural cubic spline written the other common way: solve for the second derivatives M
// (M = 0 at both ends) by plain elimination, then blend the cubic pieces.
double ReferenceSpline(const std::vector<double>& x, const std::vector<double>& y, double at) {
  const std::size_t n = x.size();
  std::vector<double> m(n, 0.0);
  if (n > 2) {
    const std::size_t k = n - 2;
    std::vector<std::vector<double>> a(k, std::vector<double>(k + 1, 0.0));
    // Row r belongs to inner node r + 1, and column k holds the right-hand side. For 0, 256, 128,
    // 30, 256, 0 the single row is 2 * (128 + 128) = 512 against 6 * (-30 / 128 + 226 / 128) =
    // 9.1875, so m[1] is about 0.0179.
    for (std::size_t r = 0; r < k; ++r) {
      const std::size_t i = r + 1;
      const double h0 = x[i] - x[i - 1], h1 = x[i + 1] - x[i];
      if (r > 0) a[r][r - 1] = h0;
      a[r][r] = 2 * (h0 + h1);
      if (r + 1 < k) a[r][r + 1] = h1;
      a[r][k] = 6 * ((y[i + 1] - y[i]) / h1 - (y[i] - y[i - 1]) / h0);
    }
    // Elimination needs no row swaps: each diagonal entry starts as twice the sum of the two gaps
    // beside it, larger than the rest of its row together, so no pivot becomes 0. This holds only
    // while x rises strictly.
    for (std::size_t c = 0; c < k; ++c)
      for (std::size_t r = c + 1; r < k; ++r) {
        const double f = a[r][c] / a[c][c];
        for (std::size_t j = c; j <= k; ++j) a[r][j] -= f * a[c][j];
      }
    // Solves from the last row up, as each row needs the values after it. Testing r-- > 0 lets the
    // unsigned index reach 0 in the body and then end the loop.
    for (std::size_t r = k; r-- > 0;) {
      double s = a[r][k];
      for (std::size_t j = r + 1; j < k; ++j) s -= a[r][j] * m[j + 1];
      m[r + 1] = s / a[r][r];
    }
  }
  // Picks the piece that holds at. The index stops at n - 2, so at equal to the last x uses the
  // last piece instead of running past the end.
  std::size_t i = 0;
  while (i + 2 < n && at >= x[i + 1]) ++i;
  const double h = x[i + 1] - x[i], l = x[i + 1] - at, r = at - x[i];
  return m[i] * l * l * l / (6 * h) + m[i + 1] * r * r * r / (6 * h) +
         (y[i] / h - m[i] * h / 6) * l + (y[i + 1] / h - m[i + 1] * h / 6) * r;
}

TEST(CurveControlTest, TheCurveIsTheNaturalCubicSplineThroughTheNodes) {
  Fixture f;
  const std::vector<std::vector<int>> sets = {
      {0, 256, 256, 0},
      {0, 256, 128, 30, 256, 0},
      {0, 200, 30, 250, 31, 10, 200, 180, 256, 40},
      {10, 100, 40, 0, 90, 256, 91, 255, 160, 3, 230, 128, 250, 250},
  };
  for (const auto& set : sets) {
    const int count = int(set.size() / 2);
    ASSERT_EQ(f.curve->SendMessage(WM_CURVE_SETNODES, WPARAM(count), LPARAM(set.data())), 1);
    std::vector<double> xs, ys;
    for (int i = 0; i < count; ++i) {
      xs.push_back(set[std::size_t(2 * i)]);
      ys.push_back(set[std::size_t(2 * i + 1)]);
    }
    // 0.75 is exact in binary, so at gathers no rounding error. Starting from 0 the last value
    // below 256 is 255.75, which is why the end node gets a check of its own.
    for (double at = xs.front(); at <= xs.back(); at += 0.75)
      EXPECT_NEAR(f.curve->Spline().Evaluate(at), ReferenceSpline(xs, ys, at), 1e-6)
          << "set of " << count << " at " << at;
    EXPECT_NEAR(f.curve->Spline().Evaluate(xs.back()), ys.back(), 1e-9);
    // Past the last node the control's spline gives plain 0 and does not continue the last piece.
    EXPECT_EQ(f.curve->Spline().Evaluate(xs.back() + 1), 0.0);
  }
}

// A 24-bit picture of 32 x 32 pixels, all of one colour (B, G, R bytes): 1024 counts, four
// times the control's height, so a full column reaches the top.
imaging::HistogramData HistogramOfOneColour(BYTE b, BYTE g, BYTE r) {
  imaging::BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = 32;
  h.biHeight = 32;
  h.biPlanes = 1;
  h.biBitCount = 24;
  // A row of 32 pixels takes 96 bytes, already a multiple of four, so there is no padding and the
  // loop can run through the rows as one block.
  std::vector<BYTE> bits(32 * 96);
  for (std::size_t i = 0; i < bits.size(); i += 3) {
    bits[i] = b;
    bits[i + 1] = g;
    bits[i + 2] = r;
  }
  imaging::HistogramData data;
  EXPECT_NE(imaging::ComputeDibHistogram(&h, bits.data(), data.red, data.green, data.blue,
                                         data.luminance),
            0);
  data.UpdateMaxima();
  return data;
}

TEST(CurveControlTest, TheHistogramIsDrawnInItsChannelsColour) {
  Fixture f;
  // Red 200 everywhere, green 20, blue 0: one full column per channel at those levels.
  const imaging::HistogramData data = HistogramOfOneColour(0, 20, 200);
  EXPECT_EQ(data.GetMax(true, true, true, true), 1024);
  EXPECT_EQ(data.GetMax(false, false, false, false), 0);
  f.curve->SendMessage(WM_CURVE_SETHISTOGRAM, 0, LPARAM(&data));
  // Maps levels 0 to 255 onto columns 1 to 255 in whole numbers: level 200 gives 1 + 199 = 200,
  // level 20 gives 1 + 19 = 20.
  const auto xOf = [](int level) { return 1 + level * (256 - 2) / 255; };
  // Channel 1 is blue and channel 2 green here, not the usual red, green, blue order. The last
  // row's level is the weighted luminance (61200 + 12020) >> 10 = 71; blue is left out of the sum
  // because it is 0.
  struct Case {
    int channel;
    int level;
    QColor colour;
  } cases[] = {{0, 200, QColor(215, 0, 0)},
               {1, 0, QColor(0, 0, 215)},
               {2, 20, QColor(0, 215, 0)},
               {3, (306 * 200 + 601 * 20) >> 10, QColor(128, 128, 128)}};
  f.curve->SendMessage(WM_CURVE_SHOWHISTOGRAM, 0, 1);
  for (const Case& c : cases) {
    ASSERT_EQ(f.curve->SendMessage(WM_CURVE_SETCHANNEL, 0, c.channel), 1);
    const QImage shot = f.curve->grab().toImage();
    // The one-level peak rises to the top of the area; a little to the side stays black.
    const auto peakAt = [&](int y) {
      for (int x = xOf(c.level) - 1; x <= xOf(c.level) + 1; ++x)
        if (shot.pixelColor(x, y) == c.colour) return true;
      return false;
    };
    EXPECT_TRUE(peakAt(20)) << c.channel;
    EXPECT_TRUE(peakAt(100)) << c.channel;
    EXPECT_TRUE(peakAt(250)) << c.channel;
    // Steps 20 levels towards the middle of the range, so the column stays inside the control for
    // level 0 as well as 200.
    const int aside = c.level > 128 ? xOf(c.level - 20) : xOf(c.level + 20);
    EXPECT_EQ(shot.pixelColor(aside, 100), QColor(Qt::black)) << c.channel;
  }
  EXPECT_EQ(f.curve->SendMessage(WM_CURVE_SETCHANNEL, 0, 4), 0);
  f.curve->SendMessage(WM_CURVE_SHOWHISTOGRAM, 0, 0);
  EXPECT_EQ(f.curve->grab().toImage().pixelColor(xOf(20), 250), QColor(Qt::black));
}

TEST(CurveControlTest, TemplatesFindTheClassByName) {
  RegisterCurveControlClass();
  EXPECT_TRUE(ui::IsControlClassRegistered(kCurveControlClassName));
}

}  // namespace
}  // namespace foundation
