#include "app/settings/browser_options.h"

#include <cstring>

#include "foundation/util/ui_helpers.h"
#include "platform/folders.h"

namespace app {
namespace {

constexpr DWORD kKeep = kKeepValue;

std::string DateFormat() {
  return CBrowserOptions::kDefaultDateFormat;
}
std::string TimeFormat() {
  return CBrowserOptions::kDefaultTimeFormat;
}

void FillGroupStates(CPropertiesOptions& group) {
  for (int i = 0; i < CPropertiesOptions::kStateBytes / 8; ++i) {
    group.groupStates[2 * i] = 6 + i;
    group.groupStates[2 * i + 1] = 0;
  }
}

}  // namespace

// ---- browser

std::span<const OptionValue<CBrowserOptions>> CBrowserOptions::Values() {
  using B = CBrowserOptions;
  static constexpr OptionValue<B> kValues[] = {
      NumberOption("PreviewMode", &B::previewMode, 4, 4),
      NumberOption("ClearHistoryOnExit", &B::clearHistoryOnExit, 0, 0),
      NumberOption("ShowArchivesInTree", &B::showArchivesInTree, 0, 0),
      NumberOption("StartInLastDir", &B::startInLastDir, 0, 0),
      NumberOption("ShowFullPathInTitle", &B::showFullPathInTitle, 0, 0),
      NumberOption("PreviewMCI", &B::previewMCI, 0, 0),
      NumberOption("PreviewDelay", &B::previewDelay, 10, 10),
      NumberOption("ShowOpenDialogPreview", &B::showOpenDialogPreview, 1, kKeep),
      NumberOption("GetOpenDialogDefaultFilter", &B::openDialogDefaultFilter, 0, kKeep),
      NumberOption("ShowPreviewPlaceHolder", &B::showPreviewPlaceHolder, 0, 0),
      NumberOption("HotTracking", &B::hotTracking, 1, 1),
      NumberOption("InformAboutPhotoDiscs", &B::informAboutPhotoDiscs, 1, kKeep),
      NumberOption("InformAboutFolderExclusion", &B::informAboutFolderExclusion, 1, kKeep),
      NumberOption("ImageBasketDeleteFromFileSystem", &B::imageBasketDeleteFromFileSystem, 0,
                   kKeep),
      NumberOption("StatusbarDateType", &B::statusbarDateType, 0, kKeep),
      NumberOption("OutputCustomFormatSelected", &B::outputCustomFormatSelected, 0, 0),
      TextOption("OutputCustomDateFormat", &B::outputDateFormat, DateFormat, true,
                 OptionType::kTextOrDefault),
      TextOption("OutputCustomTimeFormat", &B::outputTimeFormat, TimeFormat, true,
                 OptionType::kTextOrDefault),
      CustomOption("DefaultFolderPIDL", &B::LoadFolder, &B::SaveFolder),
  };
  return kValues;
}

CBrowserOptions::~CBrowserOptions() {
  Save();
  foundation::ShellFree(defaultFolder_);
}

void CBrowserOptions::LoadFolder(const foundation::RegKey& key, const char* name) {
  // A stored list whose items run past its bytes or lack the end mark means no folder.
  foundation::ShellFree(defaultFolder_);
  defaultFolder_ = nullptr;
  DWORD size = 0;
  const auto data = key.GetData(name, &size);
  if (data && size > 1) defaultFolder_ = foundation::PidlFromBytes(data.get(), size);
  const BYTE none = 0;
  if (defaultFolder_)
    Remember(name, REG_BINARY, defaultFolder_, foundation::GetPidlSize(defaultFolder_));
  else
    Remember(name, REG_BINARY, &none, 1);
}

void CBrowserOptions::SaveFolder(foundation::RegKey& key, const char* name) {
  if (defaultFolder_) {
    SaveBinary(key, name, defaultFolder_, foundation::GetPidlSize(defaultFolder_));
  } else {
    const BYTE none = 0;
    SaveBinary(key, name, &none, 1);
  }
}

foundation::LPITEMIDLIST CBrowserOptions::GetDefaultFolder(foundation::LPITEMIDLIST* out) {
  if (!defaultFolder_) foundation::GetMyPicturesPidl(&defaultFolder_);
  foundation::LPITEMIDLIST copy = foundation::CopyPidl(defaultFolder_);
  if (out) *out = copy;
  return copy;
}

void CBrowserOptions::SetDefaultFolder(foundation::LPCITEMIDLIST list) {
  foundation::ShellFree(defaultFolder_);
  defaultFolder_ = foundation::CopyPidl(list);
}

// ---- generic, folder tree, category tree, calendar, search

std::span<const OptionValue<CGenericOptions>> CGenericOptions::Values() {
  using G = CGenericOptions;
  static constexpr OptionValue<G> kValues[] = {
      NumberOption("LockContext", &G::lockContext, 1, kKeep),
      NumberOption("StretchWallpaper", &G::stretchWallpaper, 1, 1),
      NumberOption("ShowShellContextAsDefault", &G::showShellContextAsDefault, 0, 0),
  };
  return kValues;
}

std::span<const OptionValue<CFolderTreeOptions>> CFolderTreeOptions::Values() {
  using F = CFolderTreeOptions;
  static constexpr OptionValue<F> kValues[] = {
      NumberOption("ShowFolderTreeEasySelect", &F::easySelect, 1, 1),
      NumberOption("EnableFolderTreeEasySelectTooltip", &F::easySelectTooltip, 1, 1),
      NumberOption("FolderTreeMode", &F::treeMode, 0, 0),
      NumberOption("FolderTreeConfirmMove", &F::confirmMove, 0, 1),
      NumberOption("FolderTreeShowExcludedOverlay", &F::showExcludedOverlay, 1, 1),
  };
  return kValues;
}

std::string CCategoryTreeOptions::DefaultBurnLocation() {
  return platform::GetUserFolder(platform::UserFolder::kAppData) + "/picora";
}

std::span<const OptionValue<CCategoryTreeOptions>> CCategoryTreeOptions::Values() {
  using K = CCategoryTreeOptions;
  static constexpr OptionValue<K> kValues[] = {
      NumberOption("ShowCategoryTreeEasySelect", &K::easySelect, 1, 1),
      NumberOption("EnableCategoryTreeEasySelectTooltip", &K::easySelectTooltip, 1, 1),
      NumberOption("CategoryTreeMatchAll", &K::matchAll, 0, kKeep),
      NumberOption("CategoryTreeIncludeSubCategories", &K::includeSubCategories, 1, kKeep),
      NumberOption("CategoryConfirmDelWithAssigned", &K::confirmDelWithAssigned, 1, 1),
      NumberOption("CategoryConfirmDelWithSubDirs", &K::confirmDelWithSubDirs, 1, 1),
      NumberOption("CategoryConfirmFileRemoval", &K::confirmFileRemoval, 1, 1),
      TextOption("CategoryBurnImageLocation", &K::burnImageLocation, &K::DefaultBurnLocation, true,
                 OptionType::kTextOrDefault),
      NumberOption("CategoryExpandedStates", &K::expandedStates, 15, 15),
      NumberOption("ShowImageWellDlg", &K::showImageWellDlg, 1, 1),
      NumberOption("ShowUncategorizedDlg", &K::showUncategorizedDlg, 1, 1),
      NumberOption("ShowUnratedDlg", &K::showUnratedDlg, 1, 1),
  };
  return kValues;
}

std::span<const OptionValue<CCalendarViewOptions>> CCalendarViewOptions::Values() {
  using Cal = CCalendarViewOptions;
  static constexpr OptionValue<Cal> kValues[] = {
      NumberOption("CalendarViewMode", &Cal::viewMode, 0, kKeep),
      NumberOption("CalendarUse24HourClock", &Cal::use24HourClock, 0, 0),
      NumberOption("CalendarStartOfWeek", &Cal::startOfWeek, 0, 0),
      NumberOption("CalendarUseFileListFilters", &Cal::useFileListFilters, 0, 0),
      NumberOption("CalendarGroupName", &Cal::groupName, 1, 1),
      NumberOption("CalendarTagName", &Cal::tagName, 11, 11),
      TextOption("CalendarYearTime", &Cal::yearTime),
      TextOption("CalendarMonthTime", &Cal::monthTime),
      TextOption("CalendarDayTime", &Cal::dayTime),
  };
  return kValues;
}

std::span<const OptionValue<CSearchOptions>> CSearchOptions::Values() {
  using S = CSearchOptions;
  static constexpr OptionValue<S> kValues[] = {
      NumberOption("SearchQuickFlags", &S::quickFlags, 93),
      NumberOption("SearchBasicFlags", &S::basicFlags, 3),
      NumberOption("SearchPaneFlags", &S::paneFlags, 7),
      NumberOption("SearchType", &S::searchType, 0),
      NumberOption("SearchUseBrowserSettings", &S::useBrowserSettings, 1),
      NumberOption("SearchFastDBSearch", &S::fastDBSearch, 1),
  };
  return kValues;
}

// ---- properties

std::span<const OptionValue<CPropertiesOptions>> CPropertiesOptions::Values() {
  using P = CPropertiesOptions;
  static constexpr OptionValue<P> kValues[] = {
      NumberOption("DefaultPropertyTab", &P::defaultTab, 0, 2),
      // A stored table of another size leaves the reset content.
      {.name = "ExifGroupPropertyStates",
       .type = OptionType::kBytes,
       .bytes = [](P& p) -> void* { return p.groupStates; },
       .size = kStateBytes,
       .fill = FillGroupStates},
      NumberOption("ExifLabelWidth", &P::labelWidth, 0, 0),
      NumberOption("ExifSummaryLabelWidth", &P::summaryLabelWidth, 0, kKeep),
  };
  return kValues;
}

void CPropertiesOptions::GetGroupStates(void** out) const {
  if (!out) return;
  auto* block = new BYTE[kStateBytes];
  std::memcpy(block, groupStates, kStateBytes);
  *out = block;
}

void CPropertiesOptions::SetGroupStates(const void* states) {
  if (states) std::memcpy(groupStates, states, kStateBytes);
}

}  // namespace app
