/*
 * Checks the gradient and painter-state helpers on in-memory images, and the CHyperlinkBtn control
 * in a real window. The helper tests paint through a QPainter and read pixels or painter state
 * back. The button tests build a LinkWindow, whose host owns two buttons and records their hover,
 * leave and click messages. They send mouse events to the buttons, then compare those records, the
 * hover state and the grabbed pixels with what the text area should give.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <string>
#include <vector>

#include "editor/controls/drawing_helpers.h"
#include "editor/controls/hyperlink_btn.h"
#include "ui/draw.h"
#include "ui/window.h"

namespace editor {
namespace {

// ---- drawing helpers --------------------------------------------------------------------------

QRgb BandPixel(int width, int x) {
  // A new image for each sample, so no call sees paint from an earlier one. The painter is ended
  // before the pixel is read.
  QImage image(width, 4, QImage::Format_RGB32);
  image.fill(Qt::gray);
  QPainter dc(&image);
  FillGradientBand(dc, RECT{0, 0, width, 4}, RGB(0, 0, 0), RGB(255, 255, 255), true);
  dc.end();
  return image.pixel(x, 2);
}

TEST(FillGradientBandTest, ThreeSegmentsRiseOverTenPixelsWhateverTheWidth) {
  for (const int width : {30, 3000}) {
    SCOPED_TRACE(width);
    EXPECT_LT(qRed(BandPixel(width, 0)), 40) << "starts at the first colour";
    // Five of the ten rising pixels are done here, so red should be near 127; the wide limits
    // leave room for rounding in the gradient.
    const int middle = qRed(BandPixel(width, 5));
    EXPECT_GT(middle, 80);
    EXPECT_LT(middle, 180) << "halfway through the rise at x 5";
    EXPECT_EQ(BandPixel(width, 10), qRgb(255, 255, 255)) << "the plateau starts at x 10";
    // The last third starts at x 20 for width 30 and at x 2000 for width 3000, so the plateau's
    // last pixel is 19 or 1999.
    EXPECT_EQ(BandPixel(width, (2 * width) / 3 - 1), qRgb(255, 255, 255));
    EXPECT_LT(qRed(BandPixel(width, width - 1)), 40) << "falls back to the first colour";
  }
}

TEST(FillGradientBandTest, OneSegmentAndEqualColours) {
  QImage image(100, 2, QImage::Format_RGB32);
  QPainter dc(&image);
  FillGradientBand(dc, RECT{0, 0, 100, 2}, RGB(0, 0, 0), RGB(200, 0, 0), false);
  EXPECT_LT(qRed(image.pixel(0, 0)), 5);
  EXPECT_NEAR(qRed(image.pixel(50, 0)), 100, 6);
  EXPECT_GT(qRed(image.pixel(99, 0)), 190);
  // Paints over the red ramp on the same image, so a band skipped for equal colours would leave
  // the ramp visible.
  FillGradientBand(dc, RECT{0, 0, 100, 2}, RGB(10, 20, 30), RGB(10, 20, 30), true);
  dc.end();
  for (const int x : {0, 5, 50, 99}) EXPECT_EQ(image.pixel(x, 1), qRgb(10, 20, 30)) << x;
}

TEST(DCSelectionSaverTest, RestorePutsBackOnlyWhatChangedAndOnlyOnce) {
  QImage image(10, 10, QImage::Format_RGB32);
  QPainter dc(&image);
  const QPen pen(Qt::red, 3);
  const QBrush brush(Qt::blue);
  QFont font("Sans", 12);
  dc.setPen(pen);
  dc.setBrush(brush);
  dc.setFont(font);

  DCSelectionSaver saver;
  saver.Save(dc);
  dc.setPen(QPen(Qt::green, 1));
  // Restore returns a bit mask of the objects it had to put back. The brush and font were not
  // touched, so the pen's bit stands alone.
  EXPECT_EQ(saver.Restore(), DCSelectionSaver::kRestoredPen);
  EXPECT_EQ(dc.pen(), pen);
  EXPECT_EQ(dc.brush(), brush);

  dc.setPen(QPen(Qt::green, 1));
  // The first Restore used up the saved state, so the green pen set since then stays until Save is
  // called again.
  EXPECT_EQ(saver.Restore(), 0) << "a second Restore does nothing";
  EXPECT_EQ(dc.pen().color(), QColor(Qt::green));

  saver.Save(dc);
  dc.setBrush(Qt::yellow);
  // QFont is a value: the painter still holds its own regular copy until setFont is called.
  font.setBold(true);
  dc.setFont(font);
  EXPECT_EQ(saver.Restore(), DCSelectionSaver::kRestoredBrush | DCSelectionSaver::kRestoredFont);
  EXPECT_EQ(dc.brush(), brush);
  EXPECT_FALSE(dc.font().bold());
}

// ---- link button --------------------------------------------------------------------------------

// A window that records the buttons' notes in the order they arrive.
class LinkHost : public ui::Wnd {
 public:
  const ui::MessageMap& GetMessageMap() const override {
    // Clicks are counted for control id 7001 alone, which LinkWindow gives to the first button; a
    // click on the second does not raise the counter.
    static const auto map = ui::MessageMap::For<LinkHost>(ui::Wnd::BaseMap())
                                .Message(WM_HYPERLINK_HOVER, &LinkHost::OnHover)
                                .Message(WM_HYPERLINK_LEAVE, &LinkHost::OnLeave)
                                .Notify(7001, ui::BN_CLICKED, &LinkHost::OnClick);
    return map;
  }
  LRESULT OnHover(WPARAM, LPARAM button) {
    notes.push_back("hover " + Name(button));
    return 0;
  }
  LRESULT OnLeave(WPARAM, LPARAM button) {
    notes.push_back("leave " + Name(button));
    return 0;
  }
  void OnClick() { ++clicks; }
  std::string Name(LPARAM button) const {
    // LPARAM carries the button's address. The cast holds as long as the sender passes the address
    // of its QWidget part; the object name set in MakeButton then tells the buttons apart.
    return reinterpret_cast<QWidget*>(button)->objectName().toStdString();
  }
  std::vector<std::string> notes;
  int clicks = 0;
};

struct LinkWindow {
  LinkWindow() {
    host.resize(300, 80);
    first = MakeButton("first", 0);
    second = MakeButton("second", 30);
    ui::SetControlId(first, 7001);
    host.show();
    // gtest's ASSERT macros return from the function and cannot be used in a constructor, so a
    // window that fails to appear is recorded and the test goes on.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
  }
  CHyperlinkBtn* MakeButton(const char* name, int y) {
    auto* button = new CHyperlinkBtn(&host);
    button->setObjectName(name);
    button->SetupText(0, "Link text", 16, 0);
    // Both background colours are white because InkColumns treats any pixel that is not pure white
    // as ink.
    button->SetBackground(RGB(255, 255, 255), RGB(255, 255, 255));
    button->SetTextColor(RGB(255, 0, 0));
    button->SetHoverColor(RGB(0, 0, 255));
    button->setGeometry(0, y, 300, 24);
    return button;
  }
  LinkHost host;
  CHyperlinkBtn* first;
  CHyperlinkBtn* second;
};

// The leftmost and rightmost columns holding a pixel that is not the background.
std::pair<int, int> InkColumns(const QImage& image, QRgb background) {
  int left = -1, right = -1;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (image.pixel(x, y) != background) {
        // The columns are visited from left to right: the first one with ink fixes left, and each
        // further one moves right. With no ink at all both stay -1.
        if (left < 0) left = x;
        right = x;
        break;
      }
  return {left, right};
}

TEST(HyperlinkBtnTest, TextWithoutIconStartsAtTwentyAndOnlyItIsSensitive) {
  LinkWindow w;
  // In Format_RGB32 pixels read back with full alpha, so the background compares equal to
  // qRgb(255, 255, 255).
  const QImage face = w.first->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const auto [left, right] = InkColumns(face, qRgb(255, 255, 255));
  EXPECT_GE(left, 20);
  EXPECT_LE(left, 23);
  EXPECT_LT(right, w.first->GetTextExtent()) << "the text lies inside its sensitive area";

  struct Case {
    int x;
    bool sensitive;
  };
  // The cases sit on both sides of the left edge (19 and 20) and around the right one, where the
  // last sensitive column is GetTextExtent() - 1.
  for (const Case c :
       {Case{10, false}, Case{19, false}, Case{20, true}, Case{w.first->GetTextExtent() - 1, true},
        Case{w.first->GetTextExtent() + 5, false}}) {
    QTest::mouseMove(w.first, QPoint(c.x, 12));
    QTest::qWait(1);
    EXPECT_EQ(w.first->IsHovering(), c.sensitive) << c.x;
    QTest::mouseClick(w.first, Qt::LeftButton, {}, QPoint(c.x, 12));
    // Lets pending events run first, so a click note that was posted rather than sent is counted
    // too.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.host.clicks, c.sensitive ? 1 : 0) << c.x;
    w.host.clicks = 0;
  }
}

TEST(HyperlinkBtnTest, APressOnTheTextCountsWithoutAMoveBeforeIt) {
  // A panel page shown under a pointer that rests on a link: the first click opens it.
  LinkWindow w;
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(30, 12),
                    w.first->mapToGlobal(QPointF(30, 12)), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(30, 12),
                      w.first->mapToGlobal(QPointF(30, 12)), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  ASSERT_FALSE(w.first->IsHovering());
  // Sent straight to the button, so no move event comes first to set the hover state; the press
  // itself has to test its position.
  QCoreApplication::sendEvent(w.first, &press);
  QCoreApplication::sendEvent(w.first, &release);
  QCoreApplication::processEvents();
  EXPECT_EQ(w.host.clicks, 1);
  // Still nothing outside the text.
  w.host.clicks = 0;
  // Uses the second button, whose state the press above did not touch. The hover flag is checked
  // because the host does not count this button's clicks.
  QMouseEvent outside(QEvent::MouseButtonPress, QPointF(5, 12),
                      w.second->mapToGlobal(QPointF(5, 12)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(w.second, &outside);
  EXPECT_FALSE(w.second->IsHovering());
}

TEST(HyperlinkBtnTest, BoldTextIsMeasuredInTheBoldFont) {
  LinkWindow w;
  w.first->SetupText(0, "A fairly long bold link text", 16, 1);
  w.first->repaint();
  const QImage face = w.first->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Bold glyphs are usually wider, so an extent measured in the regular font would end before the
  // ink does.
  EXPECT_LT(InkColumns(face, qRgb(255, 255, 255)).second, w.first->GetTextExtent());
  // Bold: the whole button is sensitive, also left of the text.
  QTest::mouseMove(w.first, QPoint(5, 12));
  QTest::qWait(1);
  EXPECT_TRUE(w.first->IsHovering());
}

TEST(HyperlinkBtnTest, MovingToTheNextButtonLeavesBeforeHovering) {
  LinkWindow w;
  QTest::mouseMove(w.first, QPoint(30, 12));
  QTest::mouseMove(w.second, QPoint(30, 12));
  QTest::mouseMove(&w.host, QPoint(290, 70));
  // Retries while the event loop runs, since the leave notes may arrive after the moves have
  // returned. The last move goes to bare host area below both buttons.
  QTRY_COMPARE(w.host.notes.size(), std::size_t(4));
  EXPECT_EQ(w.host.notes, (std::vector<std::string>{"hover first", "leave first", "hover second",
                                                    "leave second"}));
}

TEST(HyperlinkBtnTest, DisabledButtonDrawsGreyTextAndGreyIcon) {
  LinkWindow w;
  w.first->SetupText(26118, "Exposure", 24, 0);  // an orange icon
  w.first->setGeometry(0, 0, 300, 30);
  const auto colourful = [](QRgb p) {
    // Greys have nearly equal channels, and the margin of 12 forgives small rounding. Pure red
    // differs by 255 between red and green, so it counts.
    return std::abs(qRed(p) - qGreen(p)) > 12 || std::abs(qGreen(p) - qBlue(p)) > 12;
  };
  const auto countColourful = [&](const QImage& image, int from, int to) {
    int n = 0;
    for (int x = from; x < to; ++x)
      for (int y = 0; y < image.height(); ++y) n += colourful(image.pixel(x, y)) ? 1 : 0;
    return n;
  };
  ASSERT_TRUE(w.first->HasIcon());
  const int textLeft = w.first->GetTextLeft();
  QImage face = w.first->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_GT(countColourful(face, 20, 44), 50) << "the icon in its colours";
  EXPECT_GT(countColourful(face, textLeft, 300), 5) << "red text";

  w.first->setEnabled(false);
  face = w.first->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(countColourful(face, 20, 44), 0) << "a grey icon";
  EXPECT_EQ(countColourful(face, textLeft, 300), 0) << "grey text";
  // A blank face would pass both zero counts above. Cutting the image at textLeft keeps the icon
  // from being taken for text.
  EXPECT_NE(InkColumns(face.copy(textLeft, 0, 300 - textLeft, 30), qRgb(255, 255, 255)).first, -1)
      << "the text is still drawn";
  EXPECT_LT(qGray(face.pixel(26, 15)), 250) << "the icon is still drawn";
}

}  // namespace
}  // namespace editor
