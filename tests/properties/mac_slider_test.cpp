// The custom-drawn slider: its shades, a click that jumps with the scroll messages its parent
// receives, a right-button click that selects nothing, and the disabled look.
#include "properties/audio/mac_slider.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <utility>
#include <vector>

#include "ui/messages.h"
#include "ui/window.h"

namespace properties_test {
namespace {

// The slider's parent: records the scroll and selection messages it gets.
class SliderParent : public ui::Wnd {
 public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == ui::WM_HSCROLL || msg == CMyMacSliderCtrl::kSelectionChanged)
      messages.emplace_back(msg, wParam);
    return ui::Wnd::WindowProc(msg, wParam, lParam);
  }
  std::vector<std::pair<UINT, WPARAM>> messages;
};

struct Fixture {
  SliderParent parent;
  CMyMacSliderCtrl* slider;
  Fixture() {
    parent.resize(220, 40);
    slider = new CMyMacSliderCtrl(&parent);
    slider->setGeometry(0, 0, 200, 24);
    slider->SetRange(0, 100);
    slider->SetPos(0);
    parent.show();
    QApplication::processEvents();
  }
  // Codes and positions of the scroll messages received so far.
  std::vector<std::pair<int, int>> Scrolls() const {
    std::vector<std::pair<int, int>> out;
    for (const auto& [msg, w] : parent.messages)
      if (msg == ui::WM_HSCROLL) out.emplace_back(int(w & 0xFFFF), int(w >> 16));
    return out;
  }
};

TEST(MacSlider, ShadesStepByFiftyOneFromTheButtonFace) {
  struct Case {
    QColor face, light1, light2, dark1, dark2;
  } cases[] = {
      {QColor(212, 208, 200), QColor(212, 208, 251), QColor(212, 208, 251), QColor(161, 157, 149),
       QColor(110, 106, 98)},
      {QColor(30, 100, 220), QColor(81, 151, 220), QColor(132, 202, 220), QColor(30, 49, 169),
       QColor(30, 49, 118)},
  };
  for (const Case& c : cases) {
    QPalette palette;
    palette.setColor(QPalette::Button, c.face);
    palette.setColor(QPalette::Dark, QColor(128, 128, 128));
    palette.setColor(QPalette::Shadow, QColor(65, 64, 63));
    const auto shades = CMyMacSliderCtrl::MakeShades(palette);
    EXPECT_EQ(shades.light1, c.light1) << c.face.name().toStdString();
    EXPECT_EQ(shades.light2, c.light2) << c.face.name().toStdString();
    EXPECT_EQ(shades.dark1, c.dark1) << c.face.name().toStdString();
    EXPECT_EQ(shades.dark2, c.dark2) << c.face.name().toStdString();
    EXPECT_EQ(shades.shadowMid, QColor(96, 96, 95));  // rounded down per component
  }
}

TEST(MacSlider, AClickJumpsThereAndTellsTheParentTrackThenPosition) {
  Fixture f;
  QTest::mousePress(f.slider, Qt::LeftButton, {}, QPoint(150, 12));
  EXPECT_EQ(f.slider->GetPos(), 75);
  // Sent at once while the button is down.
  EXPECT_EQ(f.Scrolls(), (std::vector<std::pair<int, int>>{{5, 75}}));
  QTest::mouseRelease(f.slider, Qt::LeftButton, {}, QPoint(150, 12));
  QApplication::processEvents();  // the release's messages are posted
  EXPECT_EQ(f.Scrolls(), (std::vector<std::pair<int, int>>{{5, 75}, {5, 75}, {4, 75}}));
  EXPECT_EQ(f.slider->GetPos(), 75) << "no paging toward the click";
}

TEST(MacSlider, ARightClickWithoutMovingSelectsNothing) {
  Fixture f;
  f.slider->setFocus();
  QTest::mousePress(f.slider, Qt::RightButton, {}, QPoint(60, 12));
  QTest::mouseRelease(f.slider, Qt::RightButton, {}, QPoint(60, 12));
  QApplication::processEvents();
  EXPECT_EQ(f.slider->GetSelStart(), f.slider->GetSelEnd());
  ASSERT_EQ(f.parent.messages.size(), 1u);
  EXPECT_EQ(f.parent.messages[0].first, CMyMacSliderCtrl::kSelectionChanged);
  EXPECT_TRUE(f.Scrolls().empty()) << "the thumb did not move";
  // Nothing highlighted: no pixel of the selection colour in the channel.
  const QImage image = f.slider->grab().toImage();
  const QColor selection = f.slider->GetShades().selection;
  const QRect channel = f.slider->ChannelRect();
  int selected = 0;
  for (int x = channel.left(); x <= channel.right(); ++x)
    for (int y = channel.top(); y <= channel.bottom(); ++y)
      if (image.pixelColor(x, y) == selection) ++selected;
  EXPECT_EQ(selected, 0);
  // A drag to the right selects the range between, in order.
  QTest::mousePress(f.slider, Qt::RightButton, {}, QPoint(140, 12));
  QMouseEvent move(QEvent::MouseMove, QPointF(40, 12), f.slider->mapToGlobal(QPointF(40, 12)),
                   Qt::NoButton, Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(f.slider, &move);
  QTest::mouseRelease(f.slider, Qt::RightButton, {}, QPoint(40, 12));
  EXPECT_EQ(f.slider->GetSelStart(), 20);
  EXPECT_EQ(f.slider->GetSelEnd(), 70);
}

TEST(MacSlider, ADisabledSliderHasAFaceColouredChannelAndNoGrip) {
  Fixture f;
  f.slider->SetPos(50);
  const QImage enabled = f.slider->grab().toImage();
  f.slider->setEnabled(false);
  const QImage disabled = f.slider->grab().toImage();
  const auto& shades = f.slider->GetShades();
  const QRect channel = f.slider->ChannelRect();
  const QPoint inside(channel.left() + 20, channel.center().y());
  EXPECT_EQ(enabled.pixelColor(inside), shades.channel);
  EXPECT_EQ(disabled.pixelColor(inside), shades.face);
  // Grip lines in light 1 and dark 2 inside the thumb only while enabled.
  const QRect thumb = f.slider->ThumbRect();
  auto gripPixels = [&](const QImage& image) {
    int n = 0;
    for (int y = thumb.top() + 5; y <= thumb.bottom() - 5; ++y)
      for (int dx : {2, 4})
        if (image.pixelColor(thumb.left() + dx, y) == shades.dark2) ++n;
    return n;
  };
  EXPECT_GT(gripPixels(enabled), 0);
  EXPECT_EQ(gripPixels(disabled), 0);
}

}  // namespace
}  // namespace properties_test
