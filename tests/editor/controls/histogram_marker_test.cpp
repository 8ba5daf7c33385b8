/*
 * Drives a CHistogramMarker strip inside a small page window and checks its geometry, the limits
 * on its three markers, its gamma arithmetic and its painting. Most tests build a fresh Fixture,
 * the table tests one per case, so the markers start at 0, 128 and 255. Mouse input goes to the
 * strip, which answers with WM_MARKER_CHANGED; the page unpacks that into a Change and appends it
 * to the list the tests read. The last test puts a strip in the place of a dialog control.
 */
#include "editor/controls/histogram_marker.h"

#include <gtest/gtest.h>

#include <QTest>
#include <cmath>
#include <vector>

#include "ui/dialog.h"
#include "ui/dialog_template.h"

namespace editor {
namespace {

// One WM_MARKER_CHANGED message, unpacked: keep and mid come from the low and high words of
// WPARAM, marker and value from those of LPARAM. Markers are numbered 1 for black, 2 for mid and 3
// for white.
struct Change {
  int keep, mid, marker, value;
};

class LevelsPage : public ui::Wnd {
 public:
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map = ui::MessageMap::For<LevelsPage>(ui::Window::BaseMap())
                                .Message(WM_MARKER_CHANGED, &LevelsPage::OnChanged);
    return map;
  }
  std::vector<Change> changes;

 private:
  LRESULT OnChanged(WPARAM w, LPARAM l) {
    // The halves are unsigned 16-bit words, so a negative number would arrive here as a large
    // positive one.
    changes.push_back({LOWORD(DWORD(w)), HIWORD(DWORD(w)), LOWORD(DWORD(l)), HIWORD(DWORD(l))});
    return 0;
  }
};

// A strip 12 pixels high and 279 wide: markers 11 high, values 0..255 over x 10..265.
struct Fixture {
  LevelsPage page;
  CHistogramMarker* strip;
  Fixture() {
    page.resize(300, 40);
    strip = new CHistogramMarker(&page);
    strip->setGeometry(5, 5, 279, 12);
    page.show();
  }
  // The first x that reads as the value (a value is 259 / 255 pixels wide).
  int XFor(int value) const {
    // Value 0 gives x 0, not the track's start at 10, because XToValue clamps everything left of
    // the track. A value that no column reads as gives -1, which is outside the strip.
    for (int x = 0; x < strip->width(); ++x)
      if (strip->XToValue(x) == value) return x;
    return -1;
  }
  void Click(int value, int y) { QTest::mouseClick(strip, Qt::LeftButton, {}, At(value, y)); }
  QPoint At(int value, int y) const { return QPoint(XFor(value), y); }
};

TEST(HistogramMarkerTest, GeometryComesFromTheSize) {
  Fixture f;
  EXPECT_EQ(f.strip->MarkerHeight(), 11);
  EXPECT_EQ(f.strip->TrackLeft(), 10);
  EXPECT_EQ(f.strip->TrackWidth(), 279 - 24 + 4);
  EXPECT_EQ(f.strip->ValueToX(0), 10);
  EXPECT_EQ(f.strip->ValueToX(255), 10 + 259);
  EXPECT_EQ(f.strip->XToValue(0), 0);                        // clamped
  EXPECT_EQ(f.strip->XToValue(1000), 255);                   // clamped
  // ValueToX(100) is 10 + 101.57 cut to 111; going back, 101 x 255 / 259 = 99.4 is cut to 99.
  EXPECT_EQ(f.strip->XToValue(f.strip->ValueToX(100)), 99);  // both truncate
}

TEST(HistogramMarkerTest, SetMarkerKeepsTheOrder) {
  struct Case {
    const char* what;
    int keep;
    int marker, value;
    int black, mid, white;
  } cases[] = {
      {"black past white stops at white - 2", 0, 1, 300, 253, 128, 255},
      {"black below 0", 0, 1, -5, 0, 128, 255},
      {"mid onto black", 0, 2, 0, 0, 1, 255},
      {"mid onto white", 0, 2, 255, 0, 254, 255},
      {"white above the maximum", 0, 3, 999, 0, 128, 255},
      // Without the ratio kept, the mid marker is left where it was.
      {"white onto black", 0, 3, 0, 0, 128, 2},
      {"white with the mid kept in ratio", 1, 3, 155, 0, 77, 155},
      {"black with the mid kept in ratio", 1, 1, 100, 100, 177, 255},
  };
  for (const Case& c : cases) {
    Fixture f;
    // The ratio starts at 128 / 255. White at 155 puts the mid at 155 x 128 / 255 = 77.8, cut to
    // 77; black at 100 leaves the same span above it, so 177.8 is cut to 177.
    f.strip->SetKeepMidRatio(c.keep);
    f.strip->SetMarker(c.marker, c.value);
    EXPECT_EQ(f.strip->BlackPoint(), c.black) << c.what;
    EXPECT_EQ(f.strip->MidPoint(), c.mid) << c.what;
    EXPECT_EQ(f.strip->WhitePoint(), c.white) << c.what;
  }
}

TEST(HistogramMarkerTest, ClicksPickTheMarkerAndTellThePage) {
  struct Case {
    const char* what;
    int black, mid, white;
    int clickValue;
    int y;
    int moved;  // 0: nothing sent
  } cases[] = {
      {"on a marker's own value", 0, 128, 255, 128, 11, 0},
      {"nearest is black", 0, 128, 255, 30, 11, 1},
      {"nearest is white", 0, 128, 255, 230, 11, 3},
      // 50 and 150 around a click at 100 (on neither triangle): white goes first.
      {"tie of mid and white", 0, 50, 150, 100, 0, 3},
      {"tie of black and mid", 50, 150, 255, 100, 0, 2},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.strip->SetKeepMidRatio(false);
    f.strip->SetRange(c.black, c.white, 1.0);
    // This has to follow SetRange, which places the mid point itself from the gamma and would
    // overwrite the value of the case.
    f.strip->SetMarker(2, c.mid);
    f.Click(c.clickValue, c.y);
    if (c.moved == 0) {
      EXPECT_TRUE(f.page.changes.empty()) << c.what;
      continue;
    }
    // One entry for the whole click: the release adds none, and neither did the SetRange and
    // SetMarker calls above.
    ASSERT_EQ(f.page.changes.size(), 1u) << c.what;
    const Change& ch = f.page.changes[0];
    EXPECT_EQ(ch.marker, c.moved) << c.what;
    EXPECT_EQ(ch.value, c.clickValue) << c.what;
    EXPECT_EQ(ch.mid, f.strip->MidPoint()) << c.what;
    EXPECT_EQ(ch.keep, 0) << c.what;
  }
}

TEST(HistogramMarkerTest, DraggingTheBlackPointStopsBeforeTheWhite) {
  Fixture f;
  QTest::mousePress(f.strip, Qt::LeftButton, {}, f.At(0, 8));  // on the black triangle
  EXPECT_EQ(f.strip->Dragging(), CHistogramMarker::kBlack);
  EXPECT_TRUE(f.page.changes.empty());  // already there
  QTest::mouseMove(f.strip, f.At(100, 8));
  // The last column of the strip lies past the track's end at 269, so it reads as 255 and black is
  // held at 255 - 2.
  QTest::mouseMove(f.strip, QPoint(278, 8));
  QTest::mouseRelease(f.strip, Qt::LeftButton, {}, QPoint(278, 8));
  EXPECT_EQ(f.strip->Dragging(), CHistogramMarker::kNone);
  EXPECT_EQ(f.strip->BlackPoint(), 253);
  // 2 x 128 / 255 + 253 = 254.004, cut to 254.
  EXPECT_EQ(f.strip->MidPoint(), 254);  // kept in ratio, then below white
  ASSERT_EQ(f.page.changes.size(), 2u);
  EXPECT_EQ(f.page.changes[0].value, 100);
  EXPECT_EQ(f.page.changes[0].keep, 1);
  EXPECT_EQ(f.page.changes[0].mid, int((255 - 100) * (128.0 / 255) + 100));
  EXPECT_EQ(f.page.changes[1].value, 253);
}

TEST(HistogramMarkerTest, GammaAndTheMidPoint) {
  Fixture f;
  f.strip->SetGamma(1.0);
  EXPECT_EQ(f.strip->MidPoint(), 127);
  // The scale runs from black + 1 (gamma 0.1) to white - 1 (gamma 10), here 253 steps. Gamma 1
  // belongs at 1 + 253 / 2 = 127.5, which is cut to 127, so reading it back gives about 0.99 and
  // not 1.
  EXPECT_DOUBLE_EQ(f.strip->GetGamma(), std::pow(10.0, 2.0 * 126 / 253 - 1));
  f.strip->SetGamma(0.1);
  EXPECT_EQ(f.strip->MidPoint(), 1);
  f.strip->SetGamma(10);
  EXPECT_EQ(f.strip->MidPoint(), 254);
  // No logarithm of 0 or less: the smallest gamma.
  f.strip->SetGamma(0);
  EXPECT_EQ(f.strip->MidPoint(), 1);
  f.strip->SetGamma(-3);
  EXPECT_EQ(f.strip->MidPoint(), 1);
  // A range of 2 divides by 1; a narrower one reads as gamma 1.
  f.strip->SetRange(100, 102, 1.0);
  EXPECT_EQ(f.strip->MidPoint(), 101);
  // The mid point is 0 steps above black + 1, and 0 / 1 gives 10 to the power -1.
  EXPECT_DOUBLE_EQ(f.strip->GetGamma(), 0.1);
  f.strip->SetRange(100, 101, 1.0);
  EXPECT_DOUBLE_EQ(f.strip->GetGamma(), 1.0);
  f.strip->SetRange(100, 100, 1.0);
  EXPECT_DOUBLE_EQ(f.strip->GetGamma(), 1.0);
  // SetRange places the mid point without the constraints and recomputes the ratio.
  f.strip->SetRange(0, 200, 1.0);
  EXPECT_EQ(f.strip->MidPoint(), 100);
  EXPECT_DOUBLE_EQ(f.strip->MidRatio(), 0.5);
}

TEST(HistogramMarkerTest, ThePaintingShowsTheThreeTriangles) {
  Fixture f;
  const QImage shot = f.strip->grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(f.strip->ValueToX(128), 0)), QColor(0, 0, 0));  // the line
  // Row 8 lies within the triangles, below the line in row 0.
  const auto inside = [&](int value) { return QColor(shot.pixel(f.strip->ValueToX(value), 8)); };
  EXPECT_EQ(inside(0), QColor(0, 0, 0));
  EXPECT_EQ(inside(128), QColor(0x7F, 0x7F, 0x7F));
  EXPECT_EQ(inside(255), QColor(255, 255, 255));
}

TEST(HistogramMarkerTest, ReplaceControlTakesThePlaceholdersPlace) {
  ui::Dialog dialog(ui::tpl::Template(700, "levels").Row(ui::tpl::Label("", 1300)));
  dialog.Create();
  QWidget* placeholder = dialog.GetDlgItem(1300);
  ASSERT_NE(placeholder, nullptr);
  placeholder->setGeometry(4, 4, 200, 10);
  auto* strip = new CHistogramMarker;
  // The strip is created without a parent; the call gives it the placeholder's dialog and id, so
  // the lookup by 1300 now finds the strip.
  ASSERT_TRUE(strip->ReplaceControl(placeholder, 1300));
  EXPECT_EQ(dialog.GetDlgItem(1300), strip);
  EXPECT_EQ(strip->GetWindowText(), "Test");
  CHistogramMarker lone;
  EXPECT_FALSE(lone.ReplaceControl(nullptr, 1));
}

}  // namespace
}  // namespace editor
