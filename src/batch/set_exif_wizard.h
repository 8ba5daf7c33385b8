#pragma once
// The Set EXIF wizard: the values page (4253), the progress page (4416) and the finish page
// (4419) with the result lines.
#include <memory>
#include <string>

#include "batch/batch_progress.h"
#include "ui/dialog.h"
#include "ui/property_sheet.h"

class QObject;

namespace batch {

class BatchToolSetExif;
class CWizardSheet;

class CSetExifPage : public ui::PropertyPage {
 public:
  static constexpr UINT kHelpContext = 900;
  CSetExifPage(ui::DialogTemplate t, UINT captionId, BatchToolSetExif& tool);
  static const ui::MessageMap& PageMap();
  const ui::MessageMap& GetMessageMap() const override { return PageMap(); }

 protected:
  void OnHelp();
  BatchToolSetExif& tool_;
};

class CSetExifValuesDialog : public CSetExifPage {
 public:
  static constexpr UINT kTemplateId = 4253;
  static constexpr UINT kAutoCloseCheck = 4201;
  explicit CSetExifValuesDialog(BatchToolSetExif& tool);
  ~CSetExifValuesDialog() override;
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  void DoDataExchange(ui::DataExchange& dx) override;

  // A field got the keyboard focus (entry index): the multiple-values question.
  void OnFieldFocus(int entry);

 private:
  void OnEditFocus(UINT id);
  void ShowEntry(int entry);
  void ShowMultipleDate(int entry);
  void SetItalic(int entry, bool italic);
  bool asking_ = false;
  std::unique_ptr<QObject> focusWatch_;
};

class CSetExifProgressDialog : public CSetExifPage {
 public:
  static constexpr UINT kTemplateId = 4416;
  static constexpr UINT kBar = 4241, kStatus = 4328;
  explicit CSetExifProgressDialog(BatchToolSetExif& tool);
  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnQueryCancel() override { return progress_.QueryCancel(); }
  bool IsRunning() const { return progress_.IsRunning(); }
  BatchRun* Run() const { return progress_.Run(); }
  void StopRun() { progress_.Stop(); }

 private:
  void StartRun();
  BatchProgress progress_;
};

class CSetExifFinishDialog : public CSetExifPage {
 public:
  static constexpr UINT kTemplateId = 4419;
  static constexpr UINT kLinesEdit = 4251;
  explicit CSetExifFinishDialog(BatchToolSetExif& tool);
  bool OnSetActive() override;
};

// Tests see the running sheet (null when none runs).
CWizardSheet* RunningSetExifSheet();

}  // namespace batch
