#pragma once
// CFileOperationProgressDlg: the progress window of a copy or move (dialog 219). The data hub
// makes one for a request that asks for progress, runs the request, and destroys it; the
// engine calls back into it on the same thread for every step. Each callback first lets the
// window handle its events (so Cancel is heard), then shows the progress, asks what to do
// with a taken name (through the replace confirmation) or asks Abort/Retry/Ignore for an
// error. Its answer steers the engine: 2 go on, 1 retry, 0 abort, -1 skip.
//
// The window is modal for the whole program while it exists and its owner stays disabled
// until Destroy, however the operation ended.
#include <QPointer>
#include <chrono>
#include <memory>
#include <string>

#include "model/data_manager.h"
#include "platform/wintypes.h"

struct FileOperationProgress;
class QWidget;

namespace ui {
class Dialog;
}

namespace trees {

class CFileOperationProgressWnd;

class CFileOperationProgressDlg : public ::CFileOperationProgressDlg {
 public:
  static constexpr UINT kTemplateId = 219;
  static constexpr UINT kActionTextId = 3739;
  static constexpr UINT kFileBarId = 3740;
  static constexpr UINT kToTextId = 3741;
  static constexpr UINT kFromTextId = 3742;
  static constexpr UINT kFilesLeftId = 3743;
  static constexpr UINT kOverallBarId = 3744;
  static constexpr UINT kShowTimer = 0;
  static constexpr UINT kShowDelayMs = 500;
  // How often the window is painted while the operation runs, and how often a large file's
  // chunks let it handle its events.
  static constexpr std::chrono::milliseconds kPaintInterval{250};
  static constexpr std::chrono::milliseconds kPumpInterval{25};

  CFileOperationProgressDlg();
  ~CFileOperationProgressDlg() override;
  CFileOperationProgressDlg(const CFileOperationProgressDlg&) = delete;
  CFileOperationProgressDlg& operator=(const CFileOperationProgressDlg&) = delete;

  bool Create(HWND owner, int operation, DataManager* hub, app::COptions* options) override;
  void Destroy() override;
  int (*GetCallback())(void* dialog, int kind, void* record) override { return &Callback; }

  // The engine's callback: `dialog` is this object, `record` a FileOperationProgress.
  static int Callback(void* dialog, int kind, void* record);

  // What tests and the window look at.
  ui::Dialog* GetWindow() const;
  QWidget* GetOwner() const { return owner_.data(); }
  bool IsCancelled() const { return cancelled_ != 0; }
  void SetCancelled() { cancelled_ = 1; }
  bool IsReplaceAll() const { return replaceAll_ != 0; }
  bool IsRenameAll() const { return renameAll_ != 0; }
  bool IsSkipAll() const { return skipAll_ != 0; }
  int GetOperation() const { return operation_; }

 private:
  int OnCallback(FileOperationProgress& record);
  // Handles the window's waiting events (within a chunk of a file, only once the last pump is
  // kPumpInterval old); false once cancelled.
  bool PumpMessages(bool fileStart);
  void ShowProgress(const FileOperationProgress& record);
  // Puts the bar positions last reported on the bars.
  void ApplyBars();
  int AskAboutTakenName(FileOperationProgress& record);
  int AskAboutError(const FileOperationProgress& record);

  app::COptions* options_ = nullptr;
  QPointer<CFileOperationProgressWnd> window_;
  QPointer<QWidget> owner_;
  bool ownerWasEnabled_ = false;
  int operation_ = 0;
  int cancelled_ = 0;
  int replaceAll_ = 0;
  int renameAll_ = 0;
  int skipAll_ = 0;
  DataManager* hub_ = nullptr;
  const void* shownItem_ = nullptr;  // the item the texts describe now
  // The bars' last reported positions: set on the bars when the window is painted (a bar
  // moved between two paints would only be measured and drawn for nothing).
  struct BarState {
    std::uint64_t filePosition = 0, fileRange = 0, overallPosition = 0, overallRange = 0;
  };
  BarState bars_;
  bool barsPending_ = false;
  std::chrono::steady_clock::time_point lastPaint_{}, lastPump_{};
};

// Fills the hub's slot, so that every copy and move of the program shows the window.
void RegisterFileOperationProgressDlg();

}  // namespace trees
