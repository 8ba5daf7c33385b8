#pragma once
// What a running backup reports and how it hears of a cancel: the wizard's progress page
// implements it, and a test's own stand-in runs the engine without a window.
#include <string>

class QWidget;

namespace maintenance {

class BackupProgress {
 public:
  virtual ~BackupProgress() = default;
  // The activity line under the steps.
  virtual void SetActivityText(const std::string& text) = 0;
  // Moves the bar (0 to 100) and lets the window's events through; false once the user
  // cancelled.
  virtual bool SetPos(int position) = 0;
  // The step rows: the current one, the others pending.
  virtual void ShowCopyStep() = 0;
  virtual void ShowCompressStep() = 0;
  virtual void ShowBurnStep() = 0;
  // 0 hides the disc row (a folder backup has none); other values leave it.
  virtual void HideBurnStep(int show) = 0;
  // Whether the user may cancel now.
  virtual void EnableSheetCancel() = 0;
  virtual void DisableSheetCancel() = 0;
  // The window the run's messages belong to.
  virtual QWidget* Owner() const = 0;
};

}  // namespace maintenance
