#pragma once
// The Adjust time stamp wizard: the page that chooses the date to change (4228, with its
// date tab and its options tab), the page that chooses the new date (4229), the progress
// page (4233) and the finish page (4407) with the result lines.
#include <string>

#include "batch/wizard_pages.h"
#include "ui/dialog.h"

namespace batch {

class BatchToolTimeStamp;
class CWizardSheet;

class CTimeStampPage : public CBatchToolPage<BatchToolTimeStamp> {
 public:
  static constexpr UINT kHelpContext = 5000;
  CTimeStampPage(ui::DialogTemplate t, BatchToolTimeStamp& tool);

 protected:
  // Next reads `textId` (0: its own text again); Back hidden while `hideBack`.
  void RelabelNext(UINT textId, bool hideBack);

 private:
  std::string nextText_;
};

class CTimeStampSourceTabDialog : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 4237;
  static constexpr UINT kModifiedRadio = 4265, kCreatedRadio = 4266, kExifRadio = 4267,
                        kDatabaseRadio = 4268;
  CTimeStampSourceTabDialog(BatchToolTimeStamp& tool, QWidget* parent);
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;

 private:
  BatchToolTimeStamp& tool_;
};

class CTimeStampSourceDialog;

class CTimeStampOptionsTabDialog : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 4238;
  static constexpr UINT kSkipCheck = 4200, kAutoCloseCheck = 4201, kSaveCheck = 4078;
  CTimeStampOptionsTabDialog(BatchToolTimeStamp& tool, CTimeStampSourceDialog& page,
                             QWidget* parent);
  const ui::MessageMap& GetMessageMap() const override;
  void DoDataExchange(ui::DataExchange& dx) override;

 private:
  void OnSkip();
  BatchToolTimeStamp& tool_;
  CTimeStampSourceDialog& page_;
};

class CTimeStampSourceDialog : public CTimeStampPage {
 public:
  static constexpr UINT kTemplateId = 4228;
  static constexpr UINT kTabs = 4274;
  explicit CTimeStampSourceDialog(BatchToolTimeStamp& tool);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  LRESULT OnWizardNext() override;
  // The Next button as SkipOptions (or the ticked box) wants it.
  void ShowSkip(bool skip);

  CTimeStampSourceTabDialog* SourceTab() const { return source_; }
  CTimeStampOptionsTabDialog* OptionsTab() const { return options_; }

 private:
  void OnTabChanged();
  CTimeStampSourceTabDialog* source_ = nullptr;
  CTimeStampOptionsTabDialog* options_ = nullptr;
};

class CTimeStampDestinationDialog : public CTimeStampPage {
 public:
  static constexpr UINT kTemplateId = 4229;
  static constexpr UINT kSyncRadio = 4297, kChosenRadio = 4265, kSpreadRadio = 4266,
                        kShiftRadio = 4267;
  static constexpr UINT kSyncCombo = 4298, kDatePicker = 4457, kTimePicker = 4477;
  static constexpr UINT kForwardRadio = 4269, kBackwardRadio = 4270, kHoursEdit = 4271,
                        kHoursSpin = 4272;
  static constexpr UINT kSyncLabel = 4305, kDateLabel = 4299, kTimeLabel = 4300,
                        kSpreadFrame = 4301, kHoursLabel = 4304;
  explicit CTimeStampDestinationDialog(BatchToolTimeStamp& tool);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  void DoDataExchange(ui::DataExchange& dx) override;

 private:
  void OnModeChanged();
  void ShowModeControls();
};

class CTimeStampProgressDialog : public CBatchProgressPage {
 public:
  static constexpr UINT kTemplateId = 4233;
  static constexpr UINT kBar = 4241, kCountLabel = 4273;
  explicit CTimeStampProgressDialog(BatchToolTimeStamp& tool);

 private:
  void StartRun() override;
  BatchToolTimeStamp& tool_;
};

class CTimeStampFinishDialog : public CBatchFinishPage {
 public:
  static constexpr UINT kTemplateId = 4407;
  explicit CTimeStampFinishDialog(BatchToolTimeStamp& tool);
};

// Tests see the running sheet (null when none runs).
CWizardSheet* RunningTimeStampSheet();

}  // namespace batch
