#pragma once
// The Adjust Exposure wizard's pages after the filter page (filter_dialog.h): its options
// dialog (4410), the progress page (4406), which runs the tool over every core, and the
// finish page (4480) with the result lines.
#include <string>

#include "batch/batch_progress.h"
#include "batch/output_choice.h"
#include "ui/dialog.h"
#include "ui/property_sheet.h"

namespace batch {

class BatchRun;
class BatchToolExposure;
class CWizardSheet;

class CFilterOptionsDialog : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 4410;
  static constexpr UINT kReplaceRadio = 4464, kBesideRadio = 4465, kFolderRadio = 4077;
  static constexpr UINT kFolderCombo = 4482, kBrowseButton = 4112, kOverwriteCombo = 4021;
  static constexpr UINT kKeepTimeCheck = 4441, kAutoCloseCheck = 4458, kSaveCheck = 4466;
  static constexpr UINT kJpegButton = 4295;

  CFilterOptionsDialog(BatchToolExposure& tool, QWidget* parent);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void OnOK() override;

 private:
  void OnOutputChanged() { output_.OnOutputChanged(); }
  void OnBrowse() { output_.OnBrowse(); }
  void OnJpegOptions();
  void OnHelp();
  BatchToolExposure& tool_;
  OutputChoice output_;
};

class CFilterProgressDialog : public ui::PropertyPage {
 public:
  static constexpr UINT kTemplateId = 4406;
  static constexpr UINT kAllBar = 4241, kFileEdit = 4242, kCurrentBar = 4243, kCountLabel = 4282;

  explicit CFilterProgressDialog(BatchToolExposure& tool);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnQueryCancel() override { return progress_.QueryCancel(); }
  bool IsRunning() const { return progress_.IsRunning(); }
  BatchRun* Run() const { return progress_.Run(); }
  void StopRun() { progress_.Stop(); }

 private:
  void StartRun();
  void OnHelp();
  BatchToolExposure& tool_;
  BatchProgress progress_;
};

class CFilterFinishDialog : public ui::PropertyPage {
 public:
  static constexpr UINT kTemplateId = 4480;
  static constexpr UINT kLinesEdit = 4251;
  explicit CFilterFinishDialog(BatchToolExposure& tool);
  bool OnSetActive() override;

 private:
  BatchToolExposure& tool_;
};

// Tests see the running sheet (null when none runs).
CWizardSheet* RunningExposureSheet();

}  // namespace batch
