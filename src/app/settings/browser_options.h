#pragma once
// Small groups of the browser window and its panes: the browser itself (start folder,
// preview, title, history, date output formats, notices), the settings shared by browser and
// viewer, the folder and category trees, the calendar, the search pane and the properties
// pane. Each group's stored values, with their defaults and resets, are its table Values().
#include <span>
#include <string>

#include "app/settings/options_template.h"
#include "foundation/util/item_id_list.h"

namespace app {

class CBrowserOptions : public COptionsGroup<CBrowserOptions> {
 public:
  explicit CBrowserOptions(const std::string& keyPath = kRegistryRoot) : COptionsGroup(keyPath) {
    Load();
  }
  ~CBrowserOptions() override;

  // A copy of the start folder (taking My Pictures when none is held) in *out and as the
  // result; the caller frees it with ShellFree.
  foundation::LPITEMIDLIST GetDefaultFolder(foundation::LPITEMIDLIST* out);
  void SetDefaultFolder(foundation::LPCITEMIDLIST list);
  std::string GetOutputCustomDateFormat() const { return outputDateFormat; }

  static constexpr const char* kDefaultDateFormat = "yyyy/MM/dd";
  static constexpr const char* kDefaultTimeFormat = "HH:mm:ss";

  int previewMode, previewDelay, openDialogDefaultFilter, statusbarDateType;
  int previewMCI, clearHistoryOnExit, showArchivesInTree, startInLastDir;
  int showFullPathInTitle, showOpenDialogPreview, showPreviewPlaceHolder;
  int hotTracking, informAboutPhotoDiscs, informAboutFolderExclusion;
  int imageBasketDeleteFromFileSystem, outputCustomFormatSelected;
  std::string outputDateFormat, outputTimeFormat;

  static std::span<const OptionValue<CBrowserOptions>> Values();

 private:
  void LoadFolder(const foundation::RegKey& key, const char* name);
  void SaveFolder(foundation::RegKey& key, const char* name);

  foundation::LPITEMIDLIST defaultFolder_ = nullptr;
};

class CGenericOptions : public COptionsGroup<CGenericOptions> {
 public:
  PICORA_OPTION_GROUP(CGenericOptions);

  int lockContext, stretchWallpaper, showShellContextAsDefault;
};

class CFolderTreeOptions : public COptionsGroup<CFolderTreeOptions> {
 public:
  PICORA_OPTION_GROUP(CFolderTreeOptions);

  int easySelect, easySelectTooltip, treeMode, confirmMove, showExcludedOverlay;
};

class CCategoryTreeOptions : public COptionsGroup<CCategoryTreeOptions> {
 public:
  PICORA_OPTION_GROUP(CCategoryTreeOptions);

  // The folder kept under "CategoryBurnImageLocation" when the store has none.
  static std::string DefaultBurnLocation();

  int easySelect, easySelectTooltip, matchAll, includeSubCategories;
  int confirmDelWithAssigned, confirmDelWithSubDirs, confirmFileRemoval;
  std::string burnImageLocation;
  int expandedStates, showImageWellDlg, showUncategorizedDlg, showUnratedDlg;
};

class CCalendarViewOptions : public COptionsGroup<CCalendarViewOptions> {
 public:
  PICORA_OPTION_GROUP(CCalendarViewOptions);

  int viewMode, groupName, tagName, use24HourClock, startOfWeek, useFileListFilters;
  std::string yearTime, monthTime, dayTime;
};

class CSearchOptions : public COptionsGroup<CSearchOptions> {
 public:
  PICORA_OPTION_GROUP(CSearchOptions);

  int quickFlags, basicFlags, searchType, paneFlags, useBrowserSettings, fastDBSearch;
};

class CPropertiesOptions : public COptionsGroup<CPropertiesOptions> {
 public:
  static constexpr int kStateBytes = 96;  // 12 pairs {group id, state}

  PICORA_OPTION_GROUP(CPropertiesOptions);

  // A new block of kStateBytes (delete[] by the caller); nothing when out is null.
  void GetGroupStates(void** out) const;
  void SetGroupStates(const void* states);

  int defaultTab;
  INT groupStates[kStateBytes / 4] = {};
  int labelWidth, summaryLabelWidth;
};

}  // namespace app
