/*
 * Lets a job on its own thread drive widgets that belong to the user-interface thread. Progress
 * texts and positions are posted there and the job goes on at once, while hiding the window and
 * asking questions wait for the result. Cancelling travels the other way through cancelled_, an
 * atomic that the timer and each answered question can set and the job reads.
 */
#include "print/print_job_user.h"

#include <QTimer>
#include <future>

#include "foundation/controls/progress_dialog.h"
#include "print/contact_sheet_output_dlg.h"
#include "ui/message_box.h"
#include "ui/ui_thread.h"

namespace print {
namespace {

constexpr int kCancelPollMs = 25;

}  // namespace

DialogJobUser::DialogJobUser(QWidget* dialog, QWidget* progressOwner, bool interactive,
                             UINT titleId)
    : dialog_(dialog), context_(std::make_unique<QObject>()) {
  // Without a window progress_ stays null and the progress calls return at once; questions are
  // still shown.
  if (!interactive) return;
  progress_ = std::make_unique<foundation::ProgressDialog>();
  progress_->Create(progressOwner, 0, false);
  progress_->SetTitleFromId(titleId);
  progress_->SetSmooth(true);
  progress_->Show();
  // The window's Cancel is read on this thread and handed to the job as a flag.
  poll_ = std::make_unique<QTimer>();
  QObject::connect(poll_.get(), &QTimer::timeout, context_.get(), [this] {
    if (progress_ && progress_->IsCancelled()) cancelled_ = true;
  });
  poll_->start(kCancelPollMs);
}

DialogJobUser::~DialogJobUser() {
  // The timer and the context go before the window, because their callbacks use progress_.
  poll_.reset();
  context_.reset();
  if (progress_) progress_->Destroy();
}

void DialogJobUser::SetText(const std::string& text) {
  if (!progress_) return;
  ui::PostToUiThread(context_.get(), [this, text] {
    if (progress_) progress_->SetText(text);
  });
}

void DialogJobUser::SetPos(int position, int range) {
  if (!progress_) return;
  ui::PostToUiThread(context_.get(), [this, position, range] {
    if (progress_) progress_->SetPos(position, range);
  });
}

void DialogJobUser::HideProgress() {
  if (!progress_) return;
  // Waits, unlike SetText, so the window is hidden before the job goes on; the 0 only fills the
  // int that work must return.
  OnUiThread([this] {
    progress_->Hide();
    return 0;
  });
}

int DialogJobUser::OnUiThread(std::function<int()> work) {
  // A Cancel pressed while the user was being asked counts before the job goes on.
  auto asked = [this, work = std::move(work)] {
    const int answer = work();
    if (progress_ && progress_->IsCancelled()) cancelled_ = true;
    return answer;
  };
  // Waiting on the future here would block the very thread that has to fulfil it, so the work runs
  // directly.
  if (ui::OnUiThread()) return asked();
  auto answer = std::make_shared<std::promise<int>>();
  std::future<int> future = answer->get_future();
  if (!ui::PostToUiThread([asked = std::move(asked), answer] { answer->set_value(asked()); }))
    return ui::IDCANCEL;
  try {
    return future.get();
  } catch (const std::future_error&) {
    return ui::IDCANCEL;  // the work was dropped unrun
  }
}

int DialogJobUser::Ask(const std::string& text, const std::string& caption, UINT type) {
  return OnUiThread(
      [this, text, caption, type] { return ui::MessageBox(dialog_, text, caption, type); });
}

int DialogJobUser::AskOverwrite(const std::string& text) {
  return OnUiThread([this, text] {
    COverwriteWarning question(dialog_);
    return question.Ask(text);
  });
}

}  // namespace print
