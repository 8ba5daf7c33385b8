// The conversion's progress window, headless: its messages move the two bars and every one
// answers whether Cancel was pressed; Cancel leaves the window open for its owner to close.
#include "disc/wizard/transcoding_progress_dlg.h"

#include <gtest/gtest.h>

#include <QPushButton>

namespace {

using disc::CTranscodingProgressDlg;

TEST(TranscodingProgressDlg, MessagesMoveTheBarsAndAnswerTheCancelFlag) {
  CTranscodingProgressDlg dialog(nullptr);
  ASSERT_TRUE(dialog.Create(nullptr));
  auto* total = dialog.GetDlgItem<ui::ProgressCtrl>(CTranscodingProgressDlg::kTotalBar);
  auto* file = dialog.GetDlgItem<ui::ProgressCtrl>(CTranscodingProgressDlg::kFileBar);
  ASSERT_TRUE(total && file);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "轉場進度");

  const struct {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    ui::ProgressCtrl* bar;
    int lo, hi, pos;
  } steps[] = {
      {disc::WM_TRANSCODE_SET_TOTAL_RANGE, 0, 12, total, 0, 12, -1},
      {disc::WM_TRANSCODE_SET_RANGE, 0, 100, file, 0, 100, -1},
      {disc::WM_TRANSCODE_SET_TOTAL_POS, 3, 0, total, 0, 12, 3},
      {disc::WM_TRANSCODE_SET_POS, 42, 999, file, 0, 100, 42},
      // Ranges are 16-bit halves: 70000 keeps its low 16 bits.
      {disc::WM_TRANSCODE_SET_RANGE, 0x10005, 70000, file, 5, 70000 & 0xFFFF, -1},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(dialog.SendMessage(s.message, s.wParam, s.lParam), 0) << s.message;
    int lo = -1, hi = -1;
    s.bar->GetRange(lo, hi);
    EXPECT_EQ(lo, s.lo) << s.message;
    EXPECT_EQ(hi, s.hi) << s.message;
    if (s.pos >= 0) {
      EXPECT_EQ(s.bar->GetPos(), s.pos) << s.message;
    }
  }
  EXPECT_EQ(dialog.SendMessage(disc::WM_TRANSCODE_QUERY_CANCEL), 0);

  auto* cancel = dialog.GetDlgItem<QPushButton>(ui::IDCANCEL);
  ASSERT_TRUE(cancel);
  EXPECT_EQ(cancel->text().toStdString(), "取消");
  cancel->click();
  EXPECT_TRUE(dialog.IsCancelled());
  EXPECT_TRUE(dialog.isVisible());
  for (UINT message = disc::WM_TRANSCODE_SET_POS; message <= disc::WM_TRANSCODE_QUERY_CANCEL;
       ++message) {
    EXPECT_EQ(dialog.SendMessage(message, 1, 10), 1) << message;
  }
  EXPECT_EQ(total->GetPos(), 1);  // the bars still move after Cancel
}

}  // namespace
