#pragma once
// The Rotate/Flip wizard: the operations page (4408), where an operation is chosen for all
// pictures or picture by picture beside a preview, its options dialog (4479), the progress
// page (4409), which runs the tool over every core, and the finish page (4411) with the
// result lines.
#include <memory>
#include <string>
#include <thread>

#include "batch/batch_progress.h"
#include "batch/output_choice.h"
#include "ui/dialog.h"
#include "ui/property_sheet.h"

namespace imaging {
class Dib;
}  // namespace imaging

namespace batch {

class BatchRun;
class BatchToolRotate;
class CWizardSheet;

class CBatchRotatePage : public ui::PropertyPage {
 public:
  static constexpr UINT kHelpContext = 5500;
  CBatchRotatePage(ui::DialogTemplate t, BatchToolRotate& tool);
  static const ui::MessageMap& PageMap();
  const ui::MessageMap& GetMessageMap() const override { return PageMap(); }

 protected:
  void OnHelp();
  BatchToolRotate& tool_;
};

class CBatchRotateDialog : public CBatchRotatePage {
 public:
  static constexpr UINT kTemplateId = 4408;
  // The eight operation buttons, by operation code 1 to 8.
  static constexpr UINT kOperationButtons[8] = {4433, 4434, 4435, 4476, 4436, 4437, 4438, 4439};
  static constexpr UINT kApplyToAllCheck = 4293, kAllPagesCheck = 4294, kOptionsButton = 4287;
  static constexpr UINT kFileLabel = 4281, kImageGroup = 4280, kPreview = 4279, kLoadingText = 4288;

  explicit CBatchRotateDialog(BatchToolRotate& tool);
  ~CBatchRotateDialog() override;
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
  void DoDataExchange(ui::DataExchange& dx) override;

  // Shows item `index`: its operation and pages choice, and its preview, decoded on a
  // worker. False when the item has no file.
  bool LoadItem(int index);
  // Clicks on an operation button (its id): that operation, or none when it was unchecked.
  void ApplyOperation(UINT button);
  void SaveItemOperation();
  void UpdateNavButtons();

  int CurrentItem() const { return currentItem_; }
  // A preview is being decoded.
  bool PreviewPending() const { return pending_ != 0; }
  // The preview as shown (after the operation); null before one was decoded.
  const imaging::Dib* TransformedDib() const;

 private:
  void OnOperationButton(UINT id);
  void OnApplyToAll();
  void OnAllPages();
  void OnOptions();
  void OnPreviewDecoded(int generation, std::shared_ptr<imaging::Dib> pixels, int pages);
  void ShowPreview();
  // The preview with the current operation done to it.
  void ShowTransformed();
  void JoinDecoder();

  int currentItem_ = 0;
  int previewSize_ = 240;
  int generation_ = 0;
  int pending_ = 0;
  std::shared_ptr<imaging::Dib> previewDib_;
  std::unique_ptr<imaging::Dib> transformedDib_;
  std::thread decoder_;
};

class CBatchRotateOptionsDialog : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 4479;
  static constexpr UINT kHelpContext = 5550;
  static constexpr UINT kForceCheck = 4461;
  static constexpr UINT kReplaceRadio = 4464, kBesideRadio = 4465, kFolderRadio = 4077;
  static constexpr UINT kFolderCombo = 4482, kBrowseButton = 4112, kOverwriteCombo = 4021;
  static constexpr UINT kKeepTimeCheck = 4441, kUsePreviousCheck = 4460, kAutoCloseCheck = 4458,
                        kSaveCheck = 4466;

  CBatchRotateOptionsDialog(BatchToolRotate& tool, QWidget* parent);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void OnOK() override;

 private:
  void OnOutputChanged() { output_.OnOutputChanged(); }
  void OnBrowse() { output_.OnBrowse(); }
  void OnHelp();
  BatchToolRotate& tool_;
  OutputChoice output_;
};

class CBatchRotateProgressDialog : public CBatchRotatePage {
 public:
  static constexpr UINT kTemplateId = 4409;
  static constexpr UINT kAllBar = 4241, kFileEdit = 4242, kCurrentBar = 4243, kCountLabel = 4282;

  explicit CBatchRotateProgressDialog(BatchToolRotate& tool);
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

class CRotateFinishDialog : public CBatchRotatePage {
 public:
  static constexpr UINT kTemplateId = 4411;
  static constexpr UINT kLinesEdit = 4251;
  explicit CRotateFinishDialog(BatchToolRotate& tool);
  bool OnSetActive() override;
};

// Tests see the running sheet (null when none runs).
CWizardSheet* RunningRotateSheet();

}  // namespace batch
