#pragma once
// The two busy dialogs that keep the user waiting while a worker thread does work of unknown
// length. Neither shows a percentage: a snake indicator runs on a timer.
//
// CExcludedFoldersProgressDialog waits for a shared done flag the worker raises; it looks at
// the flag on every 10 ms tick, so a worker that is done before the dialog opens still closes
// it at the first tick. Whoever must wait for the dialog to be gone waits on its closed event.
//
// CGenericProgressDlg starts the worker on a thread of its own and closes when the worker
// posts kWorkerDoneMessage to the window the record names. Cancel only asks the worker to
// quit; the dialog stays until the worker has answered.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "foundation/threads/thread_lib.h"
#include "foundation/threads/thread_store.h"
#include "model/excluded_folders.h"
#include "platform/wintypes.h"
#include "ui/dialog.h"

namespace foundation {
class CEZSnakeCtrl;
}  // namespace foundation

// The worker's "done" message: the generic dialog ends with IDOK when it arrives.
inline constexpr UINT kWorkerDoneMessage = 0x279F;

class CExcludedFoldersProgressDialog : public ui::Dialog, public ExclusionBusyDialog {
 public:
  static constexpr UINT kTemplateId = 246;
  static constexpr UINT kTextId = 3614;
  static constexpr UINT kSnakeId = 3071;
  static constexpr UINT kBitmapId = 3616;
  static constexpr UINT kTimerId = 1;
  static constexpr UINT kTickMs = 10;

  explicit CExcludedFoldersProgressDialog(QWidget* parent = nullptr);
  ~CExcludedFoldersProgressDialog() override;

  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  // Cancel and Escape do nothing: the dialog goes only when the work is done.
  void OnCancel() override {}

  // Any thread.
  void SetDone() override { done_->store(1, std::memory_order_release); }
  bool IsDone() const { return done_->load(std::memory_order_acquire) != 0; }
  // The shared flag, for a worker that outlives the dialog.
  std::shared_ptr<std::atomic<LONG>> GetDoneFlag() const { return done_; }
  // Runs the dialog until the flag is set (IDOK).
  void RunModal() override { DoModal(); }
  // Waits until the dialog has closed; false when `timeoutMs` (negative: no limit) passed.
  bool WaitClosed(int timeoutMs) const;
  bool IsClosed() const;

 private:
  void OnTimer(UINT id);
  LRESULT OnClose(WPARAM, LPARAM);

  foundation::CEZSnakeCtrl* snake_ = nullptr;
  UINT timer_ = 0;
  mutable std::mutex closedLock_;
  mutable std::condition_variable closedChanged_;
  bool closed_ = false;
  std::shared_ptr<std::atomic<LONG>> done_ = std::make_shared<std::atomic<LONG>>(0);
};

// What the generic dialog's worker receives: a record that starts with this one. The dialog
// fills in its window before the thread starts; the quit token carries its Cancel.
struct BusyWorkerRecord {
  HWND progressWindow = nullptr;
  foundation::CThreadStore::Token quit{new foundation::CThreadStore::CQuitThread};
};

class CGenericProgressDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 274;
  static constexpr UINT kTextId = 4040;
  static constexpr UINT kSnakeId = 4039;
  static constexpr UINT kTimerId = 1;
  static constexpr UINT kTickMs = 30;

  // `textId` 0 shows no text, `captionId` 0 the application's name. The worker (may be null)
  // runs on its own thread with `record`, which stays the caller's.
  CGenericProgressDlg(QWidget* parent, UINT textId, UINT captionId,
                      foundation::ThreadFunction worker, BusyWorkerRecord* record);
  ~CGenericProgressDlg() override;

  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  // Asks the worker to quit; the dialog stays until the worker reports.
  void OnCancel() override;
  // Runs modally and, when it ends, waits for the worker's thread to return, so the record
  // is the caller's again.
  int RunModal();
  DWORD GetWorkerThread() const { return thread_; }

 private:
  void OnTimer(UINT id);
  LRESULT OnWorkerDone(WPARAM, LPARAM);
  LRESULT OnDestroy(WPARAM, LPARAM);

  UINT textId_;
  UINT captionId_;
  foundation::CEZSnakeCtrl* snake_ = nullptr;
  UINT timer_ = 0;
  foundation::ThreadFunction worker_;
  BusyWorkerRecord* record_;
  DWORD thread_ = 0;
};

// Installs the exclusion's busy dialog into the model's slot.
void InstallExclusionBusyDialog();
