#pragma once
// The Batch Rename wizard's pages: the main page (4223) with its three tabs (template,
// search and replace, advanced options), the letter-case list and the live preview of old
// and new names; the progress page (4226), which runs the two passes; and the finish page
// (4405) with the result lines.
#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "ui/dialog.h"
#include "ui/property_sheet.h"

class QTableView;

namespace batch {

class CBatchRename;
class CWizardSheet;

// Old name and new name of every item; the new names are made when a row is shown.
class CRenamePreviewModel : public QAbstractTableModel {
 public:
  CRenamePreviewModel(CBatchRename& tool, QObject* parent);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // The new names changed: every shown row asks again.
  void Refresh();

 private:
  CBatchRename& tool_;
  std::vector<std::string> oldNames_;
};

class CRenamePage : public ui::PropertyPage {
 public:
  static constexpr unsigned kHelpContext = 3000;
  CRenamePage(ui::DialogTemplate t, CBatchRename& tool);
  static const ui::MessageMap& PageMap();
  const ui::MessageMap& GetMessageMap() const override { return PageMap(); }

 protected:
  void OnHelp();
  CBatchRename& tool_;
};

class CRenameMainDialog;

// A tab of the main page: a child dialog that tells the main page of every change.
class CRenameTabDialog : public ui::Dialog {
 public:
  CRenameTabDialog(ui::DialogTemplate t, CRenameMainDialog& main, CBatchRename& tool,
                   QWidget* parent);

 protected:
  void Changed();
  CRenameMainDialog& main_;
  CBatchRename& tool_;
};

class CRenameTemplateTabDialog : public CRenameTabDialog {
 public:
  static constexpr UINT kTemplateId = 4402;
  static constexpr UINT kUseTemplateCheck = 4428, kNumbersRadio = 4430, kLettersRadio = 4431;
  static constexpr UINT kStartEdit = 4424, kStartSpin = 4425, kMetadataButton = 4432;
  static constexpr UINT kTemplateCombo = 4427, kClearButton = 4258;

  CRenameTemplateTabDialog(CRenameMainDialog& main, CBatchRename& tool, QWidget* parent);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  // The tab's values into the tool.
  void TakeValues();
  // Shows the tool's template and start number (after a double click on the preview).
  void ShowValues();
  // The template box's history, current text first.
  void SaveHistory();

 private:
  void OnUseTemplate();
  void OnCounterKind();
  void OnStartChanged();
  void OnSpin(ui::NotifyHeader& header, LRESULT& result);
  void OnInsertMetadata();
  void OnClear();
  void ShowStart(long long value);
  long long ReadStart() const;
  bool letters_ = false;
  long long numbersValue_ = 0, lettersValue_ = 0;
  int selectionStart_ = 0, selectionLength_ = 0;
  bool cleaning_ = false;
};

class CRenameSearchTabDialog : public CRenameTabDialog {
 public:
  static constexpr UINT kTemplateId = 4403;
  static constexpr UINT kUseCheck = 4253, kSearchEdit = 4256, kReplaceEdit = 4257,
                        kCaseCheck = 4324;
  CRenameSearchTabDialog(CRenameMainDialog& main, CBatchRename& tool, QWidget* parent);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void TakeValues();

 private:
  void OnUse();
};

class CRenameAdvancedTabDialog : public CRenameTabDialog {
 public:
  static constexpr UINT kTemplateId = 4404;
  static constexpr UINT kAutoCloseCheck = 4201, kSaveCheck = 4078, kWarnExtensionCheck = 4351,
                        kAutoResolveCheck = 4350;
  CRenameAdvancedTabDialog(CRenameMainDialog& main, CBatchRename& tool, QWidget* parent);
  bool OnInitDialog() override;
  void TakeValues();
};

class CRenameMainDialog : public CRenamePage {
 public:
  static constexpr UINT kTemplateId = 4223;
  static constexpr UINT kTabs = 4255, kCaseList = 4429, kPreview = 4426;

  explicit CRenameMainDialog(CBatchRename& tool);
  ~CRenameMainDialog() override;
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;

  // The values of every tab into the tool, then the preview made again.
  void RefreshPreview();
  void TakeValues();
  // A double click on row `row`: its name proposes the template and start number.
  void DeriveFromRow(int row);

  CRenameTemplateTabDialog* TemplateTab() const { return templateTab_; }
  CRenameSearchTabDialog* SearchTab() const { return searchTab_; }
  CRenameAdvancedTabDialog* AdvancedTab() const { return advancedTab_; }
  QTableView* Preview() const { return preview_; }
  CRenamePreviewModel* PreviewModel() const { return model_; }

 private:
  LRESULT OnHelpInfo(WPARAM, LPARAM info);
  void OnTabChanged();
  void OnCaseChanged();
  void SizeNewNameColumn();
  CRenameTemplateTabDialog* templateTab_ = nullptr;
  CRenameSearchTabDialog* searchTab_ = nullptr;
  CRenameAdvancedTabDialog* advancedTab_ = nullptr;
  QTableView* preview_ = nullptr;
  CRenamePreviewModel* model_ = nullptr;
};

class CRenameProgressDialog : public CRenamePage {
 public:
  static constexpr UINT kTemplateId = 4226;
  static constexpr UINT kCountLabel = 4260, kBar = 4241;
  static constexpr UINT WM_START_RUN = 0x0400 + 1;

  explicit CRenameProgressDialog(CBatchRename& tool);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnSetActive() override;
  bool OnQueryCancel() override;
  bool IsRunning() const { return running_; }
  // The code of the last run, -1 before the first.
  int LastResult() const { return lastResult_; }

 private:
  LRESULT OnStartRun(WPARAM, LPARAM);
  bool Step();
  bool running_ = false;
  bool cancelled_ = false;
  int lastResult_ = -1;
};

class CRenameFinishDialog : public CRenamePage {
 public:
  static constexpr UINT kTemplateId = 4405;
  static constexpr UINT kLinesEdit = 4251;
  explicit CRenameFinishDialog(CBatchRename& tool);
  bool OnSetActive() override;
};

// Tests see the running sheet (null when none runs).
CWizardSheet* RunningRenameSheet();

}  // namespace batch
