#pragma once
// CAcquireProgress: the page where the wizard does its work. Shown, it fixes the destination
// folder and starts the copy thread (acquire_copy_thread.h), then shows the file in hand, a
// bar of thousandths of the bytes to copy and a preview of each picture, and turns the
// thread's report into the next step: the finish page, or the list of files not acquired
// first. Cancel asks the thread to stop after the item in hand and closes the wizard once it
// has reported.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "acquire/wizard/acquire_copy_thread.h"
#include "acquire/wizard/acquire_wizard.h"

namespace plugins {
class Image;
class ImageView;
}  // namespace plugins
namespace ui {
class ProgressCtrl;
}  // namespace ui

namespace acquire {

// The page's messages (posted by the copy thread and by the page itself).
inline constexpr UINT WM_ACQUIRE_COPY_DONE = 0x0400 + 100;  // wParam: 1 when a file failed
inline constexpr UINT WM_ACQUIRE_FAILED = 0x0400 + 101;     // the run could not start
inline constexpr UINT WM_ACQUIRE_GO_FINISH = 0x0400 + 102;  // on to the finish page
// The thread's reports to the page.
inline constexpr UINT WM_ACQUIRE_PROGRESS = 0x0400 + 103;       // lParam: the bar's position
inline constexpr UINT WM_ACQUIRE_FILE = 0x0400 + 104;           // lParam: a heap std::string
inline constexpr UINT WM_ACQUIRE_PREVIEW = 0x0400 + 105;        // lParam: a heap AcquirePreview
inline constexpr UINT WM_ACQUIRE_WARN = 0x0400 + 106;           // sent; wParam: a string id
inline constexpr UINT WM_ACQUIRE_ASK_DUPLICATE = 0x0400 + 107;  // sent; answers the choice
inline constexpr UINT WM_ACQUIRE_FOLDER = 0x0400 + 108;         // lParam: a heap std::string

class CAcquireProgress : public CAcquirePage, public AcquireCopyObserver {
 public:
  static constexpr UINT kProgressId = 3072;
  static constexpr UINT kPreparingId = 3439;
  static constexpr UINT kPreviewFrameId = 3115;
  static constexpr UINT kDestinationId = 3116;
  static constexpr UINT kCurrentFileId = 3117;
  static constexpr UINT kCancelHintId = 10377;
  static constexpr int kBarRange = 1000;
  // Failure kinds of WM_ACQUIRE_FAILED.
  static constexpr int kNoNewFiles = 0;
  static constexpr int kCannotWrite = 1;

  explicit CAcquireProgress(CAcquireWizard& wizard);
  ~CAcquireProgress() override;

  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;
  bool OnQueryCancel() override;

  // The files the run registered (the wizard's taken items).
  const CDirRefTable& GetNewItems() const { return outcome_.newItems; }
  const AcquireCopyOutcome& GetOutcome() const { return outcome_; }
  bool IsStarted() const { return started_; }
  bool IsFinished() const { return finished_.load(); }
  // The card's files are being removed after a sync copy.
  bool IsRemoving() const { return removing_; }
  // Waits for the copy thread when one runs (the wizard's end).
  void StopCopy();

  // ---- AcquireCopyObserver (the copy thread)
  bool IsCancelRequested() override { return cancel_.load(); }
  void SetTotal(std::uint64_t bytes) override;
  void SetProgress(std::uint64_t bytesDone) override;
  void ShowCurrentFile(const std::string& path) override;
  void GetPreviewSize(int& width, int& height) override;
  void ShowPreview(std::unique_ptr<AcquirePreview> preview) override;
  void Warn(unsigned stringId) override;
  int AskDuplicate() override;

 private:
  void StartCopy();
  static int CopyThread(void* page);
  // Sync mode: the card's record, the run's folder and its new files; false when the run
  // cannot go on (reported).
  bool PrepareSync();
  // Sync mode after the copy: the removal settings when asked, then the card's rules.
  void AfterSyncCopy();
  void StartRemoval(std::vector<std::string> paths);
  static int RemovalThread(void* page);
  LRESULT OnFolderMsg(WPARAM, LPARAM text);
  void Fail(int kind);
  LRESULT OnCopyDone(WPARAM failed, LPARAM);
  LRESULT OnCopyFailed(WPARAM, LPARAM);
  LRESULT OnGoFinish(WPARAM, LPARAM);
  LRESULT OnProgressMsg(WPARAM, LPARAM position);
  LRESULT OnFileMsg(WPARAM, LPARAM text);
  LRESULT OnPreviewMsg(WPARAM, LPARAM preview);
  LRESULT OnWarnMsg(WPARAM stringId, LPARAM);
  LRESULT OnAskDuplicateMsg(WPARAM, LPARAM);
  void PlacePreview(std::unique_ptr<AcquirePreview> preview);

  AcquireCopyRecord record_;
  AcquireCopyOutcome outcome_;  // the thread's until it reports
  std::atomic<bool> cancel_{false};
  std::atomic<bool> finished_{false};
  bool started_ = false;
  int failureKind_ = kNoNewFiles;
  DWORD thread_ = 0;
  DWORD removalThread_ = 0;
  bool removing_ = false;
  std::vector<std::string> removalPaths_;  // the removal thread's while it runs
  std::vector<bool> uncheckedByUser_;
  std::atomic<std::uint64_t> bytesPerStep_{0};
  std::atomic<int> lastPosition_{-1};
  std::atomic<int> previewWidth_{0}, previewHeight_{0};
  plugins::ImageView* preview_ = nullptr;
  std::unique_ptr<AcquirePreview> shown_;  // the preview the view shows
};

}  // namespace acquire
