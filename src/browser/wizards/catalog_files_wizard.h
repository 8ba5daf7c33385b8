#pragma once
// The Catalog Files wizard: catalogues chosen folders (by default the pictures folder with
// its subfolders) in one go, with what to read and what to write into every record, and shows
// the progress item by item. Four pages: the choice between the pictures folder and a folder
// set (CScanPage1), the folder set and the options in two tabs (CScanPage2), the database
// information written into every record (CScanAdv) and the progress (CScanPage3), which
// catalogues the folders one after another through the window's browse-and-scan manager.
//
// Finish while the folders are still catalogued hides the wizard; cataloguing goes on and
// the wizard closes itself when the last folder is done.
#include <chrono>
#include <memory>
#include <string>

#include "browser/wizards/scan_wizard_data.h"
#include "model/item_fwd.h"
#include "ui/dialog.h"
#include "ui/property_sheet.h"

class IBrowser;
class CDropListCtrl;
class QWidget;
namespace foundation {
class CEZSnakeCtrl;
}  // namespace foundation
namespace plugins {
class Image;
class ImageView;
}  // namespace plugins
namespace imaging {
class SharedDib;
}  // namespace imaging

inline constexpr UINT DATABASE_CATALOGFILES = 2053;

class CScanWizard;

// What every page of the wizard shares: the wizard's data and the Help command.
class CScanWizardPage : public ui::PropertyPage {
 public:
  CScanWizardPage(ui::DialogTemplate t, ScanWizardData& data);
  static const ui::MessageMap& PageMap();
  const ui::MessageMap& GetMessageMap() const override { return PageMap(); }

 protected:
  void OnHelp();
  void SetButtons(DWORD flags);
  ScanWizardData& data_;
};

class CScanPage1 : public CScanWizardPage {
 public:
  static constexpr UINT kTemplateId = 236;
  static constexpr UINT kTitleId = 3608;
  static constexpr UINT kMyPicturesId = 3843;
  static constexpr UINT kFolderSetId = 3844;
  explicit CScanPage1(ScanWizardData& data);
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;
};

// The folders tab: the set as a list, with Add, Remove and Properties.
class CScanWiz2Tab1Dlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 100;
  static constexpr UINT kListId = 3833;
  static constexpr UINT kAddId = 3835;
  static constexpr UINT kRemoveId = 3834;
  static constexpr UINT kPropertiesId = 3840;
  static constexpr UINT kButtonTimer = 1;

  CScanWiz2Tab1Dlg(ScanWizardData& data, QWidget* parent);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;

  CDropListCtrl* GetList() const;
  // Adds the folder to the set and lists it, unless the set holds it already. True when
  // a row was added.
  bool AddFolderEntry(foundation::LPCITEMIDLIST list, int rescan, int includeSubfolders);
  // The entry a row stands for.
  ScanFolder* EntryOfRow(int row) const;
  void OnAdd();
  void OnRemove();
  void OnProperties();

 private:
  void ListEntry(ScanFolder& folder);
  void RefreshSubfolderTexts();
  void UpdateButtons();
  void OnTimer(UINT id);
  ScanWizardData& data_;
};

// The options tab: what every folder's cataloguing reads and writes.
class CScanWiz2Tab2Dlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 101;
  static constexpr UINT kImportExifId = 3845;
  static constexpr UINT kBuildThumbnailsId = 3851;
  static constexpr UINT kIncludeArchivesId = 3853;
  static constexpr UINT kImagesOnlyId = 3854;
  CScanWiz2Tab2Dlg(ScanWizardData& data, QWidget* parent);
  void DoDataExchange(ui::DataExchange& dx) override;

 private:
  ScanWizardData& data_;
};

class CScanPage2 : public CScanWizardPage {
 public:
  static constexpr UINT kTemplateId = 237;
  static constexpr UINT kTabId = 3596;
  static constexpr UINT kEmptySetId = 1351;
  explicit CScanPage2(ScanWizardData& data);
  ~CScanPage2() override;
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;

  CScanWiz2Tab1Dlg* GetFoldersTab() const { return folders_; }
  CScanWiz2Tab2Dlg* GetOptionsTab() const { return options_; }
  // Shows the dialog of tab `index` in the tab's area, the other hidden.
  void ShowTab(int index);

 private:
  void OnTabChanged(ui::NotifyHeader& header, LRESULT& result);
  CScanWiz2Tab1Dlg* folders_ = nullptr;
  CScanWiz2Tab2Dlg* options_ = nullptr;
};

// The database information page: caption, author and notes for every record, and the
// catalog date to set.
class CScanAdv : public CScanWizardPage {
 public:
  static constexpr UINT kTemplateId = 239;
  static constexpr UINT kCaptionCheckId = 3859;
  static constexpr UINT kCaptionId = 3846;
  static constexpr UINT kAuthorCheckId = 3858;
  static constexpr UINT kAuthorId = 3847;
  static constexpr UINT kNotesCheckId = 3860;
  static constexpr UINT kNotesId = 3848;
  static constexpr UINT kSetDateId = 3832;
  static constexpr UINT kExifDateId = 3855;
  static constexpr UINT kModifiedDateId = 3856;
  static constexpr UINT kSpecifiedDateId = 3857;
  static constexpr UINT kDatePickerId = 3861;
  explicit CScanAdv(ScanWizardData& data);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;

 private:
  void UpdateEnabling();
  void OnDateRadio(UINT id);
};

// The progress page: catalogues the set's folders one after another.
class CScanPage3 : public CScanWizardPage {
 public:
  static constexpr UINT kTemplateId = 238;
  static constexpr UINT kFolderId = 3849;
  static constexpr UINT kCountId = 3850;
  static constexpr UINT kItemId = 3852;
  static constexpr UINT kPreviewGroupId = 3606;
  static constexpr UINT kPreviewPlaceholderId = 3839;
  static constexpr UINT kBusyId = 3612;
  static constexpr UINT kBusyTimer = 32;
  static constexpr UINT kDoneTextId = 1356;
  static constexpr UINT kHeaderTitleId = 1315;
  static constexpr UINT kHeaderSubTitleId = 1316;
  static constexpr std::uint32_t kOptimizedFlags = 259;

  enum class State { kNotStarted, kCataloguing, kDone };

  explicit CScanPage3(ScanWizardData& data);
  ~CScanPage3() override;
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnWizardFinish() override;
  bool OnQueryCancel() override;

  State GetState() const { return state_; }
  int GetCurrentFolder() const { return current_; }
  int GetCataloguedCount() const { return count_; }
  bool WasHiddenByFinish() const { return hiddenByFinish_; }
  plugins::ImageView* GetPreview() const { return preview_; }

 private:
  LRESULT OnScanItemAdded(WPARAM, LPARAM item);
  LRESULT OnJobFinished(WPARAM, LPARAM);
  LRESULT OnJobProgress(WPARAM, LPARAM) { return 0; }
  void OnTimer(UINT id);
  void StartFolder(int index);
  void Finish();
  void ShowPreview(const DirEntryRefCountPtr& item);
  void ShowElided(UINT id, const std::string& text);
  void CloseConnection();

  State state_ = State::kNotStarted;
  int current_ = 0;
  int count_ = 0;
  bool connectionOpen_ = false;
  bool hiddenByFinish_ = false;
  std::string shownFolder_;
  std::chrono::system_clock::time_point lastPreview_{};
  std::chrono::system_clock::time_point lastCount_{};
  QRect previewArea_;
  plugins::ImageView* preview_ = nullptr;
  std::shared_ptr<plugins::Image> previewImage_;
  imaging::SharedDib* previewDib_ = nullptr;
  foundation::CEZSnakeCtrl* busy_ = nullptr;
};

// The properties of the selected folders: whether their subfolders are catalogued, in the
// indeterminate state when they differ.
class CScasnFolderPropDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 240;
  static constexpr UINT kSubfoldersId = 3842;
  // `state` 0 unchecked, 1 checked, 2 indeterminate; after IDOK it holds the box's state.
  CScasnFolderPropDlg(int& state, QWidget* parent);
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  int& state_;
};

// Adds folders to the set: the folders ticked in the check-box folder tree.
class CScanWizardAddFoldersDialog {
 public:
  static constexpr UINT kTemplateId = 113;
  CScanWizardAddFoldersDialog(ScanWizardData& data, CScanWiz2Tab1Dlg& folders, QWidget* parent);
  int DoModal();

 private:
  ScanWizardData& data_;
  CScanWiz2Tab1Dlg& folders_;
  QWidget* parent_;
};

class CScanWizard : public ui::PropertySheet {
 public:
  static constexpr UINT kCaptionId = 1348;
  static constexpr UINT kHeaderBitmap = 514;
  static constexpr UINT kWatermarkBitmap = 515;
  static constexpr UINT kHelpTopic = 4500;

  CScanWizard(IBrowser* browser, QWidget* parent);
  ~CScanWizard() override;

  ScanWizardData& GetData() { return data_; }
  CScanPage1* GetPage1() const { return page1_.get(); }
  CScanPage2* GetPage2() const { return page2_.get(); }
  CScanAdv* GetAdvancedPage() const { return advanced_.get(); }
  CScanPage3* GetProgressPage() const { return progress_.get(); }
  // Deleted by the progress page once the last folder is done (the wizard was closed with
  // Finish while it catalogued).
  void SetDeleteWhenDone() { deleteWhenDone_ = true; }
  bool DeletesWhenDone() const { return deleteWhenDone_; }

 protected:
  void OnHelp() override;

 private:
  ScanWizardData data_;
  std::unique_ptr<CScanPage1> page1_;
  std::unique_ptr<CScanPage2> page2_;
  std::unique_ptr<CScanAdv> advanced_;
  std::unique_ptr<CScanPage3> progress_;
  bool deleteWhenDone_ = false;
};

// Command 2053: builds the wizard over the window and runs it; afterwards the EXIF import,
// date mode and date go back into the window's file-list settings. Answers the sheet's result.
int RunCatalogFilesWizard(IBrowser* browser);
