#pragma once
// The Rotate/Flip wizard: the operations page (4408), where an operation is chosen for all
// pictures or picture by picture beside a preview, its options dialog (4479), the progress
// page (4409), which runs the tool over every core, and the finish page (4411) with the
// result lines.
#include <memory>
#include <string>
#include <thread>

#include "batch/output_options_dialog.h"
#include "batch/wizard_pages.h"

namespace imaging {
class Dib;
}  // namespace imaging

namespace batch {

class BatchRun;
class BatchToolRotate;
class CWizardSheet;

class CBatchRotatePage : public CBatchToolPage<BatchToolRotate> {
 public:
  static constexpr UINT kHelpContext = 5500;
  CBatchRotatePage(ui::DialogTemplate t, BatchToolRotate& tool);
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

class CBatchRotateOptionsDialog : public COutputOptionsDialog<BatchToolRotate> {
 public:
  static constexpr UINT kTemplateId = 4479;
  static constexpr UINT kHelpContext = 5550;
  static constexpr UINT kForceCheck = 4461, kUsePreviousCheck = 4460;

  CBatchRotateOptionsDialog(BatchToolRotate& tool, QWidget* parent);
  void DoDataExchange(ui::DataExchange& dx) override;
};

class CBatchRotateProgressDialog : public CBatchProgressPage {
 public:
  static constexpr UINT kTemplateId = 4409;
  static constexpr UINT kAllBar = 4241, kFileEdit = 4242, kCurrentBar = 4243, kCountLabel = 4282;
  explicit CBatchRotateProgressDialog(BatchToolRotate& tool);

 private:
  void StartRun() override;
  BatchToolRotate& tool_;
};

class CRotateFinishDialog : public CBatchFinishPage {
 public:
  static constexpr UINT kTemplateId = 4411;
  explicit CRotateFinishDialog(BatchToolRotate& tool);
};

// Tests see the running sheet (null when none runs).
CWizardSheet* RunningRotateSheet();

}  // namespace batch
