// The progress window of a media conversion.
#include "disc/wizard/transcoding_progress_dlg.h"

namespace disc {

namespace {

// Both bars start with a range of 0 to 100, the percent scale TranscodeProgressCallback sends to
// the file bar. A sender that counts in other units has to set the range first.
ui::DialogTemplate TranscodingTemplate() {
  using namespace ui::tpl;
  using D = CTranscodingProgressDlg;
  return Template(D::IDD, "轉場進度")
      .Font("MS Shell Dlg", 8)
      .MinWidth(48)
      .Row(Label("總進度:"))
      .Row(Progress(D::kTotalBar).Range(0, 100).Stretch())
      .Row(Label("目前進度:"))
      .Row(Progress(D::kFileBar).Range(0, 100).Stretch())
      .Row(Stretch(), Push(ui::IDCANCEL, "取消"));
}

// The range a progress bar takes from its two 16-bit halves.
void SetRange16(ui::ProgressCtrl* bar, WPARAM low, LPARAM high) {
  // Bits above the low 16 are dropped, so an end of 65541 becomes 5; larger ranges must be scaled
  // down by the sender.
  if (bar) bar->SetRange32(int(low & 0xFFFF), int(high & 0xFFFF));
}

}  // namespace

CTranscodingProgressDlg::CTranscodingProgressDlg(QWidget* parent)
    : ui::Dialog(TranscodingTemplate(), parent) {}

const ui::MessageMap& CTranscodingProgressDlg::DialogMap() {
  using D = CTranscodingProgressDlg;
  // Built on first use and shared by every instance; it extends the base dialog's map, so the
  // Cancel button keeps its usual route to OnCancel.
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Message(WM_TRANSCODE_SET_POS, &D::OnSetPos)
                              .Message(WM_TRANSCODE_SET_RANGE, &D::OnSetRange)
                              .Message(WM_TRANSCODE_SET_TOTAL_POS, &D::OnSetTotalPos)
                              .Message(WM_TRANSCODE_SET_TOTAL_RANGE, &D::OnSetTotalRange)
                              .Message(WM_TRANSCODE_QUERY_CANCEL, &D::OnQueryCancel);
  return map;
}

// Nothing in this class lowers the flag again, so every progress message after the first Cancel
// answers 1 and a new conversion needs a new window.
void CTranscodingProgressDlg::OnCancel() {
  // The window stays: the owner stops after the current step and closes it.
  cancelled_ = 1;
}

ui::ProgressCtrl* CTranscodingProgressDlg::Bar(UINT id) const {
  return GetDlgItem<ui::ProgressCtrl>(id);
}

// The bar still moves after Cancel; the answer of 1 is what TranscodeProgressCallback turns into
// false.
LRESULT CTranscodingProgressDlg::OnSetPos(WPARAM wParam, LPARAM) {
  if (auto* bar = Bar(kFileBar)) bar->SetPos(int(wParam));
  return cancelled_;
}

LRESULT CTranscodingProgressDlg::OnSetRange(WPARAM wParam, LPARAM lParam) {
  SetRange16(Bar(kFileBar), wParam, lParam);
  return cancelled_;
}

LRESULT CTranscodingProgressDlg::OnSetTotalPos(WPARAM wParam, LPARAM) {
  if (auto* bar = Bar(kTotalBar)) bar->SetPos(int(wParam));
  return cancelled_;
}

LRESULT CTranscodingProgressDlg::OnSetTotalRange(WPARAM wParam, LPARAM lParam) {
  SetRange16(Bar(kTotalBar), wParam, lParam);
  return cancelled_;
}

// Lets a step that has no position to report ask for the flag without moving a bar.
LRESULT CTranscodingProgressDlg::OnQueryCancel(WPARAM, LPARAM) {
  return cancelled_;
}

}  // namespace disc
