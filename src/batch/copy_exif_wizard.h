#pragma once
// The Copy EXIF wizard: the direction page (4448) with its options dialog (4418), the fields
// page (4449), the progress page (4450) and the finish page (4417) with the result lines.
#include <vector>

#include "batch/exif_progress_page.h"
#include "batch/wizard_pages.h"
#include "ui/dialog.h"

namespace batch {

class BatchToolCopyExif;
class CWizardSheet;

class CCopyExifPage : public CBatchToolPage<BatchToolCopyExif> {
 public:
  static constexpr UINT kHelpContext = 4700;
  CCopyExifPage(ui::DialogTemplate t, BatchToolCopyExif& tool);
};

class CCopyExifStartDialog : public CCopyExifPage {
 public:
  static constexpr UINT kTemplateId = 4448;
  static constexpr UINT kFromExifRadio = 4443, kToExifRadio = 4444, kOptionsButton = 4287;
  explicit CCopyExifStartDialog(BatchToolCopyExif& tool);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  LRESULT OnWizardNext() override;

 private:
  void OnOptions();
};

class CCopyExifOptionsDialog : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 4418;
  static constexpr UINT kSkipCheck = 4200, kAutoCloseCheck = 4201, kSaveCheck = 4078;
  CCopyExifOptionsDialog(BatchToolCopyExif& tool, QWidget* parent);
  const ui::MessageMap& GetMessageMap() const override;
  void DoDataExchange(ui::DataExchange& dx) override;

 private:
  void OnHelp();
  LRESULT OnHelpInfo(WPARAM, LPARAM info);
  BatchToolCopyExif& tool_;
};

class CCopyExifFieldsDialog : public CCopyExifPage {
 public:
  static constexpr UINT kTemplateId = 4449;
  static constexpr UINT kSourceList = 4442, kDestinationList = 4445;
  static constexpr UINT kReplaceRadio = 4335, kAppendRadio = 4334;
  static constexpr UINT kSourceLabel = 4446, kDestinationLabel = 4447;
  explicit CCopyExifFieldsDialog(BatchToolCopyExif& tool);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnSetActive() override;
  bool OnKillActive() override;

  // The ids beside the lists, in list order.
  const std::vector<int>& SourceIds() const { return sourceIds_; }
  const std::vector<int>& DestinationIds() const { return destinationIds_; }
  // Selects the entry of `id` in a list and runs its selection step; false when absent.
  bool SelectSource(int id);
  bool SelectDestination(int id);

 private:
  void OnSourceChanged();
  void OnDestinationChanged();
  std::vector<int> sourceIds_;
  std::vector<int> destinationIds_;
};

class CCopyExifProgressDialog : public CExifProgressPage {
 public:
  static constexpr UINT kTemplateId = 4450;
  static constexpr UINT kFromLabel = 4329, kToLabel = 4330;
  explicit CCopyExifProgressDialog(BatchToolCopyExif& tool);
  bool OnSetActive() override;

 private:
  void StartRun() override;
  BatchToolCopyExif& tool_;
};

class CCopyExifFinishDialog : public CBatchFinishPage {
 public:
  static constexpr UINT kTemplateId = 4417;
  explicit CCopyExifFinishDialog(BatchToolCopyExif& tool);
};

// Tests see the running sheet (null when none runs).
CWizardSheet* RunningCopyExifSheet();

}  // namespace batch
