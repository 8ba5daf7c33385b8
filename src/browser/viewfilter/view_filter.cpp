/*
 * Holds what a browser window is showing, as folders, categories, ratings, date ranges and mode
 * bits, and turns changes of it into browse requests. SetFolders, SetCategories and
 * SetCalendarRanges save the old scope in the history, store the new one, call Browse and then
 * tell the browser's observers; they do nothing until BrowsePath has set ready_. Browse picks a
 * catalog query, a folder browse or, when neither applies, a bare completion message. The mode,
 * the current items and the date range count live in items_, a shared object that requests hold
 * too, so it can outlive the filter.
 */
#include "browser/viewfilter/view_filter.h"

#include <algorithm>
#include <cstdio>

#include "app/settings/options.h"
#include "browse/browse_and_scan_manager.h"
#include "browse/metadata_manager.h"
#include "browser/viewfilter/view_filter_ctrl.h"
#include "browser/viewfilter/view_filter_items.h"
#include "foundation/controls/tip_dialog.h"
#include "foundation/registry/reg_key.h"
#include "foundation/util/item_id_list.h"
#include "frames/browser.h"
#include "frames/search_record.h"
#include "model/browse_messages.h"
#include "model/data_manager.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/mounts.h"
#include "resources/strings.h"
#include "ui/frame/frame_wnd.h"
#include "ui/message_box.h"

namespace {

// The calendar's rating field and the catalog's asset-type field.
constexpr int kRatingGroup = 2;
constexpr int kRatingTag = 21;
constexpr const char* kAssetTypeField = "AssetTypeID";
constexpr std::int32_t kOperatorEquals = 1;
constexpr std::int32_t kOperatorOneOf = 8;
// The panes whose visibility picks the mode that selective browsing leaves to.
constexpr int kFoldersPane = 2000;
constexpr int kCategoriesPane = 2001;
constexpr int kCalendarPane = 2004;
constexpr UINT kWarningIcon = 32515;

// The first "%s" of a string-table text replaced by `value`.
std::string WithText(std::string pattern, const std::string& value) {
  // The value is put in as it stands and is not used as a format, so a path with a '%' in it does
  // no harm. A text without "%s" comes back unchanged.
  const std::size_t at = pattern.find("%s");
  if (at != std::string::npos) pattern.replace(at, 2, value);
  return pattern;
}

std::string Decimal(std::uint32_t value) {
  // The largest 32-bit value, 4294967295, takes 10 digits and the closing zero, so 16 bytes are
  // enough.
  char text[16];
  std::snprintf(text, sizeof text, "%u", value);
  return text;
}

// The same folder: one item, or two items of one path (each GetItem may make its own).
bool SameItem(const DirEntryRefCountPtr& a, const DirEntryRefCountPtr& b) {
  // A null item matches nothing, not even another null; Contains therefore never finds one.
  if (!a || !b) return false;
  return a == b || a->GetPath() == b->GetPath();
}

bool Contains(const CDirRefTable& table, const DirEntryRefCountPtr& item) {
  return std::any_of(table.begin(), table.end(),
                     [&](const DirEntryRefCountPtr& entry) { return SameItem(entry, item); });
}

// Paths compare with case, as file names do here.
bool RemovePaths(CDirRefTable& folders, const std::vector<std::string>& paths) {
  const std::size_t before = folders.size();
  // Null entries stay in the table. The answer tells whether anything went, which RemoveFolders
  // uses to decide whether a new browse is needed.
  std::erase_if(folders, [&](const DirEntryRefCountPtr& folder) {
    if (!folder) return false;
    const std::string path = folder->GetPath();
    return std::find(paths.begin(), paths.end(), path) != paths.end();
  });
  return folders.size() != before;
}

}  // namespace

CHistoryItem::CHistoryItem(const CDirRefTable& folders_, unsigned categoryFlags_,
                           const std::vector<CCategory>& categories,
                           const std::vector<int>& ratings_,
                           const std::vector<catalog::CCalendarDateRange>& dateRanges_,
                           unsigned mode_)
    : folders(folders_),
      categoryFlags(categoryFlags_),
      ratings(ratings_),
      dateRanges(dateRanges_),
      mode(mode_) {
  // The ids are turned back into categories by SetSelectiveScope, with the help of the full
  // records that Snapshot collects in historyCategories_.
  for (const CCategory& category : categories) categoryIds.push_back(category.GetCategoryID());
}

// ---------------------------------------------------------------- life

CViewFilter::CViewFilter() : items_(std::make_shared<CViewFilterItems>()) {}

CViewFilter::~CViewFilter() {
  // The jobs are told to stop; one still running keeps the item state alive and finds it
  // closed, so nothing of the window is touched after this.
  if (CBrowseAndScanManager* manager =
          dataManager_ ? dataManager_->GetBrowseAndScanManager() : nullptr)
    manager->CancelAllJobsAndWait();
  quitTokens_.QuitAll(false);
  items_->Close();
  // The strip was given a pointer to this filter, so it goes while the members are still alive.
  // The scope members are not changed by the steps above, and StoreScope can still write them.
  strip_.reset();
  StoreScope();
}

void CViewFilter::Create(IBrowser* browser, ui::FrameWnd* frame, bool createStrip,
                         IViewFilterWindow* window) {
  browser_ = browser;
  frameWnd_ = frame;
  window_ = window;
  dataManager_ = browser ? browser->GetDataManager() : nullptr;
  // Loaded before the strip is made, so that the strip's first Refresh finds the stored scope. No
  // browse starts here; BrowsePath does that.
  LoadScope();
  app::COptions* options = browser ? browser->GetOptions() : nullptr;
  items_->SetContext(options, dataManager_, frame ? frame->GetSafeHwnd() : nullptr, window);
  if (createStrip && frame) {
    strip_ = std::make_unique<CViewFilterCtrl>(this, frame, frame, kStripId);
    strip_->Refresh();
  }
}

// ---------------------------------------------------------------- the first browse

int CViewFilter::BrowsePath(const std::string& path) {
  // Set before anything else, because SetFolders below returns at once while ready_ is 0. Three
  // starts follow in order of preference: the given path, the scope of the last window when
  // startInLastDir is set, and the default folder.
  ready_ = 1;
  app::COptions* options = browser_ ? browser_->GetOptions() : nullptr;
  if (!path.empty()) {
    if (GetMode() != kModeFolders) {
      SetMode(kModeFolders);
      RelayoutFileList();
    }
    CDirRefTable folders;
    // A path without an item leaves the table empty, and SetFolders then browses an empty scope;
    // the default folder is not tried in its place.
    if (DirEntryRefCountPtr item = dataManager_ ? dataManager_->GetItem(path) : nullptr)
      folders.push_back(item);
    SetFolders(folders, 0);
    return 1;
  }

  int startInLastDir = 0;
  if (options) startInLastDir = options->GetBrowserOptions().Access()->startInLastDir;
  if (startInLastDir) {
    // The scope members already hold what LoadScope read, so they are browsed as they are, without
    // a history entry. The copy serves the event, which carries a pointer to it and is posted
    // while the copy still exists.
    const CHistoryItem restored(scopeFolders_, categoryFlags_, scopeCategories_, scopeRatings_,
                                scopeDateRanges_, GetMode());
    if (!frameWnd_) return 0;
    RelayoutFileList();
    Browse(false, false);
    PostSelectiveScope(restored, 1);
    return 1;
  }

  if (GetMode() != kModeFolders) {
    SetMode(kModeFolders);
    RelayoutFileList();
  }
  // The stored default folder, when it is an existing folder on a disk, a removable or
  // network volume or a disc; otherwise the pictures folder, which becomes the default.
  std::string folderPath;
  if (options) {
    auto browser = options->GetBrowserOptions().Access();
    std::unique_ptr<foundation::ITEMIDLIST, foundation::PidlDeleter> stored(
        browser->GetDefaultFolder(nullptr));
    folderPath = foundation::PidlToPath(stored.get()).value_or("");
  }
  DirEntryRefCountPtr item;
  if (!folderPath.empty()) {
    const DWORD attributes = platform::GetFileAttributes(folderPath);
    // After this message the code goes on with no item, so the pictures folder is used below. A
    // path that exists but is no directory, or lies on another kind of drive, takes the same way
    // without a message.
    if (attributes == platform::INVALID_FILE_ATTRIBUTES) {
      ui::MessageBox(frameWnd_, WithText(resources::LoadString(1252), folderPath), {},
                     ui::MB_OK | ui::MB_ICONWARNING);
    } else if (dataManager_ && (attributes & platform::FILE_ATTRIBUTE_DIRECTORY)) {
      // The range test relies on the order of the drive constants. In the Win32 numbering
      // removable is 2, fixed 3, remote 4 and CD-ROM 5, so unknown (0), no root (1) and RAM disk
      // (6) fall outside.
      const UINT drive = platform::GetDriveType(folderPath);
      if (drive >= platform::DRIVE_REMOVABLE && drive <= platform::DRIVE_CDROM)
        item = dataManager_->GetItem(folderPath);
      if (item && !item->IsFolder()) item = nullptr;
    }
  }
  if (!item) {
    const std::string pictures = platform::GetUserFolder(platform::UserFolder::kPictures);
    if (options) {
      std::unique_ptr<foundation::ITEMIDLIST, foundation::PidlDeleter> list(
          foundation::PathToPidl(pictures));
      // The stored default changes only if the path could be turned into an item list; the
      // pictures folder is browsed either way.
      if (list) options->GetBrowserOptions().Access()->SetDefaultFolder(list.get());
    }
    if (dataManager_) item = dataManager_->GetItem(pictures);
  }
  CDirRefTable folders;
  if (item) folders.push_back(item);
  SetFolders(folders, 0);
  return 1;
}

// ---------------------------------------------------------------- scope setters

void CViewFilter::SetFolders(const CDirRefTable& folders, int value) {
  if (!ready_) return;
  // The order matters: PushHistory saves no snapshot while searchSuppress_ is set, so the
  // suppression is ended first, and the snapshot must be taken before SetFoldersNoHistory replaces
  // the scope. While initial_ is set there is no earlier scope worth an entry, and the push is
  // left out. SetCategories and SetCalendarRanges follow the same order.
  EndSearchSuppression();
  if (!initial_) PushHistory();
  SetFoldersNoHistory(folders);
  BrowserFolderScopeEvent event;
  event.code = kBrowserEventFolderScope;
  event.value = value;
  event.folders = folders;
  Post(event);
}

void CViewFilter::SetCategories(const std::vector<CCategory>* categories, unsigned categoryFlags,
                                const std::vector<int>* ratings, int value) {
  if (!ready_) return;
  EndSearchSuppression();
  if (!initial_) PushHistory();
  // A null `categories` or `ratings` keeps the current list, while the flags are replaced in any
  // case.
  SetCategoriesNoHistory(categories, categoryFlags, ratings);
  BrowserCategoryScopeEvent event;
  event.code = kBrowserEventCategoryScope;
  event.value = value;
  event.categoryFlags = categoryFlags;
  // The event points at the members, not at the caller's lists, so it carries the scope in force
  // even when a list was passed as null.
  event.categories = &scopeCategories_;
  event.ratings = &scopeRatings_;
  Post(event);
}

void CViewFilter::SetCalendarRanges(const std::vector<catalog::CCalendarDateRange>& ranges) {
  if (!ready_) return;
  EndSearchSuppression();
  if (!initial_) PushHistory();
  SetCalendarRangesNoHistory(&ranges);
  BrowserDateRangesEvent event;
  event.code = kBrowserEventDateRanges;
  event.ranges = &scopeDateRanges_;
  Post(event);
}

void CViewFilter::SetFoldersNoHistory(const CDirRefTable& folders) {
  // Called before the assignment, since the notice is about folders that the old scope did not
  // have.
  NotifyPhotoDiscDrives(folders, scopeFolders_);
  scopeFolders_ = folders;
  // In selective browsing the mode bits stay, and the folders become one part of a combined scope.
  // Otherwise folders replace categories or calendar as the sole mode, though the lists of those
  // are kept.
  if (!IsMode(kModeSelective)) SetMode(kModeFolders);
  Browse(false, false);
}

void CViewFilter::SetCategoriesNoHistory(const std::vector<CCategory>* categories, unsigned flags,
                                         const std::vector<int>* ratings) {
  categoryFlags_ = flags;
  if (!IsMode(kModeSelective)) SetMode(kModeCategories);
  // The caller may pass the member itself, which then needs no copying.
  if (categories && categories != &scopeCategories_) scopeCategories_ = *categories;
  if (ratings && ratings != &scopeRatings_) scopeRatings_ = *ratings;
  Browse(false, false);
}

void CViewFilter::SetCalendarRangesNoHistory(
    const std::vector<catalog::CCalendarDateRange>* ranges) {
  if (ranges && ranges != &scopeDateRanges_) scopeDateRanges_ = *ranges;
  // dateRangeCount mirrors the size of scopeDateRanges_, and GetDateRangeCount answers from it. A
  // change to the ranges must store the count as well.
  items_->dateRangeCount.store(int(scopeDateRanges_.size()));
  if (!IsMode(kModeSelective)) SetMode(kModeCalendar);
  Browse(false, false);
}

void CViewFilter::SetSelectiveScope(const CHistoryItem& scope,
                                    const std::vector<CCategory>& categories) {
  if (scope.mode != kModeSearch) EndSearchSuppression();
  scopeFolders_ = scope.folders;
  categoryFlags_ = scope.categoryFlags;
  scopeCategories_.clear();
  // Without the window's categories the history's own record of them answers.
  const std::vector<CCategory>& known = categories.empty() ? historyCategories_ : categories;
  // Each id is looked up in the known categories first and through FindCategoryById second; an id
  // that neither answers is dropped. Ids 4, 9, 7 with 9 found nowhere give the categories 4 and 7,
  // in that order.
  for (std::int64_t id : scope.categoryIds) {
    auto found = std::find_if(known.begin(), known.end(), [id](const CCategory& category) {
      return category.GetCategoryID() == id;
    });
    if (found != known.end())
      scopeCategories_.push_back(*found);
    else if (const CCategory* category = FindCategoryById(id))
      scopeCategories_.push_back(*category);
  }
  scopeRatings_ = scope.ratings;
  scopeDateRanges_ = scope.dateRanges;
  items_->dateRangeCount.store(int(scopeDateRanges_.size()));
  // The exclusive or leaves the selective bit set only when the old and the new mode differ in it.
  // Only then does previousMode_ take the old mode, which ToggleSelectiveBrowsing later builds on,
  // so it must be read before SetMode.
  const bool selectiveChanges = ((GetMode() ^ scope.mode) & kModeSelective) != 0;
  if (selectiveChanges) previousMode_ = GetMode();
  SetMode(scope.mode);
  if (selectiveChanges) RelayoutFileList();
  Browse(false, false);
  PostSelectiveScope(scope, 0);
}

void CViewFilter::PostSelectiveScope(const CHistoryItem& scope, int value) {
  BrowserSelectiveScopeEvent event;
  event.code = kBrowserEventSelectiveScope;
  event.scope = &scope;
  event.value = value;
  Post(event);
}

void CViewFilter::ToggleModeBit(unsigned bit, bool on) {
  const unsigned mode = GetMode();
  // A history entry is made only when the bit really changes, and before the mode does, as the
  // snapshot includes the mode. The browse and the redraw run in either case.
  if (on && !(mode & bit)) {
    PushHistory();
    SetMode(mode | bit);
  } else if (!on && (mode & bit)) {
    PushHistory();
    SetMode(mode & ~bit);
  }
  Browse(false, false);
  if (browser_) browser_->RedrawPanes();
}

void CViewFilter::ToggleSelectiveBrowsing(bool apply) {
  const unsigned oldMode = GetMode();
  // The one history entry of the whole switch, taken before the mode and the scope change.
  PushHistory();
  unsigned newMode;
  if (!(oldMode & kModeSelective)) {
    // Entering adds the selective bit to the mode remembered from before, so its folder, category
    // and calendar bits come back. Leaving ends in exactly one plain mode, picked by the visible
    // pane; without a window or a known pane that is the folder mode.
    newMode = previousMode_ | kModeSelective;
  } else {
    const int pane = window_ ? window_->GetVisibleScopePane() : 0;
    newMode = pane == kCategoriesPane ? kModeCategories
              : pane == kCalendarPane ? kModeCalendar
                                      : kModeFolders;
    if (pane == kFoldersPane) newMode = kModeFolders;
  }
  SetMode(newMode);
  previousMode_ = oldMode;

  // The old scope is not carried over: the lists are emptied and filled again from what is
  // selected in the panes. Without a window they stay empty.
  scopeFolders_.clear();
  scopeCategories_.clear();
  scopeRatings_.clear();
  scopeDateRanges_.clear();
  CHistoryItem selection;
  std::vector<CCategory> categories;
  if (window_) window_->CollectPaneSelections(selection, categories);
  scopeFolders_ = selection.folders;
  scopeCategories_ = categories;
  scopeRatings_ = selection.ratings;
  categoryFlags_ = selection.categoryFlags;

  if (newMode & kModeSelective) {
    scopeDateRanges_ = selection.dateRanges;
    items_->dateRangeCount.store(int(scopeDateRanges_.size()));
    Browse(false, false);
  } else {
    // Keeps the setters below from pushing a second history entry for the same switch. The mark
    // lasts until a folder or query browse clears it, so with `apply` false it also covers the
    // setter called next.
    initial_ = 1;
    switch (newMode) {
      case kModeFolders:
        scopeCategories_.clear();
        scopeRatings_.clear();
        scopeDateRanges_.clear();
        items_->dateRangeCount.store(0);
        // With `apply` false the scope and the mode are in place, but nothing is browsed and no
        // event goes out.
        if (apply) SetFolders(selection.folders, 1);
        break;
      case kModeCategories:
        scopeFolders_.clear();
        scopeDateRanges_.clear();
        items_->dateRangeCount.store(0);
        if (apply) SetCategories(&categories, categoryFlags_, &selection.ratings, 1);
        break;
      case kModeCalendar:
        // The two ways differ in who stores the ranges: SetCalendarRanges does it along with the
        // count and the browse, and without `apply` both are stored here by hand.
        if (apply) {
          scopeFolders_.clear();
          scopeCategories_.clear();
          scopeRatings_.clear();
          SetCalendarRanges(selection.dateRanges);
        } else {
          scopeDateRanges_ = selection.dateRanges;
          items_->dateRangeCount.store(int(scopeDateRanges_.size()));
        }
        break;
      default:
        scopeFolders_.clear();
        scopeCategories_.clear();
        scopeRatings_.clear();
        scopeDateRanges_.clear();
        items_->dateRangeCount.store(0);
        break;
    }
  }
  RefreshStrip();
}

void CViewFilter::AddItemsToScope(const DirEntryRefCountPtr& folder, const CDirRefTable& items,
                                  int value) {
  // The event below goes out with all the items whether or not the folder is in the scope; this
  // block only decides what joins the current list.
  if (IsFolderInScope(folder)) {
    CDirRefTable added;
    for (const DirEntryRefCountPtr& item : items) {
      DirEntryRefCountPtr parent;
      // Each item is checked by its own parent, since `items` may hold some from elsewhere. With
      // only /a in the scope, /a/x.jpg is added and /b/y.jpg is not.
      if (item && item->GetParentItem(parent) && Contains(scopeFolders_, parent))
        added.push_back(item);
    }
    AddToCurrentItems(folder, added);
  }
  BrowserItemsAddedEvent event;
  event.code = kBrowserEventItemsAdded;
  event.folder = folder;
  event.items = items;
  event.select = value;
  Post(event);
}

void CViewFilter::AddToCurrentItems(const DirEntryRefCountPtr& /*folder*/,
                                    const CDirRefTable& items) {
  if (items.empty()) return;
  items_->Append(items);
  // The manager's master list is kept in step, because RefilterForHidden later applies that list
  // to items_; an item missing there could not come from it.
  if (CBrowseAndScanManager* manager =
          dataManager_ ? dataManager_->GetBrowseAndScanManager() : nullptr)
    for (const DirEntryRefCountPtr& item : items) manager->AddItemToMasterList(item);
}

void CViewFilter::RemoveFolders(const std::vector<std::string>& paths) {
  const bool inScope = RemovePaths(scopeFolders_, paths);
  // The history is pruned as well, so that going back or forward does not return to a removed
  // folder. An entry stays on its stack even when its last folder goes.
  for (CHistoryItem& entry : backStack_) RemovePaths(entry.folders, paths);
  for (CHistoryItem& entry : forwardStack_) RemovePaths(entry.folders, paths);
  if (inScope) Browse(false, false);
  // Needed apart from the browse above, as a removed folder can also be an item in the list of a
  // parent folder that stays in the scope.
  RemoveItemsByPath(paths);
  BrowserPathsEvent event;
  event.code = kBrowserEventFoldersRemoved;
  event.paths = paths;
  Post(event);
}

void CViewFilter::RemoveItemsByPath(const std::vector<std::string>& paths) {
  // Only the paths that items_ reports as removed are taken out of the master list.
  const std::vector<std::string> removed = items_->RemoveByPath(paths);
  if (CBrowseAndScanManager* manager =
          dataManager_ ? dataManager_->GetBrowseAndScanManager() : nullptr)
    for (const std::string& path : removed) manager->RemoveItemFromMasterList(path);
}

void CViewFilter::RemoveCategories(const std::vector<CCategory>& categories) {
  const auto removed = [&](const CCategory& category) {
    return std::any_of(categories.begin(), categories.end(), [&](const CCategory& gone) {
      return gone.GetCategoryID() == category.GetCategoryID();
    });
  };
  // Categories are matched by id. The history entries keep their ids, but with the record gone
  // from historyCategories_ they depend on the other lookups in SetSelectiveScope.
  std::erase_if(scopeCategories_, removed);
  std::erase_if(historyCategories_, removed);
  Browse(false, false);
  BrowserCategoriesEvent event;
  event.code = kBrowserEventCategoriesRemoved;
  event.value = 1;
  event.categories = &categories;
  Post(event);
}

// ---------------------------------------------------------------- browsing

bool CViewFilter::CatalogPartInForce() const {
  const unsigned mode = GetMode();
  // Ratings count only under their flag: two ratings and no category give 2 with kCategoryRatings
  // set and 0 without it. The image well and uncategorized flags are enough by themselves, and
  // date ranges need the calendar bit.
  std::size_t count = scopeCategories_.size();
  if (categoryFlags_ & kCategoryRatings) count += scopeRatings_.size();
  const bool categories =
      (mode & kModeCategories) &&
      ((categoryFlags_ & (kCategoryImageWell | kCategoryUncategorized)) || count != 0);
  const bool calendar = (mode & kModeCalendar) && !scopeDateRanges_.empty();
  return categories || calendar;
}

// The central switch that scope changes end in. The old items are cleared before a request goes
// out, so results of the new scope do not join them. A catalog part in force leads to a query,
// even when folders are in the scope too; they then narrow the query.
void CViewFilter::Browse(bool dropCustomOrder, bool forceRefresh) {
  RefreshStrip();
  items_->Clear();
  if (CatalogPartInForce()) {
    singlePlainFolder_ = 0;
    items_->SetCustomSortSwitch(false);
    RequestQueryBrowse();
    return;
  }
  // Exactly one folder counts as plain, unless it is offline media, a photo disc, an archive or
  // excluded. Two folders give 0, and so does a single archive.
  singlePlainFolder_ = scopeFolders_.size() == 1 ? 1 : 0;
  if (singlePlainFolder_ && scopeFolders_.front()) {
    const DirEntryRefCountPtr& folder = scopeFolders_.front();
    if (FolderPtr opened = folder->GetFolder(false, true)) {
      if (opened->IsOfflineMedia() || opened->IsPhotoDisc() || opened->IsArchiveFolder() ||
          folder->IsExcluded())
        singlePlainFolder_ = 0;
    }
  }
  if (IsMode(kModeFolders))
    RequestFolderBrowse(dropCustomOrder, forceRefresh);
  else
    PostCompleted(0);
}

void CViewFilter::Rebrowse(bool dropCustomOrder) {
  // A search is not run again, because the search record is not kept here; the current items stay
  // and only the completion message is posted.
  if (GetMode() == kModeSearch)
    PostCompleted(0);
  else
    Browse(dropCustomOrder, true);
}

CBrowseParam CViewFilter::NewRequest(int kind) {
  CBrowseParam request;
  request.kind = kind;
  request.viewFilter = items_.get();
  // The raw pointer is what the job works on, and this shared one keeps it valid when the filter
  // is destroyed before the job has ended.
  request.viewFilterHold = items_;
  return request;
}

bool CViewFilter::IssueRequest(const CBrowseParam& request) {
  CBrowseAndScanManager* manager = dataManager_ ? dataManager_->GetBrowseAndScanManager() : nullptr;
  // False means that nothing was started, either here for want of a manager or by the manager
  // itself.
  if (!manager) return false;
  return manager->Browse(request, frameWnd_ ? frameWnd_->GetSafeHwnd() : nullptr);
}

void CViewFilter::RequestFolderBrowse(bool dropCustomOrder, bool forceRefresh) {
  // Earlier work is told to quit before the new request goes out. With the request issued,
  // initial_ is cleared, and from then on the setters record history.
  quitTokens_.QuitAll(false);
  CBrowseParam request = NewRequest(CBrowseParam::kFolders);
  request.items = scopeFolders_;
  request.ignoreFolderTypeFlag = dropCustomOrder;
  request.resetMasterList = forceRefresh;
  IssueRequest(request);
  initial_ = 0;
}

std::int64_t CViewFilter::ResolveDateField() const {
  // These values hold when there are no options to read the calendar's group and tag from. An
  // answer of 0 means no field was found, and both callers then issue no request.
  int group = 1, tag = 11;
  if (browser_ && browser_->GetOptions()) {
    auto calendar = browser_->GetOptions()->GetCalendarViewOptions().Access();
    group = calendar->groupName;
    tag = calendar->tagName;
  }
  CMetadataManager* metadata = MetadataManagerOf(dataManager_);
  std::int64_t field = 0;
  if (!metadata || !metadata->GetFieldSetFieldId(group, tag, field)) return 0;
  return field;
}

void CViewFilter::RequestQueryBrowse() {
  quitTokens_.QuitAll(false);
  CBrowseParam request = NewRequest(CBrowseParam::kQuery);
  request.dateFieldId = ResolveDateField();
  if (!request.dateFieldId) return;

  const unsigned mode = GetMode();
  std::uint16_t flags = 0;
  if (mode & kModeCategories) {
    // The cases exclude each other in this order: uncategorized wins over the image well, and the
    // tree's match options are read only when neither is set.
    if (categoryFlags_ & kCategoryUncategorized) {
      flags |= kQueryUncategorized;
    } else if (categoryFlags_ & kCategoryImageWell) {
      flags |= kQueryImageWell;
      CDatabaseSession* session = dataManager_ ? dataManager_->GetDatabase() : nullptr;
      // The id is cut to its low 32 bits because Decimal takes that width; without a database
      // session the phrase compares with 0.
      const std::uint32_t imageType =
          session ? std::uint32_t(session->GetImageAssetTypeId() & 0xFFFFFFFFu) : 0;
      request.phrases.emplace_back(kAssetTypeField, kOperatorEquals, Decimal(imageType));
    } else if (browser_ && browser_->GetOptions()) {
      auto tree = browser_->GetOptions()->GetCategoryTreeOptions().Access();
      if (tree->matchAll) flags |= kQueryMatchAll;
      if (tree->includeSubCategories) flags |= kQueryIncludeSubCategories;
    }
  }
  if (mode & kModeFolders) request.scopeFolders = scopeFolders_;
  if (!(categoryFlags_ & kCategoryUncategorized)) {
    std::size_t count = scopeCategories_.size();
    if (categoryFlags_ & kCategoryRatings) count += scopeRatings_.size();
    // The scope flag can be set with an empty id list: two ratings and no category give a count of
    // 2, and the ratings reach the query through the phrase below.
    if (((categoryFlags_ & kCategoryImageWell) || count > 0) && (mode & kModeCategories)) {
      flags |= kQueryScopePresent;
      for (const CCategory& category : scopeCategories_)
        request.categoryIds.push_back(category.GetCategoryID());
    }
  }
  if (!scopeDateRanges_.empty() && (mode & kModeCalendar)) {
    flags |= kQueryScopePresent;
    request.dateRanges = scopeDateRanges_;
  }
  if ((categoryFlags_ & kCategoryRatings) && (mode & kModeCategories) && !scopeRatings_.empty()) {
    CMetadataManager* metadata = MetadataManagerOf(dataManager_);
    std::int64_t ratingField = 0;
    // If the rating field cannot be resolved, the phrase is left out and the request still goes
    // out without it.
    if (metadata && metadata->GetFieldSetFieldId(kRatingGroup, kRatingTag, ratingField)) {
      // The first rating goes into the constructor and the rest are added after it: for 3, 4, 5
      // the phrase starts with "3" and gains "4" and "5". front() is valid because an empty list
      // was ruled out above.
      catalog::CDBQueryPhraseRec phrase(Decimal(std::uint32_t(ratingField & 0xFFFFFFFFu)),
                                        kOperatorOneOf, std::to_string(scopeRatings_.front()));
      for (std::size_t i = 1; i < scopeRatings_.size(); ++i)
        phrase.AddValue(std::to_string(scopeRatings_[i]));
      request.phrases.push_back(std::move(phrase));
    }
  }
  request.flags = flags;
  IssueRequest(request);
  initial_ = 0;
}

void CViewFilter::RequestSearchBrowse(const CSearchRecord& search) {
  // While this is set, PushHistory and GoBack take no snapshot. A history record has no place for
  // search words or phrases, so a search could not be rebuilt from one.
  searchSuppress_ = 1;
  previousMode_ = GetMode();
  SetMode(kModeSearch);
  RelayoutFileList();
  singlePlainFolder_ = 0;
  RefreshStrip();
  items_->Clear();
  quitTokens_.QuitAll(false);

  CBrowseParam request = NewRequest(CBrowseParam::kSearch);
  request.dateFieldId = ResolveDateField();
  if (!request.dateFieldId) {
    searchSuppress_ = 0;
    return;
  }
  // The search brings its own folders, categories and dates. They go straight into the request,
  // and the scope members keep what was browsed before.
  request.scopeFolders = search.folders;
  request.categoryIds = search.categoryIds;
  request.dateRanges = search.dateRanges;
  request.phrases = search.phrases;
  request.searchWords = search.searchWords;
  request.textFieldIds = search.textFieldIds;
  request.lookupFieldId = search.lookupFieldId;
  request.flags = search.flags;
  request.namePatterns = search.namePatterns;
  IssueRequest(request);
}

bool CViewFilter::CanGoUp() const {
  if (scopeFolders_.size() != 1 || !scopeFolders_.front()) return false;
  // Beyond having a parent, the folder must have an ordinary one; a special kind of folder above
  // it answers false.
  FolderPtr parent = scopeFolders_.front()->GetParentFolder();
  return parent && parent->IsOrdinaryFolder();
}

void CViewFilter::GoUp() {
  if (scopeFolders_.empty() || !scopeFolders_.front() || !dataManager_ || !browser_) return;
  FolderPtr parent = scopeFolders_.front()->GetParentFolder();
  if (!parent) return;
  DirEntryRefCountPtr item = dataManager_->GetItem(parent->GetPath());
  if (!item) return;
  // Goes through the browser and not through SetFolders, as a path typed into the path box does.
  browser_->BrowseFolders(CDirRefTable{item}, 0);
}

// ---------------------------------------------------------------- the browse thread's calls

void CViewFilter::ApplyFileFilters(const CDirRefTable& source, CDirRefTable& destination,
                                   bool clearDestination) {
  // This and the calls after it pass straight on to items_, the same object that requests carry;
  // the scope lists are not involved.
  items_->ApplyFileFilters(source, destination, clearDestination);
}
void CViewFilter::SetItems(const CDirRefTable& items) {
  items_->SetItems(items);
}
void CViewFilter::AddItems(const CDirRefTable& items) {
  items_->AddItems(items);
}
void CViewFilter::SortItems(bool keepCustomOrder, bool post, WPARAM wParam) {
  items_->SortItems(keepCustomOrder, post, wParam);
}
void CViewFilter::GetItems(CDirRefTable& out) {
  items_->GetItems(out);
}
void CViewFilter::GetBrowseSortMode(int& code) {
  items_->GetSortField(code);
}
void CViewFilter::SetCustomOrderActive(int value) {
  items_->SetFolderFlag(value);
}
void CViewFilter::SetBrowseRunning(bool running) {
  items_->SetBusy(running);
}
IBrowseTarget* CViewFilter::GetBrowseTarget() {
  return items_.get();
}

// ---------------------------------------------------------------- queries

void CViewFilter::GetFolders(CDirRefTable& out, bool force) const {
  // `force` gives the folders even in a mode that does not use them; otherwise the result is
  // emptied, so the caller's old content does not survive. GetCategories and GetDateRanges have no
  // such override.
  if (force || (GetMode() & (kModeFolders | kModeSelective)))
    out = scopeFolders_;
  else
    out.clear();
}

void CViewFilter::GetCategories(std::vector<CCategory>& out) const {
  if (GetMode() & (kModeCategories | kModeSelective))
    out = scopeCategories_;
  else
    out.clear();
}

void CViewFilter::GetDateRanges(std::vector<catalog::CCalendarDateRange>& out) const {
  if (GetMode() & (kModeCalendar | kModeSelective))
    out = scopeDateRanges_;
  else
    out.clear();
}

int CViewFilter::GetFolderCount() const {
  // Counts the stored folders whatever the mode is, so it can be above 0 while GetFolders answers
  // an empty table.
  return int(scopeFolders_.size());
}
int CViewFilter::GetDateRangeCount() const {
  return items_->dateRangeCount.load();
}
unsigned CViewFilter::GetMode() const {
  // The mode is kept in items_ and not in the filter, so that code holding only the shared state
  // sees the same value.
  return items_->mode.load();
}
bool CViewFilter::IsMode(unsigned bits) const {
  // All the bits asked for must be set: for two bits, one alone is not enough.
  return (GetMode() & bits) == bits;
}
void CViewFilter::SetMode(unsigned mode) {
  items_->mode.store(mode);
}

bool CViewFilter::IsSingleFolder() const {
  // The selective bit does not matter here, but a category or calendar bit rules a single folder
  // out even when its own list is empty.
  const unsigned mode = GetMode();
  return (mode & kModeFolders) && !(mode & (kModeCategories | kModeCalendar)) &&
         scopeFolders_.size() == 1;
}

bool CViewFilter::HasCategoryScope() const {
  return GetCategoryScopeCount() > 0;
}

int CViewFilter::GetCategoryScopeCount() const {
  // Either of these flags stands for one choice and hides the lists: with three categories stored
  // and the image well flag set, the answer is 1.
  if (categoryFlags_ & (kCategoryImageWell | kCategoryUncategorized)) return 1;
  std::size_t count = scopeCategories_.size();
  if (categoryFlags_ & kCategoryRatings) count += scopeRatings_.size();
  return int(count);
}

bool CViewFilter::IsFolderInScope(const DirEntryRefCountPtr& item) const {
  return Contains(scopeFolders_, item);
}

bool CViewFilter::IsCustomOrderActive() const {
  return items_->customOrderActive.load() != 0;
}
bool CViewFilter::IsBrowseRunning() const {
  return items_->browseRunning.load();
}

// ---------------------------------------------------------------- custom order

void CViewFilter::SetCustomSortOption(bool on) {
  items_->SetCustomSortSwitch(on);
}

void CViewFilter::DeleteCustomSort() {
  items_->customOrderActive.store(0);
  // The folder is found through the first item in the list, so with an empty list the switch in
  // items_ goes off and no folder's flag is changed.
  const DirEntryRefCountPtr first = items_->First();
  if (!first) return;
  if (FolderPtr folder = first->GetParentFolder()) folder->SetFolderTypeFlag(false, dataManager_);
}

bool CViewFilter::IsPathBoxFocused() const {
  return strip_ && strip_->IsPathBoxFocused();
}

// ---------------------------------------------------------------- the disc notice

void CViewFilter::NotifyPhotoDiscDrives(const CDirRefTable& newFolders,
                                        const CDirRefTable& oldFolders) {
  app::COptions* options = browser_ ? browser_->GetOptions() : nullptr;
  if (!options || !options->GetBrowserOptions().Access()->informAboutPhotoDiscs) return;
  bool onDisc = false;
  for (const DirEntryRefCountPtr& folder : newFolders) {
    // A folder that was already in the scope causes no notice, so adding a second folder beside
    // one on a disc does not repeat it. The first match ends the loop, and several new disc
    // folders give one message.
    if (!folder || Contains(oldFolders, folder)) continue;
    FolderPtr opened = folder->GetFolder();
    if (opened && opened->GetKind() == CVirtualFolder::kFileSystemFolder &&
        platform::GetDriveType(folder->GetPath()) == platform::DRIVE_CDROM) {
      onDisc = true;
      break;
    }
  }
  if (!onDisc) return;
  foundation::CNoShowMessageBox box(frameWnd_, 842, 2, kWarningIcon);
  box.Show();
  // Clearing the option makes the check at the top of this method return at once from the next
  // time on.
  if (box.GetNoShow()) options->GetBrowserOptions().Access()->informAboutPhotoDiscs = 0;
}

CHistoryItem CViewFilter::Snapshot() {
  // History records keep only category ids, so the full categories are collected here, each id
  // once, for SetSelectiveScope to find them again.
  for (const CCategory& category : scopeCategories_)
    if (std::none_of(historyCategories_.begin(), historyCategories_.end(),
                     [&](const CCategory& known) {
                       return known.GetCategoryID() == category.GetCategoryID();
                     }))
      historyCategories_.push_back(category);
  return CHistoryItem(scopeFolders_, categoryFlags_, scopeCategories_, scopeRatings_,
                      scopeDateRanges_, GetMode());
}

void CViewFilter::PushHistory() {
  // A new step makes the undone ones unreachable, and they go even when the suppression keeps the
  // snapshot from being taken.
  forwardStack_.clear();
  if (searchSuppress_ == 0) backStack_.push_back(Snapshot());
}

void CViewFilter::GoBack() {
  if (backStack_.empty() || !browser_) return;
  // With A and B on the back stack and C shown, going back puts C on the forward stack, leaves A
  // behind and shows B.
  if (searchSuppress_ == 0) forwardStack_.push_back(Snapshot());
  // The entry is moved out and popped before the browser is called, so the call works on a local
  // copy and may change the stacks.
  const CHistoryItem scope = std::move(backStack_.back());
  backStack_.pop_back();
  browser_->SetSelectiveScope(scope);
}

void CViewFilter::GoForward() {
  if (forwardStack_.empty() || !browser_) return;
  // Pushed directly, because PushHistory would clear the forward stack that the next lines read
  // from.
  backStack_.push_back(Snapshot());
  const CHistoryItem scope = std::move(forwardStack_.back());
  forwardStack_.pop_back();
  browser_->SetSelectiveScope(scope);
}

// ---------------------------------------------------------------- the window's events

int CViewFilter::OnNotify(foundation::Observable* /*source*/, foundation::ObserverEvent* event) {
  if (!event) return 0;
  // The code decides which type the event is cast to, so a sender must pair each code with its
  // event type.
  switch (event->code) {
    case kBrowserEventItemAttributesChanged:
      RefilterForHidden(static_cast<const BrowserItemsEvent&>(*event).items);
      break;
    case kBrowserEventFolderNamesChanged:
    case kBrowserEventCategoryDisplayChanged:
      RefreshStrip();
      break;
    case kBrowserEventSearch:
      if (const CSearchRecord* search = static_cast<const BrowserSearchEvent&>(*event).search) {
        // The entry must come first: RequestSearchBrowse changes the mode and sets the
        // suppression, after which no snapshot of the old scope would be taken.
        PushHistory();
        RequestSearchBrowse(*search);
      }
      break;
    case kBrowserEventSearchStopped:
      // The running mark goes off at once. The jobs are cancelled without waiting here, unlike in
      // the destructor.
      items_->browseRunning.store(false);
      if (CBrowseAndScanManager* manager =
              dataManager_ ? dataManager_->GetBrowseAndScanManager() : nullptr)
        manager->CancelAllJobs();
      break;
    default:
      break;
  }
  return 0;
}

void CViewFilter::RefilterForHidden(const CDirRefTable& changed) {
  app::COptions* options = browser_ ? browser_->GetOptions() : nullptr;
  if (!options || options->GetFileListOptions().Access()->showHiddenFiles) return;
  // One item that is hidden now is enough to filter the list again; when hidden files are shown,
  // the method has already returned.
  const bool nowHidden =
      std::any_of(changed.begin(), changed.end(),
                  [](const DirEntryRefCountPtr& item) { return item && item->IsHidden(); });
  if (!nowHidden) return;
  CBrowseAndScanManager* manager = dataManager_ ? dataManager_->GetBrowseAndScanManager() : nullptr;
  if (!manager) return;
  // The items come from the manager's master list, so no new browse request is needed, and the
  // window reloads only after they are in place.
  manager->ApplyMasterListToFilter(items_.get());
  if (window_) window_->ReloadFileList();
}

// ---------------------------------------------------------------- helpers

void CViewFilter::RelayoutFileList() {
  if (window_) window_->RecalcFileListLayout();
}

void CViewFilter::RefreshStrip() {
  if (strip_) strip_->Refresh();
}

void CViewFilter::PostCompleted(WPARAM wParam) {
  // The message is queued, so the window handles it after the current call has returned, much as
  // it would for a browse that ran.
  if (frameWnd_) platform::PostMessage(frameWnd_->GetSafeHwnd(), WM_BROWSE_COMPLETED, wParam, 0);
}

void CViewFilter::Post(foundation::ObserverEvent& event) {
  // Events are locals of the callers and some point into the scope members or the caller's data,
  // so an observer must copy what it wants to keep after the call.
  if (browser_) browser_->NotifyObservers(&event);
}
