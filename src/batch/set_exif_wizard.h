#pragma once
// The Set EXIF wizard: the values page (4253), the progress page (4416) and the finish page
// (4419) with the result lines.
#include <memory>
#include <string>

#include "batch/exif_progress_page.h"
#include "batch/wizard_pages.h"

class QObject;

namespace batch {

class BatchToolSetExif;
class CWizardSheet;

class CSetExifPage : public CBatchToolPage<BatchToolSetExif> {
 public:
  static constexpr UINT kHelpContext = 900;
  CSetExifPage(ui::DialogTemplate t, UINT captionId, BatchToolSetExif& tool);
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

class CSetExifProgressDialog : public CExifProgressPage {
 public:
  static constexpr UINT kTemplateId = 4416;
  explicit CSetExifProgressDialog(BatchToolSetExif& tool);

 private:
  void StartRun() override;
  BatchToolSetExif& tool_;
};

class CSetExifFinishDialog : public CBatchFinishPage {
 public:
  static constexpr UINT kTemplateId = 4419;
  explicit CSetExifFinishDialog(BatchToolSetExif& tool);
};

// Tests see the running sheet (null when none runs).
CWizardSheet* RunningSetExifSheet();

}  // namespace batch
