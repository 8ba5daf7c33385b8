#pragma once
// The acquire wizard's scanner pages: the file format page (one file per scanned document or
// one multi-page file for all of them, the format and its encoder settings), the output page
// (name template, first number, folder) and the scanned-documents page, which drives the
// scanner through the connection, shows the scanned pages, lets the user reorder and remove
// them and, in the multi-page mode, combines them into one file on Next.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "acquire/wizard/acquire_wizard.h"
#include "model/dir_entry.h"
#include "plugins/plugin_abi.h"

namespace acquire {

class CTwainFileList;
class TwainConnection;

// The scanner pages' settings, read from the registry when the wizard is built and written
// back when it goes.
struct TwainWizardSettings {
  static constexpr std::uint32_t kDefaultSingleFormat = 0x0047504A;  // "JPG"
  static constexpr std::uint32_t kDefaultMultiFormat = 0x46464954;   // "TIFF"

  DWORD showFirstPage = 1;
  DWORD browseToFiles = 1;
  DWORD multiScan = 0;
  DWORD multiPage = 0;
  DWORD singleFormat = kDefaultSingleFormat;
  DWORD multiFormat = kDefaultMultiFormat;
  std::string scannerName;
  DWORD sequence = 0;
  std::string nameTemplate;

  void Load(const std::string& keyPath);
  void Save(const std::string& keyPath) const;
  // One multi-page file for all documents.
  bool Combined() const { return multiScan && multiPage; }
};

// Registry values beside the settings.
inline constexpr const char* kTwainNewFolderValue = "TwainNewFolder";
inline constexpr const char* kTwainWithinFolderValue = "TwainWithinFolder";
inline constexpr const char* kTwainEncodeParamsName = "TwainEncodeParams";

// Page 202: the file format.
class CTwainModePage : public CAcquirePage {
 public:
  static constexpr UINT kMultiScanId = 3465;
  static constexpr UINT kSingleFilesId = 3561;
  static constexpr UINT kMultiPageId = 3678;
  static constexpr UINT kFormatId = 3437;
  static constexpr UINT kSettingsId = 3679;

  explicit CTwainModePage(CAcquireWizard& wizard);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;

  // The format ids the list offers now, in its order.
  std::vector<std::uint32_t> ListedFormats() const;
  void SelectFormat(std::uint32_t formatId);

 private:
  bool ListsMultiPage() const;
  void FillFormats();
  void OnFormatChanged();
  void OnSettings();
  void OnMultiScan();
  void OnModeClicked() { FillFormats(); }
  void EnableModes();

  std::vector<IEP_FormatInfoS> multiFormats_;
  std::vector<IEP_FormatInfoS> allFormats_;
  std::vector<std::uint32_t> listed_;
};

// Page 203: names and folder.
class CTwainFilenamePage : public CAcquirePage {
 public:
  static constexpr UINT kTemplateId = 3099;
  static constexpr UINT kEditTemplateId = 3135;
  static constexpr UINT kResetId = 3004;
  static constexpr UINT kStartId = 3694;
  static constexpr UINT kStartSpinId = 3693;
  static constexpr UINT kSubfolderId = 3402;
  static constexpr UINT kWithinId = 3403;
  static constexpr UINT kBrowseId = 3093;
  static constexpr std::size_t kMaxFolders = 8;

  explicit CTwainFilenamePage(CAcquireWizard& wizard);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;

  // The folder of the last Next.
  const std::string& GetTargetFolder() const { return target_; }
  // Adds a parent folder at the top (browse) or the end, selecting it.
  void AddFolder(const std::string& folder, bool atTop);
  std::string DefaultTemplate() const;

 private:
  void OnEditTemplate();
  void OnReset();
  void OnBrowse();
  void RefillFolders(int select);

  std::vector<std::string> folders_;
  std::vector<std::string> subfolders_;
  std::string target_;
};

// Page 205: the scanned documents.
class CTwainOrganizePage : public CAcquirePage {
 public:
  static constexpr UINT kListPlaceId = 3577;
  static constexpr UINT kListId = 100;
  static constexpr UINT kUpId = 3114;
  static constexpr UINT kDownId = 3101;
  static constexpr UINT kScanId = 3676;
  static constexpr UINT kRemoveId = 3674;

  explicit CTwainOrganizePage(CAcquireWizard& wizard);
  ~CTwainOrganizePage() override;
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;

  // The scanner's dialog closed: the scanned files come into the list.
  void TakeScannedFiles();
  // The files the run produced (the wizard's result).
  const CDirRefTable& GetResult() const { return result_; }
  CTwainFileList* GetFileList() const { return list_.get(); }
  // The folder the pages of a multi-page file are scanned into, made on first use.
  const std::string& GetPageFolder();
  // One multi-page file of the listed pages in the wizard's destination; the pages are
  // deleted only once it is complete there. False (the pages kept as files, the user told
  // where) when it could not be made.
  bool CombinePages();

  void OnScan();
  void OnRemove();
  void OnUp();
  void OnDown();
  void UpdateButtons();

 private:
  LRESULT OnSelectionChanged(WPARAM, LPARAM);
  void StartScan();
  void KeepPagesAsFiles(const std::string& reason);

  std::unique_ptr<CTwainFileList> list_;
  std::string pageFolder_;
  bool keepPageFolder_ = false;
  CDirRefTable result_;
  int firstNumber_ = 0;
};

}  // namespace acquire
