#pragma once
// The wizard sheets of the batch tools and the Resize Images wizard's pages: the settings
// page (4412) with its options dialog (4414), the progress page (4413), which runs the
// tool over every core, and the finish page (4415) with the result lines.
#include <memory>
#include <string>

#include "batch/batch_progress.h"
#include "batch/output_choice.h"
#include "ui/dialog.h"
#include "ui/property_sheet.h"

namespace foundation {
class CMyHyperLink;
}  // namespace foundation

namespace batch {

class BatchRun;
class BatchToolResize;

// A batch wizard: header 4000, watermark 4001, no "?" caption button, modal to its owner.
class CWizardSheet : public ui::PropertySheet {
 public:
  CWizardSheet(UINT captionId, QWidget* parent);
  bool HideContextHelp = true;
};

// The resize tool's sheet: a link to the tool's help page beside the buttons.
class CResizePropertySheet : public CWizardSheet {
 public:
  static constexpr UINT kLinkTextId = 4174;
  static constexpr UINT kHelpContext = 3500;
  CResizePropertySheet(UINT captionId, QWidget* parent);
  // The link on `page`; a click tells the page, which opens the help.
  void CreateHyperLink(QWidget* page);
  foundation::CMyHyperLink* HyperLink() const { return link_; }

 private:
  foundation::CMyHyperLink* link_ = nullptr;
};

class CBatchResizePage : public ui::PropertyPage {
 public:
  CBatchResizePage(ui::DialogTemplate t, BatchToolResize& tool);
  static const ui::MessageMap& PageMap();
  const ui::MessageMap& GetMessageMap() const override { return PageMap(); }

 protected:
  void OnHelp();
  BatchToolResize& tool_;
};

class CBatchResizeDialog : public CBatchResizePage {
 public:
  static constexpr UINT kTemplateId = 4412;
  static constexpr UINT kPercentRadio = 4472, kPixelRadio = 4470, kActualRadio = 4473;
  static constexpr UINT kPercentEdit = 4306, kPercentSpin = 4307, kApplyToCombo = 4481;
  static constexpr UINT kWidthEdit = 4451, kWidthSpin = 4454, kHeightEdit = 4452,
                        kHeightSpin = 4455;
  static constexpr UINT kDirectionCombo = 4480, kKeepAspectCheck = 4467, kFitCombo = 4469;
  static constexpr UINT kUnitCombo = 4468, kActualWidthEdit = 4453, kActualHeightEdit = 4456;
  static constexpr UINT kResolutionCombo = 4471, kKeepAspectActualCheck = 4476,
                        kFitActualCombo = 4477;
  static constexpr UINT kOptionsButton = 4287;

  explicit CBatchResizeDialog(BatchToolResize& tool);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  // Shows the controls of the chosen mode and enables them by the aspect rule.
  void ApplyLayout();

 private:
  void OnModeOrAspect();
  void OnUnitChanged();
  void OnOptions();
  LRESULT OnLinkClicked(WPARAM, LPARAM);
  int unit_ = 0;
};

class CBatchResizeOptionsDialog : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 4414;
  static constexpr UINT kReplaceRadio = 4464, kBesideRadio = 4465, kFolderRadio = 4077;
  static constexpr UINT kFolderCombo = 4482, kBrowseButton = 4112, kOverwriteCombo = 4021;
  static constexpr UINT kKeepTimeCheck = 4441, kAutoCloseCheck = 4458, kSaveCheck = 4466;
  static constexpr UINT kJpegButton = 4295;

  CBatchResizeOptionsDialog(BatchToolResize& tool, QWidget* parent);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void OnOK() override;

 private:
  void OnOutputChanged() { output_.OnOutputChanged(); }
  void OnBrowse() { output_.OnBrowse(); }
  void OnJpegOptions();
  BatchToolResize& tool_;
  OutputChoice output_;
};

class CBatchResizeProgressDialog : public CBatchResizePage {
 public:
  static constexpr UINT kTemplateId = 4413;
  static constexpr UINT kAllBar = 4241, kFileEdit = 4242, kCurrentBar = 4243, kCountLabel = 4318;

  explicit CBatchResizeProgressDialog(BatchToolResize& tool);
  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnQueryCancel() override { return progress_.QueryCancel(); }
  bool IsRunning() const { return progress_.IsRunning(); }
  BatchRun* Run() const { return progress_.Run(); }
  // Cancels a running run and waits for its workers.
  void StopRun() { progress_.Stop(); }

 private:
  void StartRun();
  BatchProgress progress_;
};

class CBatchResizeFinishDialog : public CBatchResizePage {
 public:
  static constexpr UINT kTemplateId = 4415;
  static constexpr UINT kLinesEdit = 4251;
  explicit CBatchResizeFinishDialog(BatchToolResize& tool);
  bool OnSetActive() override;
};

// Tests see the running sheet (null when none runs).
CResizePropertySheet* RunningResizeSheet();

}  // namespace batch
