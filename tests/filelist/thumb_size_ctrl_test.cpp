// The thumbnail-size control with real mouse and wheel events: the ends of its range, the
// plus and minus icons, steps of 20, clicks and drags on the slider's track, and the size
// caption that shows while the mouse moves over it. A recording window stands for the
// browser and counts how the size is applied.
#include "filelist/thumb_size_ctrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <memory>
#include <utility>
#include <vector>

#include "app/settings/options.h"
#include "frames/browser.h"
#include "qt_environment.h"
#include "test_env.h"

namespace {

using picora::test::PumpUntil;

class SizeHost : public IBrowser {
 public:
  explicit SizeHost(app::COptions* options) : options_(options) {}
  app::COptions* GetOptions() override { return options_; }
  void ApplyThumbSize(bool full) override { (full ? fullApplies : liveApplies)++; }
  int liveApplies = 0;
  int fullApplies = 0;

 private:
  app::COptions* options_;
};

class ThumbSizeCtrlTest : public ::testing::Test {
 protected:
  void Make(int width, int maximum) {
    notices.clear();
    ctrl.reset();
    options = std::make_unique<app::COptions>(picora::test::MakeTempDir("thumb-size").string());
    {
      auto thumbs = options->GetThumbnailOptions();
      thumbs.Access()->thumbWidth = width;
      thumbs.Access()->maxDisplayThumbSize = maximum;
    }
    host = std::make_unique<SizeHost>(options.get());
    ctrl = std::make_unique<CThumbSizeCtrl>(host.get(), nullptr);
    ctrl->resize(ctrl->GetPreferredWidth(), 22);
    ctrl->show();
    QApplication::processEvents();
    slider = ctrl->GetSlider();
    // What the slider says from here on is recorded.
    slider->onScroll = [this, forward = std::move(slider->onScroll)](int code, int position) {
      notices.push_back({code, position});
      forward(code, position);
    };
  }
  int Width() { return options->GetThumbnailOptions().Access()->thumbWidth; }
  static QPoint Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  void Click(QWidget* w, QPoint p) {
    QTest::mousePress(w, Qt::LeftButton, {}, p);
    QTest::mouseRelease(w, Qt::LeftButton, {}, p);
  }
  void Wheel(int delta) {
    const QPoint at = Centre(slider->GetTrackRect());
    QWheelEvent event(at, slider->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(slider, &event);
  }

  std::unique_ptr<app::COptions> options;
  std::unique_ptr<SizeHost> host;
  std::unique_ptr<CThumbSizeCtrl> ctrl;
  CThumbSliderCtrl* slider = nullptr;
  std::vector<std::pair<int, int>> notices;
};

TEST_F(ThumbSizeCtrlTest, StepsStopAtTheEndsOfTheRange) {
  struct Case {
    int start, maximum;
    bool plus;  // else minus
    int step;
    int expected;
    bool notified;
  };
  const Case cases[] = {
      {25, 240, false, 1, 25, false},   // the minus icon at the lowest size does nothing
      {240, 240, true, 1, 240, false},  // the plus icon at "MaxDisplayThumbSize" neither
      {100, 240, true, 1, 101, true},   // the icons change the width by one pixel
      {100, 240, false, 1, 99, true},
      {230, 240, true, 20, 240, true},  // Ctrl+wheel over the list: 20 at a time, capped
      {40, 240, false, 20, 25, true},   // and floored at 25
      {26, 240, false, 20, 25, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << (c.plus ? " + " : " - ") << c.step);
    Make(c.start, c.maximum);
    if (c.step == 1)
      Click(ctrl.get(), Centre(c.plus ? ctrl->GetPlusRect() : ctrl->GetMinusRect()));
    else if (c.plus)
      ctrl->Increase(c.step);
    else
      ctrl->Decrease(c.step);
    EXPECT_EQ(slider->GetPos(), c.expected);
    EXPECT_EQ(Width(), c.notified ? c.expected : c.start);
    EXPECT_EQ(notices.size(), c.notified ? 1u : 0u);
    if (c.notified) {
      EXPECT_EQ(notices.front(), std::make_pair(CThumbSliderCtrl::kEndScroll, c.expected));
    }
  }
}

TEST_F(ThumbSizeCtrlTest, WheelMovesOneStepInsideTheRangeOnly) {
  Make(25, 240);
  Wheel(-120);  // toward the user: down, but 25 is the end
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(slider->GetPos(), 25);
  Wheel(120);
  EXPECT_EQ(slider->GetPos(), 26);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices.back().first, CThumbSliderCtrl::kEndScroll);
  Make(240, 240);
  Wheel(120);
  EXPECT_TRUE(notices.empty());
}

TEST_F(ThumbSizeCtrlTest, TrackClickJumpsAndEndsEvenWithoutMoving) {
  Make(200, 240);
  const RECT thumb = slider->GetThumbRect();
  const QPoint left(std::max(int(thumb.left) - 40, 2), Centre(thumb).y());
  QTest::mousePress(slider, Qt::LeftButton, {}, left);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].first, CThumbSliderCtrl::kThumbTrack);
  EXPECT_LT(slider->GetPos(), 200);
  EXPECT_EQ(Width(), slider->GetPos());  // written at once
  QTest::mouseRelease(slider, Qt::LeftButton, {}, left);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[1].first, CThumbSliderCtrl::kEndScroll);
}

TEST_F(ThumbSizeCtrlTest, DragBackToItsStartEndsWithoutNotice) {
  Make(100, 240);
  slider->resize(CThumbSliderCtrl::kThumbWidth + 215, 18);  // one pixel per size
  const QPoint grip = Centre(slider->GetThumbRect());
  QTest::mousePress(slider, Qt::LeftButton, {}, grip);
  QMouseEvent away(QEvent::MouseMove, QPointF(grip + QPoint(30, 0)),
                   QPointF(slider->mapToGlobal(grip + QPoint(30, 0))), Qt::NoButton, Qt::LeftButton,
                   {});
  QApplication::sendEvent(slider, &away);
  EXPECT_GT(slider->GetPos(), 100);
  QMouseEvent back(QEvent::MouseMove, QPointF(grip), QPointF(slider->mapToGlobal(grip)),
                   Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(slider, &back);
  EXPECT_EQ(slider->GetPos(), 100);
  const std::size_t moves = notices.size();
  QTest::mouseRelease(slider, Qt::LeftButton, {}, grip);
  EXPECT_EQ(notices.size(), moves);  // no end notice for a drag that ends where it began
  for (const auto& n : notices) EXPECT_EQ(n.first, CThumbSliderCtrl::kThumbTrack);
}

TEST_F(ThumbSizeCtrlTest, GeometryMapsTheRangeOntoTheTrack) {
  Make(25, 225);
  slider->resize(109, 18);  // a span of 100 pixels for 200 sizes
  EXPECT_EQ(slider->GetTrackRect().top, 6);
  EXPECT_EQ(slider->GetThumbRect().left, 0);
  slider->SetPos(125, false);
  EXPECT_EQ(slider->GetThumbRect().left, 50);
  EXPECT_EQ(slider->PositionFromX(50), 125);
  EXPECT_EQ(slider->PositionFromX(100), 225);
  EXPECT_EQ(slider->PositionFromX(-3), 25);
  slider->SetPos(500, false);  // outside the range: ignored
  EXPECT_EQ(slider->GetPos(), 125);
  slider->SetRange(25, 100);  // the position is pulled into a narrower range
  EXPECT_EQ(slider->GetPos(), 100);
}

TEST_F(ThumbSizeCtrlTest, CaptionShowsOnMovementAndHidesAfterASecond) {
  Make(120, 240);
  EXPECT_FALSE(ctrl->IsCaptionShown());
  QTest::mouseMove(slider, Centre(slider->GetTrackRect()));
  EXPECT_TRUE(ctrl->IsCaptionShown());
  EXPECT_TRUE(ctrl->GetCaption().startsWith("120x"));
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(PumpUntil([&] { return !ctrl->IsCaptionShown(); }, 60000));
  EXPECT_GE(clock.elapsed(), 900);
}

TEST_F(ThumbSizeCtrlTest, FullApplicationWaitsHalfASecondAfterTheLastChange) {
  Make(100, 240);
  QElapsedTimer sinceFirst;
  sinceFirst.start();
  ctrl->Increase(1);
  EXPECT_EQ(host->liveApplies, 1);
  EXPECT_EQ(host->fullApplies, 0);
  // The second change comes while the first one's wait runs, 100 ms into it.
  ASSERT_TRUE(PumpUntil([&] { return sinceFirst.elapsed() >= 100; }, 60000));
  // A machine too busy to come back within the first wait cannot show the restart.
  if (sinceFirst.elapsed() >= 400) GTEST_SKIP() << "the first wait ended before the change";
  QElapsedTimer sinceLast;
  sinceLast.start();
  ctrl->Increase(1);  // restarts the wait
  EXPECT_TRUE(ctrl->IsApplyPending());
  // One full application, half a second after the last change at the earliest (a wait that
  // the change did not restart would apply 100 ms after it); slowness only makes it later.
  ASSERT_TRUE(PumpUntil([&] { return host->fullApplies >= 1; }, 60000));
  EXPECT_GE(sinceLast.elapsed(), 450);
  EXPECT_EQ(host->fullApplies, 1);
  EXPECT_EQ(host->liveApplies, 2);
  EXPECT_EQ(Width(), 102);
}

}  // namespace
