// The stored values of every option group, one table per group in the order the values are
// written: the registry names, types, defaults, resets and ranges live here and nowhere else.
#include "app/settings/browser_options.h"
#include "app/settings/file_list_options.h"
#include "app/settings/file_operation_options.h"
#include "app/settings/global_options.h"
#include "app/settings/thumbnail_options.h"
#include "app/settings/viewer_options.h"
#include "platform/datetime.h"

namespace app {
namespace {

// As a reset value it stands for no change: ViewerSSFlipDelay is 2000 where none is stored, but a
// reset leaves a user's 5000 alone. In the NumberOption entries the third argument is the value
// for a missing entry and the fourth, where given, the reset value.
constexpr DWORD kKeep = kKeepValue;

// The option tables are constexpr, so they hold the address of a function like this one, and the
// std::string is built only when it is called.
std::string DateFormat() {
  return CBrowserOptions::kDefaultDateFormat;
}
std::string TimeFormat() {
  return CBrowserOptions::kDefaultTimeFormat;
}
// Serves both the image and the thumbnail template of CCompareOptions, so a change here moves both
// defaults.
std::string CompareTemplate() {
  return CCompareOptions::kDefaultTemplate;
}

// Writes two elements for each 8 bytes of the table: a number counting up from 6, then 0. The
// first three turns give 6, 0, 7, 0, 8, 0. groupStates must have room for 2 * (kStateBytes / 8)
// elements.
void FillGroupStates(CPropertiesOptions& group) {
  for (int i = 0; i < CPropertiesOptions::kStateBytes / 8; ++i) {
    group.groupStates[2 * i] = 6 + i;
    group.groupStates[2 * i + 1] = 0;
  }
}

// A pointer to member cannot name one element of an array, so the overlay entries pass a function
// instead. The index is a template argument, because a plain function pointer has no room to carry
// it; each index gives a function of its own.
template <int index>
int& OverlayShown(CThumbnailOptions& group) {
  return group.overlays[index];
}

// The wall-clock time of the local zone goes into the FILETIME, with no shift to UTC here.
FILETIME LocalNow() {
  SYSTEMTIME now{};
  platform::GetLocalTime(&now);
  // Zero to begin with, so a conversion that writes nothing yields a zero date and not random
  // bytes.
  FILETIME ft{};
  platform::SystemTimeToFileTime(&now, &ft);
  return ft;
}

}  // namespace

// A reset keeps the open dialog settings, the two InformAbout notices, the basket's delete choice
// and the status bar date type, and sets the other numbers back to their defaults. The two format
// texts use kTextOrDefault, so an empty stored text gives the default format. DefaultFolderPIDL is
// no plain number or text and goes through LoadFolder and SaveFolder.
std::span<const OptionValue<CBrowserOptions>> CBrowserOptions::Values() {
  using B = CBrowserOptions;
  // Static, because the returned span only points into the table, which must outlive the call; the
  // same holds for every table below.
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
  // The array turns into a span of its full length, so a new entry needs no count to be updated.
  return kValues;
}

std::span<const OptionValue<CGenericOptions>> CGenericOptions::Values() {
  using G = CGenericOptions;
  // LockContext survives a reset; the other two return to 1 and 0, the same values a missing entry
  // gives.
  static constexpr OptionValue<G> kValues[] = {
      NumberOption("LockContext", &G::lockContext, 1, kKeep),
      NumberOption("StretchWallpaper", &G::stretchWallpaper, 1, 1),
      NumberOption("ShowShellContextAsDefault", &G::showShellContextAsDefault, 0, 0),
  };
  return kValues;
}

std::span<const OptionValue<CFolderTreeOptions>> CFolderTreeOptions::Values() {
  using F = CFolderTreeOptions;
  // FolderTreeConfirmMove is the one entry whose two values differ: 0 where nothing is stored, 1
  // after a reset. A reset therefore does not give the same state as an empty store.
  static constexpr OptionValue<F> kValues[] = {
      NumberOption("ShowFolderTreeEasySelect", &F::easySelect, 1, 1),
      NumberOption("EnableFolderTreeEasySelectTooltip", &F::easySelectTooltip, 1, 1),
      NumberOption("FolderTreeMode", &F::treeMode, 0, 0),
      NumberOption("FolderTreeConfirmMove", &F::confirmMove, 0, 1),
      NumberOption("FolderTreeShowExcludedOverlay", &F::showExcludedOverlay, 1, 1),
  };
  return kValues;
}

std::span<const OptionValue<CCategoryTreeOptions>> CCategoryTreeOptions::Values() {
  using K = CCategoryTreeOptions;
  // The match-all and subcategory choices survive a reset, while the confirmations and the Show
  // dialogs come back on. DefaultBurnLocation is called for the text when the stored one is
  // missing or empty, so the path is not fixed in the table.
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
  // A reset keeps the view mode and sets the other numbers back. Group 2 and tag 18 name one date
  // field together, so changing one number alone would point at a different field. The three time
  // texts name no default.
  static constexpr OptionValue<Cal> kValues[] = {
      NumberOption("CalendarViewMode", &Cal::viewMode, 0, kKeep),
      NumberOption("CalendarUse24HourClock", &Cal::use24HourClock, 0, 0),
      NumberOption("CalendarStartOfWeek", &Cal::startOfWeek, 0, 0),
      NumberOption("CalendarUseFileListFilters", &Cal::useFileListFilters, 0, 0),
      // The catalog date: when a picture was taken, where its file says so.
      NumberOption("CalendarGroupName", &Cal::groupName, 2, 2),
      NumberOption("CalendarTagName", &Cal::tagName, 18, 18),
      TextOption("CalendarYearTime", &Cal::yearTime),
      TextOption("CalendarMonthTime", &Cal::monthTime),
      TextOption("CalendarDayTime", &Cal::dayTime),
  };
  return kValues;
}

std::span<const OptionValue<CSearchOptions>> CSearchOptions::Values() {
  using S = CSearchOptions;
  // The entries give a value for a missing number and name no reset value. Each flags member is
  // one stored number, so its default covers the whole set at once.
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

std::span<const OptionValue<CPropertiesOptions>> CPropertiesOptions::Values() {
  using P = CPropertiesOptions;
  // The default tab is 0 where none is stored and 2 after a reset; a reset sets ExifLabelWidth to
  // 0 but keeps ExifSummaryLabelWidth. The group states are raw bytes: bytes gives their address,
  // size the length a stored table must have, and fill the content used otherwise. The size must
  // not exceed the member, as the bytes belong directly at that address.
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

// ViewerPanLock is written out in full because it needs the type kWriteOnly: it is saved, but a
// load does not take the stored lock over into the viewer.
std::span<const OptionValue<CViewerOptions>> CViewerOptions::Values() {
  using V = CViewerOptions;
  // Window, zoom, background and decoding entries return to their defaults on a reset; the Sync,
  // panel visibility, magnifier and histogram entries are kept. The slide show is split:
  // ViewerSSReadAhead and ViewerSSCacheBehind go back to 1, while the other SS entries are kept,
  // so a user's flip delay and sequence mode survive.
  static constexpr OptionValue<V> kValues[] = {
      NumberOption("ViewerAutoSizeWindow", &V::autoSizeWindow, 0, 0),
      NumberOption("ViewerAutoCenterWindow", &V::autoCenterWindow, 1, 1),
      NumberOption("ViewerAlwaysOnTop", &V::alwaysOnTop, 0, 0),
      NumberOption("ViewerAutoShrink", &V::autoShrink, 1, 1),
      NumberOption("ViewerAutoZoom", &V::autoZoom, 0, 0),
      NumberOption("ViewerStickyZoom", &V::stickyZoom, 0, 0),
      NumberOption("ViewerBlankCursor", &V::blankCursor, 1, 1),
      NumberOption("ViewerExitAfterDelete", &V::exitAfterDelete, 0, 0),
      NumberOption("ViewerShowFullPath", &V::showFullPath, 0, 0),
      NumberOption("ViewerAutoSaveWindowPosition", &V::autoSaveWindowPosition, 1, 1),
      NumberOption("ViewerFullScreenMode", &V::fullScreenMode, 0, 0),
      NumberOption("ViewerViewAll", &V::viewAll, 1, 1),
      NumberOption("ViewerBackgroundStyle", &V::backgroundStyle, 0, 0),
      NumberOption("ViewerBackgroundColour", &V::backgroundColour, 0, 0),
      NumberOption("ViewerZoomMode", &V::zoomMode, 3, 3),
      NumberOption("ViewerStartupMode", &V::startupMode, 1, 1),
      NumberOption("ViewerDropTargetMode", &V::dropTargetMode, 2, 2),
      // Pan lock starts off in every viewer; what is stored counts as this copy's value, so
      // an unchanged lock is not written over another window's.
      {.name = "ViewerPanLock",
       .type = OptionType::kWriteOnly,
       .number = &V::panLock,
       .defaultValue = 0,
       .resetValue = 0},
      NumberOption("ViewerSyncShowNewImmed", &V::syncShowNewImmed, 1, kKeep),
      NumberOption("ViewerSyncIgnoreOpen", &V::syncIgnoreOpen, 1, kKeep),
      NumberOption("ViewerSyncSort", &V::syncSort, 1, kKeep),
      NumberOption("ViewerShowPlaceHolder", &V::showPlaceHolder, 0, kKeep),
      NumberOption("ViewerSSFlipDelay", &V::ssFlipDelay, 2000, kKeep),
      NumberOption("ViewerSSWrap", &V::ssWrap, 1, kKeep),
      NumberOption("ViewerSSReadAhead", &V::ssReadAhead, 1, 1),
      NumberOption("ViewerSSCacheBehind", &V::ssCacheBehind, 1, 1),
      NumberOption("ViewerSSPlayAudio", &V::ssPlayAudio, 1, kKeep),
      NumberOption("ViewerAutoFlipReady", &V::autoFlipReady, 1, kKeep),
      NumberOption("ViewerSSAuto", &V::ssAuto, 1, kKeep),
      NumberOption("ViewerSSSequenceMode", &V::ssSequenceMode, 0, kKeep),
      NumberOption("ViewerShowMenu", &V::showMenu, 1, kKeep),
      NumberOption("ViewerShowToolbar", &V::showToolbar, 1, kKeep),
      NumberOption("ViewerShowStatusbar", &V::showStatusbar, 1, kKeep),
      NumberOption("ViewerShowPageView", &V::showPageView, 1, kKeep),
      NumberOption("MagnifyingGlassPower", &V::magnifierPower, 4, kKeep),
      NumberOption("MagnifyingGlassSmoothing", &V::magnifierSmoothing, 1, kKeep),
      NumberOption("HistRed", &V::histRed, 1, kKeep),
      NumberOption("HistGreen", &V::histGreen, 1, kKeep),
      NumberOption("HistBlue", &V::histBlue, 1, kKeep),
      NumberOption("HistGrey", &V::histGrey, 1, kKeep),
      NumberOption("DecodeThreadInitialQuanta", &V::decodeInitialQuanta, 20, 20),
      NumberOption("DecodeThreadPaintQuanta", &V::decodePaintQuanta, 10, 10),
      NumberOption("DecodeThreadStepQuanta", &V::decodeStepQuanta, 10, 10),
      NumberOption("ViewTool", &V::viewTool, 0, 0),
      TextOption("ViewerBackgroundImage", &V::backgroundImage_, nullptr, true),
  };
  return kValues;
}

// No entry here names a reset value. The Image and Thumb halves have the same fields but different
// defaults: for images all of the switches are on, for thumbnails only the file name and the
// metadata. Of the histogram channels only grey starts on. The four window numbers start at 0, so
// a window whose place was never stored has an empty rectangle.
std::span<const OptionValue<CCompareOptions>> CCompareOptions::Values() {
  using C = CCompareOptions;
  // An empty stored template stays empty; only a missing one takes the default.
  static constexpr OptionValue<C> kValues[] = {
      NumberOption("CompareUEWarning", &C::ueWarning, 0),
      NumberOption("CompareOEWarning", &C::oeWarning, 0),
      NumberOption("CompareUEThreshold", &C::ueThreshold, 5),
      NumberOption("CompareOEThreshold", &C::oeThreshold, 250),
      NumberOption("CompareHistogram", &C::histogram, 0),
      NumberOption("CompareHistRed", &C::histRed, 0),
      NumberOption("CompareHistGreen", &C::histGreen, 0),
      NumberOption("CompareHistBlue", &C::histBlue, 0),
      NumberOption("CompareHistGrey", &C::histGrey, 1),
      NumberOption("CompareText", &C::text, 0),
      NumberOption("CompareZoomMode", &C::zoomMode, 3),
      NumberOption("CompareZoomLock", &C::zoomLock, 1),
      NumberOption("ComparePanLock", &C::panLock, 0),
      NumberOption("CompareMaximized", &C::maximized, 1),
      TextOption("ImageMetaDataFields", &C::imageMetaDataFields, CompareTemplate),
      NumberOption("ImageShowFileName", &C::imageShowFileName, 1),
      NumberOption("ImageShowFileSize", &C::imageShowFileSize, 1),
      NumberOption("ImageShowDims", &C::imageShowDims, 1),
      NumberOption("ImageShowType", &C::imageShowType, 1),
      NumberOption("ImageShowDate", &C::imageShowDate, 1),
      NumberOption("ImageFieldNames", &C::imageFieldNames, 1),
      NumberOption("ImageShowMetaData", &C::imageShowMetaData, 1),
      TextOption("ThumbMetaDataFields", &C::thumbMetaDataFields, CompareTemplate),
      NumberOption("ThumbShowFileName", &C::thumbShowFileName, 1),
      NumberOption("ThumbShowFileSize", &C::thumbShowFileSize, 0),
      NumberOption("ThumbShowDims", &C::thumbShowDims, 0),
      NumberOption("ThumbShowType", &C::thumbShowType, 0),
      NumberOption("ThumbShowDate", &C::thumbShowDate, 0),
      NumberOption("ThumbFieldNames", &C::thumbFieldNames, 0),
      NumberOption("ThumbShowMetaData", &C::thumbShowMetaData, 1),
      NumberOption("IC_WindowLeft", &C::windowLeft, 0),
      NumberOption("IC_WindowTop", &C::windowTop, 0),
      NumberOption("IC_WindowRight", &C::windowRight, 0),
      NumberOption("IC_WindowBottom", &C::windowBottom, 0),
  };
  return kValues;
}

std::span<const OptionValue<CDisplayOptions>> CDisplayOptions::Values() {
  using D = CDisplayOptions;
  // BackupTimeInterval is 3 where none is stored but 2 after a reset; the other numbers use one
  // value for both cases. GammaVal goes through methods of its own, with ResetGamma as the third,
  // since a custom entry has no number here to go back to.
  static constexpr OptionValue<D> kValues[] = {
      NumberOption("Dither8", &D::dither8, 1, 1),
      NumberOption("Dither16", &D::dither16, 1, 1),
      NumberOption("Dither8PV", &D::dither8PV, 1, 1),
      NumberOption("Dither16PV", &D::dither16PV, 1, 1),
      NumberOption("Dither8TN", &D::dither8TN, 1, 1),
      NumberOption("Dither16TN", &D::dither16TN, 1, 1),
      NumberOption("UseGamma", &D::useGamma, 0, 0),
      NumberOption("ViewingResampleLevel", &D::resampleLevel, 0, 0),
      NumberOption("UseImageAnimation", &D::useImageAnimation, 1, 1),
      NumberOption("ShowTipOfDay", &D::showTipOfDay, 1, 1),
      NumberOption("ShowBackupReminder", &D::showBackupReminder, 1, 1),
      NumberOption("BackupTimeInterval", &D::backupTimeInterval, 3, 2),
      CustomOption("GammaVal", &D::LoadGamma, &D::SaveGamma, &D::ResetGamma),
  };
  return kValues;
}

std::span<const OptionValue<CFileOperationOptions>> CFileOperationOptions::Values() {
  using FO = CFileOperationOptions;
  // RenameSeparator is spelled out because it needs a range function. SanitizeSeparator gets the
  // stored number: 97, the letter 'a', gives '_', while 45, a '-', stays. The confirmations and
  // the recycle bin return to 1 on a reset; the two open dialog numbers, the clip format and the
  // colour profile switch are kept.
  static constexpr OptionValue<FO> kValues[] = {
      NumberOption("ShowOpenPreview", &FO::showOpenPreview, 1, kKeep),
      NumberOption("OpenDefFilter", &FO::openDefFilter, 1, kKeep),
      NumberOption("ConfirmDelete", &FO::confirmDelete, 1, 1),
      NumberOption("UseRecycleBin", &FO::useRecycleBin, 1, 1),
      NumberOption("ConfirmDirectoryDelete", &FO::confirmDirectoryDelete, 1, 1),
      NumberOption("ConfirmReadOnly", &FO::confirmReadOnly, 1, 1),
      {.name = "RenameSeparator",
       .type = OptionType::kNumber,
       .number = &FO::renameSeparator,
       .defaultValue = '_',
       .resetValue = '_',
       .range = SanitizeSeparator},
      NumberOption("SaveClipFormatID", &FO::saveClipFormatID, 1, kKeep),
      NumberOption("SASEmbedColorProfile", &FO::embedColorProfile, 1, kKeep),
      TextOption("OpenFolder", &FO::openFolder),
  };
  return kValues;
}

std::span<const OptionValue<CMoveCopyOptions>> CMoveCopyOptions::Values() {
  using MC = CMoveCopyOptions;
  // The collision action and the tab start at 0, both display switches at 1. No entry names a
  // reset value.
  static constexpr OptionValue<MC> kValues[] = {
      NumberOption("MoveCopyCollideAction", &MC::collideAction, 0),
      NumberOption("MoveCopyTab", &MC::tab, 0),
      NumberOption("MoveCopyShowImages", &MC::showImages, 1),
      NumberOption("MoveCopyScrollUnison", &MC::scrollUnison, 1),
  };
  return kValues;
}

std::span<const OptionValue<CAcquireOptions>> CAcquireOptions::Values() {
  using A = CAcquireOptions;
  // Thumbnail width 80 and height 60 are separate entries, so a store that holds only one of them
  // combines a stored size with a default one. The device and template texts name no default.
  static constexpr OptionValue<A> kValues[] = {
      NumberOption("AcquireShowWelcome", &A::showWelcome, 1),
      NumberOption("AcquireDeviceType", &A::deviceType, 0),
      TextOption("AcquireMSDDrive", &A::msdDrive),
      TextOption("AcquireWIADeviceID", &A::wiaDeviceID),
      TextOption("AcquireTWAINSource", &A::twainSource),
      TextOption("AcquireDCName", &A::dcName),
      NumberOption("AcquireThumbSizeWidth", &A::thumbSizeWidth, 80),
      NumberOption("AcquireThumbSizeHeight", &A::thumbSizeHeight, 60),
      NumberOption("AcquireRenameFiles", &A::renameFiles, 0),
      TextOption("AcquireNameTemplate", &A::nameTemplate),
      NumberOption("AcquireAutoRotate", &A::autoRotate, 1),
      NumberOption("AcquireDeleteFiles", &A::deleteFiles, 0),
      NumberOption("AcquireImageEncodeFormatID", &A::imageEncodeFormatID, 0),
      NumberOption("AcquireBrowseImages", &A::browseImages, 1),
  };
  return kValues;
}

std::span<const OptionValue<CScannerOptions>> CScannerOptions::Values() {
  using SC = CScannerOptions;
  // The first name is a pattern, not a value name: LoadFolders and SaveFolders put numbers into
  // it, giving "scanner-pidl-0", "scanner-pidl-1" and so on. It must keep its %d, or the folders
  // would all share one name. The names of the flags of each folder are fixed inside those
  // methods. Both methods are private, and Values can name them because it is a member of the
  // class.
  static constexpr OptionValue<SC> kValues[] = {
      CustomOption("scanner-pidl-%d", &SC::LoadFolders, &SC::SaveFolders),
      NumberOption("scanner-scanmypics", &SC::scanMyPictures, 1),
      NumberOption("scanner-buildthumb", &SC::buildThumbnails, 1),
      NumberOption("scanner-includearchives", &SC::includeArchives, 0),
      NumberOption("scanner-imagesonly", &SC::imagesOnly, 1),
  };
  return kValues;
}

std::span<const OptionValue<CColorMgtOptions>> CColorMgtOptions::Values() {
  using CM = CColorMgtOptions;
  // The viewer and editor switches are 1 where nothing is stored but 0 after a reset, while
  // ColorMgt-Enabled is 0 in both cases. SetDefaults of this group saves at once, so a change to a
  // reset value here reaches the store with the next reset, without a separate call to Save.
  static constexpr OptionValue<CM> kValues[] = {
      NumberOption("ColorMgt-Enabled", &CM::enabled, 0, 0),
      NumberOption("ColorMgt-EnabledViewer", &CM::enabledViewer, 1, 0),
      NumberOption("ColorMgt-EnabledPreview", &CM::enabledPreview, 0, 0),
      NumberOption("ColorMgt-EnabledEditor", &CM::enabledEditor, 1, 0),
      NumberOption("ColorMgt-Proof", &CM::proof, 0, 0),
      NumberOption("ColorMgt-UseEmbedded", &CM::useEmbedded, 0, 0),
      TextOption("ColorMgt-InputProfile", &CM::inputProfile, nullptr, true),
      TextOption("ColorMgt-MonitorProfile", &CM::monitorProfile, nullptr, true),
      TextOption("ColorMgt-PrinterProfile", &CM::printerProfile, nullptr, true),
      TextOption("ColorMgt-ProofProfile", &CM::proofProfile, nullptr, true),
      NumberOption("ColorMgt-BasicIntent", &CM::basicIntent, 0, 0),
      NumberOption("ColorMgt-ProofIntent", &CM::proofIntent, 1, 1),
  };
  return kValues;
}

std::span<const OptionValue<CThumbnailOptions>> CThumbnailOptions::Values() {
  using T = CThumbnailOptions;
  // The eight overlay entries differ in the index given to OverlayShown; the metadata overlay
  // starts off, the others on. ThumbAspect has its own methods for load, save and reset.
  // MaxDisplayThumbSize is kReadOnly: it is taken from the store, or is 240 when missing, and is
  // not written back.
  static constexpr OptionValue<T> kValues[] = {
      NumberOption("ThumbSpacingX", &T::spacingX, 10, 10),
      NumberOption("ThumbSpacingY", &T::spacingY, 10, 10),
      NumberOption("ThumbBorderSize", &T::borderSize, 3, 3),
      NumberOption("ShowLabels", &T::showLabels, 1, 1),
      NumberOption("ShowThumbOnFolder", &T::showThumbOnFolder, 1, 1),
      NumberOption("ThumbColorScheme", &T::colorScheme, 0, 0),
      NumberOption("ShowThumbBorder", &T::showThumbBorder, 1, 1),
      NumberOption("ShowDropShadow", &T::showDropShadow, 1, 1),
      NumberOption("ShowOuterBorder", &T::showOuterBorder, 1, 1),
      NumberOption("ThumbWidth", &T::thumbWidth, 100, 100),
      CustomOption("ThumbAspect", &T::LoadAspect, &T::SaveAspect, &T::ResetAspect),
      NumberOption("ThumbHighQualityScaling", &T::highQualityScaling, 0, 0),
      NumberOption("ShowMetadataOverlay", OverlayShown<kMetadata>, 0, 0),
      NumberOption("ShowCategoryOverlay", OverlayShown<kCategory>, 1, 1),
      NumberOption("ShowAudioOverlay", OverlayShown<kAudio>, 1, 1),
      NumberOption("ShowRatingsOverlay", OverlayShown<kRatings>, 1, 1),
      NumberOption("ShowIconOverlay", OverlayShown<kIcon>, 1, 1),
      NumberOption("ShowShortcutOverlay", OverlayShown<kShortcut>, 1, 1),
      NumberOption("ShowOfflineOverlay", OverlayShown<kOffline>, 1, 1),
      NumberOption("ShowExcludedOverlay", OverlayShown<kExcluded>, 1, 1),
      {.name = "MaxDisplayThumbSize",
       .type = OptionType::kReadOnly,
       .number = &T::maxDisplayThumbSize,
       .defaultValue = 240},
  };
  return kValues;
}

// The names "Columns", "Tiles" and "Thumbs" reach the Load and Save methods: the first is a
// sub-key, the other two are prefixes, as in "Tiles00Tag", so renaming an entry cuts it off from
// everything stored under the old name. AutoRefresh is 1 where none is stored but 0 after a reset,
// which keeps the sort direction, list style, film strip and preview choices. LocalNow runs when a
// date is filled, so no date is fixed in the table. customSortActive has no entry and so is not
// saved.
std::span<const OptionValue<CFileListOptions>> CFileListOptions::Values() {
  using F = CFileListOptions;
  // The dates are now where none is stored and after a reset.
  static constexpr OptionValue<F> kValues[] = {
      NumberOption("SortReverse", &F::sortReverse, 0, kKeep),
      NumberOption("ShowInfoTips", &F::showInfoTips, 1, 1),
      NumberOption("ShowGrid", &F::showGrid, 0, 0),
      NumberOption("FullRowSelect", &F::fullRowSelect, 1, 1),
      NumberOption("ClickToRename", &F::clickToRename, 1, 1),
      NumberOption("HighlightStyle", &F::highlightStyle, 2, 2),
      NumberOption("FLStyle", &F::listStyle, 0, kKeep),
      NumberOption("GroupArchives", &F::groupArchives, 0, 0),
      NumberOption("AutoSelectNewFiles", &F::autoSelectNewFiles, 1, 1),
      NumberOption("AutoRefresh", &F::autoRefresh, 1, 0),
      NumberOption("ColumnAutoWidth", &F::columnAutoWidth, 0, 0),
      NumberOption("HighlightSortColumn", &F::highlightSortColumn, 1, 1),
      NumberOption("FilmStripMode", &F::filmstripMode, 0, kKeep),
      NumberOption("PreviewVisible", &F::previewVisible, 1, kKeep),
      NumberOption("UseEmbeddedThumbnails", &F::useEmbeddedThumbnails, 1, 1),
      NumberOption("ShowAllFiles", &F::showAllFiles, 1, 1),
      NumberOption("ShowImageFiles", &F::showImageFiles, 1, 1),
      NumberOption("ShowMediaFiles", &F::showMediaFiles, 1, 1),
      NumberOption("ShowArchiveFiles", &F::showArchiveFiles, 1, 1),
      NumberOption("ShowFolders", &F::showFolders, 1, 1),
      NumberOption("ShowHiddenFiles", &F::showHiddenFiles, 1, 1),
      NumberOption("ImportExifMetadata", &F::importExifMetadata, 1, 1),
      NumberOption("DateMode", &F::dateMode, 0, 0),
      {.name = "SpecificDateTime",
       .type = OptionType::kBytes,
       .bytes = [](F& f) -> void* { return &f.specificDate; },
       .size = sizeof(FILETIME),
       .fill = [](F& f) { f.specificDate = LocalNow(); }},
      NumberOption("DateCatMode", &F::dateCatMode, 0, 0),
      {.name = "CatSpecificDateTime",
       .type = OptionType::kBytes,
       .bytes = [](F& f) -> void* { return &f.catSpecificDate; },
       .size = sizeof(FILETIME),
       .fill = [](F& f) { f.catSpecificDate = LocalNow(); }},
      CustomOption("Columns", &F::LoadColumns, &F::SaveColumns),
      CustomOption("Tiles", &F::LoadTiles, &F::SaveTiles),
      CustomOption("Thumbs", &F::LoadThumbs, &F::SaveThumbs),
  };
  return kValues;
}

// AutoDetectInserts and RunOnStartup are custom because saving them can also change autostart
// files. Both save methods still write the switch to the store under the name given here, but for
// RunOnStartup that number is not read back, as the load asks the autostart entry.
// DefaultCatalogPath is called when the text is needed, so the path follows the user's data
// folder. No number names a reset value.
std::span<const OptionValue<CGlobalOptions>> CGlobalOptions::Values() {
  using G = CGlobalOptions;
  static constexpr OptionValue<G> kValues[] = {
      NumberOption("RunInTray", &G::runInTray, 0),
      NumberOption("ShowTrayIcon", &G::showTrayIcon, 0),
      NumberOption("ShowNewDeviceDlg", &G::showNewDeviceDlg, 1),
      CustomOption("AutoDetectInserts", &G::LoadAutoDetect, &G::SaveAutoDetect),
      NumberOption("ShowScreenCapTips", &G::showScreenCapTips, 1),
      NumberOption("VerifyFileAssocs", &G::verifyFileAssocs, 1),
      CustomOption("RunOnStartup", &G::LoadRunAtLogon, &G::SaveRunAtLogon),
      // An empty "DBPath" counts as a missing one.
      TextOption("DBPath", &G::dbPath_, &G::DefaultCatalogPath, false, OptionType::kTextOrDefault),
  };
  return kValues;
}

}  // namespace app
