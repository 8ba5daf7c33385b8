#pragma once
// Small groups of the browser window and its panes: the browser itself (start folder,
// preview, title, history, date output formats, notices), the settings shared by browser and
// viewer, the folder and category trees, the calendar, the search pane and the properties
// pane.
#include <span>
#include <string>

#include "app/settings/options_template.h"
#include "foundation/util/item_id_list.h"

namespace app {

class CBrowserOptions : public COptionsTemplate {
 public:
  explicit CBrowserOptions(const std::string& keyPath = kRegistryRoot);
  ~CBrowserOptions() override;
  void Load() override;
  void Save() override;
  void SetDefaults() override;

  // A copy of the start folder (taking My Pictures when none is held) in *out and as the
  // result; the caller frees it with ShellFree.
  foundation::LPITEMIDLIST GetDefaultFolder(foundation::LPITEMIDLIST* out);
  void SetDefaultFolder(foundation::LPCITEMIDLIST list);
  std::string GetOutputCustomDateFormat() const { return outputDateFormat; }

  static constexpr const char* kDefaultDateFormat = "yyyy/MM/dd";
  static constexpr const char* kDefaultTimeFormat = "HH:mm:ss";

  int previewMode = 4, previewDelay = 10, openDialogDefaultFilter = 0, statusbarDateType = 0;
  int previewMCI = 0, clearHistoryOnExit = 0, showArchivesInTree = 0, startInLastDir = 0;
  int showFullPathInTitle = 0, showOpenDialogPreview = 1, showPreviewPlaceHolder = 0;
  int hotTracking = 1, informAboutPhotoDiscs = 1, informAboutFolderExclusion = 1;
  int imageBasketDeleteFromFileSystem = 0, outputCustomFormatSelected = 0;
  std::string outputDateFormat = kDefaultDateFormat;
  std::string outputTimeFormat = kDefaultTimeFormat;

  static std::span<const NumberValue<CBrowserOptions>> Values();

 private:
  foundation::LPITEMIDLIST defaultFolder_ = nullptr;
};

class CGenericOptions : public COptionsTemplate {
 public:
  explicit CGenericOptions(const std::string& keyPath = kRegistryRoot);
  ~CGenericOptions() override;
  void Load() override;
  void Save() override;
  void SetDefaults() override;

  int lockContext = 1, stretchWallpaper = 1, showShellContextAsDefault = 0;
  static std::span<const NumberValue<CGenericOptions>> Values();
};

class CFolderTreeOptions : public COptionsTemplate {
 public:
  explicit CFolderTreeOptions(const std::string& keyPath = kRegistryRoot);
  ~CFolderTreeOptions() override;
  void Load() override;
  void Save() override;
  void SetDefaults() override;

  int easySelect = 1, easySelectTooltip = 1, treeMode = 0, confirmMove = 0;
  int showExcludedOverlay = 1;
  static std::span<const NumberValue<CFolderTreeOptions>> Values();
};

class CCategoryTreeOptions : public COptionsTemplate {
 public:
  explicit CCategoryTreeOptions(const std::string& keyPath = kRegistryRoot);
  ~CCategoryTreeOptions() override;
  void Load() override;
  void Save() override;
  void SetDefaults() override;

  // The folder kept under "CategoryBurnImageLocation" when the store has none.
  static std::string DefaultBurnLocation();

  int easySelect = 1, easySelectTooltip = 1, matchAll = 0, includeSubCategories = 1;
  int confirmDelWithAssigned = 1, confirmDelWithSubDirs = 1, confirmFileRemoval = 1;
  std::string burnImageLocation;
  int expandedStates = 15, showImageWellDlg = 1, showUncategorizedDlg = 1, showUnratedDlg = 1;
  static std::span<const NumberValue<CCategoryTreeOptions>> Values();
};

class CCalendarViewOptions : public COptionsTemplate {
 public:
  explicit CCalendarViewOptions(const std::string& keyPath = kRegistryRoot);
  ~CCalendarViewOptions() override;
  void Load() override;
  void Save() override;
  void SetDefaults() override;

  int viewMode = 0, groupName = 1, tagName = 11, use24HourClock = 0, startOfWeek = 0;
  int useFileListFilters = 0;
  std::string yearTime, monthTime, dayTime;
  static std::span<const NumberValue<CCalendarViewOptions>> Values();
};

class CSearchOptions : public COptionsTemplate {
 public:
  explicit CSearchOptions(const std::string& keyPath = kRegistryRoot);
  ~CSearchOptions() override;
  void Load() override;
  void Save() override;
  void SetDefaults() override {}

  int quickFlags = 0, basicFlags = 0, searchType = 0, paneFlags = 0;
  int useBrowserSettings = 1, fastDBSearch = 1;
  static std::span<const NumberValue<CSearchOptions>> Values();
};

class CPropertiesOptions : public COptionsTemplate {
 public:
  static constexpr int kStateBytes = 96;  // 12 pairs {group id, state}

  explicit CPropertiesOptions(const std::string& keyPath = kRegistryRoot);
  ~CPropertiesOptions() override;
  void Load() override;
  void Save() override;
  void SetDefaults() override;

  // A new block of kStateBytes (delete[] by the caller); nothing when out is null.
  void GetGroupStates(void** out) const;
  void SetGroupStates(const void* states);

  int defaultTab = 0;
  INT groupStates[kStateBytes / 4] = {};
  int labelWidth = 0, summaryLabelWidth = 0;
  static std::span<const NumberValue<CPropertiesOptions>> Values();
};

}  // namespace app
