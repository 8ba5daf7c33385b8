#pragma once
// CSearchPreScanDlg (dialog 243): catalogues the folders of a search that are not in the
// catalog yet, so that the search finds their files. The cataloguing runs on a worker of the
// dialog's own while the dialog shows the folder it is in and a busy indicator; Cancel (or
// Stop of the search) sets the job's quit flag, and the dialog never ends its life with the
// worker still running.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "frames/search_record.h"
#include "ui/dialog.h"

class IBrowser;
namespace foundation {
class CEZSnakeCtrl;
}  // namespace foundation

class CSearchPreScanDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 243;
  static constexpr UINT kFolderId = 3611;
  static constexpr UINT kSnakeId = 3612;
  static constexpr UINT kTimerId = 32;
  static constexpr UINT kTickMs = 100;

  CSearchPreScanDlg(IBrowser* host, bool imagesOnly, const CSearchRecord& request, QWidget* parent);
  ~CSearchPreScanDlg() override;

  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void OnCancel() override;

  // Runs the dialog; when it returns, the cataloguing has ended.
  int RunModal();
  // Ends the cataloguing and the dialog (the search window's Stop).
  void Stop();
  bool IsWorkerRunning() const { return started_ && !finished_.load(); }
  // The folder shown last.
  const std::string& GetShownFolder() const { return shownFolder_; }

 private:
  void StartWorker();
  void WaitForWorker();
  void OnTimer(UINT id);
  LRESULT OnItemAdded(WPARAM, LPARAM);
  LRESULT OnJobFinished(WPARAM, LPARAM);
  LRESULT OnIgnored(WPARAM, LPARAM);

  IBrowser* host_;
  bool imagesOnly_;
  CDirRefTable folders_;
  bool recurse_;
  foundation::CEZSnakeCtrl* snake_ = nullptr;
  std::string shownFolder_;
  std::thread worker_;
  bool started_ = false;
  std::atomic<bool> quit_{false};
  std::atomic<bool> finished_{false};
  std::mutex lock_;
  std::condition_variable changed_;
};
