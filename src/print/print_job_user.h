#pragma once
// The print dialog's side of a running job: the progress window with its Cancel, and the
// questions the job asks, shown on the user-interface thread while the job's thread waits
// for the answer.
#include <QObject>
#include <atomic>
#include <memory>

#include "print/print_job.h"

class QTimer;
class QWidget;

namespace foundation {
class ProgressDialog;
}

namespace print {

class DialogJobUser : public JobUser {
 public:
  // Created on the user-interface thread. With `interactive` a progress window titled with
  // string `titleId` shows at once, owned by `progressOwner` (none when null); questions are
  // owned by `dialog`.
  DialogJobUser(QWidget* dialog, QWidget* progressOwner, bool interactive, UINT titleId);
  ~DialogJobUser() override;

  void SetText(const std::string& text) override;
  void SetPos(int position, int range) override;
  void HideProgress() override;
  bool Cancelled() const override { return cancelled_.load(); }
  int Ask(const std::string& text, const std::string& caption, UINT type) override;
  int AskOverwrite(const std::string& text) override;

  foundation::ProgressDialog* Progress() const { return progress_.get(); }

 private:
  // Runs `work` on the user-interface thread and waits for its answer; IDCANCEL when it
  // cannot run there.
  int OnUiThread(std::function<int()> work);

  QWidget* dialog_;
  std::unique_ptr<foundation::ProgressDialog> progress_;
  std::unique_ptr<QObject> context_;  // posted progress is dropped once the job user goes
  std::unique_ptr<QTimer> poll_;
  std::atomic<bool> cancelled_{false};
};

}  // namespace print
