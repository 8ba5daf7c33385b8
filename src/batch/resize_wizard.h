#pragma once
// The wizard sheets of the batch tools and the Resize Images wizard's pages: the settings
// page (4412) with its options dialog (4414), the progress page (4413), which runs the
// tool over every core, and the finish page (4415) with the result lines.
#include "batch/output_options_dialog.h"
#include "batch/wizard_pages.h"
#include "batch/wizard_sheet.h"

namespace foundation {
class CMyHyperLink;
}  // namespace foundation

namespace batch {

class BatchRun;
class BatchToolResize;

// The resize tool's sheet: a link to the tool's help page beside the buttons. Other wizards
// (the catalog backup) run on it with bitmaps of their own.
class CResizePropertySheet : public CWizardSheet {
 public:
  static constexpr UINT kLinkTextId = 4174;
  static constexpr UINT kHelpContext = 3500;
  CResizePropertySheet(UINT captionId, QWidget* parent,
                       UINT headerBitmap = CWizardSheet::kHeaderBitmap,
                       UINT watermarkBitmap = CWizardSheet::kWatermarkBitmap);
  // The link on `page`; a click tells the page, which opens the help.
  void CreateHyperLink(QWidget* page);
  foundation::CMyHyperLink* HyperLink() const { return link_; }

 private:
  foundation::CMyHyperLink* link_ = nullptr;
};

class CBatchResizePage : public CBatchToolPage<BatchToolResize> {
 public:
  CBatchResizePage(ui::DialogTemplate t, BatchToolResize& tool);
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
  static constexpr UINT kActualWidthSpin = 4474, kActualHeightSpin = 4475;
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
  void StepActual(UINT edit, ui::NotifyHeader& header, LRESULT& result);
  void OnActualWidthSpin(ui::NotifyHeader& h, LRESULT& r) { StepActual(kActualWidthEdit, h, r); }
  void OnActualHeightSpin(ui::NotifyHeader& h, LRESULT& r) { StepActual(kActualHeightEdit, h, r); }
  void OnOptions();
  LRESULT OnLinkClicked(WPARAM, LPARAM);
  int unit_ = 0;
};

class CBatchResizeOptionsDialog : public COutputOptionsDialog<BatchToolResize> {
 public:
  static constexpr UINT kTemplateId = 4414;
  CBatchResizeOptionsDialog(BatchToolResize& tool, QWidget* parent);
};

class CBatchResizeProgressDialog : public CBatchProgressPage {
 public:
  static constexpr UINT kTemplateId = 4413;
  static constexpr UINT kAllBar = 4241, kFileEdit = 4242, kCurrentBar = 4243, kCountLabel = 4318;
  explicit CBatchResizeProgressDialog(BatchToolResize& tool);

 private:
  void StartRun() override;
  BatchToolResize& tool_;
};

class CBatchResizeFinishDialog : public CBatchFinishPage {
 public:
  static constexpr UINT kTemplateId = 4415;
  explicit CBatchResizeFinishDialog(BatchToolResize& tool);
};

// Tests see the running sheet (null when none runs).
CResizePropertySheet* RunningResizeSheet();

}  // namespace batch
