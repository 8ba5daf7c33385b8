#pragma once
// The Adjust Exposure wizard's pages after the filter page (filter_dialog.h): its options
// dialog (4410), the progress page (4406), which runs the tool over every core, and the
// finish page (4480) with the result lines.
#include "batch/output_options_dialog.h"
#include "batch/wizard_pages.h"

namespace batch {

class BatchToolExposure;
class CWizardSheet;

class CFilterOptionsDialog : public COutputOptionsDialog<BatchToolExposure> {
 public:
  static constexpr UINT kTemplateId = 4410;
  CFilterOptionsDialog(BatchToolExposure& tool, QWidget* parent);
};

class CFilterProgressDialog : public CBatchProgressPage {
 public:
  static constexpr UINT kTemplateId = 4406;
  static constexpr UINT kAllBar = 4241, kFileEdit = 4242, kCurrentBar = 4243, kCountLabel = 4282;
  explicit CFilterProgressDialog(BatchToolExposure& tool);

 private:
  void StartRun() override;
  BatchToolExposure& tool_;
};

class CFilterFinishDialog : public CBatchFinishPage {
 public:
  static constexpr UINT kTemplateId = 4480;
  explicit CFilterFinishDialog(BatchToolExposure& tool);
};

// Tests see the running sheet (null when none runs).
CWizardSheet* RunningExposureSheet();

}  // namespace batch
