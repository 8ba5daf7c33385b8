#pragma once
// The Convert File Format wizard: the format page (4003) with its format list (4220) and
// advanced (4221) tabs and the vector settings dialog (4242), the output options page
// (4004), the multi-page page (4400), the progress page (4005), which runs the tool over
// every core, and the finish page (4401) with the result lines.
#include <memory>
#include <string>

#include "batch/wizard_pages.h"
#include "batch/wizard_sheet.h"
#include "ui/dialog.h"

namespace ui {
class ImageList;
class ListCtrl;
}  // namespace ui

namespace batch {

class BatchRun;
class BatchToolConvert;

class CConvertPage : public CBatchToolPage<BatchToolConvert> {
 public:
  static constexpr UINT kHelpContext = 300;
  CConvertPage(ui::DialogTemplate t, BatchToolConvert& tool);

 protected:
  // The sheet's Next button says "start converting..." (Back hidden with `hideBack`), and
  // gets its own text back.
  void RelabelNext(bool hideBack);
  void RestoreNext();

 private:
  std::string keptNextText_;
  bool relabelled_ = false;
};

class CConvertFormatTabDialog : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 4220;
  static constexpr UINT kListId = 4025, kSettingsButton = 4247, kVectorButton = 4248;
  CConvertFormatTabDialog(BatchToolConvert& tool, QWidget* parent);
  ~CConvertFormatTabDialog() override;
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  // The focused row's format id (0 when none); with `apply` it becomes the tool's format.
  uint32_t ReadSelection(bool apply);
  ui::ListCtrl* List() const;
  // Focuses and selects the row of `formatId`; false when it is not listed.
  bool SelectFormat(uint32_t formatId);

 private:
  void FillList();
  void OnItemChanged(ui::NotifyHeader& header, LRESULT& result);
  void OnDoubleClick(ui::NotifyHeader& header, LRESULT& result);
  void OnFormatSettings();
  void OnVectorSettings();
  BatchToolConvert& tool_;
  std::unique_ptr<ui::ImageList> icons_;
};

class CConvertOptionsTabDialog : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 4221;
  static constexpr UINT kSkipCheck = 4200, kAutoCloseCheck = 4201, kSaveCheck = 4078;
  CConvertOptionsTabDialog(BatchToolConvert& tool, QWidget* parent);
  const ui::MessageMap& GetMessageMap() const override;
  void DoDataExchange(ui::DataExchange& dx) override;

 private:
  void OnSkipClicked();
  BatchToolConvert& tool_;
};

class CConvertVectorSettingsDialog : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 4242;
  static constexpr UINT kSourceRadio = 4282, kSpecificRadio = 4283, kResolutionEdit = 4284,
                        kResolutionSpin = 4285, kAntialiasCheck = 4286;
  CConvertVectorSettingsDialog(BatchToolConvert& tool, QWidget* parent);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void Enable();
  void OnHelp();
  LRESULT OnHelpInfo(WPARAM, LPARAM info);
  BatchToolConvert& tool_;
};

class CConvertFormatDialog : public CConvertPage {
 public:
  static constexpr UINT kTemplateId = 4003;
  static constexpr UINT kTabId = 4246;
  explicit CConvertFormatDialog(BatchToolConvert& tool);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  LRESULT OnWizardNext() override;
  CConvertFormatTabDialog* FormatTab() const { return formats_; }
  CConvertOptionsTabDialog* OptionsTab() const { return options_; }
  // The Next button follows the advanced tab's skip box.
  void SkipOptionsChanged(bool skip);

 private:
  void OnTabChanged(ui::NotifyHeader& header, LRESULT& result);
  void ShowTab(int index);
  CConvertFormatTabDialog* formats_ = nullptr;
  CConvertOptionsTabDialog* options_ = nullptr;
};

class CConvertOptionsDialog : public CConvertPage {
 public:
  static constexpr UINT kTemplateId = 4004;
  static constexpr UINT kBesideRadio = 4080, kFolderRadio = 4077, kFolderCombo = 4111,
                        kBrowseButton = 4112, kClearHistoryButton = 4254, kOverwriteCombo = 4021,
                        kKeepTimeCheck = 4024, kReplaceCheck = 4253;
  explicit CConvertOptionsDialog(BatchToolConvert& tool);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;
  void DoDataExchange(ui::DataExchange& dx) override;

 private:
  void Enable();
  void OnBrowse();
  void OnClearHistory();
};

class CConvertPagesDialog : public CConvertPage {
 public:
  static constexpr UINT kTemplateId = 4400;
  static constexpr UINT kAllPagesRadio = 4034, kFirstPageRadio = 4028, kNormalRadio = 4323,
                        kSplitRadio = 4321, kMergedRadio = 4322;
  explicit CConvertPagesDialog(BatchToolConvert& tool);
  bool OnSetActive() override;
  bool OnKillActive() override;
};

class CConvertProgressDialog : public CBatchProgressPage {
 public:
  static constexpr UINT kTemplateId = 4005;
  static constexpr UINT kAllBar = 4241, kCurrentBar = 4243, kCountLabel = 4244;
  explicit CConvertProgressDialog(BatchToolConvert& tool);

 private:
  void StartRun() override;
  BatchToolConvert& tool_;
};

class CConvertFinishDialog : public CBatchFinishPage {
 public:
  static constexpr UINT kTemplateId = 4401;
  explicit CConvertFinishDialog(BatchToolConvert& tool);
};

// Tests see the running sheet (null when none runs).
CWizardSheet* RunningConvertSheet();

}  // namespace batch
