/*
 * Builds two modal busy dialogs from templates written in code and animates a snake in each
 * through a timer. Each constructor registers a factory that stores the snake in snake_ when the
 * control is made, and OnInitDialog then colours it and starts the ticks. The exclusion dialog
 * polls its done flag in OnTimer, posts itself WM_CLOSE and wakes the threads in WaitClosed from
 * OnClose. The generic dialog starts its worker in OnInitDialog and ends on the worker's message,
 * and RunModal joins the thread before it hands back the record.
 */
#include "trees/busy_dialogs.h"

#include "foundation/controls/snake_ctrl.h"
#include "foundation/util/window_helpers.h"
#include "platform/messages.h"
#include "resources/strings.h"
#include "ui/draw.h"
#include "ui/messages.h"
#include "ui/string_ids.h"

namespace {

constexpr int kSnakeLength = 20;
constexpr int kTrackLength = 100;

ui::DialogTemplate ExcludedFoldersTemplate() {
  using namespace ui::tpl;
  using D = CExcludedFoldersProgressDialog;
  return Template(D::kTemplateId, "排除資料夾")
      .Row(Image(D::kBitmapId), Label("請稍候 Picora 修改資料夾排除清單。", D::kTextId))
      .Row(Label("", D::kSnakeId).Chars(40))
      .MinWidth(40);
}

ui::DialogTemplate GenericProgressTemplate() {
  using namespace ui::tpl;
  using D = CGenericProgressDlg;
  return Template(D::kTemplateId)
      .Row(Label("", D::kTextId).Chars(40))
      .Row(Label("", D::kSnakeId).Chars(40))
      .MinWidth(40)
      .Buttons({ui::IDCANCEL});
}

// Both dialogs colour the snake alike: button face behind, highlight head, a lighter tail.
void ColourSnake(foundation::CEZSnakeCtrl* snake) {
  if (!snake) return;
  const COLORREF highlight = ui::GetSysColor(ui::COLOR_HIGHLIGHT);
  snake->SetBkColor(ui::GetSysColor(ui::COLOR_BTNFACE));
  snake->SetColors(foundation::LightenColor(highlight, 0.5), highlight);
  snake->SetSnakeLength(kSnakeLength);
  snake->SetMax(kTrackLength);
  snake->update();
}

// The lambda outlives this call, so `out` has to name something that lives as long as the dialog;
// both callers pass their snake_ member. The new control belongs to `parent` under Qt's ownership,
// and snake_ only points at it.
ui::ControlFactory SnakeFactory(foundation::CEZSnakeCtrl*& out) {
  return [&out](QWidget* parent, const ui::ControlTemplate&) -> QWidget* {
    out = new foundation::CEZSnakeCtrl(parent);
    out->setMinimumHeight(16);
    return out;
  };
}

}  // namespace

// ---------------------------------------------------------------- excluded folders

CExcludedFoldersProgressDialog::CExcludedFoldersProgressDialog(QWidget* parent)
    : ui::Dialog(ExcludedFoldersTemplate(), parent) {
  SetControlClass(kSnakeId, SnakeFactory(snake_));
}

CExcludedFoldersProgressDialog::~CExcludedFoldersProgressDialog() {
  // A dialog never shown counts as closed for whoever waits on it.
  std::lock_guard lock(closedLock_);
  closed_ = true;
  closedChanged_.notify_all();
}

const ui::MessageMap& CExcludedFoldersProgressDialog::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CExcludedFoldersProgressDialog>(ui::Dialog::BaseMap())
                              .Message(ui::WM_CLOSE, &CExcludedFoldersProgressDialog::OnClose)
                              .Timer(&CExcludedFoldersProgressDialog::OnTimer);
  return map;
}

bool CExcludedFoldersProgressDialog::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  ColourSnake(snake_);
  timer_ = SetTimer(kTimerId, kTickMs);
  return true;
}

void CExcludedFoldersProgressDialog::OnTimer(UINT id) {
  if (id != kTimerId) return;
  if (IsDone()) {
    // Stopping the timer first keeps later ticks from posting a second WM_CLOSE while this one
    // waits in the queue.
    KillTimer(kTimerId);
    PostMessage(ui::WM_CLOSE);
    return;
  }
  if (snake_) snake_->Step();
}

LRESULT CExcludedFoldersProgressDialog::OnClose(WPARAM, LPARAM) {
  KillTimer(kTimerId);
  timer_ = 0;
  // Waiters are told only after EndDialog, and the flag changes under the lock so that a thread
  // between its check and its wait can't miss the notification.
  EndDialog(ui::IDOK);
  {
    std::lock_guard lock(closedLock_);
    closed_ = true;
  }
  closedChanged_.notify_all();
  return 0;
}

// Both waits test closed_ under the lock, so a dialog that closed earlier returns at once and a
// spurious wake-up goes back to waiting. With 0 the call reports the present state; with 200 it
// gives up after about 200 ms. The dialog's own thread must not wait here without limit, as it is
// the one that runs OnClose.
bool CExcludedFoldersProgressDialog::WaitClosed(int timeoutMs) const {
  std::unique_lock lock(closedLock_);
  if (timeoutMs < 0) {
    closedChanged_.wait(lock, [this] { return closed_; });
    return true;
  }
  return closedChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [this] { return closed_; });
}

bool CExcludedFoldersProgressDialog::IsClosed() const {
  std::lock_guard lock(closedLock_);
  return closed_;
}

void InstallExclusionBusyDialog() {
  ExclusionBusyDialogFactory() = [](QWidget* owner) -> std::unique_ptr<ExclusionBusyDialog> {
    return std::make_unique<CExcludedFoldersProgressDialog>(owner);
  };
}

// ---------------------------------------------------------------- generic

CGenericProgressDlg::CGenericProgressDlg(QWidget* parent, UINT textId, UINT captionId,
                                         foundation::ThreadFunction worker,
                                         BusyWorkerRecord* record)
    : ui::Dialog(GenericProgressTemplate(), parent),
      textId_(textId),
      captionId_(captionId),
      worker_(worker),
      record_(record) {
  SetControlClass(kSnakeId, SnakeFactory(snake_));
}

CGenericProgressDlg::~CGenericProgressDlg() {
  // The record must not be left to a running worker.
  if (thread_) foundation::ThreadLib::WaitForThreadExit(thread_, -1);
}

const ui::MessageMap& CGenericProgressDlg::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CGenericProgressDlg>(ui::Dialog::BaseMap())
                              .Message(kWorkerDoneMessage, &CGenericProgressDlg::OnWorkerDone)
                              .Message(ui::WM_DESTROY, &CGenericProgressDlg::OnDestroy)
                              .Timer(&CGenericProgressDlg::OnTimer);
  return map;
}

bool CGenericProgressDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  if (textId_) SetDlgItemText(kTextId, resources::LoadString(textId_));
  SetWindowText(resources::LoadString(captionId_ ? captionId_ : ui::kIdsAppTitle));
  ColourSnake(snake_);
  timer_ = SetTimer(kTimerId, kTickMs);
  if (worker_) {
    // The worker reads this window when it reports, so it has to be set before the worker can run,
    // on either path below.
    if (record_) record_->progressWindow = GetSafeHwnd();
    thread_ = foundation::ThreadLib::CreateThread(worker_, record_, 1);
    if (thread_) {
      foundation::ThreadLib::SetThreadName(thread_, "BusyWorker");
      foundation::ThreadLib::SetPriority(thread_, 1);
      foundation::ThreadLib::ResumeThread(thread_);
    } else {
      // No thread to be had: the work still gets done, on this one; its done message ends
      // the dialog as soon as the loop runs.
      worker_(record_);
    }
  }
  return true;
}

void CGenericProgressDlg::OnCancel() {
  if (record_ && record_->quit) record_->quit->SetQuit(1);
}

void CGenericProgressDlg::OnTimer(UINT id) {
  if (id == kTimerId && snake_) snake_->Step();
}

// The result is IDOK after a Cancel too, because a worker that quits early reports the same way; a
// caller that cares has to look at the quit token.
LRESULT CGenericProgressDlg::OnWorkerDone(WPARAM, LPARAM) {
  KillTimer(kTimerId);
  EndDialog(ui::IDOK);
  return 0;
}

LRESULT CGenericProgressDlg::OnDestroy(WPARAM, LPARAM) {
  KillTimer(kTimerId);
  return 0;
}

int CGenericProgressDlg::RunModal() {
  const int result = DoModal();
  // The done message can arrive before the worker function has returned, so the dialog's end alone
  // does not free the record. Clearing thread_ keeps the destructor from waiting again.
  if (thread_) {
    foundation::ThreadLib::WaitForThreadExit(thread_, -1);
    thread_ = 0;
  }
  return result;
}
