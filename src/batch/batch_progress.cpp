/*
 * Runs a batch tool from a wizard's progress page. Activate queues the start callback, Start
 * creates the BatchRun, and its callbacks update the controls for finished files and choose how
 * the wizard goes on at the end. Those callbacks use this object, so the destructor stops the run
 * and waits for it. An id of 0 in the controls means that the page lacks that control.
 */
#include "batch/batch_progress.h"

#include <QMetaObject>
#include <QPointer>
#include <atomic>
#include <cstdio>

#include "batch/batch_run.h"
#include "batch/batch_tool.h"
#include "resources/strings.h"
#include "ui/controls/edit.h"
#include "ui/controls/slider.h"
#include "ui/property_sheet.h"

namespace batch {

namespace {

constexpr UINT kStringCount = 4022;
constexpr UINT kStringFinish = 4171;

ui::ProgressCtrl* Bar(ui::PropertyPage& page, UINT id) {
  // Null for id 0, for a missing control and for one that is not a progress bar; callers test for
  // it.
  return id ? dynamic_cast<ui::ProgressCtrl*>(page.GetDlgItem(id)) : nullptr;
}

}  // namespace

ui::DialogTemplate ProgressPageTemplate(UINT templateId, const ProgressControls& c) {
  using namespace ui::tpl;
  ui::DialogTemplate t = Template(templateId);
  if (c.fileEdit) t.Row(Label("目前檔案:"), Edit(c.fileEdit, ui::ES_READONLY).Chars(50));
  if (c.currentBar) t.Row(Label("目前圖像:"), Progress(c.currentBar));
  if (c.countLabel) t.Row(Label("", c.countLabel).Chars(40));
  if (c.allBar) t.Row(Label("所有圖像:"), Progress(c.allBar));
  t.Row(Stretch());
  return t;
}

ui::DialogTemplate FinishPageTemplate(UINT templateId, UINT linesEdit) {
  using namespace ui::tpl;
  return Template(templateId)
      .Row(Edit(linesEdit, ui::ES_MULTILINE | ui::ES_READONLY).Chars(60).Lines(12).Stretch());
}

std::string FormatFileCount(int done, int count) {
  char buffer[256];
  // The resource text is the format, so it must take two ints, done before count. Results over 255
  // bytes are cut.
  std::snprintf(buffer, sizeof buffer, resources::LoadString(kStringCount).c_str(), done, count);
  return buffer;
}

BatchProgress::RunPlan BatchProgress::FileByFile(
    std::function<bool(BatchRun& run)> check, std::function<void(int index, BatchRun& run)> task) {
  // Shared by the task and endsAfterCancel, which outlive this function inside the plan; atomic
  // because they may run on different threads.
  auto stopped = std::make_shared<std::atomic<bool>>(false);
  RunPlan plan;
  // With a single worker, the check made at index 0 is not overtaken by another file's task.
  plan.workers = 1;
  plan.task = [check = std::move(check), task = std::move(task), stopped](int index,
                                                                          BatchRun& run) {
    // A failed check sets the flag before cancelling, so that OnRunDone can tell this stop from
    // the user's cancel.
    if (index == 0 && !check(run)) {
      *stopped = true;
      run.Cancel();
      return;
    }
    task(index, run);
  };
  plan.endsAfterCancel = [stopped] { return stopped->load(); };
  return plan;
}

BatchProgress::BatchProgress(ui::PropertyPage& page, BatchTool& tool, ProgressControls controls)
    : page_(page), tool_(tool), controls_(controls) {}

BatchProgress::~BatchProgress() {
  Stop();
}

void BatchProgress::InitControls() {
  if (auto* bar = Bar(page_, controls_.currentBar)) bar->SetRange32(0, 1);
  if (auto* bar = Bar(page_, controls_.allBar)) {
    // One step for each item: with 12 items, 12 calls of StepIt fill the bar.
    bar->SetRange32(0, tool_.GetItemCount());
    bar->SetStep(1);
  }
}

void BatchProgress::Activate(UINT startTextId, std::function<void()> start) {
  if (ui::PropertySheet* sheet = page_.GetSheet()) {
    // The label first: setting a finish text enables the button, and it must stay greyed
    // until the run is over (pressed meanwhile, it would end the wizard and cancel the run).
    sheet->SetFinishText(resources::LoadString(startTextId));
    sheet->SetWizardButtons(ui::PSWIZB_DISABLEDFINISH);
  }
  // The page can be activated again; the buttons are set each time, but the run is started once.
  if (started_) return;
  started_ = true;
  // After the page has shown itself, as a posted message would.
  QPointer<QWidget> page(&page_);
  QMetaObject::invokeMethod(
      &page_,
      [page, start = std::move(start)] {
        // The page may be destroyed before the queued call arrives; the QPointer is then null.
        if (page && start) start();
      },
      Qt::QueuedConnection);
}

void BatchProgress::Start(RunPlan plan) {
  // Stored before the run starts, since the task lambda below calls plan_.task for the whole run.
  plan_ = std::move(plan);
  tool_.PromptOwner = &page_;
  const int count = tool_.GetItemCount();
  if (controls_.countLabel) page_.SetDlgItemText(controls_.countLabel, FormatFileCount(0, count));
  run_ = std::make_unique<BatchRun>(count, plan_.workers, DefaultMemoryBudget());
  // The tasks use this plain pointer, which stays valid as long as run_ holds the run.
  BatchRun* run = run_.get();
  run->Start([this, run](int index) { plan_.task(index, *run); },
             [this](int index) { OnFileFinished(index); }, [this] { OnRunDone(); });
}

void BatchProgress::OnFileFinished(int index) {
  // Files can finish out of order with several workers: if index 7 is the third to finish, the
  // count shows 3, not 8.
  const int done = run_ ? run_->FinishedCount() : index + 1;
  if (controls_.fileEdit) page_.SetDlgItemText(controls_.fileEdit, tool_.SourcePathOf(index));
  if (controls_.countLabel)
    page_.SetDlgItemText(controls_.countLabel, FormatFileCount(done, tool_.GetItemCount()));
  if (auto* bar = Bar(page_, controls_.allBar)) bar->StepIt();
}

void BatchProgress::OnRunDone() {
  // These steps also happen after a cancel. The lines must be collected before HasResultLines is
  // asked.
  if (plan_.beforeEnd) plan_.beforeEnd();
  tool_.CollectResultLines();
  tool_.StartPendingScans();
  ui::PropertySheet* sheet = page_.GetSheet();
  const bool toolStopped = plan_.endsAfterCancel && plan_.endsAfterCancel();
  // After the user's cancel the wizard is left alone. A stop by the tool's own check goes on, so
  // its result lines can still be shown.
  if (!sheet || (run_ && run_->IsCancelled() && !toolStopped)) return;
  if (tool_.HasResultLines()) {
    // The result page must directly follow this one in the sheet.
    sheet->SetActivePage(sheet->GetPageIndex(&page_) + 1);
    return;
  }
  // Asked only when there are no result lines, so automatic closing does not hide any.
  if (plan_.autoClose && plan_.autoClose()) {
    sheet->EndDialog(int(ui::ID_WIZFINISH));
    return;
  }
  sheet->SetFinishText(resources::LoadString(kStringFinish));
  sheet->SetWizardButtons(ui::PSWIZB_FINISH);
  sheet->EnableButton(ui::IDCANCEL, false);
}

bool BatchProgress::IsRunning() const {
  return run_ && run_->IsRunning();
}

void BatchProgress::Stop() {
  if (!run_) return;
  // Cancel comes first, or Wait would last until the remaining files were done. Returning only
  // after Wait keeps tasks from using a destroyed object.
  run_->Cancel();
  run_->Wait();
}

bool BatchProgress::QueryCancel() {
  Stop();
  // True lets the wizard close, by now with no run behind it.
  return true;
}

void BatchProgress::ShowResultLines(ui::PropertyPage& page, const BatchTool& tool, UINT linesEdit) {
  if (ui::PropertySheet* sheet = page.GetSheet()) {
    sheet->SetWizardButtons(ui::PSWIZB_FINISH);
    sheet->SetFinishText(resources::LoadString(kStringFinish));
    sheet->EnableButton(ui::IDCANCEL, false);
  }
  std::string text;
  // The edit control breaks lines at "\r\n"; the last line gets one too.
  for (const std::string& line : tool.ResultLines) text += line + "\r\n";
  page.SetDlgItemText(linesEdit, text);
}

}  // namespace batch
