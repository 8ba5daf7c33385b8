/*
 * Builds the progress page with its label rows, status line and bar, and starts a run that handles
 * one file after another. For each file the run first posts the new status text, then calls the
 * writer.
 */
#include "batch/exif_progress_page.h"

#include <QPointer>
#include <cstdio>

#include "batch/batch_run.h"
#include "batch/batch_tool.h"
#include "resources/strings.h"

namespace batch {

namespace {

constexpr UINT kStringProcessing = 4195;

ui::DialogTemplate ExifProgressTemplate(UINT templateId, std::initializer_list<UINT> labels) {
  using namespace ui::tpl;
  using D = CExifProgressPage;
  ui::DialogTemplate t = Template(templateId);
  for (UINT id : labels) t.Row(Label("", id).Chars(50));
  t.Row(Label("", D::kStatus).Chars(50)).Row(Progress(D::kBar)).Row(Stretch());
  return t;
}

}  // namespace

std::string FormatProcessingFile(int number, int count) {
  // The text is cut at 255 bytes. The resource string has to take two ints, the file number
  // counted from 1 and then the total.
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, resources::LoadString(kStringProcessing).c_str(), number,
                count);
  return buffer;
}

CExifProgressPage::CExifProgressPage(UINT templateId, std::initializer_list<UINT> labels,
                                     BatchTool& tool, UINT helpContext, UINT startTextId,
                                     const std::string& caption)
    : CBatchProgressPage(ExifProgressTemplate(templateId, labels), tool, helpContext,
                         {kBar, 0, 0, 0}, startTextId, caption) {}

bool CExifProgressPage::OnSetActive() {
  CBatchProgressPage::OnSetActive();
  SetDlgItemText(kStatus, FormatProcessingFile(1, Batch().GetItemCount()));
  return true;
}

void CExifProgressPage::StartWriting(std::function<bool(BatchRun& run)> check,
                                     std::function<void(int index, BatchRun& run)> write,
                                     std::function<bool()> autoClose) {
  // A posted update can arrive after the page is gone; the QPointer is then null and the update
  // does nothing. The tool is captured by reference and must outlive the run.
  QPointer<CExifProgressPage> self(this);
  BatchTool& tool = Batch();
  BatchProgress::RunPlan plan = BatchProgress::FileByFile(
      std::move(check), [self, &tool, write = std::move(write)](int index, BatchRun& run) {
        const int count = tool.GetItemCount();
        // The label is changed in the posted call, not by the code that writes. Index 2 of 12
        // files is shown as 3 of 12.
        run.Post([self, index, count] {
          if (self) self->SetDlgItemText(kStatus, FormatProcessingFile(index + 1, count));
        });
        write(index, run);
      });
  plan.autoClose = std::move(autoClose);
  progress_.Start(std::move(plan));
}

}  // namespace batch
