#pragma once
// What the progress and finish pages of every batch wizard share. The progress page holds a
// BatchProgress: it starts the tool's run over every core once, when the page first shows;
// it moves the bar of all files, the count and the current file's path as files finish;
// Cancel stops handing out files and waits for the workers; when the run is over it shows
// the finish page (result lines), closes the wizard (auto close) or offers Finish. The finish
// page shows the tool's result lines through ShowResultLines.
#include <functional>
#include <memory>
#include <string>

#include "platform/wintypes.h"
#include "ui/dialog_template.h"

namespace ui {
class PropertyPage;
}  // namespace ui

namespace batch {

class BatchRun;
class BatchTool;

// The control ids of a progress page; 0 for a control the page does not have.
struct ProgressControls {
  UINT allBar = 0;      // every file
  UINT currentBar = 0;  // the file being written
  UINT countLabel = 0;  // "file n of m"
  UINT fileEdit = 0;    // the path of the file that finished last
};

// A progress page's layout: the current file, its bar, the count and the bar of all files.
ui::DialogTemplate ProgressPageTemplate(UINT templateId, const ProgressControls& controls);
// A finish page's layout: the result lines in a read-only edit.
ui::DialogTemplate FinishPageTemplate(UINT templateId, UINT linesEdit);

// String 4022 ("file %d of %d") with the numbers.
std::string FormatFileCount(int done, int count);

class BatchProgress {
 public:
  // What the run of one tool does.
  struct RunPlan {
    int workers = 0;  // 0: one per hardware thread
    // The work on item `index`, on a worker of `run`.
    std::function<void(int index, BatchRun& run)> task;
    // After the last file, before the result lines are gathered (user-interface thread).
    std::function<void()> beforeEnd;
    // Whether the wizard closes itself after a run without result lines.
    std::function<bool()> autoClose;
    // A cancel the tool asked for itself still ends as a finished run.
    std::function<bool()> endsAfterCancel;
  };

  // A run of small writes: one worker, file by file in selection order. `check` runs on the
  // worker before the first item; when it says no, the run stops and still ends as finished.
  static RunPlan FileByFile(std::function<bool(BatchRun& run)> check,
                            std::function<void(int index, BatchRun& run)> task);

  BatchProgress(ui::PropertyPage& page, BatchTool& tool, ProgressControls controls);
  ~BatchProgress();  // stops a running run
  BatchProgress(const BatchProgress&) = delete;
  BatchProgress& operator=(const BatchProgress&) = delete;

  // OnInitDialog: the bars' ranges.
  void InitControls();
  // OnSetActive: Finish disabled and labelled `startTextId`; the first time, `start` runs
  // once the page is shown (it calls Start, or ends the wizard).
  void Activate(UINT startTextId, std::function<void()> start);
  // Starts the run over every item of the tool; its questions are asked over the page.
  void Start(RunPlan plan);

  bool IsRunning() const;
  BatchRun* Run() const { return run_.get(); }
  // Cancels a running run and waits for its workers.
  void Stop();
  // The page's OnQueryCancel: stops the run; the wizard may close.
  bool QueryCancel();

  // Finish page, OnSetActive: the buttons of a finished wizard and the tool's result lines.
  static void ShowResultLines(ui::PropertyPage& page, const BatchTool& tool, UINT linesEdit);

 private:
  void OnFileFinished(int index);
  void OnRunDone();

  ui::PropertyPage& page_;
  BatchTool& tool_;
  ProgressControls controls_;
  RunPlan plan_;
  std::unique_ptr<BatchRun> run_;
  bool started_ = false;
};

}  // namespace batch
