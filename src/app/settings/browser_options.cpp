#include "app/settings/browser_options.h"

#include <cstring>

#include "foundation/util/ui_helpers.h"
#include "platform/folders.h"

namespace app {
namespace {

constexpr DWORD kKeep = kKeepValue;

using B = CBrowserOptions;
constexpr NumberValue<B> kBrowserValues[] = {
    {"PreviewMode", &B::previewMode, 4, 4},
    {"PreviewDelay", &B::previewDelay, 10, 10},
    {"GetOpenDialogDefaultFilter", &B::openDialogDefaultFilter, 0, kKeep},
    {"StatusbarDateType", &B::statusbarDateType, 0, kKeep},
    {"PreviewMCI", &B::previewMCI, 0, 0},
    {"ClearHistoryOnExit", &B::clearHistoryOnExit, 0, 0},
    {"ShowArchivesInTree", &B::showArchivesInTree, 0, 0},
    {"StartInLastDir", &B::startInLastDir, 0, 0},
    {"ShowFullPathInTitle", &B::showFullPathInTitle, 0, 0},
    {"ShowOpenDialogPreview", &B::showOpenDialogPreview, 1, kKeep},
    {"ShowPreviewPlaceHolder", &B::showPreviewPlaceHolder, 0, 0},
    {"HotTracking", &B::hotTracking, 1, 1},
    {"InformAboutPhotoDiscs", &B::informAboutPhotoDiscs, 1, kKeep},
    {"InformAboutFolderExclusion", &B::informAboutFolderExclusion, 1, kKeep},
    {"ImageBasketDeleteFromFileSystem", &B::imageBasketDeleteFromFileSystem, 0, kKeep},
    {"OutputCustomFormatSelected", &B::outputCustomFormatSelected, 0, 0},
};

constexpr const char* kDateFormat = "OutputCustomDateFormat";
constexpr const char* kTimeFormat = "OutputCustomTimeFormat";
constexpr const char* kFolder = "DefaultFolderPIDL";

constexpr const char* kBrowserLoad[] = {
    "ClearHistoryOnExit",
    "ShowArchivesInTree",
    "StartInLastDir",
    "ShowFullPathInTitle",
    "PreviewMode",
    "PreviewMCI",
    "PreviewDelay",
    "ShowOpenDialogPreview",
    "GetOpenDialogDefaultFilter",
    "ShowPreviewPlaceHolder",
    "HotTracking",
    "InformAboutPhotoDiscs",
    "InformAboutFolderExclusion",
    "ImageBasketDeleteFromFileSystem",
    "StatusbarDateType",
    "OutputCustomFormatSelected",
    kDateFormat,
    kTimeFormat,
    kFolder,
};
constexpr const char* kBrowserSave[] = {
    "PreviewMode",
    "ClearHistoryOnExit",
    "ShowArchivesInTree",
    "StartInLastDir",
    "ShowFullPathInTitle",
    "PreviewMCI",
    "PreviewDelay",
    "ShowOpenDialogPreview",
    "GetOpenDialogDefaultFilter",
    "ShowPreviewPlaceHolder",
    "HotTracking",
    "InformAboutPhotoDiscs",
    "InformAboutFolderExclusion",
    "ImageBasketDeleteFromFileSystem",
    "StatusbarDateType",
    "OutputCustomFormatSelected",
    kDateFormat,
    kTimeFormat,
    kFolder,
};

using G = CGenericOptions;
constexpr NumberValue<G> kGenericValues[] = {
    {"LockContext", &G::lockContext, 1, kKeep},
    {"StretchWallpaper", &G::stretchWallpaper, 1, 1},
    {"ShowShellContextAsDefault", &G::showShellContextAsDefault, 0, 0},
};
constexpr const char* kGenericOrder[] = {"LockContext", "StretchWallpaper",
                                         "ShowShellContextAsDefault"};

using F = CFolderTreeOptions;
constexpr NumberValue<F> kFolderTreeValues[] = {
    {"ShowFolderTreeEasySelect", &F::easySelect, 1, 1},
    {"EnableFolderTreeEasySelectTooltip", &F::easySelectTooltip, 1, 1},
    {"FolderTreeMode", &F::treeMode, 0, 0},
    {"FolderTreeConfirmMove", &F::confirmMove, 0, 1},
    {"FolderTreeShowExcludedOverlay", &F::showExcludedOverlay, 1, 1},
};
constexpr const char* kFolderTreeOrder[] = {
    "ShowFolderTreeEasySelect", "EnableFolderTreeEasySelectTooltip", "FolderTreeMode",
    "FolderTreeConfirmMove", "FolderTreeShowExcludedOverlay"};

using K = CCategoryTreeOptions;
constexpr NumberValue<K> kCategoryValues[] = {
    {"ShowCategoryTreeEasySelect", &K::easySelect, 1, 1},
    {"EnableCategoryTreeEasySelectTooltip", &K::easySelectTooltip, 1, 1},
    {"CategoryTreeMatchAll", &K::matchAll, 0, kKeep},
    {"CategoryTreeIncludeSubCategories", &K::includeSubCategories, 1, kKeep},
    {"CategoryConfirmDelWithAssigned", &K::confirmDelWithAssigned, 1, 1},
    {"CategoryConfirmDelWithSubDirs", &K::confirmDelWithSubDirs, 1, 1},
    {"CategoryConfirmFileRemoval", &K::confirmFileRemoval, 1, 1},
    {"CategoryExpandedStates", &K::expandedStates, 15, 15},
    {"ShowImageWellDlg", &K::showImageWellDlg, 1, 1},
    {"ShowUncategorizedDlg", &K::showUncategorizedDlg, 1, 1},
    {"ShowUnratedDlg", &K::showUnratedDlg, 1, 1},
};
constexpr const char* kBurn = "CategoryBurnImageLocation";
constexpr const char* kCategoryLoad[] = {"ShowCategoryTreeEasySelect",
                                         "EnableCategoryTreeEasySelectTooltip",
                                         "CategoryTreeMatchAll",
                                         "CategoryTreeIncludeSubCategories",
                                         "CategoryConfirmDelWithAssigned",
                                         "CategoryConfirmDelWithSubDirs",
                                         "CategoryConfirmFileRemoval",
                                         "CategoryExpandedStates",
                                         kBurn,
                                         "ShowImageWellDlg",
                                         "ShowUncategorizedDlg",
                                         "ShowUnratedDlg"};
constexpr const char* kCategorySave[] = {
    "ShowCategoryTreeEasySelect",     "EnableCategoryTreeEasySelectTooltip",
    "CategoryTreeMatchAll",           "CategoryTreeIncludeSubCategories",
    "CategoryConfirmDelWithAssigned", "CategoryConfirmDelWithSubDirs",
    "CategoryConfirmFileRemoval",     kBurn,
    "CategoryExpandedStates",         "ShowImageWellDlg",
    "ShowUncategorizedDlg",           "ShowUnratedDlg"};

using Cal = CCalendarViewOptions;
constexpr NumberValue<Cal> kCalendarValues[] = {
    {"CalendarViewMode", &Cal::viewMode, 0, kKeep},
    {"CalendarGroupName", &Cal::groupName, 1, 1},
    {"CalendarTagName", &Cal::tagName, 11, 11},
    {"CalendarUse24HourClock", &Cal::use24HourClock, 0, 0},
    {"CalendarStartOfWeek", &Cal::startOfWeek, 0, 0},
    {"CalendarUseFileListFilters", &Cal::useFileListFilters, 0, 0},
};
constexpr const char* kCalendarOrder[] = {
    "CalendarViewMode",           "CalendarUse24HourClock", "CalendarStartOfWeek",
    "CalendarUseFileListFilters", "CalendarGroupName",      "CalendarTagName",
    "CalendarYearTime",           "CalendarMonthTime",      "CalendarDayTime"};

using S = CSearchOptions;
constexpr NumberValue<S> kSearchValues[] = {
    {"SearchQuickFlags", &S::quickFlags, 93, kKeep},
    {"SearchBasicFlags", &S::basicFlags, 3, kKeep},
    {"SearchType", &S::searchType, 0, kKeep},
    {"SearchPaneFlags", &S::paneFlags, 7, kKeep},
    {"SearchUseBrowserSettings", &S::useBrowserSettings, 1, kKeep},
    {"SearchFastDBSearch", &S::fastDBSearch, 1, kKeep},
};
constexpr const char* kSearchOrder[] = {"SearchQuickFlags",         "SearchBasicFlags",
                                        "SearchPaneFlags",          "SearchType",
                                        "SearchUseBrowserSettings", "SearchFastDBSearch"};

using P = CPropertiesOptions;
constexpr NumberValue<P> kPropertiesValues[] = {
    {"DefaultPropertyTab", &P::defaultTab, 0, 2},
    {"ExifLabelWidth", &P::labelWidth, 0, 0},
    {"ExifSummaryLabelWidth", &P::summaryLabelWidth, 0, kKeep},
};
constexpr const char* kStates = "ExifGroupPropertyStates";
constexpr const char* kPropertiesOrder[] = {"DefaultPropertyTab", kStates, "ExifLabelWidth",
                                            "ExifSummaryLabelWidth"};

void Unexpected(const char*) {}

}  // namespace

// ---- browser

std::span<const NumberValue<B>> CBrowserOptions::Values() {
  return kBrowserValues;
}

CBrowserOptions::CBrowserOptions(const std::string& keyPath)
    : COptionsTemplate(HKEY_CURRENT_USER, keyPath) {
  Load();
}

CBrowserOptions::~CBrowserOptions() {
  Save();
  foundation::ShellFree(defaultFolder_);
}

void CBrowserOptions::Load() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  LoadNumbers(key, *this, Values(), kBrowserLoad, [&](const char* name) {
    if (std::strcmp(name, kFolder) != 0) {
      std::string& field =
          std::strcmp(name, kDateFormat) == 0 ? outputDateFormat : outputTimeFormat;
      const char* picture =
          std::strcmp(name, kDateFormat) == 0 ? kDefaultDateFormat : kDefaultTimeFormat;
      field = LoadString(key, name);
      if (field.empty()) field = picture;
      return;
    }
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
  });
}

void CBrowserOptions::Save() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  SaveNumbers(key, *this, Values(), kBrowserSave, [&](const char* name) {
    if (std::strcmp(name, kDateFormat) == 0) {
      SaveString(key, name, outputDateFormat);
    } else if (std::strcmp(name, kTimeFormat) == 0) {
      SaveString(key, name, outputTimeFormat);
    } else if (defaultFolder_) {
      SaveBinary(key, name, defaultFolder_, foundation::GetPidlSize(defaultFolder_));
    } else {
      const BYTE none = 0;
      SaveBinary(key, name, &none, 1);
    }
  });
}

void CBrowserOptions::SetDefaults() {
  ResetNumbers(*this, Values());
  outputDateFormat = kDefaultDateFormat;
  outputTimeFormat = kDefaultTimeFormat;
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

// ---- generic, folder tree

std::span<const NumberValue<G>> CGenericOptions::Values() {
  return kGenericValues;
}
CGenericOptions::CGenericOptions(const std::string& keyPath)
    : COptionsTemplate(HKEY_CURRENT_USER, keyPath) {
  Load();
}
CGenericOptions::~CGenericOptions() {
  Save();
}
void CGenericOptions::Load() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  LoadNumbers(key, *this, Values(), kGenericOrder, Unexpected);
}
void CGenericOptions::Save() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  SaveNumbers(key, *this, Values(), kGenericOrder, Unexpected);
}
void CGenericOptions::SetDefaults() {
  ResetNumbers(*this, Values());
}

std::span<const NumberValue<F>> CFolderTreeOptions::Values() {
  return kFolderTreeValues;
}
CFolderTreeOptions::CFolderTreeOptions(const std::string& keyPath)
    : COptionsTemplate(HKEY_CURRENT_USER, keyPath) {
  Load();
}
CFolderTreeOptions::~CFolderTreeOptions() {
  Save();
}
void CFolderTreeOptions::Load() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  LoadNumbers(key, *this, Values(), kFolderTreeOrder, Unexpected);
}
void CFolderTreeOptions::Save() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  SaveNumbers(key, *this, Values(), kFolderTreeOrder, Unexpected);
}
void CFolderTreeOptions::SetDefaults() {
  ResetNumbers(*this, Values());
}

// ---- category tree

std::span<const NumberValue<K>> CCategoryTreeOptions::Values() {
  return kCategoryValues;
}
CCategoryTreeOptions::CCategoryTreeOptions(const std::string& keyPath)
    : COptionsTemplate(HKEY_CURRENT_USER, keyPath) {
  Load();
}
CCategoryTreeOptions::~CCategoryTreeOptions() {
  Save();
}

std::string CCategoryTreeOptions::DefaultBurnLocation() {
  return platform::GetUserFolder(platform::UserFolder::kAppData) + "/picora";
}

void CCategoryTreeOptions::Load() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  LoadNumbers(key, *this, Values(), kCategoryLoad, [&](const char* name) {
    burnImageLocation = LoadString(key, name);
    if (burnImageLocation.empty()) burnImageLocation = DefaultBurnLocation();
  });
}
void CCategoryTreeOptions::Save() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  SaveNumbers(key, *this, Values(), kCategorySave,
              [&](const char* name) { SaveString(key, name, burnImageLocation); });
}
void CCategoryTreeOptions::SetDefaults() {
  ResetNumbers(*this, Values());
  burnImageLocation = DefaultBurnLocation();
}

// ---- calendar

std::span<const NumberValue<Cal>> CCalendarViewOptions::Values() {
  return kCalendarValues;
}
CCalendarViewOptions::CCalendarViewOptions(const std::string& keyPath)
    : COptionsTemplate(HKEY_CURRENT_USER, keyPath) {
  Load();
}
CCalendarViewOptions::~CCalendarViewOptions() {
  Save();
}

namespace {
std::string& CalendarText(CCalendarViewOptions& options, const char* name) {
  if (std::strcmp(name, "CalendarYearTime") == 0) return options.yearTime;
  if (std::strcmp(name, "CalendarMonthTime") == 0) return options.monthTime;
  return options.dayTime;
}
}  // namespace

void CCalendarViewOptions::Load() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  LoadNumbers(key, *this, Values(), kCalendarOrder,
              [&](const char* name) { CalendarText(*this, name) = LoadString(key, name); });
}
void CCalendarViewOptions::Save() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  SaveNumbers(key, *this, Values(), kCalendarOrder,
              [&](const char* name) { SaveString(key, name, CalendarText(*this, name)); });
}
void CCalendarViewOptions::SetDefaults() {
  ResetNumbers(*this, Values());
}

// ---- search

std::span<const NumberValue<S>> CSearchOptions::Values() {
  return kSearchValues;
}
CSearchOptions::CSearchOptions(const std::string& keyPath)
    : COptionsTemplate(HKEY_CURRENT_USER, keyPath) {
  Load();
}
CSearchOptions::~CSearchOptions() {
  Save();
}
void CSearchOptions::Load() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  LoadNumbers(key, *this, Values(), kSearchOrder, Unexpected);
}
void CSearchOptions::Save() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  SaveNumbers(key, *this, Values(), kSearchOrder, Unexpected);
}

// ---- properties

std::span<const NumberValue<P>> CPropertiesOptions::Values() {
  return kPropertiesValues;
}
CPropertiesOptions::CPropertiesOptions(const std::string& keyPath)
    : COptionsTemplate(HKEY_CURRENT_USER, keyPath) {
  SetDefaults();
  Load();
}
CPropertiesOptions::~CPropertiesOptions() {
  Save();
}

void CPropertiesOptions::Load() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  // A stored table of another size leaves the reset content.
  LoadNumbers(key, *this, Values(), kPropertiesOrder,
              [&](const char* name) { LoadBinary(key, name, groupStates, kStateBytes); });
}
void CPropertiesOptions::Save() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  SaveNumbers(key, *this, Values(), kPropertiesOrder,
              [&](const char* name) { SaveBinary(key, name, groupStates, kStateBytes); });
}
void CPropertiesOptions::SetDefaults() {
  ResetNumbers(*this, Values());
  for (int i = 0; i < kStateBytes / 8; ++i) {
    groupStates[2 * i] = 6 + i;
    groupStates[2 * i + 1] = 0;
  }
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
