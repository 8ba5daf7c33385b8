/*
 * Checks the progress window at three levels: position arithmetic and layout, the timing of its
 * appearance and of disabling the owner, and cancelling from inside a running job. Long jobs reach
 * the dialog through a static callback whose context argument is the dialog's own address; the
 * callback answers 1 to go on and 0 to stop. The reporter at the end wraps such a dialog and turns
 * steps into positions and percentages. Several tests measure real time, so their delays and
 * deadlines belong together.
 */
#include "foundation/controls/progress_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <memory>
#include <thread>

#include "imaging/resize.h"
#include "ui/controls/slider.h"
#include "ui/dialog.h"
#include "ui/dialog_template.h"

namespace foundation {
namespace {

using Clock = std::chrono::steady_clock;

// The cast is unchecked and relies on GetWindow() returning a ui::Dialog; Create() has to come
// first so that the bar exists.
ui::ProgressCtrl* Bar(ProgressDialog& d) {
  return static_cast<ui::Dialog*>(d.GetWindow())->GetDlgItem<ui::ProgressCtrl>(kProgressBarId);
}

TEST(ProgressDialogTest, RangesAboveSixteenBitsAndSubRanges) {
  ProgressDialog d;
  ASSERT_TRUE(d.Create(nullptr, 0, false));
  // 70000 does not fit in 16 bits, so a range cut to a 16-bit message parameter would show up
  // here.
  d.SetPos(40000, 70000);
  int lo = -1, hi = -1;
  Bar(d)->GetRange(lo, hi);
  EXPECT_EQ(hi, 70000);
  EXPECT_EQ(Bar(d)->GetPos(), 40000);

  struct Case {
    int low, high, total, position, range;
    int expectedPos;
  } cases[] = {
      {10, 20, 21, 5, 10, 15},
      {0, 100, 101, 1, 3, 33},
      {0, 100, 101, 2, 3, 67},  // rounded to the nearest
      {50, 60, 61, 10, 10, 60},
  };
  // A position is scaled into the part of the bar between low and high: low + (high - low) *
  // position / range. For the first case that is 10 + 10 * 5 / 10 = 15, and for the third 100 * 2
  // / 3 = 66.7, which gives 67. GetRange() reports the total, not the caller's range.
  for (const Case& c : cases) {
    d.SetSubRange(c.low, c.high, c.total);
    d.SetPos(c.position, c.range);
    EXPECT_EQ(d.GetPosition(), c.expectedPos) << c.position << "/" << c.range;
    EXPECT_EQ(d.GetRange(), c.total);
  }
}

TEST(ProgressDialogTest, OneAndTwoLineLayouts) {
  ProgressDialog one;
  one.Create(nullptr, 0, false);
  one.SetText("第一行");
  one.SetSubText("不存在");
  auto* w = static_cast<ui::Dialog*>(one.GetWindow());
  EXPECT_EQ(w->GetDlgItemText(kProgressTextId), "第一行");
  EXPECT_EQ(w->GetDlgItem(kProgressSubTextId), nullptr);
  EXPECT_EQ(w->windowTitle(), "進度");

  ProgressDialog two;
  two.Create(nullptr, 0, true);
  two.SetSubText("/photos/a.jpg");
  EXPECT_EQ(static_cast<ui::Dialog*>(two.GetWindow())->GetDlgItemText(kProgressSubTextId),
            "/photos/a.jpg");
  two.ShowCancelButton(false);
  EXPECT_FALSE(static_cast<ui::Dialog*>(two.GetWindow())->GetDlgItem(ui::IDCANCEL)->isVisible());
}

TEST(ProgressDialogTest, AShortJobNeverShowsNorDisablesTheOwner) {
  QWidget owner;
  owner.show();
  ProgressDialog d;
  d.Create(&owner, 500, false);
  // The job's 200 ms have to stay well below the 500 ms delay given to Create(), or the window
  // could rightly appear.
  const auto end = Clock::now() + std::chrono::milliseconds(200);
  int step = 0;
  bool everShown = false, everDisabled = false;
  while (Clock::now() < end) {
    ASSERT_EQ(ProgressDialog::ProgressProc(reinterpret_cast<imaging::DibProgressContext>(&d),
                                           ++step % 100, 100),
              1);
    // Accumulated over the whole loop, so that even a brief appearance between two callbacks is
    // caught.
    everShown |= d.IsShown();
    everDisabled |= !owner.isEnabled();
  }
  EXPECT_FALSE(everShown);
  EXPECT_FALSE(everDisabled);
  d.Destroy();
  EXPECT_TRUE(owner.isEnabled());
}

TEST(ProgressDialogTest, ALongJobShowsAfterTheDelayWithTheOwnerDisabled) {
  QWidget owner;
  owner.show();
  ProgressDialog d;
  d.Create(&owner, 100, false);
  EXPECT_FALSE(d.IsShown());
  // The deadline keeps a window that never appears from hanging the test; normally the loop ends
  // soon after the 100 ms delay.
  const auto end = Clock::now() + std::chrono::milliseconds(400);
  while (Clock::now() < end && !d.IsShown()) d.PumpMessages();
  EXPECT_TRUE(d.IsShown());
  EXPECT_FALSE(owner.isEnabled());
  d.Hide();
  EXPECT_TRUE(owner.isEnabled());
  d.Show();
  EXPECT_FALSE(owner.isEnabled());
  d.Destroy();
  EXPECT_TRUE(owner.isEnabled());
}

TEST(ProgressDialogTest, CancelStopsARealResize) {
  imaging::Dib source;
  source.Create(3000, 2000, 24);
  ASSERT_FALSE(source.IsEmpty());
  ProgressDialog d;
  d.Create(nullptr, 0, false);
  auto* cancel = static_cast<ui::Dialog*>(d.GetWindow())->GetDlgItem<QPushButton>(ui::IDCANCEL);
  ASSERT_NE(cancel, nullptr);
  // Only queued here: the click is delivered when events are next processed, which happens inside
  // the resize, when its progress callback pumps messages.
  QTimer::singleShot(0, cancel, &QPushButton::click);
  // The user's click comes once the window has been up a moment: a resize that a fast machine
  // ends within the dialog's pumping interval would otherwise never hear it.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::unique_ptr<imaging::Dib> result(imaging::ResizeDib(
      &source, 1200, 800, imaging::kResizeFiltered, &ProgressDialog::ProgressProc,
      reinterpret_cast<imaging::DibProgressContext>(&d)));
  EXPECT_EQ(result, nullptr);
  EXPECT_TRUE(d.IsCancelled());
  EXPECT_FALSE(d.IsShown()) << "Cancel ends the window";
  // The dialog object outlives its window, so a late callback can still be answered.
  EXPECT_EQ(ProgressDialog::ProgressProc(reinterpret_cast<imaging::DibProgressContext>(&d), 1, 2),
            0)
      << "and keeps answering cancelled";
}

TEST(ProgressReporterTest, PercentStepsAndCancel) {
  QWidget owner;
  ProgressReporter r(&owner);
  EXPECT_EQ(r.Start("匯入", 0, 200, 10, "讀取中", true), 1);
  EXPECT_DOUBLE_EQ(r.GetPercent(), 0.0);
  // Five steps of the size 10 given to Start() reach position 50, and 50 of 200 is 25 percent.
  EXPECT_EQ(r.Step(5), 1);
  EXPECT_DOUBLE_EQ(r.GetPercent(), 25.0) << "a real percentage before the end";
  EXPECT_EQ(r.Dialog().GetPosition(), 50);
  EXPECT_EQ(r.Finish(), 1);
  EXPECT_DOUBLE_EQ(r.GetPercent(), 100.0);
  EXPECT_EQ(r.Dialog().GetPosition(), 200);
  // With both ends at 0 a percentage would mean dividing by zero, so 0 is reported. The same
  // reporter is started a second time without being rebuilt.
  r.Start("匯入", 0, 0, 1, "", false);
  EXPECT_DOUBLE_EQ(r.GetPercent(), 0.0) << "no end, no percentage";
  r.Dialog().Cancel();
  EXPECT_EQ(r.IsCancelled(), 1);
  EXPECT_EQ(r.SetPos(3), 0);
}

}  // namespace
}  // namespace foundation
